#pragma once
// The arithmetic of the canvas navigation tools that does not depend on the window: the map point
// of a canvas pixel, the measured distance of the measuring line, and the mouse rectangles of a pan
// (a dragged canvas, or an arrow key) that the window computation turns into a shifted window.
#include "model/measures.h"
#include "view/map_view_state.h"

#include <cstdint>
#include <string>

namespace view {

// True while a wheel turn over the main window is being handled: turns that arrive meanwhile (the
// zoom's redraw yields to the event loop) pass on without zooming.
inline bool WheelBusy = false;

// The map position of a canvas pixel from the view record: X = TargetXMin + x * UnitsPerPixel,
// Y = TargetYMax - y * UnitsPerPixel (between requests the target extent is the window).
PointXY MapPointOfPixel(double x, double y);

// The measuring part of the map's projection settings as they stand (for lengths and areas).
model::MeasureSettings MapMeasureSettings();

// The distance from (x1, y1) to (x2, y2) as the measure tool reports it, in metres, rounded to nine
// decimals: measured as features are (model::MapDistanceMetres), both ends taken to the UTM zone of
// the start (south when its Y is negative) when the map works in other units than it measures, and
// map units taken to metres by the unit the .prj of the layers drawn states, as the Edit menu and
// scripts take each layer's. "" with metres set, or why the map's numbers can not be measured.
std::string FreeDistance(double x1, double y1, double x2, double y2, double& metres);
// "Free Distance =   " + the distance formatted "###,###,###,##0.#########" + "  Meter(s)", or the
// refusal as a " *** " line.
std::string FreeDistanceLine(double x1, double y1, double x2, double y2);

// The view record's mouse rectangle for a pan by a canvas dragged to (left, top) pixels, the picture
// being width x height: the window moves against the drag. originX, originY is the picture's own
// origin (0, 0 taken through the inverse 3D view).
void SetPanMouseRect(std::int32_t originX, std::int32_t originY, std::int32_t left, std::int32_t top,
                     long width, long height);

// Arrow keys as key codes: 37 left, 38 up, 39 right, 40 down.
inline constexpr int KeyLeftArrow = 37;
inline constexpr int KeyUpArrow = 38;
inline constexpr int KeyRightArrow = 39;
inline constexpr int KeyDownArrow = 40;
// The view record's mouse rectangle for a pan of a quarter of the canvas towards the arrow's edge;
// false (nothing set) for any other key.
bool SetArrowPanMouseRect(int keyCode, long width, long height);

} // namespace view
