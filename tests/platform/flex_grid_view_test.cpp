// The grid adaptor: what a QTableView shows of the grid model, and the user's clicks and keys fed
// back into it as the model's current cell, selection end and key events.
#include "platform/controls/flex_grid_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using platform::FlexGrid;
using platform::FlexGridView;

namespace {

// 6 fixed rows (row 0 the captions), 2 fixed columns; rows 6 and 7 thin, 8..10 records.
void shapePage(FlexGrid& g) {
    g.SetRows(12);
    g.SetCols(4);
    g.SetFixedRows(6);
    g.SetFixedCols(2);
    g.SetTextMatrix(0, 2, "NAME");
    for (int r = 1; r < 6; ++r)
        g.SetRowHeight(r, 0);
    for (int r : {6, 7, 11})
        g.SetRowHeight(r, 10);
    for (int r = 8; r <= 10; ++r) {
        g.SetRowHeight(r, 390);
        g.SetTextMatrix(r, 0, std::to_string(r - 7));
        g.SetTextMatrix(r, 2, "n" + std::to_string(r - 7));
    }
    g.SetCellBackColorAt(9, 3, 192 + 256 * 255 + 65536 * 255);
}

TEST(FlexGridViewTest, ShowsTheModelInPixelsWithItsHeadersAndColours) {
    FlexGrid g;
    shapePage(g);
    FlexGridView view(g);
    view.resize(600, 400);
    view.refresh();
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "NAME");
    EXPECT_EQ(view.model()->headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), "2");
    EXPECT_EQ(view.rowHeight(0), 1); // 10 twips at 15 twips per pixel
    EXPECT_EQ(view.rowHeight(2), 26);
    EXPECT_EQ(view.model()->index(3, 0).data().toString(), "n2");
    EXPECT_EQ(view.model()->index(3, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 255, 255));
    EXPECT_EQ(g.Height, 400 * 15);
}

TEST(FlexGridViewTest, ClicksAndKeysMoveTheCurrentCellAndRaiseKeyCodes) {
    FlexGrid g;
    shapePage(g);
    FlexGridView view(g);
    view.resize(600, 400);
    view.show();
    view.refresh();
    int rowColChanges = 0;
    g.RowColChange = [&] { ++rowColChanges; };
    std::vector<int> down, typed;
    view.KeyDown = [&](int code, int) { down.push_back(code); };
    view.KeyPress = [&](int& ascii) { typed.push_back(ascii); };

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(view.model()->index(3, 1)).center());
    EXPECT_EQ(g.Row(), 9);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.MouseRow, 9);
    EXPECT_GE(rowColChanges, 1);

    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier); // extends: the anchor stays
    EXPECT_EQ(g.Row(), 9);
    EXPECT_EQ(g.RowSel(), 10);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(down, (std::vector<int>{16, 40, 38, 65}));
    EXPECT_EQ(typed, std::vector<int>{'a'});
    EXPECT_EQ(g.Text(), g.TextMatrix(g.Row(), g.Col())); // typing edits nothing in the view
}

} // namespace
