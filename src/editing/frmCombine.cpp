/*
 * Builds the window that combines feature parts across one whole layer, and starts that run. The
 * constructor places the layer combo, the criteria and the tolerance; a click passes their values
 * to CombineLayerParts inside runAction, and the attribute tables are refreshed in the same
 * action.
 */
#include "editing/frmCombine.h"

#include "editing/combine.h"
#include "editing/tool_window_flags.h"
#include "view/map_view_state.h"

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

} // namespace

frmCombine::frmCombine(QWidget* owner) : ToolWindowFrame(owner, CombineFormOpen, "Combine") {
    setObjectName("frmCombine");
    setWindowTitle("Combine Parts Into One Part");
    frmLayerFrame = platform::named(new QGroupBox(this), "frmLayerFrame");
    // The numbers are shapefile type codes: 3, 13 and 23 are polylines, 5, 15 and 25 polygons, so
    // point layers are not offered.
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr", {3, 5, 13, 15, 23, 25});
    cmdCrt = makeCriteriaCombo();
    lbl[0] = label("Polylines Polygons", "lbl(0)", frmLayerFrame);
    lbl[1] = label("Creteria", "lbl(1)", this);
    Label1 = label("Note : ", "Label1", this);
    Label2 = label(
        "Combine Parts is a very powerfull tool, So please use it carefully. To undo Combine Parts,  Do "
        "not Save Changes and Reload layer from layers menu",
        "Label2", this);
    Label2->setWordWrap(true);
    QGroupBox* tolerance = buildToleranceGroup("Map Unites ( 1 Meter = almost 0.00001 Decimal Degree )");
    Cmd[1]->setText("Combine");
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });

    auto* frameGrid = new QGridLayout(frmLayerFrame);
    frameGrid->addWidget(lbl[0], 0, 0);
    FrmcmbLyr->setParent(frmLayerFrame);
    frameGrid->addWidget(FrmcmbLyr, 0, 1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 2);
    grid->addWidget(lbl[1], 1, 0);
    grid->addWidget(cmdCrt, 1, 1);
    grid->addWidget(tolerance, 2, 0, 1, 2);
    layOutNoteAndCommands(grid, 3, Label1, Label2);
    // The result line of a run takes the room kept for it, not the tolerance box's.
    keepRoomForRunRows(2);

    Form_Load();
    cmdCrt->setCurrentIndex(0);
}

// The layer is read before runAction starts, the criteria and the tolerance inside it.
// RefAllTableData comes after the engine so that open tables are refreshed from the combined
// layer; if the engine throws, the refresh is skipped.
void frmCombine::Cmd1_Click() {
    const long layer = itemData(FrmcmbLyr);
    runAction("Cmd_Click", " *** Combine Parts has been canceled *** ", [&] {
        CombineLayerParts(layer, static_cast<int>(itemData(cmdCrt)), &progressPanel(), toleranceValue());
        view::MainForm().RefAllTableData();
    });
    endClick();
}

} // namespace editing
