/*
 * Sets the map scale, then redraws the window.
 */
#include "editing/custom_scale.h"

#include "view/drawing_pass.h"
#include "view/view_window.h"

#include <cmath>

namespace editing {

void ZoomToCustomScale(double n) {
    // The sign is dropped: -5000 acts as 5000.
    view::SetMapScale(std::fabs(n));
    view::RedrawToWindow();
}

} // namespace editing
