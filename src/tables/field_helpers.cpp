/*
 * Walks the fields of layer a in order and appends a grid row for each name layer b lacks; nothing
 * is added when either number is no layer slot.
 */
#include "tables/field_helpers.h"

#include "model/dbf_fields.h"
#include "model/layer_table.h"
#include "model/table_services.h"
#include "tables/grid_helpers.h"

namespace tables {

void CollectMissingFieldDefs(platform::FlexGrid& grid, long a, long b) {
    if (!model::IsLayerSlot(a) || !model::IsLayerSlot(b)) return;
    // Fields are numbered from 1, so FieldCount itself is included.
    for (int k = 1; k <= model::LayerTable[a].Table.FieldCount; ++k) {
        const std::string name = model::GetFieldName(a, k);
        if (model::FieldInBoth(b, name)) continue;
        GridAppendFieldDefRow(grid, name, model::GetFieldTypeName(a, k), model::GetFieldLength(a, k),
                              model::GetFieldDecimals(a, k));
    }
}

} // namespace tables
