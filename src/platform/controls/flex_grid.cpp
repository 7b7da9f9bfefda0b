/*
 * Holds the state of a grid control without drawing it: cell texts, colours and alignments, row
 * and column sizes, the current cell, the selection and the scroll position. The per-row vectors
 * run in parallel, so adding or removing a row must touch all of them at the same index. Setters
 * check their arguments, change the state and end in changed(), which tells listeners or defers
 * the notice while redrawing is off. Operations that alter the grid's shape first call
 * clampCurrent, so that the positions fit before anyone is told.
 */
#include "platform/controls/flex_grid.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {
constexpr long DefaultRowHeight = 240;
constexpr long DefaultColWidth = 960;
constexpr long White = 0xFFFFFF;
constexpr long FixedColour = 0xC0C0C0;
} // namespace

FlexGrid::FlexGrid() {
    // SetRows fills only the row vectors; the column widths and alignments get their first size in
    // clampCurrent.
    SetRows(2);
}

void FlexGrid::checkRow(int row) const {
    if (row < 0 || row >= Rows()) throw GridError("Subscript out of range: row " + std::to_string(row));
}

void FlexGrid::checkCol(int col) const {
    if (col < 0 || col >= cols_) throw GridError("Subscript out of range: column " + std::to_string(col));
}

// While redrawing is off, any number of changes collapse into one flag, which SetRedraw turns into
// a single Changed event.
void FlexGrid::changed() {
    if (redraw_)
        raise(Changed);
    else
        pendingChange_ = true;
}

void FlexGrid::SetRows(int rows) {
    // At least one scrollable row must remain, otherwise clampCurrent would have an empty range to
    // fit positions into.
    if (rows <= fixedRows_ || rows < 1) throw GridError("Invalid row count");
    text_.resize(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols_)));
    // -1 marks a cell without a colour of its own. Rows that already exist keep their values; only
    // added ones get the defaults.
    backColour_.resize(text_.size(), std::vector<long>(static_cast<std::size_t>(cols_), -1));
    alignment_.resize(text_.size(), std::vector<int>(static_cast<std::size_t>(cols_), -1));
    rowHeight_.resize(text_.size(), DefaultRowHeight);
    clampCurrent();
    changed();
}

void FlexGrid::SetCols(int cols) {
    if (cols <= fixedCols_ || cols < 1) throw GridError("Invalid column count");
    // Set before the vectors are resized, since clampCurrent compares their size with cols_.
    cols_ = cols;
    for (auto& r : text_)
        r.resize(static_cast<std::size_t>(cols));
    for (auto& r : backColour_)
        r.resize(static_cast<std::size_t>(cols), -1);
    for (auto& r : alignment_)
        r.resize(static_cast<std::size_t>(cols), -1);
    colWidth_.resize(static_cast<std::size_t>(cols), DefaultColWidth);
    colAlignment_.resize(static_cast<std::size_t>(cols), GridAlignGeneral);
    clampCurrent();
    changed();
}

void FlexGrid::SetFixedRows(int n) {
    if (n < 0 || n >= Rows()) throw GridError("Invalid FixedRows value");
    fixedRows_ = n;
    clampCurrent();
    changed();
}

void FlexGrid::SetFixedCols(int n) {
    if (n < 0 || n >= cols_) throw GridError("Invalid FixedCols value");
    fixedCols_ = n;
    clampCurrent();
    changed();
}

// The current cell, the selection end and the first shown row stay in the scrollable part.
void FlexGrid::clampCurrent() {
    if (colWidth_.size() != static_cast<std::size_t>(cols_)) {
        colWidth_.resize(static_cast<std::size_t>(cols_), DefaultColWidth);
        colAlignment_.resize(static_cast<std::size_t>(cols_), GridAlignGeneral);
    }
    // std::clamp needs its lower bound not to exceed the upper one, which the limits on fixed rows
    // and columns ensure. With 5 rows, 1 of them fixed, positions are held to 1..4.
    auto fitRow = [&](int r) { return std::clamp(r, fixedRows_, Rows() - 1); };
    auto fitCol = [&](int c) { return std::clamp(c, fixedCols_, cols_ - 1); };
    row_ = fitRow(row_);
    rowSel_ = fitRow(rowSel_);
    topRow_ = fitRow(topRow_);
    col_ = fitCol(col_);
    colSel_ = fitCol(colSel_);
    leftCol_ = fitCol(leftCol_);
}

void FlexGrid::SetRow(int row) {
    checkRow(row);
    // Both flags are worked out before any field changes, as the assignments below would make the
    // comparisons meaningless.
    const bool moves = row != row_;
    const bool selMoves = rowSel_ != row || colSel_ != col_;
    // Raised while row_ still names the old cell, so a handler can read or store the cell being
    // left; RowColChange follows once the new one is set.
    if (moves) raise(LeaveCell);
    row_ = row;
    // Moving the current cell collapses the selection onto it. Setting the same row again also
    // does so, and then raises SelChange alone if the selection had been wider.
    rowSel_ = row;
    colSel_ = col_;
    if (moves) raise(RowColChange);
    if (selMoves || moves) raise(SelChange);
    changed();
}

void FlexGrid::SetCol(int col) {
    checkCol(col);
    const bool moves = col != col_;
    const bool selMoves = colSel_ != col || rowSel_ != row_;
    if (moves) raise(LeaveCell);
    col_ = col;
    colSel_ = col;
    rowSel_ = row_;
    if (moves) raise(RowColChange);
    if (selMoves || moves) raise(SelChange);
    changed();
}

void FlexGrid::SetRowSel(int row) {
    checkRow(row);
    if (row == rowSel_) return;
    // Only the far end of the selection moves; row_ stays as its anchor. Setting row_ afterwards
    // would collapse the range, so the current cell has to be set first.
    rowSel_ = row;
    raise(SelChange);
    changed();
}

void FlexGrid::SetColSel(int col) {
    checkCol(col);
    if (col == colSel_) return;
    colSel_ = col;
    raise(SelChange);
    changed();
}

void FlexGrid::SetTopRow(int row) {
    // An out-of-range row is pulled to the nearest scrollable one rather than refused, unlike in
    // SetRow.
    row = std::clamp(row, fixedRows_, Rows() - 1);
    if (row == topRow_) return;
    topRow_ = row;
    raise(Scroll);
    changed();
}

void FlexGrid::SetLeftCol(int col) {
    col = std::clamp(col, fixedCols_, cols_ - 1);
    if (col == leftCol_) return;
    leftCol_ = col;
    raise(Scroll);
    changed();
}

const std::string& FlexGrid::TextMatrix(int row, int col) const {
    checkRow(row);
    checkCol(col);
    return text_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void FlexGrid::SetTextMatrix(int row, int col, const std::string& text) {
    checkRow(row);
    checkCol(col);
    text_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
    changed();
}

long FlexGrid::CellBackColorAt(int row, int col) const {
    checkRow(row);
    checkCol(col);
    const long c = backColour_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    // Any negative value counts as unset, so storing -1 brings back the default, which depends on
    // whether the cell is now in a fixed row or column.
    if (c >= 0) return c;
    return row < fixedRows_ || col < fixedCols_ ? FixedColour : White;
}

void FlexGrid::SetCellBackColorAt(int row, int col, long colour) {
    checkRow(row);
    checkCol(col);
    backColour_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = colour;
    changed();
}

int FlexGrid::CellAlignmentAt(int row, int col) const {
    checkRow(row);
    checkCol(col);
    const int a = alignment_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    // A cell without its own alignment follows its column, so a later SetColAlignment shows in it
    // at once.
    return a >= 0 ? a : colAlignment_[static_cast<std::size_t>(col)];
}

void FlexGrid::SetCellAlignmentAt(int row, int col, int alignment) {
    checkRow(row);
    checkCol(col);
    alignment_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = alignment;
    changed();
}

int FlexGrid::ColAlignment(int col) const {
    checkCol(col);
    return colAlignment_[static_cast<std::size_t>(col)];
}

void FlexGrid::SetColAlignment(int col, int alignment) {
    checkCol(col);
    colAlignment_[static_cast<std::size_t>(col)] = alignment;
    changed();
}

long FlexGrid::RowHeight(int row) const {
    checkRow(row);
    return rowHeight_[static_cast<std::size_t>(row)];
}

void FlexGrid::SetRowHeight(int row, long twips) {
    checkRow(row);
    // Negative heights become 0, so the running sums in CellTop and RowIsVisible never decrease.
    rowHeight_[static_cast<std::size_t>(row)] = std::max(0L, twips);
    changed();
}

long FlexGrid::ColWidth(int col) const {
    checkCol(col);
    return colWidth_[static_cast<std::size_t>(col)];
}

void FlexGrid::SetColWidth(int col, long twips) {
    checkCol(col);
    colWidth_[static_cast<std::size_t>(col)] = std::max(0L, twips);
    changed();
}

long FlexGrid::CellLeft() const {
    long x = 0;
    for (int c = 0; c < fixedCols_; ++c)
        x += colWidth_[static_cast<std::size_t>(c)];
    if (col_ < fixedCols_) {
        x = 0;
        for (int c = 0; c < col_; ++c)
            x += colWidth_[static_cast<std::size_t>(c)];
        return x;
    }
    // Scrolled columns start right after the fixed ones. With widths of 960, one fixed column,
    // leftCol_ 2 and col_ 4, the result is 960 + 2 * 960 = 2880. A column scrolled off to the left
    // adds nothing and gets the edge of the fixed part.
    for (int c = leftCol_; c < col_; ++c)
        x += colWidth_[static_cast<std::size_t>(c)];
    return x;
}

long FlexGrid::CellTop() const {
    long y = 0;
    if (row_ < fixedRows_) {
        for (int r = 0; r < row_; ++r)
            y += rowHeight_[static_cast<std::size_t>(r)];
        return y;
    }
    for (int r = 0; r < fixedRows_; ++r)
        y += rowHeight_[static_cast<std::size_t>(r)];
    for (int r = topRow_; r < row_; ++r)
        y += rowHeight_[static_cast<std::size_t>(r)];
    return y;
}

// A row counts as visible when its top edge lies above Height, even if its lower part is cut off.
// With rows of 240, one fixed, topRow_ 1 and Height 600, row 2 starts at 480 and is visible, while
// row 3 starts at 720 and is not.
bool FlexGrid::RowIsVisible(int row) const {
    checkRow(row);
    if (row < fixedRows_) return true;
    if (row < topRow_) return false;
    long y = 0;
    for (int r = 0; r < fixedRows_; ++r)
        y += rowHeight_[static_cast<std::size_t>(r)];
    for (int r = topRow_; r < row; ++r) {
        y += rowHeight_[static_cast<std::size_t>(r)];
        if (y >= Height) return false;
    }
    return y < Height;
}

void FlexGrid::AddItem(const std::string& text, int index) {
    // An index equal to Rows() is allowed and appends the row.
    if (index < 0 || index > Rows()) throw GridError("Subscript out of range: row " + std::to_string(index));
    const auto at = static_cast<std::size_t>(index);
    std::vector<std::string> cells(static_cast<std::size_t>(cols_));
    std::size_t c = 0, start = 0;
    // Splits the text at tabs, one field per column: "a", tab, "b" in three columns leaves the
    // third empty, and fields beyond the last column are dropped.
    while (c < cells.size()) {
        const std::size_t tab = text.find('\t', start);
        cells[c++] = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    text_.insert(text_.begin() + static_cast<long>(at), std::move(cells));
    backColour_.insert(backColour_.begin() + static_cast<long>(at),
                       std::vector<long>(static_cast<std::size_t>(cols_), -1));
    alignment_.insert(alignment_.begin() + static_cast<long>(at),
                      std::vector<int>(static_cast<std::size_t>(cols_), -1));
    rowHeight_.insert(rowHeight_.begin() + static_cast<long>(at), DefaultRowHeight);
    // The current cell keeps its row's content.
    if (index <= row_ && index >= fixedRows_) ++row_;
    // The selection end shifts by the same rule: with one fixed row, inserting at 2 moves an end
    // at 3 to 4.
    if (index <= rowSel_ && index >= fixedRows_) ++rowSel_;
    clampCurrent();
    changed();
}

void FlexGrid::RemoveItem(int index) {
    checkRow(index);
    if (index < fixedRows_) throw GridError("Cannot remove a fixed row");
    // Keeps the one scrollable row that clampCurrent relies on.
    if (Rows() - 1 <= fixedRows_) throw GridError("Cannot remove last non-fixed row");
    const auto at = static_cast<long>(index);
    text_.erase(text_.begin() + at);
    backColour_.erase(backColour_.begin() + at);
    alignment_.erase(alignment_.begin() + at);
    rowHeight_.erase(rowHeight_.begin() + at);
    // Rows below the removed one move up, so the current cell follows its content. If the current
    // row itself goes, its number stays and the next row takes its place; if it was the last,
    // clampCurrent steps back by one.
    if (index < row_) --row_;
    if (index < rowSel_) --rowSel_;
    clampCurrent();
    changed();
}

void FlexGrid::SetRedraw(bool on) {
    redraw_ = on;
    if (on && pendingChange_) {
        // Cleared before the event, so that a change a handler makes with redrawing off again is
        // not lost.
        pendingChange_ = false;
        raise(Changed);
    }
}

void FlexGrid::SetFocus() {
    // The grid only passes the request on; whoever handles the event has to move the focus.
    raise(FocusRequested);
}

} // namespace platform
