#pragma once
// Open flags of the map's own dialogs, set while each runs (the main window's tool-window registry
// reads and clears them).
namespace view {

inline bool PrintDlgOpen = false;   // the printer dialog is running
inline bool SavImgFormOpen = false; // the save-image settings window is open

} // namespace view
