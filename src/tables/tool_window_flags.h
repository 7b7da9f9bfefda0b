#pragma once
// Open flags of the attribute-table tool windows, set by each window at its load and cleared at its
// unload; the main window's tool-window registry reads and clears them.
namespace tables {

class EditFeatureWindow;

inline bool AppendFormOpen = false; // Add Records
inline bool SeriesFormOpen = false; // Fill Series
// Open attribute-table windows (one per layer at most).
inline int TableWindowCount = 0;
// The layer the next attribute-table window is created for; read by the window as it loads.
inline long NextTableLayer = 0;

// The single Edit Feature window: whether it is open (from its load to its unload), the layer and
// the record (1-based) it shows, and the window itself (edit_feature_link.h) while it exists.
struct EditFeatureLinkRecord {
    bool Open = false;
    long Layer = 0;
    long Record = 0;
    EditFeatureWindow* Window = nullptr;
};
inline EditFeatureLinkRecord EditFeatureLink;

} // namespace tables
