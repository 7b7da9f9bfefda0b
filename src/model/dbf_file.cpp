/*
 * Reads, creates and updates the dBASE table of a layer, with its structure and current row kept
 * in LayerTable[i].Table. The header is parsed into field descriptors with byte offsets, and rows
 * then move between the file and RecordBuffer or a caller's block. Open files are held in a
 * registry by number; most row functions call EnsureDbfOpen first, look the number up and end with
 * AutoCloseDbf. While an edit copy is open, reads take a row from it when EditSlot gives the row a
 * slot there, whereas writes here go to the table itself. A new table needs InitDbfHeader,
 * AddDbfField for its fields, WriteDbfHeader, the rows, and then finishNewTable or
 * abandonNewTable.
 */
#include "model/dbf_file.h"
#include "platform/vb_runtime.h"

#include "model/dbf_fields.h"
#include "model/dbf_handles.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/table_services.h"
#include "platform/vb_dates.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace model {

using dbfdetail::fileByNumber;
using dbfdetail::OpenFile;
using dbfdetail::registerFile;
using dbfdetail::releaseFile;
using dbfdetail::TableFile;

namespace {

constexpr std::uint8_t kTerminator = 0x0D;
constexpr std::uint8_t kEndMark = 0x1A;
constexpr int kDescriptorSize = 32;

// Low byte first whatever the byte order of the machine: 321 in two bytes becomes 41 01 (hex).
// Higher bytes are dropped without notice, so a caller has to check the range first, as
// WriteDbfHeader does for its 16-bit lengths.
void putLe(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b)
        p[b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// Starts at the highest byte and shifts down to the lowest, the reverse of putLe: 41 01 (hex)
// gives 1 * 256 + 65 = 321.
std::uint32_t getLe(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int b = bytes - 1; b >= 0; --b)
        v = (v << 8) | p[b];
    return v;
}

// Entry 0 of Fields stands for the deletion byte at offset 0 of a row. Its FieldEnd of 0 is what
// makes placeField start field 1 at offset 1.
DbfFieldDesc deletionEntry() {
    DbfFieldDesc d;
    d.FieldName.assign(11, '\0');
    d.FieldType = 'C';
    d.FieldLength = 1;
    d.FieldStart = 0;
    d.FieldEnd = 0;
    d.NumberFormat = "0";
    return d;
}

// Start and end of field k follow the end of field k - 1; the number picture follows the decimals.
void placeField(LayerDbfState& t, std::size_t k) {
    DbfFieldDesc& d = t.Fields[k];
    // With lengths 10 and 5, field 1 covers offsets 1 to 10 and field 2 covers 11 to 15. Entry k -
    // 1 must already be placed, so fields are placed in ascending order from 1. A field of length
    // 0 ends one before its start, and the next field begins at the same offset.
    d.FieldStart = t.Fields[k - 1].FieldEnd + 1;
    d.FieldEnd = d.FieldStart + d.FieldLength - 1;
    d.NumberFormat = dbfNumberFormat(d.FieldDecimals);
}

void tableNotice(const std::string& file, const std::string& what) {
    LogMessage(" *** Table " + GetFileTitle(file) + " " + what + " *** ");
}

// After a failed read the buffer holds no row: blank, so that nobody shows or stores another
// record's bytes in its place (commits and writes refuse it while BufferLost is set).
void loseRecordBuffer(LayerDbfState& t) {
    t.RecordBuffer.assign(static_cast<std::size_t>(std::max(t.RecordLength, 0)), ' ');
    t.BufferDirty = false;
    t.BufferLost = true;
    // -1 is no valid row number, so the blank buffer cannot pass for the row that was read before.
    t.CurrentRecord = -1;
}

// Closes whatever files the layer holds; a table being created is put in place as it stands, as
// the file written directly would be (failed creations are abandoned before, abandonNewTable).
void releaseLayerFiles(LayerDbfState& t) {
    if (t.FileOpen || t.DbfFileNum != 0) releaseFile(t.DbfFileNum, false);
    t.DbfFileNum = 0;
    t.FileOpen = false;
    // The edit copy is discarded, along with the edited rows it holds, and its path is needed for
    // the deletion before it is cleared. EditSlot may keep old slots here, because the row readers
    // look at it only while EditCopyOpen is set.
    if (t.EditCopyOpen || t.EditCopyFileNum != 0) releaseFile(t.EditCopyFileNum, true);
    if (!t.EditCopyPath.empty()) DeleteFileIfExists(t.EditCopyPath);
    t.EditCopyFileNum = 0;
    t.EditCopyPath.clear();
    t.EditCopyOpen = false;
}

// The year is one byte counted from 1900, so 2024 is stored as 124 and years after 2155 stay at
// 255. When today's date cannot be split, date keeps what the caller put there.
void todayDate(std::array<std::uint8_t, 3>& date) {
    platform::DateParts p;
    if (!platform::TrySplitDate(platform::Today(), p)) return;
    date = {static_cast<std::uint8_t>(std::clamp(p.year - 1900, 0, 255)), static_cast<std::uint8_t>(p.month),
            static_cast<std::uint8_t>(p.day)};
}

// Reads and checks the header of an open table file into t; an empty text when it is sound, else
// what is wrong with it.
std::string readHeader(TableFile& file, LayerDbfState& t) {
    // All checks come before the first assignment to t, so a header that is refused leaves the
    // layer's earlier structure as it was.
    const std::uint64_t size = file.size();
    std::uint8_t head[32];
    if (size < 32 || !file.readAt(0, head, 32)) return "is too short for a table header";
    const std::uint32_t count = getLe(head + 4, 4);
    const int headerLength = static_cast<int>(getLe(head + 8, 2));
    const int recordLength = static_cast<int>(getLe(head + 10, 2));
    // Keeps the count within a signed 32-bit number, so the later conversions to long cannot turn
    // negative.
    if (count > 0x7FFFFFFFu) return "has a negative record count";
    // This also keeps the unsigned subtraction size - headerLength below from wrapping round when
    // the rows are counted.
    if (headerLength < 32 || static_cast<std::uint64_t>(headerLength) > size)
        return "has a header length that does not fit the file";
    // The record length divides the bytes after the header further down, so 0 must not get past
    // here.
    if (recordLength < 1) return "has a record length of 0";

    std::vector<std::uint8_t> header(static_cast<std::size_t>(headerLength));
    if (!file.readAt(0, header.data(), header.size())) return "cannot be read";
    // Descriptors up to the terminator, never beyond the header: headers with bytes after the
    // descriptors (a Visual FoxPro back link, padding) are common.
    std::vector<DbfFieldDesc> fields{deletionEntry()};
    // Starts at 1 for the deletion byte, which belongs to the record but has no descriptor in the
    // file.
    int used = 1;
    for (int pos = kDescriptorSize; pos + kDescriptorSize <= headerLength && header[pos] != kTerminator;
         pos += kDescriptorSize) {
        const std::uint8_t* p = header.data() + pos;
        DbfFieldDesc d;
        d.FieldName.assign(reinterpret_cast<const char*>(p), 11);
        d.FieldType = static_cast<char>(p[11]);
        std::copy(p + 12, p + 16, d.FieldAddress.begin());
        d.FieldLength = p[16];
        d.FieldDecimals = p[17];
        std::copy(p + 18, p + 32, d.FieldReserved.begin());
        used += d.FieldLength;
        fields.push_back(std::move(d));
    }
    // Guarantees that every field lies inside a row. The reverse is accepted: fields of 10 and 5
    // bytes use 16, and in records of 20 the last 4 bytes belong to no field.
    if (used > recordLength) return "has fields longer than its records";

    t.Version = head[0];
    std::copy(head + 1, head + 4, t.Date.begin());
    std::copy(head + 12, head + 32, t.Reserved.begin());
    t.HeaderLength = headerLength;
    t.RecordLength = recordLength;
    t.FieldCount = static_cast<int>(fields.size()) - 1;
    t.Fields = std::move(fields);
    // Runs upwards because each field's start comes from the end of the one before it.
    for (std::size_t k = 1; k < t.Fields.size(); ++k)
        placeField(t, k);

    // A count beyond the rows present is cut to them; a last row that starts with the end mark is
    // the end mark, not a row.
    long rows = static_cast<long>(std::min<std::uint64_t>(count, (size - headerLength) / recordLength));
    // The division above drops a partial row: with a header of 97 bytes, records of 16 and a file
    // of 162, 65 / 16 leaves 4 rows. In a table with records of 1 byte the end mark alone fills a
    // whole row, which is why the last row's first byte is looked at.
    if (rows > 0) {
        std::uint8_t first = 0;
        file.readAt(static_cast<std::uint64_t>(headerLength) +
                        static_cast<std::uint64_t>(rows - 1) * recordLength,
                    &first, 1);
        if (first == kEndMark) --rows;
    }
    // Only RecordCount in memory takes the lower number; the count in the file is not rewritten
    // here.
    if (rows < static_cast<long>(count))
        tableNotice(file.path(),
                    "holds " + std::to_string(rows) + " of its " + std::to_string(count) + " records");
    t.RecordCount = rows;
    return {};
}

} // namespace

// 2 gives "0.00"; 0 or a negative number gives "0" without a separator.
std::string dbfNumberFormat(int decimals) {
    return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
}

std::string dbfPathBeside(const std::string& path) {
    return findSiblingFile(path, "dbf");
}

void markTableChanged(long i) {
    layerListMarks().MarkLayerModified(i);
}

void ClearDbfModule() {
    dbfdetail::releaseAllFiles();
    resetOverflowNotices(0, true);
    DbfError = 0;
}

// Failure is silent, so callers test FileOpen afterwards. The header is not read again: offsets
// keep using the HeaderLength and RecordLength already in the state. A file that is already open,
// including a table still being created, is left alone.
void EnsureDbfOpen(long i) {
    if (!IsLayerSlot(i)) return;
    LayerRecord& rec = LayerTable[i];
    LayerDbfState& t = rec.Table;
    if (t.FileOpen) return;
    auto f = std::make_unique<OpenFile>();
    if (!f->file.openExisting(dbfPathBeside(rec.Path))) return;
    int n = registerFile(std::move(f));
    if (n == 0) return;
    t.DbfFileNum = n;
    t.FileOpen = true;
}

// Loads the structure but no row: on success the buffer is blank although CurrentRecord is 0, so
// ReadDbfRecord must come before field values are used. The table is found beside path here, while
// later reopening goes by the layer's own Path, so both must lead to the same table. The outcome
// is reported through DbfError.
void OpenDbf(long i, const std::string& path) {
    DbfError = 0;
    if (!IsLayerSlot(i)) {
        DbfError = 1;
        return;
    }
    LayerDbfState& t = LayerTable[i].Table;
    releaseLayerFiles(t);
    resetOverflowNotices(i);
    t.EditCopyOpen = false;
    const std::string file = dbfPathBeside(path);
    if (!FileExists(file)) {
        // Only the flags change; Fields and RecordCount can still describe an earlier table, so
        // TableLoaded has to be checked before they are used.
        t.TableLoaded = t.FileOpen = t.TableModified = false;
        DbfError = 1;
        markTableChanged(i);
        AutoCloseDbf(i);
        return;
    }
    auto f = std::make_unique<OpenFile>();
    // The header is checked while f still owns the file. With a fault it is never registered, and
    // the file object goes away when the function returns.
    std::string fault = f->file.openExisting(file) ? readHeader(f->file, t) : "cannot be opened";
    int n = fault.empty() ? registerFile(std::move(f)) : 0;
    if (!fault.empty() || n == 0) {
        if (!fault.empty()) tableNotice(file, fault);
        CloseDbf(i);
        t.TableLoaded = t.FileOpen = t.TableModified = false;
        DbfError = 1;
        markTableChanged(i);
        return;
    }
    t.DbfFileNum = n;
    t.EditLastSlot = -1;
    // A single -1 means that no row is redirected to an edit copy.
    t.EditSlot.assign(1, -1);
    t.RecordBuffer.assign(static_cast<std::size_t>(t.RecordLength), ' ');
    t.BufferDirty = false;
    t.BufferLost = false;
    t.CurrentRecord = 0;
    t.TableLoaded = true;
    t.FileOpen = true;
    t.TableModified = false;
    markTableChanged(i);
    AutoCloseDbf(i);
}

// Begins an empty structure in memory; no file is created until WriteDbfHeader. The lengths start
// at 33 (the 32-byte head and the terminator) and 1 (the deletion byte), and AddDbfField grows
// them from there.
void InitDbfHeader(long i) {
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    releaseLayerFiles(t);
    resetOverflowNotices(i);
    t.Version = 3;
    t.Date = {};
    todayDate(t.Date);
    t.RecordCount = 0;
    t.HeaderLength = 33;
    t.RecordLength = 1;
    // Reserved holds header bytes 12 to 31, so header byte 29 is element 17, the one TableCodePage
    // reads.
    t.Reserved = {};
    // The language-driver byte (header byte 29) names the page of the table's texts: Windows-1252
    // (3), the page a table without .cpg is written and read in here. A table made like another
    // takes that one's byte instead.
    t.Reserved[29 - 12] = WindowsAnsiLanguageDriver;
    t.FieldCount = 0;
    t.CurrentRecord = 0;
    t.Fields.assign(1, deletionEntry());
    t.RecordBuffer.assign(1, ' ');
    t.EditSlot.assign(1, -1);
    t.EditLastSlot = -1;
    t.BufferDirty = false;
    t.BufferLost = false;
    t.TableLoaded = t.FileOpen = t.TableModified = false;
    markTableChanged(i);
}

// Appends one field and keeps the counts, lengths and buffer in step. A first field of 10 bytes
// takes RecordLength from 1 to 11 and HeaderLength to 65, and covers offsets 1 to 10. Nothing is
// written to a file, so fields must be added before WriteDbfHeader.
void AddDbfField(long i, const std::string& name, const std::string& type, int length, int decimals) {
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    if (t.Fields.empty()) t.Fields.assign(1, deletionEntry());
    std::string n = name;
    // For a name of blanks only, the search returns npos: the minimum turns it into the whole
    // length here, and npos + 1 wraps to 0 in the next line. Either way the name becomes empty.
    n.erase(0, std::min(n.size(), n.find_first_not_of(' ')));
    n.erase(n.find_last_not_of(' ') + 1);
    // Ten bytes leave at least one zero byte in the 11-byte name of the descriptor.
    n = cutToBytes(n, 10);

    DbfFieldDesc d;
    d.FieldName = n + std::string(11 - n.size(), '\0');
    d.FieldType = type.empty() ? 'C' : type[0];
    // The descriptor has one byte for the length, so 300 becomes 255 here instead of wrapping when
    // it is written.
    d.FieldLength = std::clamp(length, 0, 255);
    d.FieldDecimals = std::clamp(decimals, 0, 255);
    t.Fields.push_back(std::move(d));
    t.FieldCount = static_cast<int>(t.Fields.size()) - 1;
    t.RecordLength += t.Fields.back().FieldLength;
    t.HeaderLength = 32 * t.FieldCount + 33;
    t.RecordBuffer.resize(static_cast<std::size_t>(t.RecordLength), ' ');
    // Comes last because it reads the new entry's length and decimals from Fields.
    placeField(t, t.Fields.size() - 1);
}

// Creates the table file from the structure in memory and leaves it open for the rows to follow.
// On failure the new file is abandoned, the layer is closed and DbfError is 1.
void WriteDbfHeader(long i, const std::string& path) {
    DbfError = 0;
    if (!IsLayerSlot(i)) {
        DbfError = 1;
        return;
    }
    LayerDbfState& t = LayerTable[i].Table;
    // Passing true also closes a table still being created, which would otherwise stay open and
    // lose its number when DbfFileNum is overwritten below.
    if (t.FileOpen) closeDbfFile(i, true);
    const int n = t.FieldCount;
    // Every header written has its terminator (a structure read from a header without one grows).
    t.HeaderLength = std::max(t.HeaderLength, 32 * n + 33);
    // The two lengths are 16-bit words of the header.
    bool ok =
        t.HeaderLength <= 0xFFFF && t.RecordLength <= 0xFFFF && static_cast<int>(t.Fields.size()) == n + 1;
    auto f = std::make_unique<OpenFile>();
    const std::string target = dbfPathBeside(path);
    if (ok) ok = f->file.openNew(target);
    if (ok) {
        // Zero-filled, so space beyond the descriptors is written as zeros. A structure with one
        // field read from a header of 296 bytes keeps that length, with its terminator at byte 64
        // and zeros after it.
        std::vector<std::uint8_t> h(static_cast<std::size_t>(t.HeaderLength), 0);
        h[0] = t.Version;
        std::copy(t.Date.begin(), t.Date.end(), h.begin() + 1);
        putLe(&h[4], static_cast<std::uint32_t>(std::max<long>(t.RecordCount, 0)), 4);
        putLe(&h[8], static_cast<std::uint32_t>(t.HeaderLength), 2);
        putLe(&h[10], static_cast<std::uint32_t>(t.RecordLength), 2);
        std::copy(t.Reserved.begin(), t.Reserved.end(), h.begin() + 12);
        for (int k = 1; k <= n; ++k) {
            const DbfFieldDesc& d = t.Fields[static_cast<std::size_t>(k)];
            // Field 1 starts at byte 32, right after the head, and each further descriptor 32
            // bytes later.
            std::uint8_t* p = &h[static_cast<std::size_t>(32 * k)];
            std::memcpy(p, d.FieldName.data(), std::min<std::size_t>(d.FieldName.size(), 11));
            p[11] = static_cast<std::uint8_t>(d.FieldType);
            std::copy(d.FieldAddress.begin(), d.FieldAddress.end(), p + 12);
            p[16] = static_cast<std::uint8_t>(d.FieldLength);
            p[17] = static_cast<std::uint8_t>(d.FieldDecimals);
            std::copy(d.FieldReserved.begin(), d.FieldReserved.end(), p + 18);
        }
        // Always inside h, because HeaderLength was raised to at least 32 * n + 33 above.
        h[static_cast<std::size_t>(32 * n + 32)] = kTerminator;
        ok = f->file.writeAt(0, h.data(), h.size());
    }
    int num = ok ? registerFile(std::move(f)) : 0;
    if (num == 0) {
        // f still holds the file when a step before the registration failed; abandoning it keeps
        // an incomplete file from being put in place as the table.
        if (f) f->file.abandon();
        CloseDbf(i);
        DbfError = 1;
        return;
    }
    t.DbfFileNum = num;
    t.CurrentRecord = 0;
    t.TableLoaded = true;
    t.FileOpen = true;
}

// The count in memory changes even when the file cannot be written; the result speaks only for the
// file.
bool setDbfRecordCountChecked(long i, long count) {
    if (!IsLayerSlot(i)) return false;
    LayerDbfState& t = LayerTable[i].Table;
    t.RecordCount = std::max<long>(count, 0);
    // New rows get -1, meaning they are read from the table itself. The list has one entry more
    // than there are rows, so 12 rows give 13 entries.
    if (t.EditCopyOpen) t.EditSlot.resize(static_cast<std::size_t>(t.RecordCount) + 1, -1);
    EnsureDbfOpen(i);
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    std::uint8_t b[4];
    putLe(b, static_cast<std::uint32_t>(t.RecordCount), 4);
    // The record count is the four bytes from header byte 4, so the rest of the header stays
    // untouched.
    bool ok = f && f->writeAt(4, b, 4);
    AutoCloseDbf(i);
    return ok;
}

void SetDbfRecordCount(long i, long count) {
    setDbfRecordCountChecked(i, count);
}

// Fills RecordBuffer with row r, from the edit copy if allowed and the row has a slot there. It
// neither opens the file nor checks i and r, which is the caller's part, as in ReadDbfRecord. On
// failure the buffer is marked lost.
bool readDbfRow(long i, long r, bool fromCopy) {
    LayerDbfState& t = LayerTable[i].Table;
    TableFile* f = nullptr;
    std::uint64_t offset = 0;
    const auto len = static_cast<std::uint64_t>(t.RecordLength);
    if (fromCopy && t.EditCopyOpen && static_cast<std::size_t>(r) < t.EditSlot.size() &&
        t.EditSlot[static_cast<std::size_t>(r)] != -1) {
        f = fileByNumber(t.EditCopyFileNum);
        // The edit copy has no header: with records of 16 bytes, slot 2 is at byte 32, while row 3
        // of a table with a 97-byte header is at 97 + 48 = 145.
        offset = static_cast<std::uint64_t>(t.EditSlot[static_cast<std::size_t>(r)]) * len;
    } else {
        f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
        offset = static_cast<std::uint64_t>(t.HeaderLength) + static_cast<std::uint64_t>(r) * len;
    }
    // The read below asks for as many bytes as the buffer has, so its size must equal the record
    // length first.
    if (t.RecordBuffer.size() != len) t.RecordBuffer.assign(len, ' ');
    if (f && f->readAt(offset, t.RecordBuffer.data(), t.RecordBuffer.size())) {
        t.BufferLost = false;
        return true;
    }
    loseRecordBuffer(t);
    return false;
}

// Hands rows to visit in blocks of about a megabyte. When visit returns false the walk ends early
// and the result is still true; false means a failed read or an unusable layer. The block is
// reused, so visit must not keep the pointer, and changes made through it do not reach the file.
bool readDbfRowBlocks(long i, long rows,
                      const std::function<bool(long first, long count, std::uint8_t* bytes)>& visit) {
    if (!IsLayerSlot(i) || LayerTable[i].Table.RecordLength <= 0) return false;
    // Records of 16 bytes give 65536 rows a block; the minimum of 1 keeps the loop advancing for
    // very long records.
    const long perBlock = std::max<long>(1, (1 << 20) / LayerTable[i].Table.RecordLength);
    std::vector<std::uint8_t> block;
    for (long first = 0; first < rows; first += perBlock) {
        const long count = std::min(perBlock, rows - first);
        if (!readDbfRows(i, first, count, block)) return false;
        if (!visit(first, count, block.data())) return true;
    }
    return true;
}

// Gives visit the first byte of each row. needed is consulted only for records longer than 512
// bytes, where a row it rejects shows as 0; for shorter records every row has its real byte, so
// visit must not take 0 as a sign of a skipped row.
bool readDbfDeletionBytes(long i, long rows,
                          const std::function<bool(long first, long count, const std::uint8_t* bytes)>& visit,
                          const std::function<bool(long row)>& needed) {
    if (!IsLayerSlot(i) || LayerTable[i].Table.RecordLength <= 0) return false;
    const auto len = static_cast<std::uint64_t>(LayerTable[i].Table.RecordLength);
    std::vector<std::uint8_t> flags;
    // Rows of up to this many bytes are cheaper read whole, a megabyte at a time, than byte by byte.
    constexpr std::uint64_t WholeRowsUpTo = 512;
    if (len <= WholeRowsUpTo)
        return readDbfRowBlocks(i, rows, [&](long first, long count, std::uint8_t* bytes) {
            flags.resize(static_cast<std::size_t>(count));
            for (long r = 0; r < count; ++r)
                flags[static_cast<std::size_t>(r)] = bytes[static_cast<std::uint64_t>(r) * len];
            return visit(first, count, flags.data());
        });
    LayerDbfState& t = LayerTable[i].Table;
    EnsureDbfOpen(i);
    // These pointers are kept across the calls of needed and visit, so neither may close or reopen
    // this layer's files.
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    TableFile* copy = t.EditCopyOpen ? fileByNumber(t.EditCopyFileNum) : nullptr;
    bool ok = f != nullptr;
    constexpr long PerVisit = 4096;
    for (long first = 0; ok && first < rows; first += PerVisit) {
        const long count = std::min(PerVisit, rows - first);
        flags.resize(static_cast<std::size_t>(count));
        for (long r = first; ok && r < first + count; ++r) {
            std::uint8_t& b = flags[static_cast<std::size_t>(r - first)];
            b = 0;
            if (needed && !needed(r)) continue;
            const long slot = t.EditCopyOpen && static_cast<std::size_t>(r) < t.EditSlot.size()
                                  ? t.EditSlot[static_cast<std::size_t>(r)]
                                  : -1;
            // A row with a slot is never read from the table instead: if the edit copy is not
            // available the whole read fails, rather than giving the byte from before the edit.
            ok = slot != -1 ? copy && copy->readDirectAt(static_cast<std::uint64_t>(slot) * len, &b, 1)
                            : f->readDirectAt(static_cast<std::uint64_t>(t.HeaderLength) +
                                                  static_cast<std::uint64_t>(r) * len,
                                              &b, 1);
        }
        if (ok && !visit(first, count, flags.data())) break;
    }
    AutoCloseDbf(i);
    return ok;
}

// Reads the whole range from the table in one go, then lays the edited rows over it. out is
// resized even when the read fails, so its contents count only if the result is true.
bool readDbfRows(long i, long first, long count, std::vector<std::uint8_t>& out) {
    if (!IsLayerSlot(i) || first < 0 || count < 0) return false;
    LayerDbfState& t = LayerTable[i].Table;
    const auto len = static_cast<std::uint64_t>(t.RecordLength);
    out.resize(static_cast<std::size_t>(static_cast<std::uint64_t>(count) * len));
    EnsureDbfOpen(i);
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    bool ok = f && len > 0 &&
              f->readAt(static_cast<std::uint64_t>(t.HeaderLength) + static_cast<std::uint64_t>(first) * len,
                        out.data(), out.size());
    TableFile* copy = t.EditCopyOpen ? fileByNumber(t.EditCopyFileNum) : nullptr;
    for (long r = first;
         t.EditCopyOpen && ok && r < first + count && static_cast<std::size_t>(r) < t.EditSlot.size(); ++r) {
        const long slot = t.EditSlot[static_cast<std::size_t>(r)];
        // With first = 100 and records of 16 bytes, an edited row 103 replaces the bytes from 48
        // on in out.
        if (slot != -1)
            ok = copy && copy->readAt(static_cast<std::uint64_t>(slot) * len,
                                      out.data() + static_cast<std::uint64_t>(r - first) * len, len);
    }
    AutoCloseDbf(i);
    return ok;
}

// Writes straight into the table and leaves RecordCount and the edit copy alone. A row that still
// has a slot in an open edit copy therefore goes on being read from there.
bool writeDbfRows(long i, long first, long count, const std::uint8_t* rows) {
    if (!IsLayerSlot(i) || first < 0 || count < 0) return false;
    LayerDbfState& t = LayerTable[i].Table;
    EnsureDbfOpen(i);
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    const auto len = static_cast<std::uint64_t>(t.RecordLength);
    bool ok =
        f && f->writeAt(static_cast<std::uint64_t>(t.HeaderLength) + static_cast<std::uint64_t>(first) * len,
                        rows, static_cast<std::size_t>(static_cast<std::uint64_t>(count) * len));
    AutoCloseDbf(i);
    return ok;
}

// Replaces the buffer without storing it, so changes marked by BufferDirty must be committed
// before the call. A row out of range leaves the buffer as it is, but a failed read blanks it and
// sets CurrentRecord to -1.
bool ReadDbfRecord(long i, long r) {
    if (!IsLayerSlot(i)) return false;
    LayerDbfState& t = LayerTable[i].Table;
    if (r < 0 || r >= t.RecordCount) return false;
    EnsureDbfOpen(i);
    const bool ok = readDbfRow(i, r, true);
    if (ok) {
        t.BufferDirty = false;
        t.CurrentRecord = r;
    }
    AutoCloseDbf(i);
    return ok;
}

// r may lie at or beyond RecordCount, which is how rows are appended: r = RecordCount lands
// directly behind the last row, and the count has to be set separately. BufferDirty is not cleared
// here.
bool writeDbfRecordChecked(long i, long r) {
    if (!IsLayerSlot(i) || r < 0) return false;
    LayerDbfState& t = LayerTable[i].Table;
    // A lost buffer holds only blanks, and writing it would wipe the row in the file.
    if (t.BufferLost) return false;
    EnsureDbfOpen(i);
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    t.RecordBuffer.resize(static_cast<std::size_t>(t.RecordLength), ' ');
    bool ok = f && f->writeAt(static_cast<std::uint64_t>(t.HeaderLength) +
                                  static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(t.RecordLength),
                              t.RecordBuffer.data(), t.RecordBuffer.size());
    t.CurrentRecord = r;
    AutoCloseDbf(i);
    return ok;
}

void WriteDbfRecord(long i, long r) {
    writeDbfRecordChecked(i, r);
}

void abandonNewTable(long i) {
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    // true discards the file instead of putting it in place, the opposite of what closeDbfFile
    // asks for.
    if (t.FileOpen) releaseFile(t.DbfFileNum, true);
    t.FileOpen = false;
    t.DbfFileNum = 0;
    t.TableLoaded = false;
}

// Closes a table being created, which puts it in place, and reopens it as an ordinary file. A
// table that is already finished returns true at once. If the closing or the reopening fails, the
// layer is left without an open file.
bool finishNewTable(long i) {
    if (!IsLayerSlot(i)) return false;
    LayerDbfState& t = LayerTable[i].Table;
    TableFile* f = t.FileOpen ? fileByNumber(t.DbfFileNum) : nullptr;
    if (!f) return false;
    if (!f->creating()) return true;
    // Copied before the close, because f no longer points to a usable file after it.
    const std::string file = f->path();
    bool ok = closeDbfFile(i, true);
    auto g = std::make_unique<OpenFile>();
    int n = ok && g->file.openExisting(file) ? registerFile(std::move(g)) : 0;
    if (n == 0) return false;
    t.DbfFileNum = n;
    t.FileOpen = true;
    return true;
}

bool closeDbfFile(long i, bool finishing) {
    if (!IsLayerSlot(i)) return true;
    LayerDbfState& t = LayerTable[i].Table;
    if (!t.FileOpen) return true;
    TableFile* f = fileByNumber(t.DbfFileNum);
    // Closing puts a new table in place as it stands, so an ordinary close skips one that is still
    // being filled and reports success.
    if (f && f->creating() && !finishing) return true;
    bool ok = releaseFile(t.DbfFileNum, false);
    t.FileOpen = false;
    t.DbfFileNum = 0;
    return ok;
}

void CloseDbf(long i) {
    if (!IsLayerSlot(i)) return;
    LayerDbfState& t = LayerTable[i].Table;
    bool ok = true;
    std::string file;
    if (t.FileOpen) {
        // The path has to be taken while the file is still registered; the notice below needs it
        // after the close.
        if (TableFile* f = fileByNumber(t.DbfFileNum)) file = f->path();
        ok = closeDbfFile(i, true);
    }
    if (t.TableLoaded) t.TableLoaded = t.TableModified = false;
    CloseDbfEditCopy(i);
    if (!ok) {
        // A failed close can mean that written rows did not reach the file, so it is reported.
        // DbfError is only ever set here, not cleared, so an earlier error survives a close that
        // succeeds.
        tableNotice(file, "could not be written");
        DbfError = 1;
    }
}

} // namespace model
