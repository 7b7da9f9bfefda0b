#pragma once
// What the drawing device, the colour ramps and the colour-ramp window need of the map state, the
// oblique 3D view and the main window. Those modules own the real state; until they bind it, the
// values live here with neutral defaults (screen target, flat view, no main window).
#include "platform/gdi/gdi.h"

#include <cstdint>
#include <functional>

namespace view {

// MapViewState.DrawTarget: the OutputTarget of the drawing pass in progress (1 screen, 2 image,
// 3 printer).
inline std::uint8_t DrawTarget = 1;
// The device context of DrawPicture (the picture the map is drawn into), asked for at every call.
inline std::function<platform::HDC()> DrawPictureHdc;

// View3DOn and the forward oblique transform of one pixel (rounded, halves to even).
inline bool View3DOn = false;
inline std::function<void(std::int32_t& x, std::int32_t& y)> Rotate3DPointHook;

// The main window shown again after a tool window closed; focusCanvas (at least one layer loaded)
// asks for the map canvas EditPic to take the focus.
inline std::function<void(bool focusCanvas)> ShowMainFormHook;

} // namespace view
