#pragma once
// "Divide Polygons On": cuts the polygons of one layer along the selected lines and polygon
// outlines of another layer (or of the same layer, where a polygon never cuts itself) that cross a
// ring twice, with an optional buffer left on each side of the cut. The frame's tolerance group is
// the buffer here: "Apply Buffer" starts unticked and the box at "0" whatever the map unit.
#include "editing/divide_window_qt.h"

namespace editing {

class frmDivideGon : public DivideWindow {
public:
    explicit frmDivideGon(QWidget* owner);

    QLabel* LblRel = nullptr;

    // Divide: the engine over the two chosen layers with the buffer (0 unless "Apply Buffer" is
    // ticked), then every open attribute table refreshed.
    void Cmd1_Click();
};

} // namespace editing
