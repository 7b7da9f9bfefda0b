#pragma once
// Open flags of the query and identify windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
namespace analysis {

inline bool QueryFormOpen = false;       // Find by Data
inline bool NestedQueryFormOpen = false; // Nested Find by Data
inline bool LocationFormOpen = false;    // Find and Data Transfer by Location
// The find-by-location mask state (0: no mask built).
inline int SpatialMaskState = 0;

// The Identify window: whether it is open.
struct IdentifyLinkRecord {
    bool Open = false;
};
inline IdentifyLinkRecord IdentifyLink;

} // namespace analysis
