#pragma once
// Open flags of the query and identify windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
namespace analysis {

inline bool QueryFormOpen = false;       // Find by Data
inline bool NestedQueryFormOpen = false; // Nested Find by Data
inline bool LocationFormOpen = false;    // Find and Data Transfer by Location
// The find-by-location mask state (0: no mask built).
inline int SpatialMaskState = 0;

class IdentifyWindow;

// The Identify window: whether it is shown (from its load to its unload), the layer and the record
// (1-based) it shows, and the window itself while it is loaded.
struct IdentifyLinkRecord {
    bool Open = false;
    long Layer = 0;
    long Record = 0;
    IdentifyWindow* Window = nullptr;
};
inline IdentifyLinkRecord IdentifyLink;

} // namespace analysis
