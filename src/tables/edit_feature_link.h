#pragma once
// The link to the single Edit Feature window: what the rest of the program asks of it through
// EditFeatureLink (tool_window_flags.h), and the write-back of its one-record grid.
//
// Its grid is a row-per-field grid (grid_helpers.h): rows 0 and 1 fixed (row 0 the head with
// "RecNo " and the record number in the value column, row 1 of height 0 holding the "save" marker in
// the value column), field k in row k + 1 with its name in column 0, its description in the hidden
// columns 1..4 and its value in column 5.
#include "tables/tool_window_flags.h"

#include <functional>
#include <string>

namespace platform {
class FlexGrid;
}

namespace tables {

// What the link asks of the Edit Feature window.
class EditFeatureWindow {
public:
    virtual ~EditFeatureWindow() = default;
    // Shows record `record` of `layer`: find 1, 2 or 3 fills the field rows, any other value changes
    // only the head. Loads the window first when it is not loaded (it is shown by the caller).
    virtual void InstIdentify(long layer, long record, int find) = 0;
    // Refills the existing field rows from the record EditFeatureLink names.
    virtual void RefEditFeature() = 0;
    // Closes the window (its unload clears the open flag).
    virtual void unloadWindow() = 0;
    // The grid is disabled while a function runs on the layer shown.
    virtual void setPanelEnabled(bool enabled) = 0;
};

// After records of layer changed: when the window is open on that layer, its record is kept within
// the layer's feature count and its rows refilled; with no feature left it closes.
void RefEditFeatureWindow(long layer);
// After the fields or records of layer were replaced: the same, with the rows built again.
void ReloadEditFeatureWindow(long layer);
// The window follows its layer: to its new index when layers moved (remap: old index to new), and
// a removed layer closes it (the later layers move down by one).
void EditFeatureLayersMoved(const std::function<long(long)>& remap);
void EditFeatureLayerRemoved(long layer);
// The panel of the open window, when it shows that layer (any layer when onlyLayer is 0).
void SetEditFeaturePanelEnabled(long onlyLayer, bool enabled);

// What the window shows of field k of the record in the buffer.
std::string EditFeatureValueText(long layer, int k);
// Writes the grid's record back when row 1 of the value column holds "save" and the head holds a
// record number: every field row whose value differs from what the record shows into the record
// buffer (the others keep their bytes), the record committed, the marker cleared.
// Nothing for a layer that is not loaded. A value that could not be stored shows again what the
// record holds and its history step is taken back; the answer is then false.
bool SaveEditFeatureGrid(platform::FlexGrid& grid, long layer);

} // namespace tables
