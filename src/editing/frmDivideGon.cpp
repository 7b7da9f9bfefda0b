/*
 * Builds the window that cuts the polygons of one layer along features of another, and starts that
 * run. It uses the tolerance group of DivideWindow as a buffer: the constructor renames it,
 * unticks it and sets it to 0, and a click hands its value to DividePolygonsOnLayer.
 */
#include "editing/frmDivideGon.h"

#include "editing/divide_layer.h"
#include "editing/tool_window_flags.h"
#include "platform/controls/named_control.h"
#include "view/map_view_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace editing {

// The first code list limits the layer to cut to polygons (5, 15, 25); the second also admits
// polylines (3, 13, 23) as cutting layers.
frmDivideGon::frmDivideGon(QWidget* owner)
    : DivideWindow(owner, DivideFormsOpen[1], "Polygon Layers", {5, 15, 25}, {3, 13, 23, 5, 15, 25},
                   "Divide Polygons is a very powerfull tool, So please use it carefully. To undo Divide "
                   "Polygons , Do not Save Changes and Reload layer from layers menu") {
    setObjectName("frmDivideGon");
    setWindowTitle("Divide Polygons On");
    LblRel = platform::named(new QLabel("2 Segments Intersect selected features in Layer", this), "LblRel");
    QFont bold("Arial");
    bold.setBold(true);
    LblRel->setFont(bold);
    lockWhileRunning({LblRel});
    ApplyTolerance->setText("Apply Buffer");
    ApplyTolerance->setChecked(false);
    lbl[5]->setText("Buffer");
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });
    layOut(LblRel);
    Form_Load();
    cmdCrt->setCurrentIndex(0);
    // The buffer is off until asked for, so it starts at 0 whatever the map unit.
    Tolerance->setText("0");
    // Selected so that the first typed digit replaces the 0 instead of being added to it.
    Tolerance->selectAll();
}

void frmDivideGon::Cmd1_Click() {
    const long layer = itemData(FrmcmbLyr);
    const long toLayer = itemData(tocmbLyr);
    runAction("Cmd_Click", " *** Divide Polygons has been canceled *** ", [&] {
        DividePolygonsOnLayer(layer, toLayer, static_cast<int>(itemData(cmdCrt)), &progressPanel(),
                              toleranceValue());
        view::MainForm().RefAllTableData();
    });
    endClick();
}

} // namespace editing
