#pragma once
// The window computation that every drawing pass runs, the pick box, the map scale and the status
// text. All positions in map units unless named pixels; the window is MapViewState.MapWindowExtent
// with MapViewState.UnitsPerPixel.
#include <string>

namespace view {

// Metres per degree, used when the map unit and the measuring unit differ.
inline constexpr double MetresPerDegree = 111000.0;

// The window for a view action on a picture of pixelsWide x pixelsHigh (see ViewAction values in
// map_view_state.h). The unit and target arguments are the view record's fields and receive the
// resulting window (so between requests the target extent equals the window). Action 0 does
// nothing. A fit, full-extent, zoom or centre request for a picture narrower or lower than one
// pixel leaves everything as it was. Called by the drawing pass while LayerCount > 0.
void ComputeMapWindow(int action, double& pUnitsPerPixel, long pixelsWide, long pixelsHigh,
                      double& pTargetXMin, double& pTargetYMax, double& pTargetXMax, double& pTargetYMin,
                      double mouseX1, double mouseY1, double mouseX2, double mouseY2);

// PickBox: the pixel (column, row) +- 2 pixels in map units; PickCentre its middle.
void PickBoxFromPixel(double column, double row);

// MapScale from the window (0 without layers); on the screen also the status bar text.
void UpdateMapScale(long pixelsWide, long pixelsHigh, double left, double top, double right, double bottom);

// The view record's target extent becomes the window of scale 1 : n about the centre of the
// current window (nothing without layers, nor for n <= 0). Does not redraw.
void SetMapScale(double n);

// Sets PointerXY to the map position of the pixel (from the view record) and returns the status
// text.
std::string StatusTextAtPixel(double column, double row);
// Sets PointerXY to (x, y) and returns the status text: unit line, X, Y and scale.
std::string StatusTextAtPoint(double x, double y);
// "Degrees 33 North" style: the map unit, the measuring zone and hemisphere; "" without layers.
std::string FormatMapUnit();

} // namespace view
