#pragma once
// Shows a FlexGrid model in a QTableView and feeds the user's input back into it.
//
// The grid's row 0 is the column header and its column 0 the row header; the scrollable cells are
// rows FixedRows.. and columns FixedCols.. (the attribute grids keep their other fixed rows and
// columns hidden, so they are not shown). Row heights and column widths come from the model's twips
// through its TwipsPerPixel factors; a row of a few twips is one pixel high.
//
// The anchor of the user's block is the model's Row and Col, its other end RowSel and ColSel: a
// click (or a plain arrow key) moves Row and Col, Shift or a drag with the left button moves RowSel
// and ColSel; a press on a column head makes that column the block (Row at the first scrollable
// row, RowSel at the last). Keys and mouse events are raised with key codes, shift masks and twips
// (vb_keys.h); printable keys are raised as KeyPress and never edit the view itself.
#include "platform/controls/flex_grid.h"

#include <QTableView>
#include <functional>

namespace platform {

class FlexGridItemModel;

class FlexGridView : public QTableView {
public:
    explicit FlexGridView(FlexGrid& grid, QWidget* parent = nullptr);
    ~FlexGridView() override;

    FlexGrid& grid() { return grid_; }
    // Shows the model as it stands now (the model's Changed event asks for it after the current
    // event).
    void refresh();

    std::function<void(int keyCode, int shift)> KeyDown;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int keyCode, int shift)> KeyUp;
    std::function<void()> DblClick;
    std::function<void()> GotFocus;
    // Button 1 left, 2 right, 4 middle; x and y in twips from the control's top left corner.
    std::function<void(int button, int shift, double x, double y)> MouseDown;
    std::function<void(int button, int shift, double x, double y)> MouseMove;
    std::function<void(int button, int shift, double x, double y)> MouseUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void scheduleRefresh();
    void raiseMouse(const std::function<void(int, int, double, double)>& handler, QMouseEvent* event);
    int pixelsX(long twips) const;
    int pixelsY(long twips) const;

    FlexGrid& grid_;
    FlexGridItemModel* model_;
    bool syncing_ = false;
    bool pressing_ = false;
    bool refreshPending_ = false;
};

} // namespace platform
