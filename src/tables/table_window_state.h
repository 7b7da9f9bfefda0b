#pragma once
// The state of one attribute-table window, kept apart from its widgets: its layer, the view filter,
// the page shown and the user's cell block.
#include "tables/table_cell_block.h"

namespace tables {

// Which records the window pages through.
enum TableViewFilter { ViewAllFeatures = 0, ViewSelectedFeatures = 1, ViewDeletedFeatures = 2 };

struct TableWindowState {
    bool Busy = false;            // one of the window's own commands runs; a close waits for it
    bool UnloadRequested = false; // the first accepted close attempt happened
    int LoadStage = 0;            // 0 loading, 1 loaded, 2 after the first resize that followed
    bool NoError = true;          // the head and page were built without error
    int ViewFilter = ViewAllFeatures;
    long LayerNo = 0;
    long FirstRec = 0; // first and last view position of the page (1-based)
    long LastRec = 0;
    long RowsPerPage = 0;
    TableCellBlock Block;
    bool GridActive = false; // the grid had the focus since the window was last deactivated
    int RepeatDirection = 0; // the held step button: 0 none, 1 up, 2 down
};

// Record rows (390 twips each) a grid of that height in twips pages by, less the head and the
// three thin rows: height / 390 - 3 rounded half to even. 0 or less for a grid below 3 rows.
long TableRowsPerPage(long gridHeight);

} // namespace tables
