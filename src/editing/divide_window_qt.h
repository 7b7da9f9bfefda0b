#pragma once
// What the two divide windows ("Divide PolyLines On", "Divide Polygons On") share on the tool-window
// frame: the layer to divide (FrmcmbLyr, of the window's shape types), the criteria, the cutting
// layer (tocmbLyr), a relation control of the window's own, the tolerance or buffer group and the
// fixed note telling the user how to undo. Both combos run the enabling rule; "Terminate" stops the
// divided layer and a busy cutting layer.
#include "analysis/tool_window_frame_qt.h"

class QComboBox;
class QLabel;

namespace editing {

class DivideWindow : public analysis::ToolWindowFrame {
public:
    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QComboBox* tocmbLyr = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

protected:
    // layerCaption: lbl(0) over FrmcmbLyr; the combos admit dividedTypes and cuttingTypes (empty:
    // every layer); note: the text of Label2.
    DivideWindow(QWidget* owner, bool& openFlag, const char* layerCaption, ShapeTypes dividedTypes,
                 ShapeTypes cuttingTypes, const char* note);
    // Lays the window out with the relation control beside lbl(3) "Relation"; the window calls it
    // once its own controls exist, before Form_Load.
    void layOut(QWidget* relation);
};

} // namespace editing
