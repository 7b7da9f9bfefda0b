// Undo and redo of attribute edits: the exchange of stored and current values, the position and top
// of the history, multi-cell steps with their progress, and steps without entries.
#include "model/busy_stop.h"
#include "platform/vb_runtime.h"
#include "table_fixture.h"
#include "tables/table_history.h"

#include <gtest/gtest.h>

using namespace tables;

namespace {

// Forty records are enough for the thirty-cell step and for edits in separate rows. Mind the two
// ways of counting: edit and stored take the record number from 1, while cell takes the row from
// 0, so edit(3, 2, ...) is checked with cell(1, 2, 2).
class TableHistoryLocaleTest : public tabletest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        makeTable(1, 40);
    }
    // One cell edit as the cell editors make it: the old value noted, then the record written.
    void edit(long record, int field, const std::string& value) {
        // The note must come first, while the table still holds the old value. The whole record is
        // then read before one field is set, so that the commit writes the other fields back
        // unchanged.
        model::TableNoteEdit(1, record, field);
        model::ReadDbfRecord(1, record - 1);
        model::SetFieldValue(1, field, value);
        model::CommitDbfRecord(1, record - 1);
    }
    // Returns the field's raw characters with their padding, where cell gives the displayed text.
    // It reads through the shared record buffer and so replaces what was in it.
    std::string stored(long record, int field) {
        model::ReadDbfRecord(1, record - 1);
        const auto& t = model::LayerTable[1].Table;
        const auto& d = t.Fields[static_cast<std::size_t>(field)];
        return std::string(t.RecordBuffer.begin() + d.FieldStart,
                           t.RecordBuffer.begin() + d.FieldStart + d.FieldLength);
    }
    // Steps are numbered from 1: Steps[1] is the first edit, and Position 0 means that everything
    // is undone.
    const model::TableEditStep& history() const { return model::LayerTable[1].EditHistory; }

    tabletest::RecordingPanel panel;
};

// An entry holds whichever value is not in the table at the moment. Undo swaps "B" into the entry
// and "name 3" into the table, redo swaps them back, and so one entry serves any number of rounds.
TEST_F(TableHistoryLocaleTest, UndoAndRedoExchangeTheStoredTextWithTheTables) {
    edit(3, 2, "B"); // "name 3" -> "B"
    EXPECT_EQ(cell(1, 2, 2), "B");
    TableUndo(1, &panel, false);
    EXPECT_EQ(cell(1, 2, 2), "name 3");
    EXPECT_EQ(history().Steps[1].Entries[0].Value.substr(0, 2), "B ");
    EXPECT_EQ(history().Position, 0);
    TableRedo(1, &panel, false);
    EXPECT_EQ(cell(1, 2, 2), "B");
    EXPECT_EQ(history().Steps[1].Entries[0].Value.substr(0, 7), "name 3 ");
    TableUndo(1, &panel, false);
    EXPECT_EQ(cell(1, 2, 2), "name 3");
    EXPECT_EQ(mainForm.calls.back(), "RefTableDataNo(1)");
    EXPECT_EQ(mainForm.calls.size(), 9u); // Identify, Edit Feature and table window, three times
}

// The undo in the middle runs with the layer free, so that there is a step for the refused redo to
// leave alone. Both refusals report the busy command although the quiet argument is true.
TEST_F(TableHistoryLocaleTest, UndoAndRedoAreRefusedWhileACommandIsBusyOnTheLayer) {
    edit(3, 2, "B");
    model::SetLayerBusy(1, true, "Sort Rows");
    TableUndo(1, nullptr, true);
    EXPECT_EQ(cell(1, 2, 2), "B");
    EXPECT_EQ(history().Position, 1);
    model::SetLayerBusy(1, false, "");
    TableUndo(1, nullptr, true);
    model::SetLayerBusy(1, true, "Sort Rows");
    TableRedo(1, nullptr, true);
    EXPECT_EQ(cell(1, 2, 2), "name 3");
    EXPECT_EQ(history().Position, 0);
    model::SetLayerBusy(1, false, "");
    EXPECT_EQ(host.count("is busy with Sort Rows function"), 2);
}

// Numbers return right-aligned in their ten characters with a point, whatever separator the cell
// shows. A blank number returns as ten blanks and not as 0, and a date as eight digits.
TEST_F(TableHistoryLocaleTest, ValuesGoBackInTheirStoredForms) {
    const char sep = platform::DecimalSeparator();
    edit(12, 5, "99"); // 12.5 stored as "12.5"
    edit(2, 5, "7");   // a blank number
    edit(4, 3, "01/01/1999");
    TableUndo(1, nullptr, true);
    TableUndo(1, nullptr, true);
    TableUndo(1, nullptr, true);
    EXPECT_EQ(stored(12, 5), "      12.5");
    EXPECT_EQ(stored(2, 5), "          ");
    EXPECT_EQ(stored(4, 3), "20200304");
    EXPECT_EQ(cell(1, 11, 5), std::string("12") + sep + "5");
}

// Five steps less two undone leave Position 3 and Top 5. The new edit takes slot 4 and Top drops
// to 4; Steps has five elements because slot 0 counts too.
TEST_F(TableHistoryLocaleTest, ANewStepAfterUndoDiscardsTheRedoSteps) {
    for (long r = 1; r <= 5; ++r)
        edit(r, 4, "x" + std::to_string(r));
    TableUndo(1, nullptr, true);
    TableUndo(1, nullptr, true);
    EXPECT_EQ(history().Position, 3);
    EXPECT_EQ(history().Top, 5);
    edit(9, 4, "new");
    EXPECT_EQ(history().Position, 4);
    EXPECT_EQ(history().Top, 4);
    EXPECT_EQ(history().Steps.size(), 5u);
    EXPECT_EQ(history().Steps[4].Entries.at(0).Record, 9);
    TableRedo(1, nullptr, true);
    EXPECT_EQ(history().Position, 4);
    EXPECT_EQ(cell(1, 4, 4), "c5"); // the undone edit of record 5 stays undone
}

TEST_F(TableHistoryLocaleTest, AThirtyCellStepIsUndoneAtOnceWithItsProgress) {
    // One step is opened for all thirty cells, and each old value is added to it before its field
    // is overwritten. A new step inside the loop would need thirty undos.
    model::TableUndoNewStep(1);
    for (long r = 1; r <= 30; ++r) {
        model::ReadDbfRecord(1, r - 1);
        model::TableUndoAddValue(1, r, 4, model::GetDbfFieldText(1, 4));
        model::SetFieldValue(1, 4, "pasted");
        model::CommitDbfRecord(1, r - 1);
    }
    ASSERT_EQ(history().Steps[1].Count, 30);
    TableUndo(1, &panel, false);
    for (long r = 1; r <= 30; ++r)
        ASSERT_EQ(cell(1, r - 1, 4), "c" + std::to_string(r));
    std::vector<std::string> expected{"range 0 30", "range 0 30", "value 0", "text Undo Data Edit", "shown"};
    // The values run from 0 to 29, one for each entry, so the range's end of 30 is not reported
    // before the panel is hidden.
    for (int i = 0; i < 30; ++i)
        expected.push_back("value " + std::to_string(i));
    expected.push_back("hidden");
    EXPECT_EQ(panel.calls, expected);

    panel.calls.clear();
    TableRedo(1, &panel, true); // quiet: as the Edit Feature window asks
    EXPECT_TRUE(panel.calls.empty());
    EXPECT_EQ(cell(1, 29, 4), "pasted");
}

// The empty step takes Position from 2 to 1 without touching the panel or the windows; the next
// undo restores "c1". Two redos lead back to 2, and of the three undos at the end the last finds
// Position at 0 and leaves it there.
TEST_F(TableHistoryLocaleTest, AStepWithoutEntriesOnlyMovesThePosition) {
    edit(1, 4, "a");
    model::TableUndoNewStep(1); // a block operation that found nothing to change
    mainForm.calls.clear();
    TableUndo(1, &panel, false);
    EXPECT_EQ(history().Position, 1);
    EXPECT_TRUE(panel.calls.empty());
    EXPECT_TRUE(mainForm.calls.empty());
    TableUndo(1, &panel, false);
    EXPECT_EQ(cell(1, 0, 4), "c1");
    TableRedo(1, nullptr, true);
    TableRedo(1, nullptr, true);
    EXPECT_EQ(history().Position, 2);
    EXPECT_EQ(cell(1, 0, 4), "a");
    TableUndo(1, nullptr, true); // nothing to undo below position 0 afterwards
    TableUndo(1, nullptr, true);
    TableUndo(1, nullptr, true);
    EXPECT_EQ(history().Position, 0);
}

} // namespace
