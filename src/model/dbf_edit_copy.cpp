// The edit copy: changed rows are collected in a "qvx" temporary file beside the table, one slot
// per edited row (a row edited again reuses its slot), until SaveDbf copies them into the table.
// Closing without saving deletes the copy and leaves the table as it was.
#include "model/dbf_deletion_flags.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_handles.h"
#include "model/dbf_maintenance.h"
#include "model/file_services.h"
#include "model/image_placement.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/table_services.h"
#include "platform/vb_runtime.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace model {

using dbfdetail::fileByNumber;
using dbfdetail::OpenFile;
using dbfdetail::TableFile;

namespace {

void layerNotice(long i, const std::string& what) {
    LogMessage(" *** " + what + " of Layer " + LayerTable[i].Name + " *** ");
}

void ensureSlots(LayerDbfState& t) {
    if (t.EditSlot.size() < static_cast<std::size_t>(t.RecordCount) + 1)
        t.EditSlot.resize(static_cast<std::size_t>(t.RecordCount) + 1, -1);
}

} // namespace

void OpenDbfEditCopy(long i) {
    if (!IsLayerSlot(i)) return;
    LayerRecord& rec = LayerTable[i];
    LayerDbfState& t = rec.Table;
    if (t.EditCopyOpen) return;
    std::string table;
    if (TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr)
        table = f->path();
    else
        table = dbfPathBeside(rec.Path);
    std::string folder = GetFileDir(table);
    // The copy is read, written and locked only through the descriptor that made it: in a folder
    // another user may rename in, its name may lead elsewhere a moment after it was made.
    int fd = -1;
    const std::string copy = MakeTempFile(folder.empty() ? "." : folder, "qvx", EditCopyExtension, fd);
    const int madeErrno = errno;
    auto f = std::make_unique<OpenFile>();
    f->deleteOnClose = true;
    f->file.reserveAhead();
    f->lockFd = fd;
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    int n = !copy.empty() && f->file.openScratch(copy, fd) ? dbfdetail::registerFile(std::move(f)) : 0;
    if (n == 0) {
        if (!copy.empty()) DeleteFileIfExists(copy);
        // The reason goes after the layer's name, which the notice has always named first.
        const std::string why = copy.empty()
                                    ? ": the folder " + platform::visibleText(folder.empty() ? "." : folder) +
                                          " takes no new file (" + std::strerror(madeErrno) + ")"
                                    : std::string();
        LogMessage(" *** No edit copy can be made for the Table of Layer " + LayerTable[i].Name + why +
                   " *** ");
        return;
    }
    t.EditCopyPath = copy;
    t.EditCopyFileNum = n;
    t.EditCopyOpen = true;
    t.EditLastSlot = -1;
    t.EditSlot.assign(static_cast<std::size_t>(std::max<long>(t.RecordCount, 0)) + 1, -1);
}

void CommitDbfRecord(long i, long r) {
    commitDbfRecordChecked(i, r);
}

bool commitDbfRecordChecked(long i, long r) {
    if (!IsLayerSlot(i)) return true;
    LayerRecord& rec = LayerTable[i];
    LayerDbfState& t = rec.Table;
    // New rows come only through AppendBlankRecord, which counts them first.
    if (!t.TableLoaded || !t.BufferDirty || r < 0 || r >= t.RecordCount) return true;
    // A buffer whose row could not be read is not stored over a row (BufferLost).
    if (t.BufferLost) {
        layerNotice(i, "The edit of record " + std::to_string(r + 1) + " could not be stored in the Table");
        return false;
    }
    if (!t.EditCopyOpen) OpenDbfEditCopy(i);
    TableFile* copy = t.EditCopyOpen ? fileByNumber(t.EditCopyFileNum) : nullptr;
    if (!copy) return false;
    ensureSlots(t);
    long& slot = t.EditSlot[static_cast<std::size_t>(r)];
    const long s = slot == -1 ? t.EditLastSlot + 1 : slot;
    t.RecordBuffer.resize(static_cast<std::size_t>(t.RecordLength), ' ');
    if (!copy->writeAt(static_cast<std::uint64_t>(s) * static_cast<std::uint64_t>(t.RecordLength),
                       t.RecordBuffer.data(), t.RecordBuffer.size())) {
        layerNotice(i, "The edit of record " + std::to_string(r + 1) + " could not be stored in the Table");
        return false;
    }
    if (slot == -1) t.EditLastSlot = slot = s;
    t.TableModified = true;
    markTableChanged(i);
    // The control-point table of an image layer places its footprint corners.
    if (rec.LoadState == LayerImageLoaded && t.FieldCount >= 5) {
        double x0 = platform::ParseLocaleNumberLenient(GetDbfFieldText(i, 2)),
               y0 = platform::ParseLocaleNumberLenient(GetDbfFieldText(i, 3));
        double x1 = platform::ParseLocaleNumberLenient(GetDbfFieldText(i, 4)),
               y1 = platform::ParseLocaleNumberLenient(GetDbfFieldText(i, 5));
        MoveImageCorner(i, r + 1, 0, 0, x0, y0, 3);
        MoveImageCorner(i, r + 1, 0, 1, x1, y1, 3);
    }
    return true;
}

void BlankRecordBuffer(long i) {
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    t.RecordBuffer.assign(static_cast<std::size_t>(std::max(t.RecordLength, 0)), ' ');
    t.BufferDirty = true;
    t.BufferLost = false;
}

void AppendBlankRecord(long i, long r) {
    if (!IsLayerSlot(i) || r < 0) return;
    LayerDbfState& t = LayerTable[i].Table;
    if (!t.TableLoaded) return;
    if (!t.EditCopyOpen) OpenDbfEditCopy(i);
    if (!t.EditCopyOpen) return;
    // Rows between the last one and r are appended blank too, so no row is ever missing.
    while (t.RecordCount < r) {
        const long before = t.RecordCount;
        AppendBlankRecord(i, t.RecordCount);
        if (t.RecordCount == before) return;
    }
    const bool appending = r >= t.RecordCount;
    // A row the table holds beyond the layer's shapes (another program wrote more rows than shapes)
    // is not blanked under the new feature: the feature takes it with its values, and says so.
    if (!appending && r >= LayerTable[i].Shape.FeatureCount - 1 && ReadDbfRecord(i, r) &&
        std::any_of(t.RecordBuffer.begin() + 1, t.RecordBuffer.end(),
                    [](std::uint8_t b) { return b != ' '; })) {
        layerNotice(i, "Feature " + std::to_string(r + 1) + " takes record " + std::to_string(r + 1) +
                           " of the Table, which had no shape, with its values");
        t.BufferDirty = true;
        CommitDbfRecord(i, r);
        return;
    }
    BlankRecordBuffer(i);
    if (appending) {
        t.RecordCount = r + 1;
        ensureSlots(t);
        t.EditSlot[static_cast<std::size_t>(t.RecordCount)] = -1;
    }
    CommitDbfRecord(i, r);
    // A row that did not reach the edit copy is not counted.
    if (appending && t.EditSlot[static_cast<std::size_t>(r)] == -1) {
        t.RecordCount = r;
        t.EditSlot.resize(static_cast<std::size_t>(r) + 1);
    }
}

namespace {

constexpr std::uint8_t kEndMark = 0x1A;

// The rows of a table being created go into it in place: the new file replaces nothing until it
// is put in place whole (finishNewTable).
bool saveRowsIntoNewTable(long i) {
    LayerDbfState& t = LayerTable[i].Table;
    bool ok = true;
    for (long r = 0; ok && r < t.RecordCount; ++r)
        if (t.EditCopyOpen && t.EditSlot[static_cast<std::size_t>(r)] != -1) {
            ok = readDbfRow(i, r, true) && writeDbfRecordChecked(i, r);
            t.BufferDirty = false;
        }
    return ok && setDbfRecordCountChecked(i, t.RecordCount) && finishNewTable(i);
}

} // namespace

bool writeTableTo(long i, const std::string& target, bool withFlags) {
    if (!IsLayerSlot(i)) return false;
    LayerDbfState& t = LayerTable[i].Table;
    if (!t.TableLoaded || t.RecordLength <= 0 || t.HeaderLength < 32) return false;
    EnsureDbfOpen(i);
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    if (!f || f->creating()) return false;
    ensureSlots(t);
    const auto length = static_cast<std::uint64_t>(t.RecordLength);
    const auto headerLength = static_cast<std::uint64_t>(t.HeaderLength);
    const std::uint64_t size = f->size();
    std::vector<std::uint8_t> header(static_cast<std::size_t>(headerLength));
    bool ok = size >= headerLength && f->readAt(0, header.data(), header.size());
    // The rows the file holds; a byte after the last one is its end-of-file mark when it is 0x1A,
    // and the new file keeps the mark when the old one had it.
    const long fileRows = ok ? static_cast<long>((size - headerLength) / length) : 0;
    std::uint8_t tail = 0;
    const bool endMark = ok && size > headerLength + fileRows * length &&
                         f->readAt(headerLength + fileRows * length, &tail, 1) && tail == kEndMark;
    const long rows = std::max<long>(t.RecordCount, 0);
    for (int b = 0; b < 4; ++b)
        header[4 + static_cast<std::size_t>(b)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(rows) >> (8 * b));

    BinaryWriter out;
    ok = ok && out.open(target);
    if (ok) out.write(header.data(), header.size());
    TableFile* copy = t.EditCopyOpen ? fileByNumber(t.EditCopyFileNum) : nullptr;
    // Blocks of about a megabyte: the rows of the file, then the edited rows in their places.
    const long perBlock = static_cast<long>(std::max<std::uint64_t>(1, (1u << 20) / length));
    std::vector<std::uint8_t> block;
    for (long first = 0; ok && first < rows; first += perBlock) {
        const long count = std::min(perBlock, rows - first);
        block.assign(static_cast<std::size_t>(count * length), ' ');
        const long present = std::clamp<long>(fileRows - first, 0, count);
        if (present > 0) ok = f->readAt(headerLength + first * length, block.data(), present * length);
        for (long r = first; ok && r < first + count; ++r) {
            const long slot = t.EditSlot[static_cast<std::size_t>(r)];
            if (slot != -1)
                ok = copy && copy->readAt(static_cast<std::uint64_t>(slot) * length,
                                          block.data() + (r - first) * length, length);
            else
                ok = r < fileRows; // a row that is neither in the file nor edited is lost
        }
        if (ok && withFlags) ApplyDeletionFlags(i, first, count, block.data());
        if (ok) out.write(block.data(), block.size());
    }
    if (ok && endMark) out.u8(kEndMark);
    ok = ok && !out.failed();
    // The table may be replaced under its own name: its open file would keep the old one.
    closeDbfFile(i, true);
    if (ok) return out.commit();
    out.abandon();
    return false;
}

void dbfEditsSaved(long i) {
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    t.TableModified = false;
    t.BufferDirty = false;
    CloseDbfEditCopy(i);
    markTableChanged(i);
}

void SaveDbf(long i) {
    DbfError = 0;
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    if (!t.TableModified) return;
    EnsureDbfOpen(i);
    ensureSlots(t);
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    // A saved table is written whole beside the old one and renamed over it: a failed save (a full
    // disk) leaves the old file as it was and the edits in the edit copy, so it can be repeated.
    const bool ok = f && (f->creating() ? saveRowsIntoNewTable(i) : writeTableTo(i, f->path(), false));
    if (!ok) {
        layerNotice(i, "The Table could not be saved");
        AutoCloseDbf(i);
        DbfError = 1; // the callers take their failure path on it
        return;
    }
    dbfEditsSaved(i);
    AutoCloseDbf(i);
}

void CloseDbfEditCopy(long i) {
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    if (!t.EditCopyOpen) return;
    dbfdetail::releaseFile(t.EditCopyFileNum, true);
    if (!t.EditCopyPath.empty()) DeleteFileIfExists(t.EditCopyPath);
    t.EditCopyFileNum = 0;
    t.EditCopyPath.clear();
    t.EditLastSlot = -1;
    t.EditSlot.assign(1, -1);
    t.EditCopyOpen = false;
}

} // namespace model
