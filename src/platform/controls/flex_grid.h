#pragma once
// The model of a flexible grid, as the attribute grids drive it: rows and columns with fixed rows and
// columns at the top and left, a current cell (Row, Col) and a selection end (RowSel, ColSel), the
// first scrollable row and column shown (TopRow, LeftCol), cell texts, row heights and column widths
// in twips, cell back colours and alignments, redraw, and adding and removing rows.
//
// Plain C++ without Qt, so the grid routines of the table modules run and are tested without a
// window; the FlexGridView adaptor (flex_grid_view.h) paints a model and feeds user input into it.
//
// Events are raised whether the change comes from code or from the user, as the grid control does:
// LeaveCell before the current cell moves, RowColChange after it moved, SelChange after the
// selection changed, Scroll after TopRow or LeftCol changed. Handlers that must ignore the changes a
// loader makes test a flag of their own.
//
// Invalid requests (an index outside the grid, removing the last scrollable row, fixed rows not
// below the row count) throw GridError, which callers may trap as the run-time error it stands for.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Cell alignments (the grid's codes).
inline constexpr int GridAlignLeftTop = 0;
inline constexpr int GridAlignLeftCenter = 1;
inline constexpr int GridAlignCenterCenter = 4;
inline constexpr int GridAlignRightCenter = 7;
inline constexpr int GridAlignGeneral = 9;

class FlexGrid {
public:
    // Two rows and two columns, one of each fixed; rows 240 twips high, columns 960 twips wide.
    FlexGrid();

    // ---- Shape ----
    int Rows() const { return static_cast<int>(text_.size()); }
    int Cols() const { return cols_; }
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    // New rows and columns are empty with the default size; removed ones take their cells along.
    void SetRows(int rows);
    void SetCols(int cols);
    void SetFixedRows(int n);
    void SetFixedCols(int n);

    // ---- Current cell, selection, scrolling ----
    int Row() const { return row_; }
    int Col() const { return col_; }
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    // Moving the current cell collapses the selection onto it.
    void SetRow(int row);
    void SetCol(int col);
    void SetRowSel(int row);
    void SetColSel(int col);
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }
    // Kept within the scrollable rows (columns).
    void SetTopRow(int row);
    void SetLeftCol(int col);

    // ---- Cells ----
    const std::string& TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const std::string& text);
    // The current cell's text (the control's default property).
    const std::string& Text() const { return TextMatrix(row_, col_); }
    void SetText(const std::string& text) { SetTextMatrix(row_, col_, text); }
    // Back colour as a Long (red + 256 * green + 65536 * blue); cells never coloured report white
    // (scrollable) or the fixed colour.
    long CellBackColorAt(int row, int col) const;
    void SetCellBackColorAt(int row, int col, long colour);
    long CellBackColor() const { return CellBackColorAt(row_, col_); }
    void SetCellBackColor(long colour) { SetCellBackColorAt(row_, col_, colour); }
    // A cell's own alignment, else its column's (GridAlignGeneral unless set).
    int CellAlignmentAt(int row, int col) const;
    void SetCellAlignmentAt(int row, int col, int alignment);
    int CellAlignment() const { return CellAlignmentAt(row_, col_); }
    void SetCellAlignment(int alignment) { SetCellAlignmentAt(row_, col_, alignment); }
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);

    // ---- Sizes in twips ----
    long RowHeight(int row) const;
    void SetRowHeight(int row, long twips);
    long ColWidth(int col) const;
    void SetColWidth(int col, long twips);
    // The current cell's place inside the control and its size.
    long CellLeft() const;
    long CellTop() const;
    long CellWidth() const { return ColWidth(col_); }
    long CellHeight() const { return RowHeight(row_); }
    // Fixed rows are always visible; a scrollable row is visible from TopRow down as far as its top
    // edge lies inside the control's height.
    bool RowIsVisible(int row) const;

    // ---- Rows ----
    // Inserts a row at index (Rows() appends); text fills its cells from column 0, a tab between
    // cells.
    void AddItem(const std::string& text, int index);
    void AddItem(const std::string& text) { AddItem(text, Rows()); }
    void RemoveItem(int index);

    // ---- The control ----
    // Place and size in the owning window, twips (set by the window or its adaptor).
    long Left = 0;
    long Top = 0;
    long Width = 0;
    long Height = 0;
    bool Visible = true;
    // The cell under the mouse at the last mouse event (set by the adaptor).
    int MouseRow = 0;
    int MouseCol = 0;
    // Twips per screen pixel, for the adaptor (the owning window sets them from the screen).
    double TwipsPerPixelX = 15;
    double TwipsPerPixelY = 15;
    // With Redraw off, changes are not announced; turning it on announces them once.
    bool Redraw() const { return redraw_; }
    void SetRedraw(bool on);
    // Asks for the keyboard focus (the adaptor takes it; FocusRequested).
    void SetFocus();

    // ---- Events ----
    std::function<void()> LeaveCell;
    std::function<void()> RowColChange;
    std::function<void()> SelChange;
    std::function<void()> Scroll;
    // Something shown changed (the adaptor repaints); not raised while Redraw is off.
    std::function<void()> Changed;
    std::function<void()> FocusRequested;

private:
    void checkRow(int row) const;
    void checkCol(int col) const;
    void clampCurrent();
    void changed();
    static void raise(const std::function<void()>& event) {
        if (event) event();
    }

    int cols_ = 2;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int rowSel_ = 1;
    int colSel_ = 1;
    int topRow_ = 1;
    int leftCol_ = 1;
    bool redraw_ = true;
    bool pendingChange_ = false;
    std::vector<std::vector<std::string>> text_;
    std::vector<std::vector<long>> backColour_; // -1: never set
    std::vector<std::vector<int>> alignment_;   // -1: the column's
    std::vector<long> rowHeight_;
    std::vector<long> colWidth_;
    std::vector<int> colAlignment_;
};

} // namespace platform
