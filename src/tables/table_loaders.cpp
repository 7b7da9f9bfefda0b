/*
 * Fills the attribute-table grid one page at a time, for all, selected or deleted records, and
 * writes typed rows back to the table. A page load first saves the marked rows, then clears the
 * grid and adds records downwards: each goes into the last row, and a new last row is appended. On
 * the way the block's record numbers are turned into grid rows, so that the block can be selected
 * again at the end. The loaders catch errors, log them and clear noError, which they never set to
 * true. The count routines fit the scroller and caption to the view.
 */
#include "tables/table_loaders.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/vb_runtime.h"
#include "tables/grid_helpers.h"
#include "tables/typed_record_store.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace tables {

using platform::FlexGrid;

namespace {

constexpr long SpacerRowHeight = 10;
const char* const HeadLoadNotice = " *** Sorry, An error has been occured during Table Head Load *** ";
const char* const LoadNotice = " *** Sorry, An error has been occured during Loading Table *** ";

enum class View { All, Selected, Deleted };

long recordCount(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Table.RecordCount : 0;
}

bool isSelected(long layer, long r) {
    return model::IsFeatureSelected(layer, r);
}

bool isDeleted(long layer, long r) {
    return model::IsFeatureDeleted(layer, r);
}

// Treats every view other than Selected as Deleted; the page loaders that reach it pass only those
// two.
bool inView(View view, long layer, long r) {
    return view == View::Selected ? isSelected(layer, r) : isDeleted(layer, r);
}

// The selection bits of records 1..n in byte b (records 8b..8b+7).
unsigned selectionByteBits(const std::vector<std::uint8_t>& bits, std::size_t b, long n) {
    unsigned v = bits[b];
    if (b == 0) v &= 0xFEu; // bit 0 of byte 0 is slot 0, no record
    const long firstRecord = static_cast<long>(b) * 8;
    // With n = 10, byte 1 starts at record 8 and the mask 7 keeps records 8, 9 and 10; a byte that
    // starts beyond n gives 0.
    if (firstRecord + 7 > n) v &= n >= firstRecord ? (1u << (n - firstRecord + 1)) - 1u : 0u;
    return v;
}

// The record at which the count of view records reaches position; n + 1 when it never does.
long findViewStart(View view, long layer, long n, long position) {
    long count = 0;
    if (view == View::Selected) {
        const auto& bits = model::LayerTable[layer].SelBits;
        for (std::size_t b = 0; b < bits.size() && static_cast<long>(b) * 8 <= n; ++b) {
            const unsigned v = selectionByteBits(bits, b, n);
            const int here = std::popcount(v);
            // Skips a whole byte when the position lies beyond it: with 9 records counted and 2
            // bits set here, position 12 is further on; with 5 bits set it lies in this byte, and
            // the bits are walked one by one.
            if (count + here < position) {
                count += here;
                continue;
            }
            for (int bit = 0; bit < 8; ++bit)
                if ((v >> bit) & 1u && ++count == position) return static_cast<long>(b) * 8 + bit;
        }
        return n + 1;
    }
    for (long r = 1; r <= n; ++r)
        if (isDeleted(layer, r) && ++count == position) return r;
    return n + 1;
}

void paintRowAt(FlexGrid& grid, int row, long colour) {
    for (int c = grid.FixedCols(); c < grid.Cols(); ++c)
        grid.SetCellBackColorAt(row, c, colour);
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// What a cell shows of field k of the record in the buffer (text decoded from the table's page).
std::string cellText(long layer, int k) {
    // Works on the record buffer, so ReadDbfRecord must have loaded the row's record first.
    const std::string text = trimmed(model::GetFieldShownText(layer, k));
    const model::DbfFieldDesc& d = model::LayerTable[layer].Table.Fields[static_cast<std::size_t>(k)];
    if (text.empty() || !model::isNumericFieldType(d.FieldType)) return text;
    double value = 0;
    // A stored text that is no number (an overflow's "*" fill) is shown as it stands.
    if (!platform::TryParseLocaleNumber(text, value)) return text;
    return FieldNumberText(text, model::GetFieldNumberFormat(layer, k));
}

// Turns the last row into a thin spacer and adds an empty row below it, keeping the rule that the
// last row is the next to be filled.
void appendSpacerRow(FlexGrid& grid) {
    grid.SetTextMatrix(grid.Rows() - 1, 0, "");
    grid.SetRowHeight(grid.Rows() - 1, SpacerRowHeight);
    grid.AddItem("", grid.Rows());
}

// Loads record r into the last row (L) and appends the next row as the trailing spacer.
void loadRecordRow(FlexGrid& grid, long layer, long r, long viewColour) {
    const int row = grid.Rows() - 1;
    grid.SetRowHeight(row, DataRowHeight);
    // Fills the buffer that cellText reads below; r counts from 1, the table's rows from 0.
    model::ReadDbfRecord(layer, r - 1);
    // A negative colour means the row shows its own selection state; the selected and deleted
    // views pass one colour for all their rows.
    if (viewColour >= 0)
        paintRowAt(grid, row, viewColour);
    else
        paintRowAt(grid, row, isSelected(layer, r) ? RowColourSelected : RowColourNormal);
    grid.SetTextMatrix(row, 0, std::to_string(r));
    // Painted after the first colour, so deletion shows over selection.
    if (isDeleted(layer, r)) {
        paintRowAt(grid, row, RowColourDeleted);
        grid.SetTextMatrix(row, 1, MarkerDeleted);
    } else {
        grid.SetTextMatrix(row, 1, "");
    }
    const int fields = model::LayerTable[layer].Table.FieldCount;
    // Fields count from 1 and start right after the fixed columns: with two of these, field 1 goes
    // to column 2.
    for (int k = 1; k <= fields; ++k)
        grid.SetTextMatrix(row, grid.FixedCols() + k - 1, cellText(layer, k));
    grid.AddItem("", grid.Rows());
    grid.SetTextMatrix(grid.Rows() - 1, 0, "");
    grid.SetRowHeight(grid.Rows() - 1, SpacerRowHeight);
}

// The grid's first page rows: clearing leaves row FixedRows, and two appended rows follow it.
void startPage(FlexGrid& grid) {
    // With 6 fixed rows, rows 6 and 7 become spacers and row 8 takes the first record. Redraw
    // stays off, so the caller must turn it on again, after a failure too.
    GridClearTable(grid);
    grid.SetRedraw(false);
    GridPaintRowNormal(grid);
    appendSpacerRow(grid);
    appendSpacerRow(grid);
}

// Selects the block again: the anchor row and column, then the selection end.
void selectBlock(FlexGrid& grid, const TableCellBlock& block, int rowFrom, int rowTo) {
    const int lastCol = grid.Cols() - 1;
    // Row 0 means that no row was found for this end, and the grid's position is left alone. This
    // happens in a view that ran to the table's end when the block end names record n + 1.
    if (rowFrom != 0) {
        grid.SetRow(rowFrom);
        grid.SetCol(static_cast<int>(std::clamp<long>(block.ColFrom, 0, lastCol)));
    }
    if (rowTo != 0) {
        grid.SetRowSel(rowTo);
        grid.SetColSel(static_cast<int>(std::clamp<long>(block.ColTo, 0, lastCol)));
    }
}

// Rows of a block end outside the page: the top spacer row before it, the trailing row after it.
int rowOutsidePage(const FlexGrid& grid, long rec, long start, long end, int row) {
    // For a page of records 21 to 40, record 15 gives the spacer row above and record 50 the row
    // below.
    if (rec < start) return grid.FixedRows() + 1;
    if (rec > end) return grid.Rows() - 1;
    return row;
}

void loadViewPage(View view, FlexGrid& grid, TableCellBlock& block, long layer, long first, long last,
                  bool& noError) {
    try {
        // Must come before startPage, which clears the rows whose typed values are still to be
        // stored.
        SaveGridRowEdits(grid, layer);
        const long n = recordCount(layer);
        // The limits are positions among the view's records, not record numbers: 11 to 20 shows
        // the eleventh to the twentieth selected record.
        first = std::max(first, 1L);
        last = std::min(last, n);
        const long start = findViewStart(view, layer, n, first);
        startPage(grid);
        const long colour = view == View::Selected ? RowColourSelected : RowColourDeleted;
        int rowFrom = 0, rowTo = 0;
        long position = first, end = n + 1;
        for (long r = start; r <= n; ++r) {
            const int row = grid.Rows() - 1;
            // Noted before the view test, so a block end on a record the view leaves out falls on
            // the row of the next record shown.
            if (r == block.RecFrom) rowFrom = row;
            if (r == block.RecTo) rowTo = row;
            if (!inView(view, layer, r)) continue;
            loadRecordRow(grid, layer, r, colour);
            if (position >= last) {
                end = r;
                break;
            }
            ++position;
        }
        rowFrom = rowOutsidePage(grid, block.RecFrom, start, end, rowFrom);
        rowTo = rowOutsidePage(grid, block.RecTo, start, end, rowTo);
        selectBlock(grid, block, rowFrom, rowTo);
        grid.SetRedraw(true);
    } catch (const std::exception&) {
        noError = false;
        // startPage turned redraw off; without this the grid would stay frozen after an error.
        grid.SetRedraw(true);
        model::LogMessage(LoadNotice);
    }
}

void showCount(PageScrollerControl& scroller, ShownControl& up, ShownControl& down, CaptionControl& box,
               long v, const std::string& caption) {
    if (v < 2) {
        scroller.setEnabled(false);
        scroller.setVisible(false);
        up.setVisible(false);
        down.setVisible(false);
    } else {
        scroller.setEnabled(true);
        scroller.setVisible(true);
        scroller.setMax(v);
        // Spreads about nine tick steps over the range: 100 records give a step of 11.
        scroller.setTickFrequency(static_cast<long>(platform::RoundHalfEven(static_cast<double>(v) / 9.0)));
        up.setVisible(true);
        down.setVisible(true);
    }
    box.setText(caption);
}

std::string countCaption(const char* what, long count, long n) {
    return std::string(what) + " Records = ( " + std::to_string(count) + " out of total " +
           std::to_string(n) + " Records )";
}

} // namespace

long countSelectedRecords(long layer, long n) {
    if (!model::IsLayerSlot(layer)) return 0;
    const auto& bits = model::LayerTable[layer].SelBits;
    long count = 0;
    for (std::size_t b = 0; b < bits.size() && static_cast<long>(b) * 8 <= n; ++b)
        count += std::popcount(selectionByteBits(bits, b, n));
    return count;
}

long countDeletedRecords(long layer, long n) {
    if (!model::IsLayerSlot(layer)) return 0;
    // As IsFeatureDeleted reads it: shape type 0, and every record beyond the features is deleted.
    const auto& features = model::LayerTable[layer].Shape.Features;
    // Slot 0 holds no record. With n = 10 and 8 feature slots, held is 7 and the count starts at 3
    // for records 8 to 10; with no features at all every record counts as deleted.
    const long held = std::min(n, static_cast<long>(features.size()) - 1);
    long count = std::max(0L, n - std::max(held, 0L));
    for (long r = 1; r <= held; ++r)
        count += features[static_cast<std::size_t>(r)].ShapeType == 0;
    return count;
}

void LoadTableHead(FlexGrid& grid, long layer, bool& noError) {
    try {
        GridClearTable(grid);
        grid.SetRowHeight(0, 360);
        grid.SetColAlignment(0, platform::GridAlignCenterCenter);
        const int fields = model::LayerTable.at(layer).Table.FieldCount;
        grid.SetCols(grid.FixedCols() + fields);
        GridFillFieldRow(grid, 0, "Record No", 0, 10, 0, "0", "", 1200);
        for (int c = 1; c < grid.FixedCols(); ++c)
            GridFillFieldRow(grid, c, "", 0, 10, 0, "0", "", 0);
        for (int k = 1; k <= fields; ++k) {
            const int w = model::GetFieldWidth(layer, k);
            const std::string name = model::GetFieldName(layer, k);
            // A width of 10 gives 11; widths above 90 count as 90.
            const long m = w > 90 ? 90 : w + 1;
            const long nameLength = static_cast<long>(trimmed(name).size());
            const std::string typeName = model::GetFieldTypeName(layer, k);
            const int typeCode = typeName.empty() ? 0 : static_cast<unsigned char>(typeName[0]);
            // The last argument joins the two lengths with a bitwise OR, which gives at least the
            // larger: a 4-letter name and a width of 10 give 9 | 11 = 11, hence 1100.
            GridFillFieldRow(grid, grid.FixedCols() + k - 1, name, typeCode, w,
                             model::GetFieldDecimals(layer, k), model::GetFieldNumberFormat(layer, k), "",
                             ((nameLength + 5) | m) * 100);
        }
    } catch (const std::exception&) {
        noError = false;
        model::LogMessage(HeadLoadNotice);
    }
}

void ShowCountAllView(PageScrollerControl& scroller, ShownControl& up, ShownControl& down,
                      CaptionControl& count, long layer) {
    const long n = recordCount(layer);
    const long s = countSelectedRecords(layer, n);
    showCount(scroller, up, down, count, n, countCaption("Selected", s, n));
}

void ShowCountSelectedView(PageScrollerControl& scroller, ShownControl& up, ShownControl& down,
                           CaptionControl& count, long layer) {
    const long n = recordCount(layer);
    const long s = countSelectedRecords(layer, n);
    // The scroller covers the selected records only, the same positions by which LoadTableSelected
    // pages.
    showCount(scroller, up, down, count, s, countCaption("Selected", s, n));
}

void ShowCountDeletedView(PageScrollerControl& scroller, ShownControl& up, ShownControl& down,
                          CaptionControl& count, long layer) {
    const long n = recordCount(layer);
    const long d = countDeletedRecords(layer, n);
    showCount(scroller, up, down, count, d, countCaption("Deleted", d, n));
}

void LoadTableAll(FlexGrid& grid, TableCellBlock& block, long layer, long first, long last, bool& noError) {
    // Kept so that a caller that had already set the flag finds it still set; it is put back on
    // both ways out.
    const bool wasRefreshing = block.Refreshing;
    try {
        SaveGridRowEdits(grid, layer);
        startPage(grid);
        const long n = recordCount(layer);
        // In this view the page limits are record numbers.
        first = std::max(first, 1L);
        last = std::min(last, n);
        int rowFrom = 0, rowTo = 0;
        block.Refreshing = true;
        for (long r = first; r <= last; ++r) {
            const int row = grid.Rows() - 1;
            if (r == block.RecFrom) rowFrom = row;
            if (r == block.RecTo) rowTo = row;
            loadRecordRow(grid, layer, r, -1);
        }
        block.Refreshing = wasRefreshing;
        rowFrom = rowOutsidePage(grid, block.RecFrom, first, last, rowFrom);
        rowTo = rowOutsidePage(grid, block.RecTo, first, last, rowTo);
        selectBlock(grid, block, rowFrom, rowTo);
        grid.SetRedraw(true);
    } catch (const std::exception&) {
        block.Refreshing = wasRefreshing;
        noError = false;
        grid.SetRedraw(true);
        model::LogMessage(LoadNotice);
    }
}

void LoadTableSelected(FlexGrid& grid, TableCellBlock& block, long layer, long first, long last,
                       bool& noError) {
    loadViewPage(View::Selected, grid, block, layer, first, last, noError);
}

void LoadTableDeleted(FlexGrid& grid, TableCellBlock& block, long layer, long first, long last,
                      bool& noError) {
    loadViewPage(View::Deleted, grid, block, layer, first, last, noError);
}

// Writes back the rows whose column 1 holds the save marker. Answers false when at least one typed
// value could not be stored, and true when there was nothing to store.
bool SaveGridRowEdits(FlexGrid& grid, long layer) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded)
        return true;
    // The row whose column 1 supplies the resting marker: row 5, or the last fixed row when there
    // are fewer than six, and -1 without fixed rows.
    const int markerDefault = std::min(5, grid.FixedRows() - 1);
    bool allStored = true;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, 0).empty() || grid.Cols() < 2 || grid.TextMatrix(row, 1) != MarkerSave)
            continue;
        const long r = static_cast<long>(
            platform::RoundHalfEven(platform::ParseLocaleNumberLenient(grid.TextMatrix(row, 0))));
        const int first = grid.FixedCols();
        // A cell that still shows what the record holds keeps its bytes (a long number, an overflow
        // mark or a number's own format is never re-formatted).
        const std::vector<int> lost = StoreTypedRecord(
            layer, r, grid.Cols() - first, [&](int k) { return grid.TextMatrix(row, first + k - 1); },
            [layer](int k) { return cellText(layer, k); });
        // A value that was not stored is replaced by the field's own text, so the grid does not go
        // on showing what the table lacks.
        for (int k : lost)
            grid.SetTextMatrix(row, first + k - 1, cellText(layer, k));
        allStored = allStored && lost.empty();
        // Replaces the save marker even when values were lost, so the next call does not store the
        // row again.
        grid.SetTextMatrix(row, 1, markerDefault >= 0 ? grid.TextMatrix(markerDefault, 1) : std::string());
        view::MainForm().RefEditFeatureWindow(layer);
        view::MainForm().RefIdentifyIfShown(layer);
    }
    return allStored;
}

} // namespace tables
