#include "editing/convert_layer.h"

#include "editing/convert_feature.h"
#include "editing/selection_operations.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_writer.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"

#include <filesystem>
#include <system_error>

namespace editing {

namespace {

constexpr const char* ConvertFunction = "Convert Shape Type";
constexpr const char* LayerFileExts[] = {"shp", "shx", "dbf"};

// The destination whose empty set MakeConvertShapeFile made last (under its working name), until a
// ConvertLayerShapes run on that path takes it.
std::string preparedDestination;

bool isLoadedLayerSet(const std::string& path) {
    return model::IsLoadedLayerFile(model::ChangeFileExt(path, "shp"));
}

void deleteSet(const std::string& shp) {
    for (const char* ext : LayerFileExts)
        model::DeleteFileIfExists(model::ChangeFileExt(shp, ext));
}

// Renames the working set over the destination's files; false when a rename failed.
bool moveSetInto(const std::string& working, const std::string& path) {
    for (const char* ext : LayerFileExts) {
        std::error_code ec;
        std::filesystem::rename(model::ChangeFileExt(working, ext), model::ChangeFileExt(path, ext), ec);
        if (ec) return false;
    }
    return true;
}

bool criteriaTakes(long layer, long r, int criteria) {
    switch (criteria) {
    case 1:
        return true;
    case 2:
        return model::IsFeatureSelected(layer, r);
    case 3:
        return !model::IsFeatureSelected(layer, r);
    default:
        return false;
    }
}

// Frees a temporary slot on every way out: its files closed and the record emptied.
class TempSlot {
public:
    TempSlot() : slot_(model::GetFreeTempLayer()) {}
    ~TempSlot() {
        if (!valid()) return;
        model::CloseDbf(slot_);
        model::CloseShapeFiles(slot_);
        model::SetLayerBusy(slot_, false, "");
        model::ClearLayerRecord(slot_);
    }
    TempSlot(const TempSlot&) = delete;
    TempSlot& operator=(const TempSlot&) = delete;
    bool valid() const { return model::IsTempLayerSlot(slot_); }
    long index() const { return slot_; }

private:
    long slot_;
};

} // namespace

void ConvertRecordByKey(long src, long r, long dst, int groupField, ConvertKeyList& keys, int mode) {
    if (model::IsFeatureDeleted(src, r)) return;
    if (groupField == -1) {
        ConvertFeature(src, r, dst, -1, false, false, mode, true);
        ++ConvertedCount;
        return;
    }
    model::ReadDbfRecord(src, r - 1);
    const std::string key = platform::TrimBlanks(model::GetDbfFieldText(src, groupField));
    if (auto found = keys.records.find(key); found != keys.records.end()) {
        ConvertFeature(src, r, dst, found->second, true, false, mode, true);
        return;
    }
    ConvertFeature(src, r, dst, -1, true, false, mode, true);
    keys.records.emplace(key, model::LayerTable[dst].Shape.FeatureCount);
    ++ConvertedCount;
}

void ConvertLayerShapes(long src, const std::string& path, int criteria, model::ProgressPanel* window,
                        int groupField, int mode) {
    ConvertedCount = 0;
    const bool prepared = !preparedDestination.empty() && preparedDestination == path;
    preparedDestination.clear();
    const std::string working = prepared ? PackedTemporaryPath(path) : path;
    if (!model::IsLayerSlot(src) || isLoadedLayerSet(path)) {
        if (prepared) deleteSet(working);
        model::LogMessage(ConvertCanceledNotice);
        return;
    }
    TempSlot slot;
    if (!slot.valid()) {
        if (prepared) deleteSet(working);
        model::LogMessage(ConvertCanceledNotice);
        return;
    }
    const long t = slot.index();
    model::LayerBusyGuard sourceBusy(src, ConvertFunction);
    model::SetLayerBusy(t, true, ConvertFunction);
    model::OpenLayerFile(t, working);
    bool ok = model::LayerLoadResult == 0;

    const long n = model::LayerTable[src].Shape.FeatureCount;
    if (window) {
        window->setProgressRange(0, static_cast<int>(n + 1));
        window->setProgressValue(0);
        window->setStatusText(ConvertFunction);
        window->setProgressVisible(true);
    }
    if (ok) {
        // The destination is sized once; features are added without extent refresh.
        model::AllocFeatures(t, n);
        ConvertKeyList keys;
        long i = 1;
        for (; i <= n; ++i) {
            if (criteriaTakes(src, i, criteria)) ConvertRecordByKey(src, i, t, groupField, keys, mode);
            platform::DoEvents();
            if (model::CheckLayerStop(src)) break;
            if (window) window->setProgressValue(static_cast<int>(i));
        }
        if (window) window->setProgressValue(static_cast<int>(i));
        // A stopped run is saved as it stands: the records done so far make a complete file.
        model::RecalcLayerExtent(t);
        model::SaveShapeLayer(t, working);
        ok = model::ShpIOError == 0;
        model::SaveDbf(t);
        ok = ok && model::DbfError == 0;
        model::CloseShapeFiles(t);
        model::CloseDbf(t);
        ok = ok && model::DbfError == 0;
    }
    if (prepared) {
        ok = ok && moveSetInto(working, path);
        if (!ok) deleteSet(working);
    }
    if (ok) {
        if (window)
            window->setStatusText(std::to_string(ConvertedCount) +
                                  " Features have been Converted Successfully to Layer " +
                                  model::GetFileTitle(path));
    } else {
        model::LogMessage(ConvertCanceledNotice);
    }
    if (window) window->setProgressVisible(false);
}

void MakeConvertShapeFile(long src, const std::string& path, long shapeType) {
    preparedDestination.clear();
    model::ShpIOError = 0;
    model::DbfError = 0;
    TempSlot slot;
    if (!model::IsLayerSlot(src) || isLoadedLayerSet(path) || !slot.valid()) {
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    const long t = slot.index();
    const std::string working = PackedTemporaryPath(path);
    model::SetLayerBusy(t, true, "Make New Convert Shape File");
    bool ok = false;
    try {
        model::CreateShapeFile(t, working, shapeType);
        if (model::ShpIOError == 0) {
            model::CreateDbfLikeLayer(src, t, working, 1);
            ok = model::DbfError == 0;
        }
        model::CloseDbf(t);
        ok = ok && model::DbfError == 0;
        model::CloseShapeFiles(t);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        model::CloseDbf(t);
        model::CloseShapeFiles(t);
        deleteSet(working);
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    preparedDestination = path;
}

} // namespace editing
