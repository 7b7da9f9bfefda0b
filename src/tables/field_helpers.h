#pragma once
// Field definitions of another layer offered to a field-definition grid (Import Structure): the
// fields of one layer that another lacks, matched by name (trimmed, letter case ignored).
#include "platform/controls/flex_grid.h"

namespace tables {

// For each field of layer a, in field order, that layer b lacks: a row of the grid with the name,
// the type name, the length and the decimals (GridAppendFieldDefRow).
void CollectMissingFieldDefs(platform::FlexGrid& grid, long a, long b);

} // namespace tables
