// The editors over their Qt widgets: a date goes through the picker and back day first, and a text
// left as it was shown keeps its bytes, so opening and leaving a cell changes nothing.
#include "platform/controls/flex_grid.h"
#include "table_fixture.h"
#include "tables/cell_editors_qt.h"
#include "tables/grid_helpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tables;

namespace {

class CellEditorsQtTest : public tabletest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        makeTable(1, 3);
        tabletest::shapeTableGrid(grid, 7);
        grid.SetRows(10);
        grid.SetRow(8);
        cmbBox->addItems({"Y", "N"});
    }
    void openAndCommit(int col, int typeCode) {
        grid.SetCol(col);
        GridShowCellEditor(grid, txt, cmb, dtp, 32, typeCode, 20, "0");
        GridCommitCellEdit(1, 1, col - 1, grid, txt, cmb, dtp, typeCode, 20, "0");
    }

    platform::FlexGrid grid;
    QWidget window;
    QLineEdit* txtBox = new QLineEdit(&window);
    QComboBox* cmbBox = new QComboBox(&window);
    QDateEdit* dtpBox = new QDateEdit(&window);
    TextEditorControl txt{txtBox};
    ComboEditorControl cmb{cmbBox};
    DateEditorControl dtp{dtpBox};
};

TEST_F(CellEditorsQtTest, OpeningAndLeavingACellChangesNothing) {
    grid.SetTextMatrix(8, 4, "12/01/2021"); // 12 January: a month-first reading would swap it
    grid.SetTextMatrix(8, 3, "caf\xe9");    // Windows-1252 bytes
    grid.SetTextMatrix(8, 5, "N");
    openAndCommit(4, TypeCodeDate);
    EXPECT_EQ(dtpBox->date(), QDate(2021, 1, 12));
    EXPECT_EQ(dtpBox->text(), "12/01/2021");
    openAndCommit(3, TypeCodeCharacter);
    EXPECT_EQ(txtBox->text(), QString::fromUtf8("caf\xc3\xa9"));
    openAndCommit(5, TypeCodeLogical);
    EXPECT_EQ(grid.TextMatrix(8, 4), "12/01/2021");
    EXPECT_EQ(grid.TextMatrix(8, 3), "caf\xe9");
    EXPECT_EQ(grid.TextMatrix(8, 5), "N");
    EXPECT_EQ(grid.TextMatrix(8, 1), "");
    EXPECT_TRUE(txtBox->isHidden() && cmbBox->isHidden() && dtpBox->isHidden());

    grid.SetCol(4);
    GridShowCellEditor(grid, txt, cmb, dtp, 32, TypeCodeDate, 10, "0");
    dtpBox->setDate(QDate(2021, 2, 3));
    GridCommitCellEdit(1, 1, 3, grid, txt, cmb, dtp, TypeCodeDate, 10, "0");
    EXPECT_EQ(grid.TextMatrix(8, 4), "03/02/2021");
    EXPECT_EQ(grid.TextMatrix(8, 1), "save");
}

} // namespace
