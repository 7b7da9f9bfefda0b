#pragma once
// Open flags of the layer and map properties windows, kept by those windows; the main window's
// tool-window registry reads and clears them.
namespace layerprops {

// Open layer-properties windows (one per layer at most).
inline int LyrProWindowCount = 0;
inline bool MapProFormOpen = false;
// The layer the next layer-properties window is created for; read by the window as it loads.
inline long NextLyrProLayer = 0;

} // namespace layerprops
