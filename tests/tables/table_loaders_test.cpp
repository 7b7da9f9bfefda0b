// The table head, the pages of the three views, the counts with the page scroller, and the
// write-back of edited rows, read back by independent readers.
#include "platform/vb_runtime.h"
#include "table_fixture.h"
#include "tables/grid_helpers.h"
#include "tables/table_loaders.h"

#include <gtest/gtest.h>

using namespace tables;
using platform::FlexGrid;
using testing_support::haveTool;
using testing_support::runCommand;

namespace {

// Both flags start as true, so that hiding or disabling leaves a trace; -1 in max or tick means
// the value was not set.
struct Scroller : PageScrollerControl {
    bool enabled = true, shown = true;
    long max = -1, tick = -1;
    void setEnabled(bool e) override { enabled = e; }
    void setVisible(bool v) override { shown = v; }
    void setMax(long m) override { max = m; }
    void setTickFrequency(long t) override { tick = t; }
};
struct Button : ShownControl {
    bool shown = true;
    void setVisible(bool v) override { shown = v; }
};
struct Box : CaptionControl {
    std::string text;
    void setText(const std::string& t) override { text = t; }
};

class TableLoadersLocaleTest : public tabletest::TableFixture {
protected:
    // The head comes before any page, since it gives the grid its field columns. A failed ASSERT
    // here leaves only this function, and the calling test goes on.
    void load(long n) {
        dbf = makeTable(1, n);
        tabletest::shapeTableGrid(grid);
        bool ok = true;
        LoadTableHead(grid, 1, ok);
        ASSERT_TRUE(ok);
    }
    void select(long r) { model::SelectFeature(1, r); }
    // Sets the shape type directly and leaves the selection bit alone, so a record can be selected
    // and deleted at once, as the colour checks need.
    void remove(long r) { model::LayerTable[1].Shape.Features[static_cast<std::size_t>(r)].ShapeType = 0; }

    // Record numbers of the loaded rows (column 0 of rows 8..Rows-2).
    std::vector<std::string> recordColumn() const {
        // Rows 6 and 7 and the last row are spacers. With 19 rows the loop covers 8 to 17, which
        // is ten records.
        std::vector<std::string> out;
        for (int r = 8; r < grid.Rows() - 1; ++r)
            out.push_back(grid.TextMatrix(r, 0));
        return out;
    }

    FlexGrid grid;
    TableCellBlock block;
    std::string dbf;
    Scroller scroller;
    Button up, down;
    Box box;
};

using Strings = std::vector<std::string>;

// Field k of the table stands in grid column k + 1, after the record number and the marker column.
// The type row holds character codes: 78 is N, 67 is C and 68 is D. DATE has width 10, not its
// stored 8, because it is shown as dd/mm/yyyy. ID and VAL are both 10 wide yet differ in twips, so
// the column width does not follow from the field width alone.
TEST_F(TableLoadersLocaleTest, TheHeadDescribesEveryFieldAndWidensColumnsByTheOrRule) {
    load(1);
    ASSERT_EQ(grid.Cols(), 7);
    EXPECT_EQ(grid.TextMatrix(0, 0), "Record No");
    EXPECT_EQ(grid.ColWidth(0), 1200);
    EXPECT_EQ(grid.ColWidth(1), 0);
    EXPECT_EQ(grid.RowHeight(0), 360);
    EXPECT_EQ(grid.ColAlignment(0), platform::GridAlignCenterCenter);
    struct Col {
        const char *name, *type, *width, *decimals, *format;
        long twips;
    } expected[] = {
        {"ID", "78", "10", "0", "0", 1500},     {"NAME", "67", "254", "0", "0", 9100},
        {"DATE", "68", "10", "0", "0", 1100},   {"CODE", "67", "9", "0", "0", 1100},
        {"VAL", "78", "10", "2", "0.00", 1100},
    };
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(expected[k].name);
        const int c = 2 + k;
        EXPECT_EQ(grid.TextMatrix(0, c), expected[k].name);
        EXPECT_EQ(grid.TextMatrix(1, c), expected[k].type);
        EXPECT_EQ(grid.TextMatrix(2, c), expected[k].width);
        EXPECT_EQ(grid.TextMatrix(3, c), expected[k].decimals);
        EXPECT_EQ(grid.TextMatrix(4, c), expected[k].format);
        EXPECT_EQ(grid.TextMatrix(5, c), "");
        EXPECT_EQ(grid.ColWidth(c), expected[k].twips);
    }
}

// Nineteen rows are 6 of head, 2 spacers, 10 records and a closing spacer. Records 3 to 6 cover
// the four combinations of selected and deleted.
TEST_F(TableLoadersLocaleTest, APageOfTenRecordsHasNineteenRowsWithMarkersAndColours) {
    load(12);
    select(4);
    select(5);
    remove(3);
    remove(5);
    bool ok = true;
    LoadTableAll(grid, block, 1, 3, 12, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(grid.Rows(), 19);
    EXPECT_EQ(recordColumn(), (Strings{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    for (int r : {6, 7, 18}) {
        EXPECT_EQ(grid.RowHeight(r), 10) << r;
        EXPECT_EQ(grid.TextMatrix(r, 0), "") << r;
    }
    EXPECT_EQ(grid.RowHeight(8), 390);
    // Record 3 deleted, 4 selected, 5 selected and deleted, 6 neither.
    EXPECT_EQ(grid.TextMatrix(8, 1), "Del");
    EXPECT_EQ(grid.TextMatrix(9, 1), "");
    EXPECT_EQ(grid.TextMatrix(10, 1), "Del");
    // Deleted wins over selected: record 5 is both and gets the deleted colour.
    EXPECT_EQ(grid.CellBackColorAt(8, 3), RowColourDeleted);
    EXPECT_EQ(grid.CellBackColorAt(9, 3), RowColourSelected);
    EXPECT_EQ(grid.CellBackColorAt(10, 3), RowColourDeleted);
    EXPECT_EQ(grid.CellBackColorAt(11, 6), RowColourNormal);
    // Numbers in the field's format with the locale's separator; blank stays blank; dates dd/mm/yyyy.
    const std::string sep(1, platform::DecimalSeparator());
    // Record 12 is on row 8 + (12 - 3) = 17; its 12.5 is filled up to the field's two decimals.
    EXPECT_EQ(grid.TextMatrix(17, 6), "12" + sep + "50");
    EXPECT_EQ(grid.TextMatrix(17, 2), "12");
    EXPECT_EQ(grid.TextMatrix(9, 4), "04/03/2020");
    EXPECT_EQ(grid.TextMatrix(9, 3), "name 4");
    // No block: the current cell goes to the second spacer row.
    EXPECT_EQ(grid.Row(), 7);
    EXPECT_FALSE(block.Refreshing);

    // A page that runs past the end stops at the last record; one beyond it loads none.
    LoadTableAll(grid, block, 1, 11, 20, ok);
    EXPECT_EQ(recordColumn(), (Strings{"11", "12"}));
    LoadTableAll(grid, block, 1, 13, 20, ok);
    // A page without records keeps the 6 head rows and the 3 spacers.
    EXPECT_EQ(grid.Rows(), 9);
    EXPECT_TRUE(ok);
}

// The block is kept in record numbers and is turned into rows for each page. With the page
// starting at 4, record 5 is on row 8 + (5 - 4) = 9. Record 20 lies past the page, so the
// selection ends on the last row, and column 40 is cut to 6, the last of seven.
TEST_F(TableLoadersLocaleTest, TheBlockIsSelectedAgainAndClampedToThePage) {
    load(12);
    block.RecFrom = 5;
    block.ColFrom = 3;
    block.RecTo = 20;
    block.ColTo = 40; // beyond the last column (fields were removed)
    bool ok = true;
    LoadTableAll(grid, block, 1, 4, 8, ok);
    EXPECT_EQ(grid.Row(), 9);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.RowSel(), grid.Rows() - 1);
    EXPECT_EQ(grid.ColSel(), 6);
}

// Record 3 is selected and deleted, and counts in both captions. The view of all records also
// reports the selected count in its caption, but its scroller runs to the total of 10. The deleted
// view has a single record, so the scroller and its buttons are hidden.
TEST_F(TableLoadersLocaleTest, CountsWriteTheirCaptionsAndShowTheScrollerFromTwoRecords) {
    load(10);
    select(2);
    select(3);
    remove(3);
    ShowCountAllView(scroller, up, down, box, 1);
    EXPECT_EQ(box.text, "Selected Records = ( 2 out of total 10 Records )");
    EXPECT_TRUE(scroller.shown && scroller.enabled && up.shown && down.shown);
    EXPECT_EQ(scroller.max, 10);
    EXPECT_EQ(scroller.tick, 1);
    ShowCountSelectedView(scroller, up, down, box, 1);
    EXPECT_EQ(box.text, "Selected Records = ( 2 out of total 10 Records )");
    EXPECT_EQ(scroller.max, 2);
    ShowCountDeletedView(scroller, up, down, box, 1);
    EXPECT_EQ(box.text, "Deleted Records = ( 1 out of total 10 Records )");
    EXPECT_FALSE(scroller.shown || scroller.enabled || up.shown || down.shown);
    EXPECT_EQ(scroller.max, 2); // the range is left as it was
}

TEST_F(TableLoadersLocaleTest, NoOrOneRecordHidesTheScroller) {
    for (long n : {0L, 1L}) {
        SCOPED_TRACE(n);
        makeTable(1, n);
        // The controls are set back to shown on each pass; otherwise the hiding done for 0 records
        // would also satisfy the check for 1.
        scroller = Scroller();
        up.shown = down.shown = true;
        ShowCountAllView(scroller, up, down, box, 1);
        EXPECT_EQ(box.text, "Selected Records = ( 0 out of total " + std::to_string(n) + " Records )");
        EXPECT_FALSE(scroller.shown || up.shown || down.shown);
    }
}

// From and to are positions in the view, not record numbers. The selected view is 2, 5, 7, 9, 17,
// 33, so positions 2 to 4 give 5, 7 and 9. Record 9 stays in it although it is deleted.
TEST_F(TableLoadersLocaleTest, SelectedAndDeletedPagesStartAtTheirPositionInTheView) {
    load(40);
    for (long r : {2, 5, 7, 9, 17, 33})
        select(r);
    remove(9);
    remove(30);
    bool ok = true;
    block.RecFrom = 6; // outside the view: the row the next loaded record takes
    block.ColFrom = 2;
    block.RecTo = 1; // before the page
    LoadTableSelected(grid, block, 1, 2, 4, ok);
    EXPECT_EQ(recordColumn(), (Strings{"5", "7", "9"}));
    EXPECT_EQ(grid.CellBackColorAt(8, 2), RowColourSelected);
    EXPECT_EQ(grid.CellBackColorAt(10, 2), RowColourDeleted); // selected and deleted
    EXPECT_EQ(grid.Row(), 9);                                 // record 7's row
    EXPECT_EQ(grid.RowSel(), 7);                              // RecTo before the start: the second spacer row

    // Positions 5 and 6 are the last two of the six; a start at 7 finds none and leaves the nine
    // rows of an empty page.
    LoadTableSelected(grid, block, 1, 5, 10, ok); // fewer left than the page holds
    EXPECT_EQ(recordColumn(), (Strings{"17", "33"}));
    LoadTableSelected(grid, block, 1, 7, 10, ok);
    EXPECT_EQ(grid.Rows(), 9);

    // The deleted view is 9 and 30, so position 2 is record 30.
    LoadTableDeleted(grid, block, 1, 2, 2, ok);
    EXPECT_EQ(recordColumn(), (Strings{"30"}));
    EXPECT_EQ(grid.CellBackColorAt(8, 3), RowColourDeleted);
    EXPECT_EQ(grid.TextMatrix(8, 1), "Del");
    EXPECT_TRUE(ok);
}

// The text "save" in column 1 marks a row to be written. Loading the next page first writes the
// marked rows from the grid into the table, and only then fills the grid again; in the other order
// the edits would be lost.
TEST_F(TableLoadersLocaleTest, EditedRowsAreWrittenBeforeTheNextPageAndReadBackByPyshpAndDbfdump) {
    ASSERT_TRUE(haveTool("dbfdump")) << "dbfdump (shapelib-tools) is needed";
    load(12);
    bool ok = true;
    LoadTableAll(grid, block, 1, 1, 10, ok);
    const std::string sep(1, platform::DecimalSeparator());
    // Record 2: NAME, DATE and VAL edited as the editors leave them; record 3 marked but unchanged.
    grid.SetTextMatrix(9, 3, "edited");
    grid.SetTextMatrix(9, 4, "31/12/2021");
    grid.SetTextMatrix(9, 6, "7" + sep + "25");
    grid.SetTextMatrix(9, 1, "save");
    grid.SetTextMatrix(10, 1, "save");
    LoadTableAll(grid, block, 1, 3, 12, ok);
    // Record 3 is written too, although nothing in it changed: the marker decides, not a
    // comparison. Each written row refreshes the two windows once.
    EXPECT_EQ(mainForm.calls, (Strings{"RefEditFeatureWindow(1)", "RefIdentifyIfShown(1)",
                                       "RefEditFeatureWindow(1)", "RefIdentifyIfShown(1)"}));
    EXPECT_EQ(grid.TextMatrix(8, 1), ""); // record 3 on the new page: marker gone
    // The table must be saved to the file before the outside readers open it.
    model::SaveDbf(1);
    ASSERT_EQ(model::DbfError, 0);

    int exit = 0;
    const auto lines = dbftest::pyshpDump(dir, dbf, &exit);
    ASSERT_EQ(exit, 0);
    // The dump counts records from 0, so "R 1" is record 2. Its fields follow in table order: ID
    // at + 1, NAME at + 2, DATE at + 3 and VAL at + 5.
    auto at = std::find(lines.begin(), lines.end(), "R 1");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), "V N 2.0");
    EXPECT_EQ(*(at + 2), "V S " + dbftest::hexOf("edited"));
    EXPECT_EQ(*(at + 3), "V D 2021-12-31");
    EXPECT_EQ(*(at + 5), "V N 7.25");
    at = std::find(lines.begin(), lines.end(), "R 2");
    // Record 3 keeps 3 + 0.5, so writing an unedited row back does not alter its number.
    EXPECT_EQ(*(at + 5), "V N 3.5");

    const std::string dump = runCommand("dbfdump -m -r '" + dbf + "'", &exit);
    ASSERT_EQ(exit, 0);
    const auto record2 = dump.find("Record: 1\n");
    ASSERT_NE(record2, std::string::npos) << dump;
    // The search starts at the record's heading, so a match in the record before it cannot count.
    for (const char* value : {"NAME: edited ", "DATE: 20211231\n", "VAL: 7.25 "})
        EXPECT_NE(dump.find(value, record2), std::string::npos) << value << "\n" << dump;
}

// A good table is loaded first, so the failure comes from the layer number alone. It is reported
// through ok and one message; ok starts as true, so the call itself must have cleared it.
TEST_F(TableLoadersLocaleTest, AFailingHeadIsLoggedAndClearsNoError) {
    load(3);
    bool ok = true;
    LoadTableHead(grid, 99, ok); // no such layer slot
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.count(" *** Sorry, An error has been occured during Table Head Load *** "), 1);
}

} // namespace
