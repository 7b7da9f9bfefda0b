#pragma once
// Open flags of the geometry editing windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them. The flags of the move,
// rotate-scale and custom-scale windows live with their engines (Move Settings in the view), and
// come in through these includes.
#include "editing/custom_scale.h"
#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "view/snapping.h"

#include <array>

namespace editing {

inline bool CombineFormOpen = false;          // Combine Parts
inline bool ConvertFormOpen = false;          // Convert and Grouping Shape Type
inline std::array<bool, 2> DivideFormsOpen{}; // Divide Polylines On, Divide Polygons On
inline bool SnapFormOpen = false;             // Snap Vertexes To

} // namespace editing
