#include "model/dbf_maintenance.h"

#include "model/busy_stop.h"
#include "model/dbf_deletion_flags.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_handles.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/shape_store.h"
#include "model/table_services.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cstdint>

namespace model {

namespace {

bool sameDefinition(const DbfFieldDesc& a, const DbfFieldDesc& b) {
    return a.FieldType == b.FieldType && a.FieldLength == b.FieldLength && a.FieldDecimals == b.FieldDecimals;
}

const DbfFieldDesc* fieldAt(long i, int k) {
    const LayerDbfState& t = LayerTable[i].Table;
    if (k < 0 || k > t.FieldCount || static_cast<std::size_t>(k) >= t.Fields.size()) return nullptr;
    return &t.Fields[static_cast<std::size_t>(k)];
}

// The text a numeric field holds after a value did not fit it: nothing but "*".
bool isOverflowMark(const std::string& text) {
    return !text.empty() && text.find_first_not_of('*') == std::string::npos;
}

// Field k of layer i's buffer into field kt of layer t's buffer.
void copyField(long i, int k, long t, int kt) {
    const DbfFieldDesc* from = fieldAt(i, k);
    const DbfFieldDesc* to = fieldAt(t, kt);
    if (!from || !to) return;
    LayerDbfState& src = LayerTable[i].Table;
    LayerDbfState& dst = LayerTable[t].Table;
    const auto a = static_cast<std::size_t>(from->FieldStart), b = static_cast<std::size_t>(to->FieldStart);
    const auto n = static_cast<std::size_t>(from->FieldLength);
    if (sameDefinition(*from, *to) && a + n <= src.RecordBuffer.size() && b + n <= dst.RecordBuffer.size()) {
        if (!std::equal(src.RecordBuffer.begin() + a, src.RecordBuffer.begin() + a + n,
                        dst.RecordBuffer.begin() + b)) {
            std::copy(src.RecordBuffer.begin() + a, src.RecordBuffer.begin() + a + n,
                      dst.RecordBuffer.begin() + b);
            dst.BufferDirty = true;
        }
        return;
    }
    SetFieldValue(t, kt, isFieldBlank(i, k) ? std::string() : GetDbfFieldText(i, k));
}

// The field definitions of layer i for a table that layer t is building: the names as they are
// stored (other programs find fields by them, in their letter case), the known types by family (F kept). A
// type byte of no family is kept as it is. The language-driver byte (header byte 29) goes along: it
// names the code page of the texts copied.
void defineFieldsLike(long i, long t) {
    LayerTable[t].Table.Reserved[29 - 12] = LayerTable[i].Table.Reserved[29 - 12];
    const int n = LayerTable[i].Table.FieldCount;
    for (int k = 1; k <= n; ++k) {
        const DbfFieldDesc* d = fieldAt(i, k);
        std::string family = GetFieldTypeName(i, k);
        // F is a number like N, but other programs tell the two apart: it stays F, and its stored
        // digits are copied as they stand.
        std::string type =
            family.empty() || std::isdigit(static_cast<unsigned char>(family[0])) || d->FieldType == 'F'
                ? std::string(1, d->FieldType)
                : family.substr(0, 1);
        AddDbfField(t, d->FieldName.substr(0, d->FieldName.find('\0')), type, d->FieldLength,
                    d->FieldDecimals);
    }
}

// Row r of layer i into its buffer: the edited row, the stored row, or a blank row past the end.
bool loadRow(long i, long r) {
    LayerDbfState& t = LayerTable[i].Table;
    if (r >= t.RecordCount) {
        BlankRecordBuffer(i);
        return true;
    }
    EnsureDbfOpen(i);
    bool ok = readDbfRow(i, r, true);
    if (ok) {
        t.BufferDirty = false;
        t.CurrentRecord = r;
    }
    AutoCloseDbf(i);
    return ok;
}

// Writes the rows of layer i whose feature passes keep into a new table of a temporary layer beside
// path. True when the new table is in place.
template <typename Keep>
bool writeTableCopy(long i, const std::string& path, const std::string& function, Keep keep) {
    const long t = GetFreeTempLayer();
    if (!IsTempLayerSlot(t)) return false;
    SetLayerBusy(t, true, function);
    InitDbfHeader(t);
    defineFieldsLike(i, t);
    WriteDbfHeader(t, path);
    bool ok = DbfError == 0;
    const long count = LayerTable[i].Shape.FeatureCount;
    const int n = LayerTable[t].Table.FieldCount;
    long out = 0;
    for (long r = 0; ok && r < count; ++r) {
        if (!keep(r)) continue;
        ok = loadRow(i, r);
        for (int k = 0; ok && k <= n; ++k)
            copyField(i, k, t, k);
        // Other programs skip a row flagged deleted; a kept row's flag follows its feature where it
        // was deleted or undeleted here, and is the row's own otherwise.
        if (ok && !LayerTable[t].Table.RecordBuffer.empty())
            LayerTable[t].Table.RecordBuffer[0] = static_cast<std::uint8_t>(
                DeletionByteOf(i, r + 1, static_cast<char>(LayerTable[i].Table.RecordBuffer[0])));
        ok = ok && writeDbfRecordChecked(t, out++);
    }
    ok = ok && setDbfRecordCountChecked(t, out);
    if (ok && dbfFileHasEndMark(i)) ok = writeDbfEndMark(t);
    if (ok) {
        CloseDbf(t);
        ok = DbfError == 0;
    } else {
        abandonNewTable(t);
    }
    InitDbfHeader(t);
    SetLayerBusy(t, false, "");
    ClearLayerRecord(t);
    return ok;
}

} // namespace

void CreateDbfLikeLayer(long i, long j, const std::string& path, int mode) {
    DbfError = 0;
    if (!IsLayerSlot(i) || !IsLayerSlot(j)) {
        DbfError = 1;
        return;
    }
    InitDbfHeader(j);
    // The texts copied in are in the page of layer i's table: its language-driver byte goes along
    // (its .cpg is the caller's).
    LayerTable[j].Table.Reserved[29 - 12] = LayerTable[i].Table.Reserved[29 - 12];
    CopyFieldDefsToLayer(i, j, mode);
    WriteDbfHeader(j, path);
    // The empty table is put in place at once, so that it stands whatever the caller does next.
    if (DbfError == 0 && !finishNewTable(j)) {
        abandonNewTable(j);
        DbfError = 1;
    }
}

void CreateDbfFromStructure(long i, const std::string& path) {
    DbfError = 0;
    if (!IsLayerSlot(i)) {
        DbfError = 1;
        return;
    }
    InitDbfHeader(i);
    AppendSelectionLayerFields(i);
    WriteDbfHeader(i, path);
    if (DbfError == 0 && !finishNewTable(i)) {
        abandonNewTable(i);
        DbfError = 1;
    }
}

void SaveDbfAs(long i, const std::string& path) {
    DbfError = 0;
    if (!IsLayerSlot(i) || !LayerTable[i].Table.TableLoaded) return;
    // Deleted features keep their rows.
    if (!writeTableCopy(i, path, "Save Dbf As", [](long) { return true; })) {
        DbfError = 1;
        LogMessage(" *** Save Dbf As of Layer " + LayerTable[i].Name + " has failed *** ");
    }
}

void CleanDbfFile(long i, const std::string& path) {
    DbfError = 0;
    if (!IsLayerSlot(i) || !LayerTable[i].Table.TableLoaded) return;
    // The shapes are packed by the caller in the same order, so row r - 1 still belongs to feature r.
    if (!writeTableCopy(i, path, "Clean DBF File", [i](long r) { return IsFeatureKeptByPack(i, r + 1); })) {
        DbfError = 1;
        return;
    }
    // The layer's edits are in the new table; its edit copy goes with CloseDbf.
    CloseDbf(i);
    OpenDbf(i, path);
}

void CopyBufferByNames(long i, long j, int mode) {
    if (!IsLayerSlot(i) || !IsLayerSlot(j)) return;
    const int n = LayerTable[i].Table.FieldCount;
    if (mode == -1) {
        for (int k = 1; k <= n; ++k)
            copyField(i, k, j, k);
    } else if (mode == 0) {
        for (int k = 1; k <= n; ++k)
            if (int kj = FindFieldIndex(j, GetFieldName(i, k)); kj != -1) copyField(i, k, j, kj);
    }
    LayerTable[j].Table.BufferDirty = true;
}

void AddBufferNumbers(long i, long j, int mode) {
    if (!IsLayerSlot(i) || !IsLayerSlot(j)) return;
    const int n = LayerTable[i].Table.FieldCount;
    for (int k = 1; mode == -1 || mode == 0 ? k <= n : false; ++k) {
        const int kj = mode == -1 ? k : FindFieldIndex(j, GetFieldName(i, k));
        if (kj == -1 || !fieldAt(j, kj)) continue;
        if (!isNumericFieldType(fieldAt(i, k)->FieldType)) {
            copyField(i, k, j, kj);
        } else if (!isFieldBlank(i, k)) {
            const std::string sumSoFar = GetDbfFieldText(j, kj);
            // A sum that overflowed its field is stored as "*" (and was logged): adding to it would
            // store a wrong number that looks right.
            if (isOverflowMark(sumSoFar)) continue;
            const double sum = platform::ParseLocaleNumberLenient(sumSoFar) +
                               platform::ParseLocaleNumberLenient(GetDbfFieldText(i, k));
            SetFieldValue(j, kj, platform::GeneralNumberText(sum));
        }
    }
    LayerTable[j].Table.BufferDirty = true;
}

void CopyRecordByNames(long i, long r, long j, long s, int mode) {
    if (!IsLayerSlot(i) || !IsLayerSlot(j)) return;
    // A source row that cannot be read gives no values: the target row keeps its own.
    if (!ReadDbfRecord(i, r)) return;
    CopyBufferByNames(i, j, mode);
    CommitDbfRecord(j, s);
}

namespace {

constexpr std::uint8_t EndOfFileMark = 0x1A;

} // namespace

bool dbfFileHasEndMark(long i) {
    if (!IsLayerSlot(i)) return false;
    LayerDbfState& t = LayerTable[i].Table;
    EnsureDbfOpen(i);
    dbfdetail::TableFile* f = t.FileOpen ? dbfdetail::fileByNumber(t.DbfFileNum) : nullptr;
    std::uint8_t count[4] = {}, mark = 0;
    bool found = f && f->readAt(4, count, 4);
    if (found) {
        // Header bytes 4..7: the row count as the file has it, little-endian.
        const std::uint64_t rows = count[0] | count[1] << 8 | count[2] << 16 | std::uint64_t{count[3]} << 24;
        found = f->readAt(static_cast<std::uint64_t>(t.HeaderLength) +
                              rows * static_cast<std::uint64_t>(t.RecordLength),
                          &mark, 1) &&
                mark == EndOfFileMark;
    }
    AutoCloseDbf(i);
    return found;
}

bool writeDbfEndMark(long i) {
    if (!IsLayerSlot(i)) return false;
    LayerDbfState& t = LayerTable[i].Table;
    EnsureDbfOpen(i);
    dbfdetail::TableFile* f = t.FileOpen ? dbfdetail::fileByNumber(t.DbfFileNum) : nullptr;
    const bool ok = f && f->writeAt(static_cast<std::uint64_t>(t.HeaderLength) +
                                        static_cast<std::uint64_t>(t.RecordCount) *
                                            static_cast<std::uint64_t>(t.RecordLength),
                                    &EndOfFileMark, 1);
    AutoCloseDbf(i);
    return ok;
}

void CopyRecordAddNumbers(long i, long r, long j, long s, int mode) {
    if (!IsLayerSlot(i) || !IsLayerSlot(j)) return;
    if (!ReadDbfRecord(i, r)) return;
    AddBufferNumbers(i, j, mode);
    CommitDbfRecord(j, s);
}

} // namespace model
