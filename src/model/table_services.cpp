#include "model/table_services.h"

#include "model/check_list.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"

#include <string>

namespace model {

void InitTableUndo(long i) {
    if (!IsLayerSlot(i)) return;
    TableEditStep& h = LayerTable[i].EditHistory;
    h.Position = 0;
    h.Top = 0;
    h.Steps.clear();
}

void TableUndoNewStep(long i) {
    if (!IsLayerSlot(i)) return;
    TableEditStep& h = LayerTable[i].EditHistory;
    if (h.Position < h.Top) h.Top = h.Position;
    h.Top += 1;
    h.Position = h.Top;
    // Steps 0..Top: the redo steps go, the new top step is empty.
    h.Steps.resize(static_cast<std::size_t>(h.Top) + 1);
    h.Steps.back() = TableEditAction{};
}

void TableUndoAddValue(long i, long record, int field, const std::string& value) {
    if (!IsLayerSlot(i)) return;
    TableEditStep& h = LayerTable[i].EditHistory;
    if (h.Steps.size() < static_cast<std::size_t>(h.Top) + 1)
        h.Steps.resize(static_cast<std::size_t>(h.Top) + 1);
    TableEditAction& step = h.Steps[static_cast<std::size_t>(h.Top)];
    step.Entries.push_back(TableEditEntry{record, field, value});
    step.Count = static_cast<long>(step.Entries.size());
}

void TableNoteEdit(long i, long record, int field) {
    TableUndoNewStep(i);
    // A record that cannot be read still gets its step (blank), so that the store that fails on
    // the same record can take it back.
    ReadDbfRecord(i, record - 1);
    TableUndoAddValue(i, record, field, GetFieldBytes(i, field));
}

bool TableWithdrawNotedEdit(long i, long record, int field) {
    if (!IsLayerSlot(i)) return false;
    TableEditStep& h = LayerTable[i].EditHistory;
    if (h.Top < 1 || h.Position != h.Top || h.Steps.size() != static_cast<std::size_t>(h.Top) + 1)
        return false;
    const std::vector<TableEditEntry>& entries = h.Steps.back().Entries;
    if (entries.size() != 1 || entries[0].Record != record || entries[0].Field != field) return false;
    h.Steps.pop_back();
    h.Top -= 1;
    h.Position = h.Top;
    return true;
}

void AutoCloseDbf(long i) {
    if (!IsLayerSlot(i)) return;
    LayerRecord& r = LayerTable[i];
    if (r.Shape.WorkShapeType != ShapeTypeCode::RasterImage || !r.Table.FileOpen) return;
    // A table still being created stays open until CloseDbf puts it in place.
    closeDbfFile(i, false);
}

} // namespace model

namespace model {

void CopyFieldDefsToLayer(long a, long b, int mode) {
    if (!IsLayerSlot(a) || !IsLayerSlot(b) || a == b) return;
    const int n = LayerTable[a].Table.FieldCount;
    for (int k = 1; k <= n; ++k) {
        const DbfFieldDesc& d = LayerTable[a].Table.Fields[static_cast<std::size_t>(k)];
        const std::string name = d.FieldName.substr(0, d.FieldName.find('\0'));
        // Names compare as a person reads them, each decoded from its own table's page.
        if (mode == 0 && FindFieldIndex(b, GetFieldName(a, k)) != -1) continue;
        AddDbfField(b, name, std::string(1, d.FieldType), d.FieldLength, d.FieldDecimals);
    }
}

void AppendFieldDefsFrom(long a, long b) {
    if (!IsLayerSlot(a) || CountSelectedFeatures(a) < 1) return;
    CopyFieldDefsToLayer(a, b, 0);
}

void AppendSelectionLayerFields(long b) {
    for (long a = 1; a <= LayerCount; ++a)
        if (LayerTable[a].Visible && LayerTable[a].LoadState != LayerNotLoaded) AppendFieldDefsFrom(a, b);
}

} // namespace model

namespace model {

void ListCheckedFieldNames(const CheckList& list) {
    DataTransferFields.assign(1, std::string());
    for (int k = 1; k <= list.itemCount(); ++k)
        if (list.itemChecked(k)) DataTransferFields.push_back(list.itemText(k));
}

bool FieldInBoth(long b, const std::string& name) {
    return FindFieldIndex(b, name) != -1;
}

void FillFieldsInBoth(CheckList& list, long a, long b) {
    list.clear();
    if (!IsLayerSlot(a) || !IsLayerSlot(b)) return;
    for (int k = 1; k <= LayerTable[a].Table.FieldCount; ++k) {
        const std::string name = GetFieldName(a, k);
        if (FieldInBoth(b, name)) list.addItem(name);
    }
}

void CopyAttrsByFieldName(long a, long ra, long b, long rb, FieldCopyCounts* counts) {
    if (!IsLayerSlot(a) || !IsLayerSlot(b)) return;
    // A source record that cannot be read gives no values: the target keeps its own.
    if (!ReadDbfRecord(a, ra - 1)) return;
    // With a == b the one buffer serves both records: take the values before reading rb.
    struct Value {
        int kb;
        char type;
        int decimals;
        std::string bytes;
    };
    std::vector<Value> values;
    for (std::size_t n = 1; n < DataTransferFields.size(); ++n) {
        const int ka = FindFieldIndex(a, DataTransferFields[n]);
        if (ka == -1) continue;
        const int kb = FindFieldIndex(b, GetFieldName(a, ka));
        if (kb == -1) continue;
        const DbfFieldDesc& d = LayerTable[a].Table.Fields[static_cast<std::size_t>(ka)];
        std::string bytes = GetFieldBytes(a, ka);
        // Text goes over in the target's code page; one it cannot hold is left blank and counted.
        if (!isNumericFieldType(d.FieldType) && d.FieldType != 'D' && !transcodeText(a, b, bytes)) {
            bytes.clear();
            if (counts) ++counts->textsNotInPage;
        }
        values.push_back({kb, d.FieldType, d.FieldDecimals, std::move(bytes)});
    }
    ReadDbfRecord(b, rb - 1);
    for (const Value& v : values)
        SetCopiedFieldValue(b, v.kb, v.type, v.decimals, v.bytes, counts);
    LayerTable[b].Table.BufferDirty = true;
    layerListMarks().MarkLayerModified(b);
    CommitDbfRecord(b, rb - 1);
}

} // namespace model
