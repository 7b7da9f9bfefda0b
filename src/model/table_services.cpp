#include "model/table_services.h"

#include "model/dbf_file.h"
#include "model/layer_table.h"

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
