#pragma once
// Open flags of the coordinate and GPS windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
#include "model/spheroid_table.h"

namespace coords {

inline bool CoordsFormOpen = false;  // Convert Layer Coordinates System
inline bool CrdCalcFormOpen = false; // coordinate calculator
// The coordinate-system and datum editor: the one flag the .prj reader also reads.
inline bool& DatumFormOpen = model::DatumFormOpen;
inline bool GPSFormOpen = false; // GPS settings

} // namespace coords
