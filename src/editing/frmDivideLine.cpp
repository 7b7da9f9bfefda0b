/*
 * Builds the window that cuts the polylines of one layer where features of another meet them, and
 * starts that run. To the layer, criteria and tolerance controls of DivideWindow it adds the
 * relation choice, which a click passes on to DivideLinesOnLayer.
 */
#include "editing/frmDivideLine.h"

#include "editing/divide_layer.h"
#include "editing/tool_window_flags.h"
#include "platform/controls/named_control.h"
#include "view/map_view_state.h"

#include <QComboBox>
#include <QPushButton>

namespace editing {

// The second code list is empty: the cutting layer is not limited to certain shape types.
frmDivideLine::frmDivideLine(QWidget* owner)
    : DivideWindow(owner, DivideFormsOpen[0], "PolyLine Layers", {3, 13, 23}, {},
                   "Divide PolyLines is a very powerfull tool, So please use it carefully. To undo Divide "
                   "PolyLines , Do not Save Changes and Reload layer from layers menu") {
    setObjectName("frmDivideLine");
    setWindowTitle("Divide PolyLines On");
    cmdRel = platform::named(new QComboBox(this), "cmdRel");
    // Each row carries its relation constant as item data, and Cmd1_Click reads that data, not the
    // row index. Rows can therefore be reordered without changing what a caption means to the
    // engine, though the first row is the default.
    cmdRel->addItem("Intersect selected Vertexes or Lines In Layer", RelationVertexesOrLines);
    cmdRel->addItem("Intersect selected Vertexes In Layer", RelationVertexes);
    cmdRel->addItem("Intersect selected Lines In Layer", RelationLines);
    lockWhileRunning({cmdRel});
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });
    layOut(cmdRel);
    Form_Load();
    cmdCrt->setCurrentIndex(0);
    cmdRel->setCurrentIndex(0);
}

void frmDivideLine::Cmd1_Click() {
    const long layer = itemData(FrmcmbLyr);
    const long toLayer = itemData(tocmbLyr);
    runAction("Cmd_Click", " *** Divide Lines has been canceled *** ", [&] {
        DivideLinesOnLayer(layer, toLayer, static_cast<int>(itemData(cmdCrt)),
                           static_cast<int>(itemData(cmdRel)), &progressPanel(), toleranceValue());
        view::MainForm().RefAllTableData();
    });
    endClick();
}

} // namespace editing
