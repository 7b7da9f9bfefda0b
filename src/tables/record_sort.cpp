#include "tables/record_sort.h"

#include "model/busy_stop.h"
#include "model/dbf_deletion_flags.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/feature_copy.h"
#include "model/file_services.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/progress_panel.h"
#include "model/selection_bits.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_writer.h"
#include "model/table_services.h"
#include "model/unique_values.h"
#include "platform/do_events.h"
#include "view/undo_store.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tables {

using model::LayerTable;

namespace {

// Header byte 29, the language driver, within the reserved bytes 12..31.
constexpr std::size_t LanguageDriverByte = 29 - 12;

// Frees the temporary slot on every way out: its files closed (a table being created dropped) and
// the slot emptied; the busy marks go with their own guards, which end first.
class TempSlot {
public:
    explicit TempSlot(long slot) : slot_(slot) {}
    ~TempSlot() {
        model::CloseShapeFiles(slot_);
        model::abandonNewTable(slot_);
        model::CloseDbf(slot_);
        model::ClearLayerRecord(slot_);
    }
    TempSlot(const TempSlot&) = delete;
    TempSlot& operator=(const TempSlot&) = delete;

private:
    long slot_;
};

// Record numbers 1..n in their new order: the block recFrom..recTo sorted by key.
std::vector<long> sortedOrder(std::vector<std::string>& keys, long recFrom, long recTo, long n, int order) {
    if (order == 1)
        std::sort(keys.begin(), keys.end(), std::greater<>());
    else
        std::sort(keys.begin(), keys.end());
    std::vector<long> result;
    result.reserve(static_cast<std::size_t>(n));
    for (long r = 1; r < recFrom; ++r)
        result.push_back(r);
    // The record number stands after the key's last blank.
    for (const std::string& key : keys)
        result.push_back(std::strtol(key.c_str() + key.rfind(' ') + 1, nullptr, 10));
    for (long r = recTo + 1; r <= n; ++r)
        result.push_back(r);
    return result;
}

} // namespace

std::string RecordSortKey(long layer, long fldFrom, long fldTo, long record, long recordCount) {
    std::string key;
    for (long k = fldFrom; k <= fldTo; ++k)
        key += model::ValueSortKey(model::GetDbfFieldText(layer, static_cast<int>(k)));
    std::string number = std::to_string(record);
    const std::size_t width = std::to_string(recordCount).size() + 1;
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    return key + " " + number;
}

bool SortLayerRows(long layer, long recFrom, long fldFrom, long recTo, long fldTo, int order,
                   model::ProgressPanel* window) {
    if (!model::IsLayerSlot(layer) || layer < 1 || LayerTable[layer].LoadState != model::LayerShapeLoaded)
        return false;
    const long records = LayerTable[layer].Table.RecordCount;
    const long features = LayerTable[layer].Shape.FeatureCount;
    const int fields = LayerTable[layer].Table.FieldCount;
    if (records <= 0 || fields <= 0) return false;
    if (recFrom > recTo) std::swap(recFrom, recTo);
    if (fldFrom > fldTo) std::swap(fldFrom, fldTo);
    // A block reaching past the rows (or the features) takes what there is: a row moves with its
    // feature, so only rows that have both are sorted.
    recFrom = std::max(recFrom, 1L);
    recTo = std::min(recTo, std::min(records, features));
    fldFrom = std::max(fldFrom, 1L);
    fldTo = std::min(fldTo, static_cast<long>(fields));
    if (recFrom > recTo || fldFrom > fldTo) return false;

    const std::string function = "Sort Rows from " + std::to_string(recFrom) + " to " + std::to_string(recTo);
    const std::string layerName = LayerTable[layer].Name;
    const std::string failure = " *** " + function + " in Layer : " + layerName + " has failed *** ";
    const long t = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(t)) {
        model::LogMessage(failure);
        return false;
    }
    TempSlot slot(t);
    model::LayerBusyGuard slotBusy(t, function);
    model::LayerBusyGuard layerBusy(layer, function);

    const long blockRows = recTo - recFrom + 1;
    model::ProgressReport progress(window, false);
    progress.start(0, static_cast<int>(records + blockRows), function);

    // Keys: nothing is written yet, so a stop just ends here.
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(blockRows));
    for (long r = recFrom; r <= recTo; ++r) {
        model::ReadDbfRecord(layer, r - 1);
        keys.push_back(RecordSortKey(layer, fldFrom, fldTo, r, records));
        platform::DoEvents();
        if (model::CheckLayerStop(layer)) return false;
        progress.step(static_cast<int>(r - recFrom + 1));
    }
    const long total = std::max(records, features);
    const std::vector<long> newOrder = sortedOrder(keys, recFrom, recTo, total, order);
    keys = {};

    // The new layer in the temporary slot, its files under one reserved name.
    model::TemporaryFileSet files;
    if (!model::ReserveTemporaryFileSet(model::GetFileDir(LayerTable[layer].Path), files)) {
        model::LogMessage(failure);
        return false;
    }
    bool ok = true;
    {
        model::LayerRecord& tmp = LayerTable[t];
        tmp.Path = files.shp;
        tmp.Name = model::GetFileTitle(files.shp);
        model::CreateShapeFile(t, files.shp, LayerTable[layer].Shape.WorkShapeType);
        ok = model::ShpIOError == 0;
        model::CloseShapeFiles(t);
        tmp.LoadState = model::LayerShapeLoaded;
        tmp.Shape.ShpHeader = LayerTable[layer].Shape.ShpHeader;
        model::AllocFeatures(t, features);
        tmp.SelBits = model::MakeSelectionBits(features);
        model::InitDbfHeader(t);
        // The language driver byte names the code page of the texts, which stay as they are.
        tmp.Table.Reserved[LanguageDriverByte] = LayerTable[layer].Table.Reserved[LanguageDriverByte];
        model::CopyFieldDefsToLayer(layer, t, 1);
        model::WriteDbfHeader(t, files.shp);
        ok = ok && model::DbfError == 0;
    }

    // Copy in the new order; the layer's fields and the new ones have the same lengths in the same
    // order, so a row is carried byte for byte.
    for (std::size_t i = 0; ok && i < newOrder.size(); ++i) {
        const long source = newOrder[i];
        const long n = static_cast<long>(i) + 1;
        if (source <= features) {
            model::CopyFeatureToLayer(layer, source, t, 0, false);
            if (model::IsFeatureDeleted(layer, source)) model::DeleteFeature(t, n, false);
            if (model::IsFeatureSelected(layer, source)) model::SetSelectBit(t, n);
        }
        if (source <= records) {
            model::EnsureDbfOpen(layer);
            ok = model::readDbfRow(layer, source - 1, true);
            model::AutoCloseDbf(layer);
            std::vector<std::uint8_t>& to = LayerTable[t].Table.RecordBuffer;
            const std::vector<std::uint8_t>& from = LayerTable[layer].Table.RecordBuffer;
            std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
            // The deletion flag follows the feature as it stands now.
            if (!to.empty() && source <= features)
                to[0] = static_cast<std::uint8_t>(model::DeletionByteOf(layer, source));
            ok = ok && model::writeDbfRecordChecked(t, n - 1);
        }
        platform::DoEvents();
        if (model::CheckLayerStop(layer)) {
            ok = false;
            break;
        }
        progress.step(static_cast<int>(blockRows + n));
    }

    if (ok) {
        model::RecalcLayerExtent(t);
        ok = model::setDbfRecordCountChecked(t, records);
        if (ok) {
            model::CloseDbf(t);
            ok = model::DbfError == 0;
        }
        if (ok) {
            model::SaveShapeLayer(t, files.shp);
            ok = model::ShpIOError == 0;
        }
        ok = ok && model::FileSetComplete(files.shp, features, records);
    }
    const std::vector<std::uint8_t> selection = LayerTable[t].SelBits;
    model::CloseShapeFiles(t);
    model::abandonNewTable(t);
    ok = ok && model::ReplaceLayerFileSet(LayerTable[layer].Path, files);
    files.discard();
    if (!ok) {
        if (!model::IsLayerStopRequested(layer)) model::LogMessage(failure);
        return false;
    }

    // The layer reads its new files; its name in the layer list and the selection stay.
    LayerTable[layer].SelBits = selection;
    model::CloseDbf(layer);
    model::OpenLayerFile(layer, LayerTable[layer].Path);
    LayerTable[layer].Name = layerName;
    model::InitTableUndo(layer);
    view::DropLayerUndoSteps(layer);
    model::LogMessage(function + " in Layer : " + layerName + " Successfully ");
    return true;
}

} // namespace tables
