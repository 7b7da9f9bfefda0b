// The attribute-table window's grid: the cell block follows the grid's selection, a selection
// driven into the thin row above or below the records scrolls the table by one record, the page
// keys move the page, typing or a double click opens the overlay editor, and leaving a cell
// writes its record.
//
// Rows of the page (F = the grid's fixed rows, R = its row count): F the parking row, F + 1 the
// top edge row, F + 2 .. R - 2 the records, R - 1 the bottom edge row. The thin rows are known by
// their index.
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/vb_runtime.h"
#include "tables/frmTable.h"
#include "tables/grid_helpers.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <algorithm>
#include <string>

namespace tables {

namespace {

bool between(long v, long a, long b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

} // namespace

long frmTable::recordOfRow(int row) const {
    if (row < 0 || row >= grid_.Rows()) return 0;
    return static_cast<long>(
        platform::RoundHalfEven(platform::ParseLocaleNumberLenient(grid_.TextMatrix(row, 0))));
}

bool frmTable::isThinRow(int row) const {
    const int f = grid_.FixedRows();
    return row == f || row == f + 1 || row == grid_.Rows() - 1;
}

bool frmTable::canEditRow(int row) const {
    if (!layerUsable() || !model::LayerTable[State.LayerNo].Editable) return false;
    if (row < grid_.FixedRows() || row >= grid_.Rows() || grid_.Cols() < 2) return false;
    return !grid_.TextMatrix(row, 0).empty() && grid_.TextMatrix(row, 1).empty();
}

void frmTable::showEditor(int keyCode) {
    const int col = grid_.Col();
    GridShowCellEditor(grid_, editors_->txt, editors_->cmb, editors_->dtp, keyCode, headCode(1, col),
                       headCode(2, col), grid_.FixedRows() > 4 ? grid_.TextMatrix(4, col) : "0");
}

void frmTable::showBlock() {
    Txt1->setText(QString::number(State.Block.RecFrom));
    Txt2->setText(QString::number(State.Block.RecTo));
}

void frmTable::tblpan_GotFocus() {
    State.GridActive = true;
}

void frmTable::tblpan_KeyDown(int keyCode, int shift) {
    (void)keyCode;
    State.Block.ShiftState = shift;
}

void frmTable::tblpan_KeyPress(int& keyAscii) {
    if (keyAscii <= 26) return;
    if (headCode(1, grid_.Col()) == TypeCodeNumeric && !model::IsNumberKey(keyAscii)) keyAscii = 0;
    if (canEditRow(grid_.Row()) && grid_.Col() >= grid_.FixedCols()) showEditor(keyAscii);
}

void frmTable::tblpan_KeyUp(int keyCode, int shift) {
    State.Block.ShiftState = shift;
    TableCellBlock& b = State.Block;
    const long v = VScroll->value(), min = VScroll->minimum(), max = VScroll->maximum(),
               l = VScroll->pageStep();
    // The block moves with the page; with Shift only its far end does.
    const auto moveBlock = [&](long by) {
        if (!(shift & 1)) b.RecFrom += by;
        b.RecTo += by;
    };
    if (keyCode == 33) {
        if (v > min + l) {
            moveBlock(-l);
            setScrollerValue(static_cast<int>(v - l));
        } else {
            moveBlock(-(v - min));
            setScrollerValue(static_cast<int>(min));
        }
    } else if (keyCode == 34) {
        // There is no jump to the last page.
        if (v < max - 2 * l) {
            moveBlock(l);
            setScrollerValue(static_cast<int>(v + l));
        }
    }
}

void frmTable::tblpan_DblClick() {
    if (State.Block.MouseButton != 0 || grid_.MouseRow == 0 || grid_.MouseCol == 0) return;
    if (canEditRow(grid_.Row()) && grid_.Col() >= grid_.FixedCols()) showEditor(32);
}

void frmTable::tblpan_MouseDown(int button, int shift, double x, double y) {
    (void)x, (void)y;
    TableCellBlock& b = State.Block;
    b.MouseButton = button;
    b.ShiftState = shift;
    if (button == 1) {
        b.LeftButtonDown = true;
    } else if (button == 2 && !b.LeftButtonDown) {
        const int row = grid_.MouseRow, col = grid_.MouseCol;
        const long r = recordOfRow(row);
        if ((row == 0 || between(r, b.RecFrom, b.RecTo)) && (between(col, b.ColFrom, b.ColTo) || col == 0)) {
            if (popupMenu)
                popupMenu(mnuEdit);
            else
                mnuEdit->popup(QCursor::pos());
        } else if (row != 0 && col != 0) {
            // A right click outside the block moves the block there.
            grid_.SetRow(row);
            grid_.SetCol(col);
        }
    }
    b.ColFrom = grid_.Col();
    b.ColTo = grid_.ColSel();
}

void frmTable::tblpan_MouseMove(int button, int shift, double x, double y) {
    (void)x;
    TableCellBlock& b = State.Block;
    b.MouseButton = button;
    b.ShiftState = shift;
    const int f = grid_.FixedRows(), rows = grid_.Rows();
    if (button == 1 && b.LeftButtonDown && grid_.Row() != f) {
        const long v = VScroll->value(), min = VScroll->minimum(), max = VScroll->maximum(),
                   l = VScroll->pageStep();
        if (y < 0) {
            // Dragging above the grid scrolls up one record per move while the block grows.
            if (v > min) {
                b.RecTo -= 1;
                setScrollerValue(static_cast<int>(v - 1));
            } else {
                grid_.SetRowSel(f + 1);
            }
        } else if (y > grid_.Height) {
            if (v < max - l) {
                b.RecTo += 1;
                setScrollerValue(static_cast<int>(v + 1));
            } else if (rows - 2 >= f + 2) {
                grid_.SetRowSel(rows - 2);
            }
        } else if (const long r = recordOfRow(grid_.RowSel())) {
            b.RecTo = r;
        }
    }
    b.ColFrom = grid_.Col();
    b.ColTo = grid_.ColSel();
}

void frmTable::tblpan_MouseUp(int button, int shift, double x, double y) {
    (void)x, (void)y;
    TableCellBlock& b = State.Block;
    b.ShiftState = shift;
    if (button == 1) b.LeftButtonDown = false;
    // The button is up again: a double click that follows opens the editor.
    b.MouseButton = 0;
    b.ColFrom = grid_.Col();
    b.ColTo = grid_.ColSel();
}

void frmTable::tblpan_RowColChange() {
    TableCellBlock& b = State.Block;
    if (!b.Refreshing && !(b.ShiftState & 1)) {
        const int row = grid_.Row(), f = grid_.FixedRows(), rows = grid_.Rows();
        // The current row may only be set onto a record row (an empty page has none).
        const bool records = rows - 2 >= f + 2;
        if (isThinRow(row)) {
            const long v = VScroll->value(), min = VScroll->minimum(), max = VScroll->maximum(),
                       l = VScroll->pageStep();
            if (row == f) {
                // The parking row: a click on a column head selected the whole column.
                b.RecFrom = 1;
                b.RecTo = layerUsable() ? model::LayerTable[State.LayerNo].Table.RecordCount : 0;
                b.ColFrom = grid_.Col();
                b.ColTo = grid_.ColSel();
            } else if (row == f + 1) {
                if (v > min) {
                    b.RecFrom -= 1;
                    b.RecTo = b.RecFrom;
                    setScrollerValue(static_cast<int>(v - 1));
                } else if (records) {
                    grid_.SetRow(f + 2);
                }
            } else if (row == rows - 1) {
                if (v < max - l) {
                    b.RecFrom += 1;
                    b.RecTo = b.RecFrom;
                    setScrollerValue(static_cast<int>(v + 1));
                } else if (records) {
                    grid_.SetRow(rows - 2);
                }
            }
        } else {
            if (const long r = recordOfRow(row)) b.RecFrom = r;
            b.RecTo = b.RecFrom;
            b.ColFrom = grid_.Col();
            b.ColTo = grid_.ColSel();
        }
    }
    showBlock();
}

void frmTable::tblpan_SelChange() {
    TableCellBlock& b = State.Block;
    if (b.Refreshing) return;
    const int rowSel = grid_.RowSel(), f = grid_.FixedRows(), rows = grid_.Rows();
    const bool records = rows - 2 >= f + 2;
    if ((b.ShiftState & 1) || b.LeftButtonDown) {
        if (isThinRow(rowSel)) {
            const long v = VScroll->value(), min = VScroll->minimum(), max = VScroll->maximum(),
                       l = VScroll->pageStep();
            if (rowSel == f + 1) {
                if (v > min) {
                    b.RecTo -= 1;
                    setScrollerValue(static_cast<int>(v - 1));
                } else if (records) {
                    grid_.SetRowSel(f + 2);
                }
            } else if (rowSel == rows - 1 && grid_.Row() != f) {
                if (v < max - l) {
                    b.RecTo += 1;
                    setScrollerValue(static_cast<int>(v + 1));
                } else if (records) {
                    grid_.SetRowSel(rows - 2);
                }
            }
        } else {
            if (const long r = recordOfRow(rowSel)) b.RecTo = r;
            b.ColTo = grid_.ColSel();
        }
    } else if (b.RecTo != b.RecFrom && isThinRow(rowSel) && records && grid_.Row() != f) {
        // (A chosen column, whose current row is the parking row, keeps its block.)
        if (rowSel == f + 1)
            grid_.SetRow(f + 2);
        else if (rowSel == rows - 1)
            grid_.SetRow(rows - 2);
    }
    showBlock();
}

void frmTable::tblpan_LeaveCell() {
    commitStep();
}

void frmTable::tblpan_Scroll() {
    commitStep();
}

// ---- Cell editors ----

void frmTable::tblTxt_KeyDown(int keyCode, int shift) {
    GridTxtEditorKeyDown(grid_, editors_->txt, keyCode, shift);
}

void frmTable::tblTxt_KeyPress(int& keyAscii) {
    if (keyAscii > 26 && headCode(1, grid_.Col()) == TypeCodeNumeric && !model::IsNumberKey(keyAscii))
        keyAscii = 0;
}

void frmTable::tblTxt_Validate() {
    if (headCode(1, grid_.Col()) == TypeCodeNumeric)
        tblTxt->setText(QString::fromStdString(model::KeepNumberChars(tblTxt->text().toStdString())));
}

void frmTable::tblTxt_LostFocus() {
    commitStep();
}

void frmTable::tblCmb_KeyDown(int keyCode, int shift) {
    GridCmbEditorKeyDown(grid_, editors_->cmb, keyCode, shift);
}

void frmTable::tblCmb_LostFocus() {
    commitStep();
}

void frmTable::tblDtp_KeyDown(int keyCode, int shift) {
    GridDtpEditorKeyDown(grid_, editors_->dtp, keyCode, shift);
}

void frmTable::tblDtp_LostFocus() {
    commitStep();
}

void frmTable::cellEditorLostFocus(QObject* editor) {
    if (editor == tblTxt)
        tblTxt_LostFocus();
    else if (editor == tblCmb)
        tblCmb_LostFocus();
    else
        tblDtp_LostFocus();
}

} // namespace tables
