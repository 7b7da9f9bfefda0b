#pragma once
// Operations on a block of a layer's table cells: cut, clear, copy and paste through the clipboard,
// and the two character-set conversions. A block is records recFrom..recTo (1-based record numbers)
// by fields fldFrom..fldTo (1-based field numbers), each pair in either order. Every operation that
// changes values records each cell before it writes it, in one attribute-edit step that holds the
// records stored, so one Undo Data Edit restores the whole operation; a stop request ends it after
// the current record, and what was written stays written (and in the step). A record that cannot be
// stored ends the operation there: they answer false, and the step holds only the records stored
// before it (none: no step).
//
// The clipboard text: one row per visited record in ascending order, the block's cells from the
// first field to the last separated by one Tab, every row (the last included) ending in CR LF, no
// header. A cell is the field's shown text at its full width (GetDbfFieldText), decoded for a person
// by the text codec; pasted text is stored as typed text (UTF-8). Rows of pasted text may end in
// CR LF, CR or LF; empty lines are skipped.
//
// The SelRecs forms visit only the selected records of the range; the others visit every record,
// deleted ones included. Every operation does nothing for a layer that is not loaded and otherwise
// runs under the layer's busy word with the name given beside it; the caller has asked
// CheckLayerBusy and cleared the stop request. Progress goes to the window's panel unless quiet.
#include <string>

namespace model {
class ProgressPanel;
}

namespace tables {

// "Cut Cells": the block's texts onto the clipboard (unless noClipboard: Clear Cells), then every
// cell emptied: "0" into a numeric field, blank into any other. The clipboard is emptied first and
// gets the rows done so far also after a stop.
bool CutCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool noClipboard,
              model::ProgressPanel* window, bool quiet);
bool CutCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool noClipboard,
                     model::ProgressPanel* window);

// "Copy Cells": the block's texts onto the clipboard; nothing changes and no step is opened.
void CopyCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, model::ProgressPanel* window,
               bool quiet);
void CopyCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                      model::ProgressPanel* window);

// "Past Cells": the clipboard's rows into the visited records from the block's first field on.
// Without fill a row fills as many fields as it has cells (extra cells are ignored) and the paste
// ends with the text (extra rows are ignored); with fill a row's cells repeat across the block's
// fields and the rows repeat over the records. An empty clipboard is one empty cell.
bool PasteCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool fill,
                model::ProgressPanel* window, bool quiet);
bool PasteCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool fill,
                       model::ProgressPanel* window);

// "Convert UTF Cells", between UTF-8 and the table's code page (Windows-1252 for a UTF-8 table).
// toText ("Comnvert UTF8 to Ascii"): a cell holding well-formed UTF-8 with a character beyond ASCII
// becomes the same text in bytes of that page; a cell with a character the page lacks is left
// alone. !toText ("Convert Ascii to UTF8"): a cell that is not well-formed UTF-8 is read in that
// page and becomes UTF-8. Other cells, and every cell of a page that cannot be converted, are left
// alone and not recorded. Progress is always shown.
bool ConvertUtfCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                     model::ProgressPanel* window, bool toText);
bool ConvertUtfCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                            model::ProgressPanel* window, bool toText);

// The text of field `field` in the first record of recFrom..recTo (ascending) that the view admits:
// any record when viewFilter is 0, a selected one otherwise; "" when none is admitted or the layer
// is not loaded.
std::string GetSeriesStartValue(long layer, long recFrom, long field, long recTo, int viewFilter);

} // namespace tables
