#pragma once
// Open flags of the exchange-format and Google Earth windows, set by each window at its load and
// cleared at its unload; the main window's tool-window registry reads and clears them.
namespace exchange {

inline bool ShpDxfFormOpen = false;  // Convert Shape to AutoCad Dxf
inline bool ShpKmlFormOpen = false;  // Convert Shape to Google KML
inline bool ShpGmapFormOpen = false; // Convert Shape to Google Map Api
inline bool DxfShpFormOpen = false;  // Dxf to shape
inline bool GEFormOpen = false;      // Google Earth

} // namespace exchange
