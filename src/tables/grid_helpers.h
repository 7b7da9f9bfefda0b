#pragma once
// The routines every attribute grid is driven through: the attribute-table grid, the Edit Feature
// grid and the fields grid of the layer properties.
//
// Grid conventions. A grid describes fields either one column per field (fixed rows 0..5: row 0 the
// caption, rows 1..5 hidden description rows) or one row per field (2 fixed rows, 5 fixed columns:
// column 0 the name, columns 1..4 hidden description columns, column 5 the value). Description cell
// index 0 caption, 1 type code (67 Character, 68 Date, 76 Logical, 78 Numeric, as decimal text),
// 2 width (the editor's maximum length), 3 decimals, 4 number format ("0", or "0." and one "0" per
// decimal), 5 the default text a new row receives.
//
// The row marker (GridRowMarker): "save" for a row edited and not yet written, "Del" for a deleted
// record's row. It goes into column 1 of the row when the grid has more fixed rows than fixed
// columns (one column per field), else into row 1 of the column (one row per field).
//
// Sizes are twips; colours are Longs (red + 256 * green + 65536 * blue).
#include "platform/controls/flex_grid.h"

#include <string>

namespace tables {

class CellTextEditor;
class CellComboEditor;
class CellDateEditor;

inline const std::string MarkerSave = "save";
inline const std::string MarkerDeleted = "Del";

// Type codes of the description cells.
inline constexpr int TypeCodeCharacter = 67;
inline constexpr int TypeCodeDate = 68;
inline constexpr int TypeCodeLogical = 76;
inline constexpr int TypeCodeNumeric = 78;

inline constexpr long RowColourSelected = 192 + 256 * 255 + 65536 * 255; // RGB(192,255,255)
inline constexpr long RowColourDeleted = 192 + 256 * 192 + 65536 * 192;  // RGB(192,192,192)
inline constexpr long RowColourNormal = 255 + 256 * 255 + 65536 * 255;   // RGB(255,255,255)

inline constexpr long HeadRowHeight = 320;
inline constexpr long DataRowHeight = 390;

// A number text with a field's number picture (numberFormat: "0", or "0." and one "0" per place),
// as a cell shows and edits it: FormatNumber of its value, except that a number whose digits a
// Double cannot all hold (more than 15 significant digits, or 1E+15 and beyond) keeps every digit of
// the text. A text that is no number gives FormatNumber of its leading number.
std::string FieldNumberText(const std::string& text, const std::string& numberFormat);

// ---- Row colours: every scrollable cell of the current row ----
void GridPaintRowSelected(platform::FlexGrid& grid);
void GridPaintRowDeleted(platform::FlexGrid& grid);
void GridPaintRowNormal(platform::FlexGrid& grid);

// ---- Layout ----
// Row 0 320, rows 1..FixedRows-1 0 (hidden), row FixedRows 390.
void GridSetRowHeights(platform::FlexGrid& grid);
// Description cells 0..5 of a column; a column width above the screen's width becomes three
// quarters of it (half to even); the caption cell is centred.
void GridFillFieldRow(platform::FlexGrid& grid, int col, const std::string& caption, int typeCode, int width,
                      int decimals, const std::string& numberFormat, const std::string& defaultText,
                      long colWidth);
// Description cells 0..5 of a row (row-per-field grid); no size, no alignment.
void GridFillEditRow(platform::FlexGrid& grid, int row, const std::string& caption, int typeCode, int width,
                     int decimals, const std::string& numberFormat, const std::string& defaultText);
// One cell's alignment (4 centres); the current cell stays where it was.
void GridSetCellAlign(platform::FlexGrid& grid, int row, int col, int alignment);
// Removes every row below FixedRows, fills row FixedRows with the default texts (row 5), and gives
// the last row the data row height. Drawing is off meanwhile.
void GridClearTable(platform::FlexGrid& grid);

// ---- Row commands of column-per-field grids (a failure ends the command where it stands) ----
// Appends a row with the default texts and its ordinal number in column 0, and makes it current.
void GridAppendRow(platform::FlexGrid& grid);
// Moves the rows from the current one down by one and puts a new row with the default texts at the
// current row; column 0 numbers the rows again.
void GridInsertRow(platform::FlexGrid& grid);
// Removes the current row while at least two scrollable rows exist; renumbers column 0.
void GridDeleteRow(platform::FlexGrid& grid);
// Exchanges the current row's texts (columns 1 on) with the row above (below) and follows it.
void GridMoveRowUp(platform::FlexGrid& grid);
void GridMoveRowDown(platform::FlexGrid& grid);
// Appends a row and writes name, type name, length and decimals from column FixedCols on.
void GridAppendFieldDefRow(platform::FlexGrid& grid, const std::string& name, const std::string& typeName,
                           int length, int decimals);

// ---- Cell editors ----
// Opens the editor of the type code over the current cell. A key code 0..32 opens it on the cell's
// content; any other key code is the typed character that starts the edit.
void GridShowCellEditor(platform::FlexGrid& grid, CellTextEditor& txt, CellComboEditor& cmb,
                        CellDateEditor& dtp, int keyCode, int typeCode, int width,
                        const std::string& numberFormat);
// Keys of an open editor: Enter gives the grid the focus (its LostFocus commits); Esc hides the
// editor first (the edit is dropped); Up and Down give the grid the focus, let pending events run
// (the commit) and move one row, never up onto row FixedRows nor below the last row.
void GridTxtEditorKeyDown(platform::FlexGrid& grid, CellTextEditor& txt, int keyCode, int shift);
void GridCmbEditorKeyDown(platform::FlexGrid& grid, CellComboEditor& cmb, int keyCode, int shift);
void GridDtpEditorKeyDown(platform::FlexGrid& grid, CellDateEditor& dtp, int keyCode, int shift);
// Puts the value of the open editor into the current cell and hides the editor; when the value
// differs from the cell's text, notes the old value in the layer's edit history (record and field
// 1-based) and writes the "save" marker. A numeric text is read as a number and formatted with the
// number format first; a date goes in as dd/mm/yyyy. A hidden editor changes nothing.
void GridCommitCellEdit(long layer, long record, int field, platform::FlexGrid& grid, CellTextEditor& txt,
                        CellComboEditor& cmb, CellDateEditor& dtp, int typeCode, int width,
                        const std::string& numberFormat);
// The same for the layer properties' fields grid, without history.
void LyrProGridCommitCellEdit(platform::FlexGrid& grid, CellTextEditor& txt, CellComboEditor& cmb,
                              CellDateEditor& dtp, int typeCode, int width, const std::string& numberFormat);

// ---- Shared by the table modules ----
// Writes a marker where the grid keeps it for the current cell (see GridRowMarker above).
void setGridMarker(platform::FlexGrid& grid, const std::string& marker);
// The date text a cell holds: dd/mm/yyyy of a date serial.
std::string gridDateText(double serial);

} // namespace tables
