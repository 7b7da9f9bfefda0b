#pragma once
// Fills an attribute-table window's grid from a layer's table: the head built from the field
// descriptors, one page of a view (all, selected or deleted records), the counts of the view with
// the page scroller, and the write-back of rows edited in the grid.
//
// The page as the loaders build it, from row FixedRows (6) down: two thin spacer rows (10 twips,
// empty record number), one 390-twip row per record, one thin spacer row at the end; n records give
// 9 + n rows with the records in rows 8..7 + n. Column 0 holds the record number, column 1 (hidden)
// the row marker, column k + 1 field k.
//
// In the All view first and last are record numbers; in the Selected and Deleted views they are
// 1-based positions among the view's records in record order, found by scanning from record 1.
#include "platform/controls/flex_grid.h"
#include "tables/table_cell_block.h"

#include <string>

namespace tables {

// The window's page scroller (VScroll), its two step buttons and the count box (txtRec), as the
// count routines set them.
class PageScrollerControl {
public:
    virtual ~PageScrollerControl() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setMax(long max) = 0;
    virtual void setTickFrequency(long step) = 0;
};
class ShownControl {
public:
    virtual ~ShownControl() = default;
    virtual void setVisible(bool visible) = 0;
};
class CaptionControl {
public:
    virtual ~CaptionControl() = default;
    virtual void setText(const std::string& text) = 0;
};

// Builds the head: fixed columns "Record No" (1200 twips) and the hidden marker column, then one
// column per field, ((Len(Trim(name)) + 5) OR m) * 100 twips wide with m = 90 for a width above 90,
// else width + 1 (a bitwise OR). On failure clears noError and logs the head-load notice.
void LoadTableHead(platform::FlexGrid& grid, long layer, bool& noError);

// Counts over records 1..N and sets the scroller from the view's count V: hidden (with both buttons)
// when V < 2, else shown with Max V and tick step V / 9 (half to even).
void ShowCountAllView(PageScrollerControl& scroller, ShownControl& up, ShownControl& down,
                      CaptionControl& count, long layer);
void ShowCountSelectedView(PageScrollerControl& scroller, ShownControl& up, ShownControl& down,
                           CaptionControl& count, long layer);
void ShowCountDeletedView(PageScrollerControl& scroller, ShownControl& up, ShownControl& down,
                          CaptionControl& count, long layer);

// One page of a view; the block is selected again from its record numbers. LoadTableAll sets
// Refreshing itself, the other two leave it to the caller. On failure clears noError and logs the
// loading notice; the rows loaded so far stay.
void LoadTableAll(platform::FlexGrid& grid, TableCellBlock& block, long layer, long first, long last,
                  bool& noError);
void LoadTableSelected(platform::FlexGrid& grid, TableCellBlock& block, long layer, long first, long last,
                       bool& noError);
void LoadTableDeleted(platform::FlexGrid& grid, TableCellBlock& block, long layer, long first, long last,
                      bool& noError);

// Writes every row marked "save" into the layer's table (through the edit copy) and clears its
// marker; the Edit Feature and Identify windows follow. Nothing for a layer that is not loaded.
// A row or cell that could not be stored (no edit copy, a full disk, a record that cannot be read,
// a character the table's code page lacks) shows again what the record holds, and the history
// step noted for its cell is taken back; the answer is then false (a notice was logged).
bool SaveGridRowEdits(platform::FlexGrid& grid, long layer);

// ---- Counting, shared with the other table modules ----
// Selected (deleted) records among 1..n; selection bits are counted a byte at a time.
long countSelectedRecords(long layer, long n);
long countDeletedRecords(long layer, long n);

} // namespace tables
