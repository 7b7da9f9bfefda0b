#include "editing/divide_window_qt.h"

#include "platform/controls/named_control.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace editing {

using platform::named;

DivideWindow::DivideWindow(QWidget* owner, bool& openFlag, const char* layerCaption, ShapeTypes dividedTypes,
                           ShapeTypes cuttingTypes, const char* note)
    : ToolWindowFrame(owner, openFlag, "Divide") {
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr", std::move(dividedTypes));
    cmdCrt = makeCriteriaCombo();
    tocmbLyr = makeLayerCombo("tocmbLyr", std::move(cuttingTypes));
    lbl[0] = named(new QLabel(layerCaption, this), "lbl(0)");
    lbl[1] = named(new QLabel("Creteria", this), "lbl(1)");
    lbl[3] = named(new QLabel("Relation", this), "lbl(3)");
    lbl[4] = named(new QLabel("To Layer", this), "lbl(4)");
    Label1 = named(new QLabel("Note : ", this), "Label1");
    Label2 = named(new QLabel(note, this), "Label2");
    Label2->setWordWrap(true);
    buildToleranceGroup("Map Unites ( 1 Meter = almost 0.00001 Decimal Degree )");
    Cmd[1]->setText("Divide");
}

void DivideWindow::layOut(QWidget* relation) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (auto [label, control] : {std::pair<QWidget*, QWidget*>{lbl[0], FrmcmbLyr},
                                  {lbl[1], cmdCrt},
                                  {lbl[4], tocmbLyr},
                                  {lbl[3], relation}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
    }
    grid->addWidget(ToleranceFrame, row++, 0, 1, 2);
    grid->addWidget(Label1, row, 0, Qt::AlignTop);
    grid->addWidget(Label2, row++, 1);
    grid->addWidget(Cmd[1], row, 0);
    grid->addWidget(Cmd[2], row++, 1);
    grid->addWidget(ProgBar, row++, 0, 1, 2);
    grid->addWidget(txtFunc, row, 0, 1, 2);
    // The bar shows only during a run and the caption from the first run on, in two lines when it asks
    // to divide again: their room is kept from the start. What does not fit the window's width is cut
    // at its edge, as a label cuts it.
    keepRoomForRunRows(2);
    txtFunc->setWordWrap(false); // the two lines it has room for are its own line breaks
}

} // namespace editing
