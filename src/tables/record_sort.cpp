#include "tables/record_sort.h"

#include "model/busy_stop.h"
#include "model/dbf_deletion_flags.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/extents.h"
#include "model/feature_copy.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/progress_panel.h"
#include "model/save_failure.h"
#include "model/selection_bits.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_writer.h"
#include "model/table_services.h"
#include "model/unique_values.h"
#include "platform/coarse_clock.h"
#include "platform/do_events.h"
#include "view/undo_store.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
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

// How often a sort lets the event loop turn and looks for a stop request.
constexpr auto YieldInterval = std::chrono::milliseconds(20);
// About this many bytes of rows are read or written at a time.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

// Lets the event loop turn at the start of a phase and then a few times a second (a turn per row
// would cost more than the sort itself); tells when the layer was asked to stop.
class Pacer {
public:
    Pacer(long layer, model::ProgressReport& progress) : layer_(layer), progress_(progress) {}
    // Starts a phase: the next check turns the event loop at once.
    void restart() { last_ = {}; }
    bool stopped(int progressValue) {
        // Read once a row: the coarse clock costs a few nanoseconds where a precise one costs a row's.
        const auto now = platform::CoarseClock::now();
        if (now - last_ < YieldInterval) return false;
        last_ = now;
        progress_.step(progressValue);
        platform::DoEvents();
        return model::CheckLayerStop(layer_);
    }

private:
    long layer_;
    model::ProgressReport& progress_;
    platform::CoarseClock::time_point last_{};
};

// The width of the zero-padded record number that ends a record's key.
std::size_t recordNumberWidth(long recordCount) {
    return std::to_string(recordCount).size() + 1;
}

// Appends RecordSortKey to out.
void appendRecordSortKey(std::string& out, long layer, long fldFrom, long fldTo, long record,
                         long recordCount) {
    for (long k = fldFrom; k <= fldTo; ++k)
        out += model::ValueSortKey(model::GetDbfFieldText(layer, static_cast<int>(k)));
    const std::string number = std::to_string(record);
    const std::size_t width = recordNumberWidth(recordCount);
    out += ' ';
    out.append(width - std::min(number.size(), width), '0');
    out += number;
}

// The keys of a block of rows, one after another in one text.
struct KeyList {
    std::string text;
    std::vector<std::size_t> ends;
    std::string_view key(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(begin, ends[i] - begin);
    }
};

// The length of the part that every key of the list shares at its start (fromEnd: at its end,
// before the last `skip` bytes, for keys all of one length).
std::size_t sharedLength(const KeyList& keys, bool fromEnd, std::size_t skip) {
    const std::size_t count = keys.ends.size();
    if (count == 0) return 0;
    const std::string_view first = keys.key(0);
    std::size_t shared = first.size() - std::min(skip, first.size());
    for (std::size_t i = 1; i < count && shared > 0; ++i) {
        const std::string_view b = keys.key(i);
        std::size_t k = 0;
        if (fromEnd)
            while (k < shared && first[first.size() - skip - 1 - k] == b[b.size() - skip - 1 - k])
                ++k;
        else
            while (k < shared && k < b.size() && first[k] == b[k])
                ++k;
        shared = k;
    }
    return shared;
}

// Record numbers 1..n in their new order: the block recFrom..recTo sorted by key. Keys are unique
// (they end in the record number), so the order does not depend on the sorting algorithm. Each key
// is sorted by sixteen bytes from where keys start to differ (zero bytes past the end), and only
// keys equal there are compared in full. When all keys have the same length (the keys of a number
// field), the bytes that they all share at the end of the value, before the record number, are left
// out of those sixteen as well; when the rest of the value fits them, keys equal there differ only
// in their record numbers, which order as the index.
std::vector<long> sortedOrder(const KeyList& keys, long recFrom, long recTo, long n, long records,
                              int order) {
    const std::size_t count = keys.ends.size();
    bool sameLength = true;
    for (std::size_t i = 1; i < count && sameLength; ++i)
        sameLength = keys.key(i).size() == keys.key(0).size();
    // A key ends in a blank and the record number, which keys order as their index.
    const std::size_t numberWidth = recordNumberWidth(records) + 1;
    const std::size_t shared = sharedLength(keys, false, 0);
    std::size_t leadEnd = std::string::npos; // where a key's lead bytes end (npos: at its end)
    if (sameLength && count > 0 && keys.key(0).size() >= numberWidth) {
        const std::size_t value = keys.key(0).size() - numberWidth;
        if (shared < value) leadEnd = value - sharedLength(keys, true, numberWidth);
    }
    // Keys equal in a lead that holds every byte where values differ have equal values.
    const bool wholeValue = leadEnd != std::string::npos && leadEnd - shared <= 16;
    struct Entry {
        std::uint64_t high, low;
        long index;
    };
    std::vector<Entry> block(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view key = keys.key(i);
        const std::size_t end = std::min(key.size(), leadEnd);
        std::uint64_t lead[2] = {0, 0};
        for (std::size_t k = 0; k < 16; ++k) {
            const std::size_t at = shared + k;
            lead[k / 8] = (lead[k / 8] << 8) | (at < end ? static_cast<unsigned char>(key[at]) : 0u);
        }
        block[i] = {lead[0], lead[1], static_cast<long>(i)};
    }
    auto less = [&](const Entry& a, const Entry& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        if (wholeValue) return a.index < b.index;
        return keys.key(static_cast<std::size_t>(a.index)) < keys.key(static_cast<std::size_t>(b.index));
    };
    if (order == 1)
        std::sort(block.begin(), block.end(), [&](const Entry& a, const Entry& b) { return less(b, a); });
    else
        std::sort(block.begin(), block.end(), less);
    std::vector<long> result;
    result.reserve(static_cast<std::size_t>(n));
    for (long r = 1; r < recFrom; ++r)
        result.push_back(r);
    for (const Entry& e : block)
        result.push_back(recFrom + e.index);
    for (long r = recTo + 1; r <= n; ++r)
        result.push_back(r);
    return result;
}

// The keys of rows recFrom..recTo, read in blocks; false when a row could not be read or the layer
// was asked to stop.
bool makeKeys(long layer, long recFrom, long recTo, long fldFrom, long fldTo, KeyList& keys, Pacer& pacer) {
    model::LayerDbfState& table = LayerTable[layer].Table;
    const long records = table.RecordCount;
    const auto length = static_cast<std::size_t>(table.RecordLength);
    const long perBlock = static_cast<long>(std::max<std::size_t>(1, BlockBytes / length));
    std::vector<std::uint8_t> block;
    if (table.RecordBuffer.size() != length) table.RecordBuffer.assign(length, ' ');
    keys.ends.reserve(static_cast<std::size_t>(recTo - recFrom + 1));
    for (long first = recFrom - 1; first < recTo; first += perBlock) {
        const long count = std::min(perBlock, recTo - first);
        if (!model::readDbfRows(layer, first, count, block)) return false;
        for (long k = 0; k < count; ++k) {
            const long r = first + k + 1;
            // The field texts are read from the record buffer, as for a record read alone.
            const auto row =
                block.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * length);
            std::copy(row, row + static_cast<std::ptrdiff_t>(length), table.RecordBuffer.begin());
            table.CurrentRecord = r - 1;
            appendRecordSortKey(keys.text, layer, fldFrom, fldTo, r, records);
            keys.ends.push_back(keys.text.size());
            if (pacer.stopped(static_cast<int>(r - recFrom + 1))) return false;
        }
        // The first block's keys tell about how long the text of all keys will be.
        if (first == recFrom - 1)
            keys.text.reserve(keys.text.size() / static_cast<std::size_t>(count) *
                              static_cast<std::size_t>(recTo - recFrom + 1) * 5 / 4);
    }
    table.BufferDirty = false;
    return true;
}

// Rows 1..rows of the new table t: row n is the layer's row newOrder[n - 1], its deletion flag the
// one of that feature as it stands now. The layer's rows are read in order, in blocks, and each one
// placed in a window of new rows; a table larger than the window is read once per window.
bool writeRows(long layer, long t, const std::vector<long>& newOrder, long rows, long features, Pacer& pacer,
               int progressBase) {
    const auto length = static_cast<std::size_t>(LayerTable[layer].Table.RecordLength);
    // The new table's fields have the same lengths in the same order; bytes after them stay behind.
    const auto newLength = static_cast<std::size_t>(LayerTable[t].Table.RecordLength);
    if (newLength > length || newLength == 0) return false;
    std::vector<long> destination(static_cast<std::size_t>(rows));
    for (long n = 1; n <= rows; ++n)
        destination[static_cast<std::size_t>(newOrder[static_cast<std::size_t>(n - 1)] - 1)] = n - 1;
    const long perBlock = static_cast<long>(std::max<std::size_t>(1, BlockBytes / length));
    const long perWindow = static_cast<long>(std::max<std::size_t>(1, SortWindowBytes / newLength));
    std::vector<std::uint8_t> block, window;
    for (long from = 0; from < rows; from += perWindow) {
        const long to = std::min(rows, from + perWindow);
        window.resize(static_cast<std::size_t>(to - from) * newLength);
        for (long first = 0; first < rows; first += perBlock) {
            const long count = std::min(perBlock, rows - first);
            if (!model::readDbfRows(layer, first, count, block)) return false;
            for (long k = 0; k < count; ++k) {
                const long n = destination[static_cast<std::size_t>(first + k)];
                if (n < from || n >= to) continue;
                std::uint8_t* out = window.data() + static_cast<std::size_t>(n - from) * newLength;
                std::copy_n(block.data() + static_cast<std::size_t>(k) * length, newLength, out);
                const long source = first + k + 1;
                if (source <= features)
                    out[0] = static_cast<std::uint8_t>(
                        model::DeletionByteOf(layer, source, static_cast<char>(out[0])));
            }
            if (pacer.stopped(progressBase + static_cast<int>((first + count) / 2))) return false;
        }
        if (!model::writeDbfRows(t, from, to - from, window.data())) return false;
    }
    return true;
}

} // namespace

std::string RecordSortKey(long layer, long fldFrom, long fldTo, long record, long recordCount) {
    std::string key;
    appendRecordSortKey(key, layer, fldFrom, fldTo, record, recordCount);
    return key;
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
    model::ClearSaveFailure();
    const long t = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(t)) {
        model::LogMessage(failure);
        return false;
    }
    TempSlot slot(t);
    model::LayerBusyGuard slotBusy(t, function);
    model::LayerBusyGuard layerBusy(layer, function);

    // The sort rewrites the layer's files at once from what they hold on disk: edits not yet saved
    // (a typed cell, a deleted feature) would go into the files unasked, or be lost with the old ones.
    if (LayerTable[layer].Table.TableModified || LayerTable[layer].Shape.ShapesModified) {
        model::LogMessage(" *** Layer " + layerName +
                          " has edits that are not saved; save the layer first, then sort its rows: " +
                          function + " has been canceled *** ");
        return false;
    }
    const long blockRows = recTo - recFrom + 1;
    model::ProgressReport progress(window, false);
    progress.start(0, static_cast<int>(records + blockRows), function);

    // Keys: nothing is written yet, so a stop just ends here.
    Pacer pacer(layer, progress);
    KeyList keys;
    if (!makeKeys(layer, recFrom, recTo, fldFrom, fldTo, keys, pacer)) {
        if (!model::IsLayerStopRequested(layer)) model::LogMessage(failure);
        return false;
    }
    const long total = std::max(records, features);
    const std::vector<long> newOrder = sortedOrder(keys, recFrom, recTo, total, records, order);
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
        // The slot holds no features of its own: its records are written from the layer's.
        tmp.Shape.FeatureCount = features;
        model::SetBoxOfFeatures(tmp.Shape.ShpHeader, LayerTable[layer].Shape.Features, features);
        tmp.SelBits = model::MakeSelectionBits(features);
        for (long n = 1; n <= features; ++n)
            if (model::IsFeatureSelected(layer, newOrder[static_cast<std::size_t>(n - 1)]))
                model::SetSelectBit(t, n);
        model::InitDbfHeader(t);
        // The language driver byte names the code page of the texts, which stay as they are.
        tmp.Table.Reserved[LanguageDriverByte] = LayerTable[layer].Table.Reserved[LanguageDriverByte];
        model::CopyFieldDefsToLayer(layer, t, 1);
        model::WriteDbfHeader(t, files.shp);
        ok = ok && model::DbfError == 0;
    }

    // The features in the new order, each written as a copy into the new layer would be: of the
    // layer's shape type, with the M and Z values of its family, a deleted one as a null record.
    // Only the features of a Z or M layer, or of another type than the layer's, go through such a
    // copy; the rest are written as they stand.
    pacer.restart();
    if (ok) {
        const long type = LayerTable[layer].Shape.WorkShapeType;
        const bool fitValues = model::HasZValues(type) || model::HasMValues(type);
        const model::ShpFeature deleted;
        model::ShpFeature fitted;
        model::SaveShapeLayerFrom(t, files.shp, [&](long n) -> const model::ShpFeature* {
            if (pacer.stopped(static_cast<int>(blockRows + std::min(n, records) / 2))) return nullptr;
            const auto& source = LayerTable[layer].Shape.Features;
            const auto at = [&](long k) -> const model::ShpFeature* {
                if (k > features) return nullptr;
                const auto i = static_cast<std::size_t>(newOrder[static_cast<std::size_t>(k - 1)]);
                return i < source.size() ? &source[i] : nullptr;
            };
            // In the new order every feature is a jump in memory: each hop (feature, its parts, its
            // vertices) is fetched a few records before it is needed.
            if (const model::ShpFeature* g = at(n + 24)) {
                __builtin_prefetch(g);
                __builtin_prefetch(&g->Parts);
            }
            if (const model::ShpFeature* g = at(n + 12); g && !g->Parts.empty())
                __builtin_prefetch(g->Parts.data());
            if (const model::ShpFeature* g = at(n + 6); g && !g->Parts.empty())
                __builtin_prefetch(g->Parts.front().Points.data());
            const model::ShpFeature* current = at(n);
            if (!current) return nullptr;
            const model::ShpFeature& f = *current;
            if (f.ShapeType == 0) return &deleted;
            if (f.ShapeType == type && !fitValues) return &f;
            fitted = f;
            model::FitFeatureToShapeType(fitted, type);
            return &fitted;
        });
        ok = model::ShpIOError == 0;
    }
    ok = ok &&
         writeRows(layer, t, newOrder, records, features, pacer, static_cast<int>(blockRows + records / 2));
    if (ok) {
        ok = model::setDbfRecordCountChecked(t, records);
        if (ok && model::dbfFileHasEndMark(layer)) ok = model::writeDbfEndMark(t);
        if (ok) {
            model::CloseDbf(t);
            ok = model::DbfError == 0;
        }
        ok = ok && model::FileSetComplete(files.shp, features, records);
    }
    const std::vector<std::uint8_t> selection = LayerTable[t].SelBits;
    model::CloseShapeFiles(t);
    model::abandonNewTable(t);
    ok = ok && model::ReplaceLayerFileSet(LayerTable[layer].Path, files);
    files.discard();
    if (!ok) {
        if (!model::IsLayerStopRequested(layer)) {
            model::LogMessage(failure);
            if (const std::string reason = model::SaveFailureLine(); !reason.empty())
                model::LogMessage(reason);
        }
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
    model::LogMessage(
        "The files of Layer " + layerName +
        " were written in the new order at once; the undo steps of the layer before the sort are gone");
    return true;
}

} // namespace tables
