#include "editing/convert_layer.h"

#include "editing/convert_feature.h"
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
#include "model/prj_writer.h"
#include "model/selection_bits.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_writer.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace editing {

namespace {

constexpr const char* ConvertFunction = "Convert Shape Type";
// An attribute mode that leaves the destination's values alone.
constexpr int NoAttributes = -1;
// The destination whose empty set MakeConvertShapeFile made last, and the reserved name it was made
// under, until a ConvertLayerShapes run on that path takes them.
std::string preparedDestination;
model::TemporaryFileSet preparedSet;

bool isLoadedLayerSet(const std::string& path) {
    return model::IsLoadedLayerFile(model::ChangeFileExt(path, "shp"));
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

// The destination's rows during a run, kept in memory and written to its table once at the end:
// a row written to the table's edit copy and read back for every source record made a run slow.
// While they are kept, the destination's table is closed, so ConvertFeature touches no row.
class DestinationRows {
public:
    // Takes dst's rows (a new table has none) and closes its table.
    explicit DestinationRows(long dst) : dst_(dst) {
        model::LayerDbfState& t = model::LayerTable[dst].Table;
        kept_ = t.TableLoaded && t.RecordLength > 0;
        if (!kept_) return;
        length_ = static_cast<std::size_t>(t.RecordLength);
        for (long r = 0; r < t.RecordCount; ++r) {
            model::ReadDbfRecord(dst, r);
            t.RecordBuffer.resize(length_, ' ');
            bytes_.insert(bytes_.end(), t.RecordBuffer.begin(), t.RecordBuffer.end());
        }
        model::CloseDbf(dst);
    }
    DestinationRows(const DestinationRows&) = delete;
    DestinationRows& operator=(const DestinationRows&) = delete;

    // Row d (1-based; blank rows are added up to it) takes src's buffer: its values copied or its
    // numbers added (ConvertCopyAttributes, ConvertAddAttributes).
    void take(long src, long d, int mode) {
        if (!kept_ || d < 1) return;
        addBlankRows(d);
        std::vector<std::uint8_t>& buffer = model::LayerTable[dst_].Table.RecordBuffer;
        const auto row = bytes_.begin() + static_cast<std::ptrdiff_t>((d - 1) * length_);
        buffer.assign(row, row + static_cast<std::ptrdiff_t>(length_));
        if (mode == ConvertAddAttributes)
            model::AddBufferNumbers(src, dst_, -1);
        else if (mode == ConvertCopyAttributes)
            model::CopyBufferByNames(src, dst_, -1);
        buffer.resize(length_, ' ');
        std::copy(buffer.begin(), buffer.end(), row);
    }

    // Reopens the table at path and writes one row per destination feature; false on failure.
    bool write(const std::string& path) {
        if (!kept_) return true;
        addBlankRows(model::LayerTable[dst_].Shape.FeatureCount);
        model::OpenDbf(dst_, path);
        if (model::DbfError != 0) return false;
        model::LayerDbfState& t = model::LayerTable[dst_].Table;
        const long count = static_cast<long>(bytes_.size() / length_);
        bool ok = static_cast<std::size_t>(t.RecordLength) == length_;
        for (long r = 0; ok && r < count; ++r) {
            const auto row = bytes_.begin() + static_cast<std::ptrdiff_t>(r * length_);
            t.RecordBuffer.assign(row, row + static_cast<std::ptrdiff_t>(length_));
            ok = model::writeDbfRecordChecked(dst_, r);
        }
        ok = ok && model::setDbfRecordCountChecked(dst_, count);
        model::CloseDbf(dst_);
        return ok && model::DbfError == 0;
    }

private:
    void addBlankRows(long count) {
        if (bytes_.size() < static_cast<std::size_t>(count) * length_)
            bytes_.resize(static_cast<std::size_t>(count) * length_, ' ');
    }
    long dst_;
    bool kept_ = false;
    std::size_t length_ = 0;
    std::vector<std::uint8_t> bytes_;
};

void ConvertRecordByKey(long src, long r, long dst, int groupField, ConvertKeyList& keys, int mode) {
    if (model::IsFeatureDeleted(src, r)) return;
    DestinationRows* rows = keys.rows;
    // With the run's rows in memory the features get their geometry here and their values there.
    const int featureMode = rows ? NoAttributes : mode;
    const long before = model::LayerTable[dst].Shape.FeatureCount;
    if (groupField == -1) {
        ConvertFeature(src, r, dst, -1, false, false, featureMode, true);
        ++ConvertedCount;
        if (!rows) return;
        model::ReadDbfRecord(src, r - 1);
        // The first new feature takes the row by the mode, those split off it a copy (as
        // ConvertFeature gives them).
        const long after = model::LayerTable[dst].Shape.FeatureCount;
        for (long d = before + 1; d <= after; ++d)
            rows->take(src, d, d == before + 1 ? mode : ConvertCopyAttributes);
        return;
    }
    model::ReadDbfRecord(src, r - 1);
    std::string key = platform::TrimBlanks(model::GetDbfFieldText(src, groupField));
    long d = -1;
    if (auto found = keys.records.find(key); found != keys.records.end()) {
        d = found->second;
        ConvertFeature(src, r, dst, d, true, false, featureMode, true);
    } else {
        ConvertFeature(src, r, dst, -1, true, false, featureMode, true);
        d = model::LayerTable[dst].Shape.FeatureCount;
        keys.records.emplace(std::move(key), d);
        ++ConvertedCount;
    }
    if (rows) rows->take(src, d, mode);
}

void ConvertLayerShapes(long src, const std::string& path, int criteria, model::ProgressPanel* window,
                        int groupField, int mode) {
    ConvertedCount = 0;
    const bool prepared = !preparedDestination.empty() && preparedDestination == path;
    preparedDestination.clear();
    model::TemporaryFileSet set = preparedSet;
    preparedSet = {};
    if (!prepared) {
        // A set made for another destination is not this run's.
        set.discard();
        set = {};
    }
    const std::string working = prepared ? set.shp : path;
    TempSlot slot;
    if (!model::IsLayerSlot(src) || isLoadedLayerSet(path) || !slot.valid()) {
        set.discard();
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
        DestinationRows rows(t);
        ConvertKeyList keys;
        keys.rows = &rows;
        keys.records.reserve(static_cast<std::size_t>(n));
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
        model::CloseShapeFiles(t);
        ok = rows.write(working) && ok;
    }
    if (prepared) {
        ok = ok && model::ReplaceLayerFileSet(path, set);
        set.discard();
    }
    // The new set describes the source's coordinates; nothing of the set it replaced survives. A
    // source converted since it was saved owes another .prj than the one beside it: the new set
    // takes the owed one, as a saved copy does, and the source keeps owing it.
    if (ok) model::ReplaceSideFiles(model::LayerTable[src].Path, path);
    if (ok && model::HasPendingPrj(src)) ok = model::WritePrjFile(path, model::LayerTable[src].PendingPrj);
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
    preparedSet.discard();
    preparedSet = {};
    model::ShpIOError = 0;
    model::DbfError = 0;
    TempSlot slot;
    if (!model::IsLayerSlot(src) || isLoadedLayerSet(path) || !slot.valid()) {
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    const long t = slot.index();
    model::TemporaryFileSet set;
    if (!model::ReserveTemporaryFileSet(model::GetFileDir(path), set)) {
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    const std::string& working = set.shp;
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
        set.discard();
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    preparedDestination = path;
    preparedSet = set;
}

} // namespace editing
