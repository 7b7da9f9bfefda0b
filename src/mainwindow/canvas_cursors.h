#pragma once
// The pictures of the canvas cursor, one for each canvas mode (the view record's ViewAction): zoom
// in and out, pan, select box, identify, hyperlink, measure, the edit and create tools with the edit
// tool's hover states, and the network point pick. Every picture is 32 x 32 with its point at the
// centre, which is where the cursor's hot spot lies.
#include <QPixmap>

namespace mainwindow {

// Picture index of the canvas cursor; an index without a picture of its own (1, no tool) gives the
// plain cross.
QPixmap canvasCursorPicture(int index);

} // namespace mainwindow
