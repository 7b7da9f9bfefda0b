#include "tables/edit_feature_link.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "platform/controls/flex_grid.h"
#include "platform/vb_runtime.h"
#include "tables/grid_helpers.h"
#include "tables/typed_record_store.h"

#include <string>
#include <vector>

namespace tables {

namespace {

// Keeps the window's record within the layer's features; false when none is left (the window
// closed).
bool followRecordCount(long layer) {
    EditFeatureLinkRecord& link = EditFeatureLink;
    if (!link.Open || !link.Window || link.Layer != layer) return false;
    const long count = model::IsLayerSlot(layer) && layer <= model::LayerCount
                           ? model::LayerTable[layer].Shape.FeatureCount
                           : 0;
    if (link.Record > count) link.Record = count;
    if (link.Record > 0) return true;
    link.Window->unloadWindow();
    return false;
}

} // namespace

void RefEditFeatureWindow(long layer) {
    if (followRecordCount(layer)) EditFeatureLink.Window->RefEditFeature();
}

void ReloadEditFeatureWindow(long layer) {
    if (followRecordCount(layer)) EditFeatureLink.Window->InstIdentify(layer, EditFeatureLink.Record, 1);
}

void EditFeatureLayersMoved(const std::function<long(long)>& remap) {
    // A window that shows no layer keeps showing none.
    if (EditFeatureLink.Open && EditFeatureLink.Layer != 0)
        EditFeatureLink.Layer = remap(EditFeatureLink.Layer);
}

void EditFeatureLayerRemoved(long layer) {
    EditFeatureLinkRecord& link = EditFeatureLink;
    if (!link.Open) return;
    if (link.Layer == layer) {
        if (link.Window) link.Window->unloadWindow();
        link.Layer = 0;
    } else if (link.Layer > layer) {
        link.Layer -= 1;
    }
}

void SetEditFeaturePanelEnabled(long onlyLayer, bool enabled) {
    EditFeatureLinkRecord& link = EditFeatureLink;
    if (!link.Open || !link.Window) return;
    if (onlyLayer != 0 && link.Layer != onlyLayer) return;
    link.Window->setPanelEnabled(enabled);
}

std::string EditFeatureValueText(long layer, int k) {
    return platform::TrimBlanks(model::GetFieldShownText(layer, k));
}

bool SaveEditFeatureGrid(platform::FlexGrid& grid, long layer) {
    if (!model::IsLayerSlot(layer) || layer > model::LayerCount ||
        model::LayerTable[layer].LoadState == model::LayerNotLoaded)
        return true;
    const int valueCol = grid.FixedCols();
    if (grid.Rows() < 2 || valueCol >= grid.Cols()) return true;
    if (grid.TextMatrix(0, valueCol).empty() || grid.TextMatrix(1, valueCol) != MarkerSave) return true;
    const long record = static_cast<long>(platform::ParseLocaleNumberLenient(grid.TextMatrix(0, valueCol)));
    // The buffer may hold another record by now: the store reads the record first, so its own
    // deletion mark is kept and only a value that differs from what it shows is stored.
    const int first = grid.FixedRows();
    const std::vector<int> lost = StoreTypedRecord(
        layer, record, grid.Rows() - first, [&](int k) { return grid.TextMatrix(first + k - 1, valueCol); },
        [layer](int k) { return EditFeatureValueText(layer, k); });
    grid.SetTextMatrix(1, valueCol, "");
    for (int k : lost)
        grid.SetTextMatrix(first + k - 1, valueCol, EditFeatureValueText(layer, k));
    return lost.empty();
}

} // namespace tables
