/*
 * Turns a grid height into a page size: 3900 / 390 - 3 = 7 rows.
 */
#include "tables/table_window_state.h"

#include "platform/vb_runtime.h"

namespace tables {

long TableRowsPerPage(long gridHeight) {
    return static_cast<long>(platform::RoundHalfEven(static_cast<double>(gridHeight) / 390.0 - 3.0));
}

} // namespace tables
