// Cut, copy, paste, clear and the character-set conversions on blocks of cells: the clipboard text,
// what each cell holds afterwards, one history step per operation, the Selected-records forms and
// the stop request.
#include "../support/test_support.h"
#include "model/busy_stop.h"
#include "model/selection_bits.h"
#include "platform/clipboard.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "table_fixture.h"
#include "tables/cell_blocks.h"
#include "tables/table_history.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tables;

namespace {

// Each test starts with layer 1 open on eight records and with a recording clipboard in place of
// the real one. The suite runs under both decimal separators, so expected clipboard and cell texts
// take theirs from DecimalSeparator, while stored bytes are expected with a point.
class CellBlocksLocaleTest : public tabletest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        makeTable(1, 8);
    }
    void TearDown() override {
        platform::setDoEventsHook({});
        TableFixture::TearDown();
    }
    // The field's raw bytes, padding included, cut from the record buffer after reading the record
    // from the table. Records count from 1 here and from 0 in ReadDbfRecord.
    std::string stored(long record, int field) {
        model::ReadDbfRecord(1, record - 1);
        const auto& t = model::LayerTable[1].Table;
        const auto& d = t.Fields[static_cast<std::size_t>(field)];
        return std::string(t.RecordBuffer.begin() + d.FieldStart,
                           t.RecordBuffer.begin() + d.FieldStart + d.FieldLength);
    }
    // A layer 2 with a C5 and an N4.1 field over n records, every cell given.
    void makeSmallTable(long n, const std::string& text, const std::string& number) {
        const std::string shp = makePointLayer(2, "small", n);
        model::InitDbfHeader(2);
        model::AddDbfField(2, "C", "C", 5, 0);
        model::AddDbfField(2, "N", "N", 4, 1);
        model::AddDbfField(2, "X", "C", 3, 0);
        model::WriteDbfHeader(2, shp);
        for (long r = 1; r <= n; ++r) {
            model::BlankRecordBuffer(2);
            model::SetFieldValue(2, 1, text);
            model::SetFieldValue(2, 2, number);
            model::SetFieldValue(2, 3, "x" + std::to_string(r));
            model::WriteDbfRecord(2, r - 1);
        }
        // The count is set after the rows are written; closing and reopening then makes the test
        // work on the table as read back from its file. The undo history is started last, so
        // filling the table is not part of it.
        model::SetDbfRecordCount(2, n);
        model::CloseDbf(2);
        model::OpenDbf(2, shp);
        model::InitTableUndo(2);
    }
    const model::TableEditStep& history(long layer = 1) const { return model::LayerTable[layer].EditHistory; }

    platform::RecordingClipboard board;
    // Built from board, so it must be declared after it; members are destroyed in reverse order,
    // which ends the installation while board still exists.
    platform::ScopedClipboard installed{board};
    tabletest::RecordingPanel panel;
};

TEST_F(CellBlocksLocaleTest, CopyWritesTheBlockInAscendingOrderAtFullWidth) {
    const std::string sep(1, platform::DecimalSeparator());
    makeSmallTable(3, "ab", "1" + sep + "5");
    // The corners come last record and field first, yet the text must run from record 1 and field
    // 1. "ab" is padded to the five bytes of C5, and 1.5 is right-aligned in the four of N4.1.
    CopyCells(2, 3, 2, 1, 1, &panel, false);
    const std::string line = "ab   \t 1" + sep + "5\r\n";
    EXPECT_EQ(board.content, line + line + line);
    EXPECT_EQ(board.clears, 1);
    EXPECT_TRUE(history(2).Steps.size() <= 1); // no step opened
    EXPECT_FALSE(model::IsLayerBusy(2));

    // Records 5..3 by fields 4..2 of the larger table: rows 3, 4, 5 with fields 2, 3, 4.
    CopyCells(1, 5, 4, 3, 2, &panel, false);
    std::string expected;
    for (int r = 3; r <= 5; ++r) {
        // GetDbfFieldText works on the record buffer, so each record is read before its fields are
        // taken.
        model::ReadDbfRecord(1, r - 1);
        expected += model::GetDbfFieldText(1, 2) + "\t" + model::GetDbfFieldText(1, 3) + "\t" +
                    model::GetDbfFieldText(1, 4) + "\r\n";
    }
    EXPECT_EQ(board.content, expected);
    EXPECT_EQ(expected.substr(0, 7), "name 3 ");
    // Each row is fields of 254, 10 and 9 bytes, two tabs and a CR LF: 277 bytes, or 831 for the
    // three rows.
    EXPECT_EQ(expected.size(), 3u * (254 + 1 + 10 + 1 + 9 + 2));
    EXPECT_NE(expected.find("\t04/03/2020\tc4       \r\n"), std::string::npos);
}

TEST_F(CellBlocksLocaleTest, CutEmptiesTheCellsAndOneUndoRestoresThemAll) {
    CutCells(1, 2, 4, 4, 5, false, &panel, false); // CODE (C9) and VAL (N10.2) of records 2..4
    EXPECT_EQ(panel.calls.front(), "range 0 5");
    EXPECT_EQ(panel.texts, std::vector<std::string>{"Cut Cells"});
    EXPECT_EQ(panel.calls.back(), "hidden");
    EXPECT_EQ(board.written.size(), 1u);
    // CODE is nine wide, so "c2" with seven blanks and the tab make up the ten characters
    // compared.
    EXPECT_EQ(board.content.substr(0, 10), "c2       \t");
    for (long r = 2; r <= 4; ++r) {
        EXPECT_EQ(cell(1, r - 1, 4), "");
        EXPECT_EQ(cell(1, r - 1, 5), "0");
    }
    EXPECT_EQ(cell(1, 4, 5), "5" + std::string(1, platform::DecimalSeparator()) + "5"); // record 5 kept
    // Three records by two fields give six entries in a single step, which is why one undo below
    // brings back the whole block.
    EXPECT_EQ(history().Steps.back().Entries.size(), 6u);

    TableUndo(1, nullptr, true);
    EXPECT_EQ(cell(1, 1, 4), "c2");
    EXPECT_EQ(cell(1, 1, 5), ""); // record 2's blank number is blank again
    EXPECT_EQ(cell(1, 3, 4), "c4");
    // The stored form keeps the point under either separator: seven blanks and "3.5" fill the ten
    // bytes of VAL.
    EXPECT_EQ(stored(3, 5), "       3.5");

    // Clear Cells does the same without the clipboard.
    board.content = "kept";
    // The first true asks for clearing only, so the clipboard must still hold the text put there
    // above.
    CutCells(1, 1, 4, 1, 4, true, &panel, true);
    EXPECT_EQ(board.content, "kept");
    EXPECT_EQ(cell(1, 0, 4), "");
    EXPECT_EQ(history().Steps.back().Entries.size(), 1u);
}

TEST_F(CellBlocksLocaleTest, PasteFollowsTheRowsAndCellsOfTheText) {
    // The block is records 1 to 4 by fields A to C, each cell holding "x" and its record number
    // beforehand, so an "x" left in the expected rows marks a cell the paste must not touch. With
    // fill, the cells of a row repeat across (a, b, a) and the rows repeat down: two rows over
    // four records give 1, 2, 1, 2.
    const struct {
        const char* name;
        std::string text;
        bool fill;
        std::vector<std::vector<std::string>> rows; // records 1..4 afterwards
    } cases[] = {
        {"one row fills two cells of the first record",
         "a\tb",
         false,
         {{"a", "b", "x1"}, {"x2", "x2", "x2"}, {"x3", "x3", "x3"}, {"x4", "x4", "x4"}}},
        {"fill repeats the row's cells and the rows",
         "a\tb\r\n",
         true,
         {{"a", "b", "a"}, {"a", "b", "a"}, {"a", "b", "a"}, {"a", "b", "a"}}},
        {"two rows repeat over the records",
         "1\n2\n",
         true,
         {{"1", "1", "1"}, {"2", "2", "2"}, {"1", "1", "1"}, {"2", "2", "2"}}},
        {"extra cells and rows are ignored",
         "a\tb\tc\td\r\ne\tf\tg\th\r\ni\r\nj\r\nk\r\n",
         false,
         {{"a", "b", "c"}, {"e", "f", "g"}, {"i", "x3", "x3"}, {"j", "x4", "x4"}}},
        {"lone LF, lone CR and empty lines end rows",
         "a\n\nb\rc\r\n",
         false,
         {{"a", "x1", "x1"}, {"b", "x2", "x2"}, {"c", "x3", "x3"}, {"x4", "x4", "x4"}}},
        {"an empty clipboard blanks the first cell",
         "",
         false,
         {{"", "x1", "x1"}, {"x2", "x2", "x2"}, {"x3", "x3", "x3"}, {"x4", "x4", "x4"}}},
        {"fill with an empty clipboard blanks the block",
         "",
         true,
         {{"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer is rebuilt for every case, so no case sees cells or history left by the one
        // before.
        const std::string shp = makePointLayer(2, "paste", 4);
        model::InitDbfHeader(2);
        for (const char* n : {"A", "B", "C"})
            model::AddDbfField(2, n, "C", 4, 0);
        model::WriteDbfHeader(2, shp);
        for (long r = 1; r <= 4; ++r) {
            model::BlankRecordBuffer(2);
            for (int f = 1; f <= 3; ++f)
                model::SetFieldValue(2, f, "x" + std::to_string(r));
            model::WriteDbfRecord(2, r - 1);
        }
        model::SetDbfRecordCount(2, 4);
        model::CloseDbf(2);
        model::OpenDbf(2, shp);
        model::InitTableUndo(2);

        board.content = c.text;
        PasteCells(2, 4, 3, 1, 1, c.fill, &panel, false);
        for (long r = 1; r <= 4; ++r) {
            SCOPED_TRACE(r);
            std::vector<std::string> got;
            for (int f = 1; f <= 3; ++f)
                got.push_back(cell(2, r - 1, f));
            EXPECT_EQ(got, c.rows[static_cast<std::size_t>(r - 1)]);
        }
        // The history began empty for this case, so position 1 means the whole paste was one step,
        // also when it blanked a cell or the block.
        EXPECT_EQ(history(2).Position, 1);
        model::CloseDbf(2);
    }
}

TEST_F(CellBlocksLocaleTest, PastedTextIsStoredInTheTablesCodePageAndNumbersFollowTheirField) {
    const std::string sep(1, platform::DecimalSeparator());
    // The five UTF-8 bytes of the first cell become three in Windows-1252, followed by six blanks
    // to fill the nine of CODE. The number is given with the current separator and stored with a
    // point.
    board.content = "\xC3\xA9t\xC3\xA9\t2" + sep + "25\t\r\n";
    PasteCells(1, 1, 4, 1, 6, false, &panel, true); // CODE, VAL (the block ends at the last field)
    EXPECT_EQ(stored(1, 4), "\xE9t\xE9      ");     // a table without a page named is Windows-1252
    EXPECT_EQ(stored(1, 5), "      2.25");
    // An empty cell leaves a number blank.
    board.content = "z\t\r\n";
    PasteCells(1, 1, 4, 1, 5, false, &panel, true);
    // A pasted empty cell stores ten blanks, whereas a cut number reads "0" afterwards.
    EXPECT_EQ(stored(1, 5), std::string(10, ' '));
    // Copying decodes Windows-1252 bytes for the clipboard.
    model::ReadDbfRecord(1, 0);
    // Puts the single byte E9 in the record directly, so the copy is tested on stored bytes and
    // not on the result of a paste.
    model::SetFieldValue(1, 4, "caf\xE9");
    model::CommitDbfRecord(1, 0);
    CopyCells(1, 1, 4, 1, 4, nullptr, true);
    // The padding follows the stored length: four bytes and five blanks fill CODE, and only then
    // does the E9 become two bytes.
    EXPECT_EQ(board.content, "caf\xC3\xA9     \r\n");
}

TEST_F(CellBlocksLocaleTest, SelectedFormsVisitOnlySelectedRecordsAndConsumeTextForThemOnly) {
    model::SelectFeature(1, 2);
    model::SelectFeature(1, 5);
    board.content = "P\r\nQ\r\n";
    // The block covers records 1 to 6, but only 2 and 5 are selected. P goes to 2 and Q to 5; had
    // the unselected records used up lines, Q would be spent before record 5.
    PasteCellsSelRecs(1, 1, 4, 6, 4, false, &panel);
    EXPECT_EQ(cell(1, 0, 4), "c1");
    EXPECT_EQ(cell(1, 1, 4), "P");
    EXPECT_EQ(cell(1, 2, 4), "c3");
    EXPECT_EQ(cell(1, 4, 4), "Q");
    CopyCellsSelRecs(1, 6, 1, 1, 1, &panel);
    EXPECT_EQ(board.content, "         2\r\n         5\r\n");
    EXPECT_FALSE(panel.calls.empty()); // the selected forms always show progress
    // With a last argument of 1 the search starts at the given record and takes the first selected
    // one: from 1 that is record 2, which now holds P. With 0 it takes record 3 itself, and from 6
    // no selected record is left, which gives an empty string.
    EXPECT_EQ(GetSeriesStartValue(1, 1, 4, 6, 1), "P        ");
    EXPECT_EQ(GetSeriesStartValue(1, 3, 4, 6, 0), "c3       ");
    EXPECT_EQ(GetSeriesStartValue(1, 6, 4, 6, 1), "");
}

TEST_F(CellBlocksLocaleTest, AStopEndsAfterTheCurrentRecordAndACutStillPutsItsRows) {
    int records = 0;
    // The stop arrives at the second yield of a six-record cut. Records 1 and 2 are on the
    // clipboard and emptied with two history entries, so what was cut can still be pasted or
    // undone, and record 3 is untouched.
    platform::setDoEventsHook([&] {
        if (++records == 2) model::SetLayerStop(1, true);
    });
    CutCells(1, 1, 4, 6, 4, false, &panel, false);
    EXPECT_EQ(board.content, "c1       \r\nc2       \r\n");
    EXPECT_EQ(cell(1, 1, 4), "");
    EXPECT_EQ(cell(1, 2, 4), "c3");
    EXPECT_EQ(history().Steps.back().Entries.size(), 2u);
    // A stopped run must clear the busy mark just as a finished one does.
    EXPECT_FALSE(model::IsLayerBusy(1));
}

TEST_F(CellBlocksLocaleTest, ConversionsBetweenWindows1252AndUtf8) {
    // é E9 <-> C3 A9, € 80 <-> E2 82 AC; ő has no Windows-1252 byte.
    const struct {
        // With toText false a cell goes to UTF-8, with true back to Windows-1252. C3 A9 is already
        // well-formed UTF-8 and must not be encoded a second time, and C5 91 stays because its
        // character has no byte to go to.
        std::string before;
        bool toText;
        std::string after;
    } cases[] = {{"\xE9", false, "\xC3\xA9"},     {"\x80", false, "\xE2\x82\xAC"},
                 {"\xC3\xA9", true, "\xE9"},      {"\xE2\x82\xAC", true, "\x80"},
                 {"\xC3\xA9", false, "\xC3\xA9"}, {"\xC5\x91", true, "\xC5\x91"},
                 {"plain", false, "plain"},       {"plain", true, "plain"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        model::ReadDbfRecord(1, 0);
        model::SetFieldValue(1, 4, c.before);
        model::CommitDbfRecord(1, 0);
        // The history grows from case to case, so the position is taken afresh before each
        // conversion.
        const long position = history().Position;
        ConvertUtfCells(1, 1, 4, 1, 4, &panel, c.toText);
        EXPECT_EQ(cell(1, 0, 4), c.after);
        EXPECT_EQ(history().Position, position + 1); // a step, also when nothing converted
        EXPECT_EQ(history().Steps.back().Entries.size(), c.before == c.after ? 0u : 1u);
    }
    // Python's codecs agree with the pairs above.
    int exit = 0;
    const std::string out =
        testing_support::runCommand("/usr/bin/python3 -c \"print('\\u00e9\\u20ac'.encode('cp1252').hex(), "
                                    "'\\u00e9\\u20ac'.encode('utf-8').hex())\"",
                                    &exit);
    EXPECT_EQ(out, "e980 c3a9e282ac\n");
}

TEST_F(CellBlocksLocaleTest, WellFormedUtf8FromAnotherProgramIsLeftAlone) {
    // Two records of UTF-8 text, one with a four-byte character.
    const std::string shp = makePointLayer(2, "utf", 2);
    // Gives the point layer a ready-made table under its own base name. copy_file without options
    // throws if the target exists, so this relies on makePointLayer leaving no .dbf there.
    std::filesystem::copy_file(testing_support::testDataDir() / "dbf" / "parsedbf-utf.dbf",
                               dir.file("utf.dbf"));
    model::OpenDbf(2, shp);
    // Without an open table the cell comparisons below would mean nothing, so the test ends here
    // on an error.
    ASSERT_EQ(model::DbfError, 0);
    model::InitTableUndo(2);
    const std::string first = cell(2, 0, 1), second = cell(2, 1, 1);
    EXPECT_EQ(first, "\xF0\x9F\x92\xA9");
    ConvertUtfCells(2, 1, 1, 2, 1, &panel, false);
    EXPECT_EQ(cell(2, 0, 1), first);
    EXPECT_EQ(cell(2, 1, 1), second);
    // The conversion still opened a step, but one without entries, since neither cell changed.
    EXPECT_TRUE(history(2).Steps.back().Entries.empty());
    // Its o with double acute has no Windows-1252 byte: the other direction leaves it too.
    ConvertUtfCells(2, 1, 1, 2, 1, &panel, true);
    EXPECT_EQ(cell(2, 1, 1), second);
}

} // namespace
