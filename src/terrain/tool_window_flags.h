#pragma once
// Open flags of the surface and network windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
#include <array>

namespace terrain {

// Build Tin Surface, Contour Surface Analysis, Convert 2D to 3D, Calculate Area and Volume.
inline std::array<bool, 4> SurfaceFormsOpen{};
inline bool BuildNetFormOpen = false; // Building Shortest Path NetWork
inline bool NetFormOpen = false;      // Shortest Path NetWork
inline bool HGTFormOpen = false;      // elevation tiles to points

} // namespace terrain
