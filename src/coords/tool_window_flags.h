#pragma once
// Open flags of the coordinate and GPS windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
namespace coords {

inline bool CoordsFormOpen = false;  // Convert Layer Coordinates System
inline bool CrdCalcFormOpen = false; // coordinate calculator
inline bool DatumFormOpen = false;   // coordinate-system and datum editor
inline bool GPSFormOpen = false;     // GPS settings

} // namespace coords
