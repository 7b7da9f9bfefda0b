#pragma once
// Changing a layer's table structure: the fields grid of the layer properties (one row per field,
// column-per-description as the grid helpers define it), its normalisation, the rebuild of the table
// with the grid's structure, and the appending of one empty field (the command language's ADD FIELD).
//
// A rebuild writes the new table beside the layer's own .dbf (a "qvx" file) and renames it into
// place only once every row is written; any failure drops the new file and leaves the layer's table
// as it was. Both rebuilds hold the busy mark on the layer and on a temporary slot throughout, and
// refuse (with a notice) when no temporary slot is free. Busy checks and the open tool windows are
// the caller's.
#include "platform/controls/flex_grid.h"

#include <string>

namespace model {
class ProgressPanel;
}

namespace tables {

// The columns of the fields grid.
inline constexpr int FieldGridRowNumberCol = 0;
inline constexpr int FieldGridMarkerCol = 1;
inline constexpr int FieldGridSourceCol = 2; // 1-based field number in the current table; empty or 0: new
inline constexpr int FieldGridNameCol = 3;
inline constexpr int FieldGridTypeCol = 4; // "Character", "Date", "Logical" or "Numeric"
inline constexpr int FieldGridLengthCol = 5;
inline constexpr int FieldGridDecimalsCol = 6;
inline constexpr int FieldGridColCount = 7;
// Row 0 the head texts, rows 1..5 the description cells of the grid helpers.
inline constexpr int FieldGridFixedRows = 6;
inline constexpr int FieldGridFixedCols = 3;

struct FieldGridColumn {
    const char* head;
    int editor; // a type code of the grid helpers; 0: no editor
    int maxLength;
    const char* defaultText; // what a new row gets
    long width;              // twips
};

inline constexpr FieldGridColumn FieldGridColumns[FieldGridColCount] = {
    {" # ", 0, 10, "", 500},
    {"", 0, 0, "", 0},
    {"", 0, 0, "", 0},
    {" Field Name  ", 67, 10, "NewField", 2600},
    {" Type ", 76, 10, "Character", 1600},
    {" Length ", 78, 3, "10", 1600},
    {" DecimalCount ", 78, 2, "0 ", 1600},
};

// Clears the grid, defines its columns and shows the layer's fields, one row each; the cursor goes to
// the first data cell.
void FillFieldGrid(platform::FlexGrid& grid, long layer);
// Normalises the length and decimal count of every row by the first letter of its type: C length
// 1..254, no decimals; D length 8; L length 1; N length 1..20, decimals 0..length - 1. Rows of any
// other type stay as they are, and so do the rows that show a field of layer (0: none) with its
// type, length and decimal count unchanged (0: no layer).
void ValidateFieldGrid(platform::FlexGrid& grid, long layer);
// Rebuilds the table of a vector layer with the grid's fields in grid order: a name the row shows as
// the field has it keeps the stored bytes, a name typed or changed is upper-cased and written in the
// table's code page (one the page cannot hold refuses the rebuild with a notice); a field whose row
// shows its definition unchanged keeps its type byte, length and decimals. Every record keeps its
// deletion byte, and a field takes the shown text of its source field, or stays empty for a new one.
// On success the edit history is reset, the grid refilled and the success line logged. True when the
// new table is in place.
// Refused (with the reason logged) while the layer has table edits that are not saved.
bool ModifyLayerStructure(platform::FlexGrid& grid, long layer, model::ProgressPanel* window);
// Why the structure of layer's table is not changed while it has unsaved table edits.
std::string UnsavedTableEditsText(long layer);
// Appends an empty field (type: the character code of "C", "N", "D" or "L"). The name (UTF-8) is
// trimmed, upper-cased and written in the table's code page, cut to 10 bytes between whole
// characters; a name the page cannot hold is refused with a notice. A layer that already has a field
// of that name is left alone, and so is a layer that is not loaded. The fields there keep their
// stored names byte for byte. The rows are read from the table with its edits not yet saved: callers
// that must not write those refuse first. The edit history is kept: no field number changes. True
// when the field was added.
bool AddLayerField(long layer, const std::string& name, int type, int length, int decimals);

} // namespace tables
