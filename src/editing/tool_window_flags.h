#pragma once
// Open flags of the geometry editing windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
#include <array>

namespace editing {

inline bool CombineFormOpen = false;          // Combine Parts
inline bool ConvertFormOpen = false;          // Convert and Grouping Shape Type
inline std::array<bool, 2> DivideFormsOpen{}; // Divide Polylines On, Divide Polygons On
inline bool MoveFormOpen = false;             // Move Feature
inline bool RotateFormOpen = false;           // Rotate-Scale
inline bool SnapFormOpen = false;             // Snap Vertexes To
inline bool ScaleFormOpen = false;            // Custom Scale
inline bool MoveSettingsOpen = false;         // Move Settings

} // namespace editing
