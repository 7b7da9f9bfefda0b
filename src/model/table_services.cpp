#include "model/table_services.h"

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
    // The table module keeps the open file under DbfFileNum; until it takes over here, forgetting
    // the number is all there is to close.
    r.Table.FileOpen = false;
    r.Table.DbfFileNum = 0;
}

} // namespace model
