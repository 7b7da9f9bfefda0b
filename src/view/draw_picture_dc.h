#pragma once
// The device context of DrawPicture, the picture the map is drawn into for the screen and the
// printer, from the installed map pictures; while a feature is drawn on the canvas overlay (the
// rubber band of an edit), the canvas's own. The drawing layer asks for it at every call and never
// keeps it. Without pictures, drawing for those targets goes nowhere.
#include "platform/gdi/gdi.h"

namespace view {

platform::HDC DrawPictureHdc();
// Sends the screen target's drawing to the canvas overlay (on) or back to DrawPicture (off).
void SetDrawingOnCanvasOverlay(bool on);

} // namespace view
