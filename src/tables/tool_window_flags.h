#pragma once
// Open flags of the attribute-table tool windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
namespace tables {

inline bool AppendFormOpen = false; // Add Records
inline bool SeriesFormOpen = false; // Fill Series
// Open attribute-table windows (one per layer at most).
inline int TableWindowCount = 0;
// The layer the next attribute-table window is created for; read by the window as it loads.
inline long NextTableLayer = 0;

// The single Edit Feature window: whether it is open and the layer and record it shows.
struct EditFeatureLinkRecord {
    bool Open = false;
    long Layer = 0;
    long Record = 0;
};
inline EditFeatureLinkRecord EditFeatureLink;

} // namespace tables
