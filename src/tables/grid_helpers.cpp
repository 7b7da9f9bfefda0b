/*
 * Fills, colours and edits FlexGrid tables, mostly at the current row or cell, so the caller has
 * to set that first. In a grid with one column per field, the fixed rows hold caption, type code,
 * width, decimals, number format and default text, and new data rows take their texts from the
 * default row. For editing, GridShowCellEditor lays an editor over the current cell, the key
 * functions hand the focus back to the grid, and the commit functions write the value and hide the
 * editor. A commit ignores a hidden editor, which is how Escape discards an entry.
 */
#include "tables/grid_helpers.h"

#include "model/dbf_fields.h"
#include "model/number_services.h"
#include "model/table_services.h"
#include "platform/do_events.h"
#include "platform/number_digits.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "tables/cell_editors.h"
#include "view/screen_metrics.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tables {

namespace {

// Decimal places of a field's number picture ("0", or "0." and one "0" per place); -1 for another.
int pictureDecimals(const std::string& picture) {
    if (picture == "0") return 0;
    // "0.00" has four characters and gives 2. "0." is too short and "#,##0" has another shape, so
    // both end at -1.
    if (picture.size() > 2 && picture.compare(0, 2, "0.") == 0 &&
        picture.find_first_not_of('0', 2) == std::string::npos)
        return static_cast<int>(picture.size()) - 2;
    return -1;
}

} // namespace

// Formats through a double unless that would lose digits. 9007199254740993, which is 2^53 + 1,
// would come back from a double ending in 2, so with a plain picture such a number is formatted
// from its text. Text that does not parse strictly takes the lenient path at the end.
std::string FieldNumberText(const std::string& text, const std::string& numberFormat) {
    double v = 0;
    const int decimals = pictureDecimals(numberFormat);
    std::string exact;
    if (decimals >= 0 && platform::TryParseLocaleNumber(text, v) && platform::DoubleLosesDigits(text, v) &&
        platform::ExactNumberText(text, decimals, true, exact))
        return exact;
    return platform::FormatNumber(platform::ParseLocaleNumberLenient(text), numberFormat);
}

using platform::FlexGrid;
using platform::GridError;

namespace {

// Colours the current row only; the fixed columns keep their own colour.
void paintRow(FlexGrid& grid, long colour) {
    for (int c = grid.FixedCols(); c < grid.Cols(); ++c)
        grid.SetCellBackColorAt(grid.Row(), c, colour);
}

// The row that holds the default texts of a column-per-field grid.
int defaultRow(const FlexGrid& grid) {
    // Row 5 is where GridFillFieldRow puts the default text. Six or more fixed rows give 5, two
    // give 1, and none gives -1, which the callers treat as having no defaults.
    return std::min(5, grid.FixedRows() - 1);
}

// Starts at column 1 because column 0 carries the row number, which the callers write themselves.
void fillDefaults(FlexGrid& grid, int row) {
    const int d = defaultRow(grid);
    for (int c = 1; c < grid.Cols(); ++c)
        grid.SetTextMatrix(row, c, d >= 0 ? grid.TextMatrix(d, c) : std::string());
}

// Scrolls only when the current row is out of view, and then leaves five rows above it: for row 40
// the top row becomes 35.
void scrollRule(FlexGrid& grid) {
    if (!grid.RowIsVisible(grid.Row())) grid.SetTopRow(grid.Row() - 5);
}

// Column 0 is left out, so the row numbers stay in order while the contents change places.
void swapRowTexts(FlexGrid& grid, int a, int b) {
    for (int c = 1; c < grid.Cols(); ++c) {
        const std::string t = grid.TextMatrix(a, c);
        grid.SetTextMatrix(a, c, grid.TextMatrix(b, c));
        grid.SetTextMatrix(b, c, t);
    }
}

// The cell's position counts from the grid's corner, so the grid's own position is added to place
// the editor. The width is kept 8 less than the cell's.
void placeOverCell(const FlexGrid& grid, long& left, long& top, long& width) {
    left = grid.Left + grid.CellLeft();
    top = grid.Top + grid.CellTop();
    width = grid.CellWidth() - 8;
}

// Strips spaces only; tabs and other blanks stay. A text of nothing but spaces becomes empty.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The item a typed letter selects in the Y/N list or the four-item type list; -1: none.
int itemForLetter(int keyCode, int count) {
    // The type list runs C, D, L, N as items 0 to 3 and the logical list Y, N as 0 and 1, so N
    // depends on the item count. C and Y both give 0 whatever the list; GridShowCellEditor then
    // compares the item's first letter and drops a C typed in the Y/N list.
    switch (std::toupper(keyCode)) {
    case 'C':
        return 0;
    case 'D':
        return 1;
    case 'L':
        return 2;
    case 'N':
        return count >= 4 ? 3 : 1;
    case 'Y':
        return 0;
    default:
        return -1;
    }
}

// The focus moves and pending events run before the row changes, so work set off by the editor
// losing focus still finds the edited row current.
void moveAfterFocus(FlexGrid& grid, int keyCode) {
    grid.SetFocus();
    platform::DoEvents();
    if (keyCode == 38 && grid.Row() > grid.FixedRows() + 1)
        grid.SetRow(grid.Row() - 1);
    else if (keyCode == 40 && grid.Row() < grid.Rows() - 1)
        grid.SetRow(grid.Row() + 1);
}

// Enter (13) leaves the editor visible, so a commit that follows takes its text. Escape (27) hides
// it before the focus moves, and commitCellEdit then drops the entry. Up (38) and Down (40) also
// change the row.
void editorKey(FlexGrid& grid, CellEditor& editor, int keyCode) {
    switch (keyCode) {
    case 13:
        grid.SetFocus();
        break;
    case 27:
        editor.setVisible(false);
        grid.SetFocus();
        break;
    case 38:
    case 40:
        moveAfterFocus(grid, keyCode);
        break;
    default:
        break;
    }
}

// Chooses the editor and the form of its value by the type code; an unknown code changes nothing.
// With history false, layer, record and field are not used.
void commitCellEdit(long layer, long record, int field, bool history, FlexGrid& grid, CellTextEditor& txt,
                    CellComboEditor& cmb, CellDateEditor& dtp, int typeCode,
                    const std::string& numberFormat) {
    CellEditor* editor = nullptr;
    std::string value;
    switch (typeCode) {
    case TypeCodeCharacter:
        editor = &txt;
        value = txt.text();
        break;
    case TypeCodeNumeric:
        editor = &txt;
        // The text is brought into the field's format before it is compared, so typing 5 over a
        // cell showing 5.00 does not count as a change.
        value = FieldNumberText(txt.text(), numberFormat);
        break;
    case TypeCodeDate:
        editor = &dtp;
        value = gridDateText(dtp.value());
        break;
    case TypeCodeLogical:
        editor = &cmb;
        value = cmb.text();
        break;
    default:
        return;
    }
    if (!editor->visible()) return;
    // Only a changed value is noted in the history and marks the record for saving. Both happen
    // before SetText, while the grid still shows the old text.
    if (value != grid.Text()) {
        if (history) model::TableNoteEdit(layer, record, field);
        setGridMarker(grid, MarkerSave);
    }
    grid.SetText(value);
    editor->setVisible(false);
}

} // namespace

void GridPaintRowSelected(FlexGrid& grid) {
    paintRow(grid, RowColourSelected);
}

void GridPaintRowDeleted(FlexGrid& grid) {
    paintRow(grid, RowColourDeleted);
}

void GridPaintRowNormal(FlexGrid& grid) {
    paintRow(grid, RowColourNormal);
}

// Height 0 hides the fixed rows below the caption, which hold the field's properties. Only the
// first data row is sized here; GridAppendRow and GridInsertRow size the rows they add.
void GridSetRowHeights(FlexGrid& grid) {
    grid.SetRowHeight(0, HeadRowHeight);
    for (int r = 1; r < grid.FixedRows(); ++r)
        grid.SetRowHeight(r, 0);
    if (grid.FixedRows() < grid.Rows()) grid.SetRowHeight(grid.FixedRows(), DataRowHeight);
}

// Writes down one column, in spite of the name: the order of cells is the layout of the fixed
// rows, with the default text at row 5 where defaultRow looks for it. A grid with fewer rows takes
// only the first ones.
void GridFillFieldRow(FlexGrid& grid, int col, const std::string& caption, int typeCode, int width,
                      int decimals, const std::string& numberFormat, const std::string& defaultText,
                      long colWidth) {
    const std::string cells[6] = {
        caption,    std::to_string(typeCode), std::to_string(width), std::to_string(decimals), numberFormat,
        defaultText};
    for (int r = 0; r < 6 && r < grid.Rows(); ++r)
        grid.SetTextMatrix(r, col, cells[r]);
    const view::ScreenMetrics& screen = view::screenMetrics();
    const double screenWidth = static_cast<double>(screen.screenWidth()) * screen.TwipsPerPixelX();
    // A column wider than the screen is cut to three quarters of it. With 1920 pixels at 15 twips
    // the screen is 28800 twips wide, so a width of 30000 becomes 21600.
    if (static_cast<double>(colWidth) > screenWidth)
        colWidth = static_cast<long>(platform::RoundHalfEven(screenWidth * 3.0 / 4.0));
    grid.SetColWidth(col, colWidth);
    GridSetCellAlign(grid, 0, col, platform::GridAlignCenterCenter);
}

// Puts the same six properties across a row, for a grid that lists one field per row.
void GridFillEditRow(FlexGrid& grid, int row, const std::string& caption, int typeCode, int width,
                     int decimals, const std::string& numberFormat, const std::string& defaultText) {
    const std::string cells[6] = {
        caption,    std::to_string(typeCode), std::to_string(width), std::to_string(decimals), numberFormat,
        defaultText};
    for (int c = 0; c < 6 && c < grid.Cols(); ++c)
        grid.SetTextMatrix(row, c, cells[c]);
}

void GridSetCellAlign(FlexGrid& grid, int row, int col, int alignment) {
    // The model aligns a cell by its index; the current cell is not moved.
    grid.SetCellAlignmentAt(row, col, alignment);
}

void GridClearTable(FlexGrid& grid) {
    grid.SetRedraw(false);
    // Rows go from the bottom up, so a removal does not shift the ones still to be removed. The
    // first data row stays and is refilled with the default texts.
    for (int r = grid.Rows() - 1; r >= grid.FixedRows() + 1; --r)
        grid.RemoveItem(r);
    const int d = defaultRow(grid);
    for (int c = 0; c < grid.Cols(); ++c)
        grid.SetTextMatrix(grid.FixedRows(), c, d >= 0 ? grid.TextMatrix(d, c) : std::string());
    grid.SetRowHeight(grid.Rows() - 1, DataRowHeight);
    grid.SetRedraw(true);
}

// Adds a row at the end, makes it current and numbers it from 1 in column 0: with 6 fixed rows and
// 8 rows in all, the new one is 8 - 6 = 2. A GridError ends the work quietly, leaving what was
// done so far.
void GridAppendRow(FlexGrid& grid) {
    try {
        grid.AddItem("", grid.Rows());
        grid.SetRow(grid.Rows() - 1);
        grid.SetRowHeight(grid.Row(), DataRowHeight);
        fillDefaults(grid, grid.Row());
        grid.SetTextMatrix(grid.Row(), 0, std::to_string(grid.Rows() - grid.FixedRows()));
        scrollRule(grid);
    } catch (const GridError&) {
    }
}

// Opens a gap at the current row by adding a row at the end and moving the texts down. Only texts
// move; row colours stay where they were.
void GridInsertRow(FlexGrid& grid) {
    try {
        grid.AddItem("", grid.Rows());
        grid.SetRowHeight(grid.Rows() - 1, DataRowHeight);
        // Running from the bottom up copies each row before it is overwritten. Column 0 is then
        // renumbered: with 6 fixed rows, row 8 gets 8 - 6 + 1 = 3.
        for (int r = grid.Rows() - 1; r > grid.Row(); --r) {
            for (int c = 0; c < grid.Cols(); ++c)
                grid.SetTextMatrix(r, c, grid.TextMatrix(r - 1, c));
            grid.SetTextMatrix(r, 0, std::to_string(r - grid.FixedRows() + 1));
        }
        fillDefaults(grid, grid.Row());
        grid.SetTextMatrix(grid.Row(), 0, std::to_string(grid.Row() - grid.FixedRows() + 1));
        scrollRule(grid);
    } catch (const GridError&) {
    }
}

void GridDeleteRow(FlexGrid& grid) {
    try {
        // The last data row is never removed: with 6 fixed rows and 7 in all, 6 > 6 fails. After a
        // removal, only rows from the current one down need new numbers.
        if (grid.Rows() - 1 > grid.FixedRows()) {
            grid.RemoveItem(grid.Row());
            for (int r = grid.Rows() - 1; r >= grid.Row(); --r)
                grid.SetTextMatrix(r, 0, std::to_string(r - grid.FixedRows() + 1));
        }
        scrollRule(grid);
    } catch (const GridError&) {
    }
}

// The current row moves first and the texts are swapped after it, so the selection travels with
// the contents. The first data row has nowhere to go and is left alone.
void GridMoveRowUp(FlexGrid& grid) {
    try {
        if (grid.Row() <= grid.FixedRows()) return;
        grid.SetRow(grid.Row() - 1);
        swapRowTexts(grid, grid.Row(), grid.Row() + 1);
        if (!grid.RowIsVisible(grid.Row())) grid.SetTopRow(grid.Row());
    } catch (const GridError&) {
    }
}

void GridMoveRowDown(FlexGrid& grid) {
    try {
        if (grid.Row() >= grid.Rows() - 1) return;
        grid.SetRow(grid.Row() + 1);
        swapRowTexts(grid, grid.Row(), grid.Row() - 1);
        scrollRule(grid);
    } catch (const GridError&) {
    }
}

// Overwrites the defaults that GridAppendRow put in, beginning at the first column that is not
// fixed. A narrower grid takes only the texts that fit.
void GridAppendFieldDefRow(FlexGrid& grid, const std::string& name, const std::string& typeName, int length,
                           int decimals) {
    GridAppendRow(grid);
    const std::string cells[4] = {name, typeName, std::to_string(length), std::to_string(decimals)};
    const int row = grid.Rows() - 1;
    for (int k = 0; k < 4 && grid.FixedCols() + k < grid.Cols(); ++k)
        grid.SetTextMatrix(row, grid.FixedCols() + k, cells[k]);
}

void GridShowCellEditor(FlexGrid& grid, CellTextEditor& txt, CellComboEditor& cmb, CellDateEditor& dtp,
                        int keyCode, int typeCode, int width, const std::string& numberFormat) {
    // Codes 0 to 32, such as Enter or the space bar, open the editor on the cell's present
    // content. Any other code counts as the first character typed: 53 starts the text with "5" in
    // place of the old one.
    const bool fromCell = keyCode >= 0 && keyCode <= 32;
    long left = 0, top = 0, cellWidth = 0;
    placeOverCell(grid, left, top, cellWidth);
    switch (typeCode) {
    case TypeCodeCharacter:
    case TypeCodeNumeric: {
        txt.setMaxLength(width);
        if (fromCell) {
            std::string text = grid.Text();
            // A numeric cell is shown in its format (an empty cell stays empty).
            if (typeCode == TypeCodeNumeric && !trimmed(text).empty())
                text = FieldNumberText(text, numberFormat);
            txt.setText(text);
            txt.setSelStart(0);
        } else {
            txt.setText(std::string(1, static_cast<char>(keyCode)));
            txt.setSelStart(1);
        }
        txt.place(left, top, cellWidth, grid.CellHeight() - 8);
        txt.setVisible(true);
        txt.setFocus();
        break;
    }
    case TypeCodeDate: {
        // Text that is not a date, an empty cell included, opens the picker on today. A typed
        // character leaves the picker at the value it had.
        if (fromCell) {
            double serial = 0;
            dtp.setValue(model::parseShownDate(grid.Text(), serial) ? serial : platform::Today());
        }
        dtp.place(left, top, cellWidth);
        dtp.setVisible(true);
        dtp.setFocus();
        break;
    }
    case TypeCodeLogical: {
        int item = -1;
        if (fromCell) {
            const std::string t = trimmed(grid.Text());
            item = 0;
            // Takes the first item that begins with the cell's text, so "Y" finds "Yes". An empty
            // cell matches item 0, and a text that matches nothing also stays at 0.
            for (int k = 0; k < cmb.listCount(); ++k)
                if (cmb.listText(k).compare(0, t.size(), t) == 0) {
                    item = k;
                    break;
                }
        } else {
            item = itemForLetter(keyCode, cmb.listCount());
            // The item must exist and begin with the letter typed.
            if (item >= cmb.listCount() ||
                (item >= 0 && (cmb.listText(item).empty() || cmb.listText(item)[0] != std::toupper(keyCode))))
                item = -1;
        }
        // With no matching item the list opens on the selection it had before.
        if (item >= 0 && item < cmb.listCount()) cmb.setListIndex(item);
        cmb.place(left, top, cellWidth);
        cmb.setVisible(true);
        cmb.setFocus();
        break;
    }
    default:
        break;
    }
}

void GridTxtEditorKeyDown(FlexGrid& grid, CellTextEditor& txt, int keyCode, int /*shift*/) {
    editorKey(grid, txt, keyCode);
}

void GridCmbEditorKeyDown(FlexGrid& grid, CellComboEditor& cmb, int keyCode, int /*shift*/) {
    editorKey(grid, cmb, keyCode);
}

void GridDtpEditorKeyDown(FlexGrid& grid, CellDateEditor& dtp, int keyCode, int /*shift*/) {
    editorKey(grid, dtp, keyCode);
}

void GridCommitCellEdit(long layer, long record, int field, FlexGrid& grid, CellTextEditor& txt,
                        CellComboEditor& cmb, CellDateEditor& dtp, int typeCode, int /*width*/,
                        const std::string& numberFormat) {
    commitCellEdit(layer, record, field, true, grid, txt, cmb, dtp, typeCode, numberFormat);
}

void LyrProGridCommitCellEdit(FlexGrid& grid, CellTextEditor& txt, CellComboEditor& cmb, CellDateEditor& dtp,
                              int typeCode, int /*width*/, const std::string& numberFormat) {
    commitCellEdit(0, 0, 0, false, grid, txt, cmb, dtp, typeCode, numberFormat);
}

// More fixed rows than fixed columns means one column per field, so the marker goes into column 1
// of the current row. Otherwise the grid lists fields downwards and row 1 of the current column
// takes it.
void setGridMarker(FlexGrid& grid, const std::string& marker) {
    if (grid.FixedRows() > grid.FixedCols())
        grid.SetTextMatrix(grid.Row(), 1, marker);
    else
        grid.SetTextMatrix(1, grid.Col(), marker);
}

std::string gridDateText(double serial) {
    return platform::ShortDateText(serial);
}

} // namespace tables
