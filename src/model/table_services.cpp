#include "model/table_services.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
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
        if (mode == 0 && FindFieldIndex(b, name) != -1) continue;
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
