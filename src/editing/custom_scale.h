#pragma once
// clsScale: the custom map scale. The map zooms to 1 : N about the centre of the current window,
// through the zoom history, so Zoom Previous goes back.
namespace editing {

// True while the Custom Scale window is open.
inline bool ScaleFormOpen = false;

// The absolute value of n is the denominator; a scale of 0 leaves the view as it is (only redrawn).
void ZoomToCustomScale(double n);

} // namespace editing
