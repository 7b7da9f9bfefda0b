#pragma once
// The device context of DrawPicture, the picture the map is drawn into for the screen and the
// printer. The main window binds it to its drawing picture; the drawing layer asks for it at every
// call and never keeps it. Unbound, drawing for those targets goes nowhere.
#include "platform/gdi/gdi.h"

#include <functional>

namespace view {

inline std::function<platform::HDC()> DrawPictureHdc;

} // namespace view
