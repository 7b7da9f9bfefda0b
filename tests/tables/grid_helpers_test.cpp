// The grid routines: row commands, layout, and the overlay editors chosen by the field type.
#include "platform/vb_runtime.h"
#include "table_fixture.h"
#include "tables/field_helpers.h"
#include "tables/grid_helpers.h"

#include <gtest/gtest.h>

using namespace tables;
using platform::FlexGrid;

namespace {

// A fields grid: 6 fixed rows, 3 fixed columns, two value columns; defaults "NEW" / "C" in row 5;
// rows 6.. numbered 1..n in column 0 with "v<k>" in column 3.
FlexGrid fieldsGrid(int n) {
    FlexGrid g;
    g.SetRows(6 + n);
    g.SetCols(7);
    g.SetFixedRows(6);
    g.SetFixedCols(3);
    // Tall enough to keep the few rows of these tests in sight; the test about scrolling sets a
    // smaller height of its own.
    g.Height = 100000;
    g.SetTextMatrix(5, 3, "NEW");
    g.SetTextMatrix(5, 4, "C");
    // Column 4 stays blank in the data rows, so a "C" found there after an insert can only have
    // come from the default row.
    for (int k = 1; k <= n; ++k) {
        g.SetTextMatrix(5 + k, 0, std::to_string(k));
        g.SetTextMatrix(5 + k, 3, "v" + std::to_string(k));
    }
    return g;
}

// Starts below the fixed rows, so headers and defaults are left out and the first element is grid
// row 6.
std::vector<std::string> column(const FlexGrid& g, int c) {
    std::vector<std::string> out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        out.push_back(g.TextMatrix(r, c));
    return out;
}

using Strings = std::vector<std::string>;

TEST(GridRowCommandsTest, InsertPutsANewDefaultRowAtTheCurrentRowAndRenumbers) {
    FlexGrid g = fieldsGrid(3);
    // Row 7 holds "v2". The new row takes its place and pushes "v2" and "v3" down, and column 0 is
    // numbered afresh from 1 without a gap.
    g.SetRow(7);
    GridInsertRow(g);
    EXPECT_EQ(column(g, 0), (Strings{"1", "2", "3", "4"}));
    EXPECT_EQ(column(g, 3), (Strings{"v1", "NEW", "v2", "v3"}));
    EXPECT_EQ(g.TextMatrix(7, 4), "C");
    EXPECT_EQ(g.Row(), 7);

    // Four data rows now fill rows 6 to 9, so the appended one is row 10, numbered 10 - 5 = 5, and
    // becomes the current row.
    GridAppendRow(g);
    EXPECT_EQ(g.Row(), 10);
    EXPECT_EQ(g.TextMatrix(10, 0), "5");
    EXPECT_EQ(g.TextMatrix(10, 3), "NEW");
    EXPECT_EQ(g.RowHeight(10), DataRowHeight);
}

TEST(GridRowCommandsTest, DeleteKeepsTheLastRowAndMovesStopAtTheEdges) {
    // A grid with a single data row keeps it, value and all, when asked to delete.
    FlexGrid one = fieldsGrid(1);
    GridDeleteRow(one);
    EXPECT_EQ(column(one, 3), (Strings{"v1"}));

    FlexGrid g = fieldsGrid(3);
    g.SetRow(7);
    GridDeleteRow(g);
    EXPECT_EQ(column(g, 0), (Strings{"1", "2"}));
    EXPECT_EQ(column(g, 3), (Strings{"v1", "v3"}));

    g.SetRow(6);
    GridMoveRowUp(g); // on row FixedRows: nothing
    EXPECT_EQ(column(g, 3), (Strings{"v1", "v3"}));
    g.SetRow(7);
    GridMoveRowDown(g); // on the last row: nothing
    EXPECT_EQ(column(g, 3), (Strings{"v1", "v3"}));
    // The two rows trade their values and the current row follows the moved one, from 7 to 6,
    // while column 0 keeps counting by position.
    GridMoveRowUp(g);
    EXPECT_EQ(g.Row(), 6);
    EXPECT_EQ(column(g, 3), (Strings{"v3", "v1"}));
    EXPECT_EQ(column(g, 0), (Strings{"1", "2"})); // the numbering stays
}

TEST(GridRowCommandsTest, ARowOutOfSightBecomesVisibleFiveRowsBelowTheTop) {
    // Thirty data rows fill rows 6 to 35, so the appended row is 36, well below a view that shows
    // ten.
    FlexGrid g = fieldsGrid(30);
    for (int r = 0; r < 6; ++r)
        g.SetRowHeight(r, 0);
    for (int r = 6; r < g.Rows(); ++r)
        g.SetRowHeight(r, DataRowHeight);
    g.Height = 10 * DataRowHeight; // ten rows in sight
    g.SetRow(20);
    GridAppendRow(g);
    EXPECT_EQ(g.Row(), 36);
    // 36 - 5 = 31, and ten rows from there reach past row 36.
    EXPECT_EQ(g.TopRow(), 31);
    EXPECT_TRUE(g.RowIsVisible(36));
}

TEST(GridLayoutTest, AColumnWiderThanTheScreenBecomesThreeQuartersOfIt) {
    const view::FixedScreenMetrics screen(96, 96, 1000, 800); // 15000 twips wide
    // The metrics are a local object passed by address, so they are taken out again before the
    // test ends.
    view::setScreenMetrics(&screen);
    FlexGrid g;
    tabletest::shapeTableGrid(g, 4);
    // The limit is strict: 15001 twips is over the 15000 of the screen and becomes 15000 * 3 / 4 =
    // 11250, while the next column, exactly as wide as the screen, keeps its width.
    GridFillFieldRow(g, 2, "NAME", 67, 254, 0, "0", "", 15001);
    GridFillFieldRow(g, 3, "ID", 78, 10, 2, "0.00", "x", 15000);
    view::setScreenMetrics(nullptr);
    EXPECT_EQ(g.ColWidth(2), 11250);
    EXPECT_EQ(g.ColWidth(3), 15000);
    EXPECT_EQ(g.TextMatrix(1, 3), "78");
    EXPECT_EQ(g.TextMatrix(4, 3), "0.00");
    EXPECT_EQ(g.TextMatrix(5, 3), "x");
    EXPECT_EQ(g.CellAlignmentAt(0, 3), platform::GridAlignCenterCenter);
}

// ---- Editors -------------------------------------------------------------------------------------

class CellEditorLocaleTest : public tabletest::TableFixture {
protected:
    // The base fixture comes first because makeTable builds on it. A field sits one grid column to
    // the right of its number, so field 5 is column 6.
    void SetUp() override {
        TableFixture::SetUp();
        makeTable(1, 4);
        tabletest::shapeTableGrid(grid, 7);
        grid.SetRows(12);
        grid.SetRow(8);
        grid.SetCol(6); // VAL of record 1
    }
    // Passes field 5 even when a test has moved to another column; the edited text still lands in
    // the grid's current cell.
    void commit(int typeCode, const std::string& format) {
        GridCommitCellEdit(1, 1, 5, grid, txt, cmb, dtp, typeCode, 10, format);
    }
    // The history grows over a whole test, so callers compare the count before and after a commit.
    long steps() const { return model::LayerTable[1].EditHistory.Top; }

    FlexGrid grid;
    tabletest::PlainText txt;
    tabletest::PlainCombo cmb{{"Y", "N"}};
    tabletest::PlainDate dtp;
};

TEST_F(CellEditorLocaleTest, ANumericCellCommitsTheNumberInItsFormatAndOnlyAChangeIsNoted) {
    // The expected texts are built with the separator in force, so they hold under a point or a
    // comma.
    const char sep = platform::DecimalSeparator();
    // Text without a number commits as 0 in the field's format. Whether that is a change is judged
    // on the formatted result: "abc" over "5" is noted, but over "0", or over "0.00" with two
    // decimals, it is not.
    struct Case {
        std::string cell, typed, format, result;
        bool noted;
    } cases[] = {
        {"5", "abc", "0", "0", true},
        {"0", "abc", "0", "0", false},
        {std::string("0") + sep + "00", "abc", "0.00", std::string("0") + sep + "00", false},
        {"", "12.5", "0.00", std::string("12") + sep + "50", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " over '" + c.cell + "'");
        grid.SetText(c.cell);
        // Clears the marker, or a "save" left by the previous case would pass for this one's.
        grid.SetTextMatrix(8, 1, "");
        const long before = steps();
        GridShowCellEditor(grid, txt, cmb, dtp, 'a', TypeCodeNumeric, 10, c.format);
        txt.value = c.typed;
        commit(TypeCodeNumeric, c.format);
        EXPECT_EQ(grid.Text(), c.result);
        EXPECT_FALSE(txt.shown);
        EXPECT_EQ(steps() - before, c.noted ? 1 : 0);
        EXPECT_EQ(grid.TextMatrix(8, 1), c.noted ? "save" : "");
    }
    // The history holds the field's stored bytes before the change (a dBASE number always has "."):
    // record 1's VAL, 1.5.
    const auto& entry = model::LayerTable[1].EditHistory.Steps.back().Entries.at(0);
    EXPECT_EQ(entry.Record, 1);
    EXPECT_EQ(entry.Field, 5);
    // Padded on the left to the field's width of 10. It comes from the record, not from the grid
    // cell, which was empty before the last case.
    EXPECT_EQ(entry.Value, "       1.5");
}

TEST_F(CellEditorLocaleTest, OpeningShowsTheCellOrStartsWithTheTypedCharacter) {
    const char sep = platform::DecimalSeparator();
    grid.SetText(std::string("3") + sep + "5");
    // The space key opens the editor on the existing text, put into the field's format ("3.5"
    // becomes "3.50") with the caret at the start.
    GridShowCellEditor(grid, txt, cmb, dtp, 32, TypeCodeNumeric, 10, "0.00");
    EXPECT_EQ(txt.value, std::string("3") + sep + "50");
    EXPECT_EQ(txt.selStart, 0);
    EXPECT_EQ(txt.maxLength, 10);
    EXPECT_TRUE(txt.shown);
    // A typed character replaces the cell's text, and the caret stands after it so that typing
    // goes on.
    GridShowCellEditor(grid, txt, cmb, dtp, '7', TypeCodeCharacter, 9, "0");
    EXPECT_EQ(txt.value, "7");
    EXPECT_EQ(txt.selStart, 1);
    // Placed over the cell, 8 twips smaller.
    grid.Left = 100;
    GridShowCellEditor(grid, txt, cmb, dtp, 0, TypeCodeCharacter, 9, "0");
    // CellLeft counts from the grid's own edge, so the grid's Left is added to place the editor.
    EXPECT_EQ(txt.left, 100 + grid.CellLeft());
    EXPECT_EQ(txt.width, grid.CellWidth() - 8);
    EXPECT_EQ(txt.height, grid.CellHeight() - 8);
}

TEST_F(CellEditorLocaleTest, TheListSelectsByCellTextOrByTheTypedLetter) {
    tabletest::PlainCombo types{{"Character", "Date", "Logical", "Numeric"}};
    // A letter picks the item beginning with it in either case, and without a match the index
    // stays: 'n' gives 1 in Y/N and 3 among the types, 'x' leaves 1. Keys 32 and 0 go by the
    // cell's text: blanks around it are ignored, "Lo" is enough for "Logical", and an empty or
    // unknown text gives item 0.
    struct Case {
        tabletest::PlainCombo* list;
        std::string cell;
        int key, start, expected;
    } cases[] = {
        {&cmb, "", 'n', 0, 1},   {&types, "", 'n', 0, 3}, {&cmb, "", 'x', 1, 1},
        {&types, "", 'y', 2, 2}, {&types, "", 'D', 0, 1}, {&cmb, "", 32, 1, 0},
        {&cmb, " N ", 32, 0, 1}, {&types, "Lo", 0, 0, 2}, {&cmb, "Q", 32, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.key)) + " '" + c.cell + "' in " +
                     std::to_string(c.list->items.size()));
        grid.SetText(c.cell);
        c.list->index = c.start;
        GridShowCellEditor(grid, txt, *c.list, dtp, c.key, TypeCodeLogical, 1, "0");
        EXPECT_EQ(c.list->index, c.expected);
        EXPECT_TRUE(c.list->shown);
    }
}

TEST_F(CellEditorLocaleTest, TheDatePickerOpensOnTheCellsDateOrTodayAndCommitsDayFirst) {
    grid.SetCol(4);
    // Read day first, this is 5 March; month first it would be 3 May.
    grid.SetText("05/03/2020");
    GridShowCellEditor(grid, txt, cmb, dtp, 32, TypeCodeDate, 10, "0");
    double march5 = 0;
    ASSERT_TRUE(platform::TryDateSerial(2020, 3, 5, march5));
    EXPECT_EQ(dtp.serial, march5);
    grid.SetText("no date");
    GridShowCellEditor(grid, txt, cmb, dtp, 32, TypeCodeDate, 10, "0");
    EXPECT_EQ(dtp.serial, platform::Today());

    // Sets the picker directly, as if the user had chosen 12 January.
    ASSERT_TRUE(platform::TryDateSerial(2021, 1, 12, dtp.serial));
    GridCommitCellEdit(1, 1, 3, grid, txt, cmb, dtp, TypeCodeDate, 10, "0");
    EXPECT_EQ(grid.Text(), "12/01/2021");
    EXPECT_EQ(grid.TextMatrix(8, 1), "save");
}

TEST_F(CellEditorLocaleTest, EscDropsTheEditAndUpNeverEntersTheFirstSpacerRow) {
    // The window commits when the editor loses the focus to the grid.
    grid.FocusRequested = [&] { commit(TypeCodeCharacter, "0"); };
    grid.SetCol(3);
    grid.SetText("old");
    GridShowCellEditor(grid, txt, cmb, dtp, 'x', TypeCodeCharacter, 20, "0");
    // A commit reaching the grid during Esc would write "x" into the cell; the old text, blank
    // marker and empty history show that none did.
    GridTxtEditorKeyDown(grid, txt, 27, 0);
    EXPECT_FALSE(txt.shown);
    EXPECT_EQ(grid.Text(), "old");
    EXPECT_EQ(grid.TextMatrix(8, 1), "");
    EXPECT_EQ(steps(), 0);

    grid.SetRow(7); // FixedRows + 1
    GridShowCellEditor(grid, txt, cmb, dtp, 'x', TypeCodeCharacter, 20, "0");
    // Up commits the edit through the focus hook even where the row cannot move; from row 9 below
    // it commits and then goes to row 8.
    GridTxtEditorKeyDown(grid, txt, 38, 0);
    EXPECT_EQ(grid.Row(), 7);
    EXPECT_EQ(grid.TextMatrix(7, 3), "x");
    grid.SetRow(9);
    GridShowCellEditor(grid, txt, cmb, dtp, 'y', TypeCodeCharacter, 20, "0");
    GridTxtEditorKeyDown(grid, txt, 38, 0);
    EXPECT_EQ(grid.Row(), 8);
    EXPECT_EQ(grid.TextMatrix(9, 3), "y");
    grid.SetRow(11);
    GridShowCellEditor(grid, txt, cmb, dtp, 'z', TypeCodeCharacter, 20, "0");
    GridTxtEditorKeyDown(grid, txt, 40, 0); // the last row: commit, no move
    EXPECT_EQ(grid.Row(), 11);
    EXPECT_EQ(grid.TextMatrix(11, 3), "z");
}

TEST_F(CellEditorLocaleTest, TheMarkerGoesToColumnOneOrToRowOneOfTheValueColumn) {
    // The Edit Feature grid: 2 fixed rows, 5 fixed columns, one row per field.
    FlexGrid feature;
    feature.SetRows(8);
    feature.SetCols(6);
    feature.SetFixedRows(2);
    feature.SetFixedCols(5);
    feature.SetRow(3);
    feature.SetCol(5);
    GridShowCellEditor(feature, txt, cmb, dtp, 'q', TypeCodeCharacter, 20, "0");
    // Here a field is a row, so field 2 is row 3, and the marker goes to the head of the value
    // column.
    GridCommitCellEdit(1, 1, 2, feature, txt, cmb, dtp, TypeCodeCharacter, 20, "0");
    EXPECT_EQ(feature.TextMatrix(1, 5), "save");
    EXPECT_EQ(feature.TextMatrix(3, 1), "");

    grid.SetCol(3);
    GridShowCellEditor(grid, txt, cmb, dtp, 'q', TypeCodeCharacter, 20, "0");
    // This commit is given no layer or field: it marks the row like the other one but adds no step
    // to the history.
    LyrProGridCommitCellEdit(grid, txt, cmb, dtp, TypeCodeCharacter, 20, "0");
    EXPECT_EQ(grid.TextMatrix(8, 1), "save");
    EXPECT_EQ(steps(), 1); // only the first commit noted history
}

} // namespace

namespace {

class FieldDefsTest : public tabletest::TableFixture {};

TEST_F(FieldDefsTest, MissingFieldsBecomeRowsOfTheFieldGridAndPresentOnesNone) {
    makeTable(1, 1);
    makeTable(2, 1);
    FlexGrid g = fieldsGrid(1);
    // Looks for the fields of the first layer that the second lacks; both tables were made alike,
    // so the grid keeps its 7 rows.
    CollectMissingFieldDefs(g, 1, 2);
    EXPECT_EQ(g.Rows(), 7); // every field is there already

    model::InitDbfHeader(3);
    // Lower case on purpose: it still counts as the CODE of layer 1, so only the other four fields
    // are missing.
    model::AddDbfField(3, "code", "C", 9, 0);
    CollectMissingFieldDefs(g, 1, 3);
    // 7 rows and 4 missing fields; the loop below reads up to row 10, so a wrong count must end
    // the test here.
    ASSERT_EQ(g.Rows(), 11);
    EXPECT_EQ(column(g, 0), (Strings{"1", "2", "3", "4", "5"}));
    // Name, type, width and decimals go to columns 3 to 6, in layer 1's field order with CODE left
    // out.
    const char* expected[4][4] = {{"ID", "Numeric", "10", "0"},
                                  {"NAME", "Character", "254", "0"},
                                  {"DATE", "Date", "8", "0"},
                                  {"VAL", "Numeric", "10", "2"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g.TextMatrix(7 + r, 3 + c), expected[r][c]) << r << "," << c;
}

} // namespace
