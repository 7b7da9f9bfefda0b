/*
 * Paints a FlexGrid through a Qt table view and writes the user's cell moves, block selections and
 * scrolling back into it. The item model reads the grid live and keeps no copy, so changes reach
 * the screen through refresh(), which resets that model and then reapplies sizes, selection and
 * scroll positions. Announced changes are gathered by a zero-delay timer into one refresh. While a
 * refresh runs, syncing_ keeps the view's own callbacks from writing its settings back as user
 * input. View indexes start at the first scrollable cell, so FixedRows or FixedCols is added
 * towards the grid and subtracted on the way back.
 */
#include "platform/controls/flex_grid_view.h"

#include "platform/controls/vb_keys.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Red is the low byte: 33023 (255 + 256 * 128) gives red 255, green 128, blue 0.
QColor colourOf(long c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Codes 0 to 8 run down each side in turn: code / 3 picks left, centre or right, and code % 3 top,
// middle or bottom. Any other code, GridAlignGeneral included, puts numbers right and text left.
Qt::Alignment alignmentOf(int code, bool number) {
    switch (code) {
    case 0:
        return Qt::AlignLeft | Qt::AlignTop;
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
        return Qt::AlignLeft | Qt::AlignBottom;
    case 3:
        return Qt::AlignHCenter | Qt::AlignTop;
    case 4:
        return Qt::AlignCenter;
    case 5:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case 6:
        return Qt::AlignRight | Qt::AlignTop;
    case 7:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 8:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

// Tests characters, not number syntax: "1,250.5" and "10-20" pass, "12 m" does not. An empty cell
// counts as text.
bool looksNumeric(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == ' ';
    });
}

// The bits add up, so left and right held together give 3.
int buttonsOf(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

} // namespace

// The scrollable cells of the grid; the headers are row 0 and column 0.
class FlexGridItemModel : public QAbstractTableModel {
public:
    explicit FlexGridItemModel(FlexGrid& grid) : grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_.Rows() - grid_.FixedRows();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_.Cols() - grid_.FixedCols();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int r = index.row() + grid_.FixedRows(), c = index.column() + grid_.FixedCols();
        // Refreshing is deferred, so the view may still ask for cells of rows the grid has already
        // dropped; TextMatrix would throw GridError for them.
        if (r >= grid_.Rows() || c >= grid_.Cols()) return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(grid_.TextMatrix(r, c));
        case Qt::BackgroundRole:
            return colourOf(grid_.CellBackColorAt(r, c));
        case Qt::TextAlignmentRole:
            return static_cast<int>(
                alignmentOf(grid_.CellAlignmentAt(r, c), looksNumeric(grid_.TextMatrix(r, c))));
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Horizontal) {
            const int c = section + grid_.FixedCols();
            return c < grid_.Cols() ? QString::fromStdString(grid_.TextMatrix(0, c)) : QVariant();
        }
        const int r = section + grid_.FixedRows();
        return r < grid_.Rows() ? QString::fromStdString(grid_.TextMatrix(r, 0)) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // Changed does not say what changed, so everything is reset. This drops the view's selection
    // and current index, which refresh() must then restore.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    FlexGrid& grid_;
};

FlexGridView::FlexGridView(FlexGrid& grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new FlexGridItemModel(grid)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Scrolling by item makes a scroll bar's value a row or column index; the handlers below and
    // refresh() count on that.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without a zero minimum, the style's own minimum would widen very narrow columns and rows.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    // The grid has one slot per event, so it can serve one view at a time, and it must outlive the
    // view, whose destructor empties these slots.
    grid_.Changed = [this] { scheduleRefresh(); };
    grid_.FocusRequested = [this] { setFocus(Qt::OtherFocusReason); };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) grid_.SetTopRow(grid_.FixedRows() + v);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_) grid_.SetLeftCol(grid_.FixedCols() + v);
    });
    // A press on a column head chooses the whole column: the current cell moves to the first
    // scrollable row of that column and the block reaches the last row (the view's own column
    // selection, made while the button is down, only moved the block's far end).
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int section) {
        if (syncing_) return;
        const int c = section + grid_.FixedCols();
        if (c >= grid_.Cols() || grid_.Rows() <= grid_.FixedRows()) return;
        // SetRow and SetCol collapse the selection, so SetRowSel has to come last. With one fixed
        // row and ten rows, Row becomes 1 and RowSel 9.
        grid_.SetRow(grid_.FixedRows());
        grid_.SetCol(c);
        grid_.SetRowSel(grid_.Rows() - 1);
    });
    refresh();
}

FlexGridView::~FlexGridView() {
    grid_.Changed = nullptr;
    grid_.FocusRequested = nullptr;
}

// Anything above zero stays visible: at 15 twips per pixel, 960 twips give 64 pixels and 5 twips,
// which would round to 0, give 1.
int FlexGridView::pixelsX(long twips) const {
    if (twips <= 0) return 0;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(twips) / grid_.TwipsPerPixelX)));
}

int FlexGridView::pixelsY(long twips) const {
    if (twips <= 0) return 0;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(twips) / grid_.TwipsPerPixelY)));
}

// The timer fires once control is back in the event loop, so a loader that sets a hundred cells
// costs one refresh. If refresh() was called directly meanwhile, the flag is clear and the timer
// does nothing.
void FlexGridView::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshPending_) refresh();
    });
}

void FlexGridView::refresh() {
    refreshPending_ = false;
    // Must stay set until the last scroll bar is placed, or the reset and the setValue calls would
    // overwrite the grid's current cell and TopRow with passing values.
    syncing_ = true;
    grid_.Width = std::lround(width() * grid_.TwipsPerPixelX);
    grid_.Height = std::lround(height() * grid_.TwipsPerPixelY);
    model_->reset();
    horizontalHeader()->setFixedHeight(pixelsY(grid_.RowHeight(0)));
    verticalHeader()->setFixedWidth(pixelsX(grid_.ColWidth(0)));
    for (int r = grid_.FixedRows(); r < grid_.Rows(); ++r)
        setRowHeight(r - grid_.FixedRows(), pixelsY(grid_.RowHeight(r)));
    for (int c = grid_.FixedCols(); c < grid_.Cols(); ++c)
        setColumnWidth(c - grid_.FixedCols(), pixelsX(grid_.ColWidth(c)));
    // A current cell or selection end in the fixed part gives a negative index, hence an invalid
    // one, and nothing is selected.
    const QModelIndex anchor =
        model_->index(grid_.Row() - grid_.FixedRows(), grid_.Col() - grid_.FixedCols());
    const QModelIndex end =
        model_->index(grid_.RowSel() - grid_.FixedRows(), grid_.ColSel() - grid_.FixedCols());
    if (anchor.isValid() && end.isValid()) {
        // The view's current index stands at the moving end of the block, as it does when the user
        // extends it; NoUpdate leaves the selecting to the next call.
        selectionModel()->setCurrentIndex(end, QItemSelectionModel::NoUpdate);
        selectionModel()->select(QItemSelection(anchor, end), QItemSelectionModel::ClearAndSelect);
    }
    verticalScrollBar()->setValue(grid_.TopRow() - grid_.FixedRows());
    horizontalScrollBar()->setValue(grid_.LeftCol() - grid_.FixedCols());
    viewport()->update();
    syncing_ = false;
}

void FlexGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    const int r = current.row() + grid_.FixedRows(), c = current.column() + grid_.FixedCols();
    // The left button is down during a plain click too; pressing_ tells that first press, which
    // moves the cell, from a later drag, which extends the block.
    const bool extending = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) ||
                           (!pressing_ && (QGuiApplication::mouseButtons() & Qt::LeftButton));
    if (extending) {
        grid_.SetRowSel(r);
        grid_.SetColSel(c);
    } else {
        if (r != grid_.Row()) grid_.SetRow(r);
        if (c != grid_.Col()) grid_.SetCol(c);
    }
}

void FlexGridView::keyPressEvent(QKeyEvent* event) {
    const int code = vbKeyCode(event->key());
    if (KeyDown && code != 0) KeyDown(code, vbShiftMask(event->modifiers()));
    int ascii = vbKeyAscii(*event);
    // Printable keys stop here, as the base view would use them to search for a matching cell.
    // Control characters go on to the base after KeyPress.
    if (ascii >= 32 && ascii != 127) {
        if (KeyPress) KeyPress(ascii);
        return;
    }
    if (ascii > 0 && KeyPress) KeyPress(ascii);
    QTableView::keyPressEvent(event);
}

void FlexGridView::keyReleaseEvent(QKeyEvent* event) {
    const int code = vbKeyCode(event->key());
    // A held key repeats KeyDown, but KeyUp comes once, at the real release.
    if (KeyUp && code != 0 && !event->isAutoRepeat()) KeyUp(code, vbShiftMask(event->modifiers()));
    QTableView::keyReleaseEvent(event);
}

void FlexGridView::raiseMouse(const std::function<void(int, int, double, double)>& handler,
                              QMouseEvent* event) {
    // Mouse events arrive in viewport coordinates; the handlers get the control's.
    const QPoint inViewport = event->position().toPoint();
    const QPoint p = inViewport + viewport()->pos();
    const int row = rowAt(inViewport.y()), col = columnAt(inViewport.x());
    // Where no row is found, a point above the viewport counts as row 0 and one below as the last
    // row. Both fields are set before the handler runs, so it can read them.
    grid_.MouseRow = row >= 0 ? row + grid_.FixedRows() : (inViewport.y() < 0 ? 0 : grid_.Rows() - 1);
    grid_.MouseCol = col >= 0 ? col + grid_.FixedCols() : (inViewport.x() < 0 ? 0 : grid_.Cols() - 1);
    // On release, buttons() no longer contains the button that was let go, so button() is used.
    const int buttons = event->type() == QEvent::MouseButtonRelease ? buttonsOf(event->button())
                                                                    : buttonsOf(event->buttons());
    if (handler)
        handler(buttons, vbShiftMask(event->modifiers()), p.x() * grid_.TwipsPerPixelX,
                p.y() * grid_.TwipsPerPixelY);
}

void FlexGridView::mousePressEvent(QMouseEvent* event) {
    pressing_ = true;
    QTableView::mousePressEvent(event);
    pressing_ = false;
    // Raised after the base has handled the press, so the handler finds Row and Col already moved.
    raiseMouse(MouseDown, event);
}

void FlexGridView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    raiseMouse(MouseMove, event);
}

void FlexGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    raiseMouse(MouseUp, event);
}

void FlexGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // MouseRow and MouseCol are not set here; they keep the values of the last press, move or
    // release.
    if (DblClick) DblClick();
}

void FlexGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (GotFocus) GotFocus();
}

void FlexGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Keeps the grid's size current between refreshes, as RowIsVisible depends on it: 600 pixels
    // at 15 twips are 9000.
    grid_.Width = std::lround(width() * grid_.TwipsPerPixelX);
    grid_.Height = std::lround(height() * grid_.TwipsPerPixelY);
}

} // namespace platform
