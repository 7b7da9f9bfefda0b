#include "editing/frmSnap.h"

#include "editing/snap.h"
#include "editing/tool_window_flags.h"
#include "platform/controls/named_control.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace editing {

namespace {

using platform::label;

QComboBox* choiceCombo(const char* name, std::initializer_list<const char*> items, QWidget* parent) {
    auto* combo = platform::named(new QComboBox(parent), name);
    int data = 1;
    for (const char* item : items)
        combo->addItem(item, data++);
    return combo;
}

} // namespace

frmSnap::frmSnap(QWidget* owner) : ToolWindowFrame(owner, SnapFormOpen, "Snap") {
    setObjectName("frmSnap");
    setWindowTitle("Snap Vertexes To");
    frmLayerFrame = new QGroupBox(this);
    frmLayerFrame->setObjectName("frmLayerFrame");
    toLayerFrame = new QGroupBox(this);
    toLayerFrame->setObjectName("toLayerFrame");
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
    tocmbLyr = makeLayerCombo("tocmbLyr");
    cmdCrt = makeCriteriaCombo();
    cmdVert = choiceCombo("cmdVert", {"Vertexes at Begin and End", "All Vertexes"}, this);
    cmdRel = choiceCombo("cmdRel",
                         {"Intersect selected Vertexes or Lines In Layer",
                          "Intersect selected Vertexes In Layer", "Intersect selected Lines In Layer"},
                         this);
    lockWhileRunning({cmdVert, cmdRel});
    lbl[0] = label("In Layer", "lbl(0)", frmLayerFrame);
    lbl[1] = label("Creteria", "lbl(1)", frmLayerFrame);
    lbl[2] = label("Vertexes", "lbl(2)", frmLayerFrame);
    lbl[3] = label("Relation", "lbl(3)", toLayerFrame);
    lbl[4] = label("ToLayer", "lbl(4)", toLayerFrame);
    Label1 = label("Note : ", "Label1", this);
    Label2 =
        label("Snap Vertexes is a very powerfull tool, So please use it carefully. To undo Snap Vertexes, "
              "Do not Save Changes and Reload layer from layers menu",
              "Label2", this);
    Label2->setWordWrap(true);
    QGroupBox* tolerance = buildToleranceGroup("Map Unites ( 1 Meter = almost 0.00001 Decimal Degree )");
    Cmd[1]->setText("Snap");
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });
    // This window's Terminate also hands "Snap" back at once.
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd2_Click(); });

    auto* fromGrid = new QGridLayout(frmLayerFrame);
    FrmcmbLyr->setParent(frmLayerFrame);
    cmdCrt->setParent(frmLayerFrame);
    cmdVert->setParent(frmLayerFrame);
    fromGrid->addWidget(lbl[0], 0, 0);
    fromGrid->addWidget(FrmcmbLyr, 0, 1);
    fromGrid->addWidget(lbl[1], 1, 0);
    fromGrid->addWidget(cmdCrt, 1, 1);
    fromGrid->addWidget(lbl[2], 2, 0);
    fromGrid->addWidget(cmdVert, 2, 1);
    auto* toGrid = new QGridLayout(toLayerFrame);
    tocmbLyr->setParent(toLayerFrame);
    cmdRel->setParent(toLayerFrame);
    toGrid->addWidget(lbl[4], 0, 0);
    toGrid->addWidget(tocmbLyr, 0, 1);
    toGrid->addWidget(lbl[3], 1, 0);
    toGrid->addWidget(cmdRel, 1, 1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 2);
    grid->addWidget(toLayerFrame, 1, 0, 1, 2);
    grid->addWidget(tolerance, 2, 0, 1, 2);
    grid->addWidget(Label1, 3, 0, Qt::AlignTop);
    grid->addWidget(Label2, 3, 1);
    grid->addWidget(Cmd[1], 4, 0);
    grid->addWidget(Cmd[2], 4, 1);
    grid->addWidget(ProgBar, 5, 0, 1, 2);
    grid->addWidget(txtFunc, 6, 0, 1, 2);

    Form_Load();
    cmdCrt->setCurrentIndex(0);
    cmdVert->setCurrentIndex(0);
    cmdRel->setCurrentIndex(0);
}

void frmSnap::Cmd1_Click() {
    const long layer = itemData(FrmcmbLyr), toLayer = itemData(tocmbLyr);
    runAction("Cmd_Click", " *** Snap Veretexes has been canceled *** ", [&] {
        SnapLayerVertexes(layer, toLayer, static_cast<int>(itemData(cmdCrt)),
                          static_cast<int>(itemData(cmdVert)), static_cast<int>(itemData(cmdRel)),
                          &progressPanel(), toleranceValue());
    });
    Cmd[1]->setEnabled(true);
    Cmd[2]->setEnabled(false);
    endClick();
}

void frmSnap::Cmd2_Click() {
    ToolWindowFrame::Cmd2_Click();
    Cmd[1]->setEnabled(true);
    Cmd[2]->setEnabled(false);
}

} // namespace editing
