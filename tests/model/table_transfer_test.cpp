// Fields that two layers share and the carrying of values between their records by field name.
#include "dbf_test_support.h"
#include "model/check_list.h"
#include "model/table_services.h"
#include "platform/vb_runtime.h"

#include <gtest/gtest.h>

using namespace model;

namespace {

// Keeps the check list in memory, so the test can read what was added and tick items by writing to
// `items` directly. Item numbers start at 1, so item 1 is `items[0]`, and a number out of range
// throws from `at`.
struct RecordingCheckList : CheckList {
    std::vector<std::pair<std::string, bool>> items;
    void clear() override { items.clear(); }
    void addItem(const std::string& text) override { items.emplace_back(text, false); }
    int itemCount() const override { return static_cast<int>(items.size()); }
    std::string itemText(int k) const override { return items.at(static_cast<std::size_t>(k - 1)).first; }
    bool itemChecked(int k) const override { return items.at(static_cast<std::size_t>(k - 1)).second; }
};

class TableTransferLocaleTest : public dbftest::DbfFixture {
protected:
    // Layer i with one row per feature; fields as (name, type, length, decimals), values as texts.
    void makeTable(long i, const std::vector<std::tuple<std::string, std::string, int, int>>& fields,
                   const std::vector<std::vector<std::string>>& rows) {
        const std::string shp = makePointLayer(i, "t" + std::to_string(i), static_cast<long>(rows.size()));
        // The header is written after the fields are added, and the rows after the header.
        InitDbfHeader(i);
        for (const auto& [name, type, length, decimals] : fields)
            AddDbfField(i, name, type, length, decimals);
        WriteDbfHeader(i, shp);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Without this a row would inherit what the previous row left in the shared record
            // buffer.
            BlankRecordBuffer(i);
            for (std::size_t k = 0; k < rows[r].size(); ++k)
                SetFieldValue(i, static_cast<int>(k) + 1, rows[r][k]);
            // Records count from 0 here, while field numbers in SetFieldValue count from 1.
            WriteDbfRecord(i, static_cast<long>(r));
        }
        SetDbfRecordCount(i, static_cast<long>(rows.size()));
        CloseDbf(i);
        // Closing and opening again makes the tests work on the table as read from disk, not on
        // the state left over from building it.
        OpenDbf(i, shp);
        ASSERT_EQ(DbfError, 0);
    }
    // Gives the stored bytes of field k with their padding blanks, cut from the record buffer at
    // FieldStart for FieldLength bytes. Record r counts from 0 and field k from 1. The call
    // replaces whatever record the layer's buffer held.
    static std::string raw(long i, long r, int k) {
        ReadDbfRecord(i, r);
        const auto& t = LayerTable[i].Table;
        const auto& d = t.Fields[static_cast<std::size_t>(k)];
        return std::string(t.RecordBuffer.begin() + d.FieldStart,
                           t.RecordBuffer.begin() + d.FieldStart + d.FieldLength);
    }
};

TEST_F(TableTransferLocaleTest, FieldsInBothMatchNamesWhateverTheirCaseAndAreCarriedByName) {
    const std::string n125 = platform::GeneralNumberText(12.5);
    makeTable(1, {{"Name", "C", 10, 0}, {"POP", "N", 10, 1}, {"Only", "C", 4, 0}, {"when", "D", 8, 0}},
              {{"alpha", "1", "x", "02/03/2020"}, {"beta", n125, "y", "31/12/2021"}});
    // The shared names differ from layer 1 in case, order and surrounding blanks, while "Only" and
    // "WIDE" have no partner and must stay off the list.
    makeTable(2, {{" pop ", "C", 6, 0}, {"NAME", "C", 10, 0}, {"WIDE", "C", 10, 0}, {"WHEN", "D", 8, 0}},
              {{"", "", "", ""}, {"", "", "", ""}});
    RecordingCheckList list;
    // A ticked leftover: the size of 3 below shows that filling clears the list first.
    list.items.emplace_back("stale", true);
    FillFieldsInBoth(list, 1, 2);
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[0].first, "NAME");
    EXPECT_EQ(list.items[1].first, "POP");
    EXPECT_EQ(list.items[2].first, "WHEN");

    list.items[0].second = list.items[1].second = list.items[2].second = true;
    ListCheckedFieldNames(list);
    // Slot 0 is an empty placeholder, so the names start at index 1.
    EXPECT_EQ(DataTransferFields, (std::vector<std::string>{"", "NAME", "POP", "WHEN"}));
    // Carries feature 2 of layer 1 into feature 1 of layer 2. Features count from 1, so the result
    // is read back as record 0.
    CopyAttrsByFieldName(1, 2, 2, 1);
    // N(10) 12.5 into C(6): its shown text with the locale's separator, leading blanks dropped.
    EXPECT_EQ(raw(2, 0, 1), "12" + std::string(1, platform::DecimalSeparator()) + "5  ");
    EXPECT_EQ(raw(2, 0, 2), "beta      ");
    // The date given day first, 31/12/2021, is stored as year, month and day.
    EXPECT_EQ(raw(2, 0, 4), "20211231");
    EXPECT_TRUE(LayerTable[2].Table.TableModified);

    // Into C(10) the shown number keeps its six leading blanks.
    DataTransferFields = {"", "POP"};
    // N(10) holds 12.5 as six blanks and four characters, which fills this field exactly.
    makeTable(3, {{"POP", "C", 10, 0}}, {{""}});
    CopyAttrsByFieldName(1, 2, 3, 1);
    EXPECT_EQ(raw(3, 0, 1), "      12" + std::string(1, platform::DecimalSeparator()) + "5");
}

TEST_F(TableTransferLocaleTest, NoTickedFieldStillWritesTheRecordAndAMissingNameCarriesNothing) {
    makeTable(1, {{"A", "C", 4, 0}}, {{"a1"}});
    makeTable(2, {{"B", "C", 4, 0}}, {{"b1"}});
    RecordingCheckList list;
    FillFieldsInBoth(list, 1, 2);
    EXPECT_TRUE(list.items.empty());
    ListCheckedFieldNames(list);
    // With nothing ticked the list of names still has its placeholder.
    EXPECT_EQ(DataTransferFields, std::vector<std::string>{""});
    CopyAttrsByFieldName(1, 1, 2, 1);
    EXPECT_TRUE(LayerTable[2].Table.TableModified); // written although nothing changed
    // Layer 1 has a field A but layer 2 does not, so the target keeps "b1".
    DataTransferFields = {"", "A"};
    CopyAttrsByFieldName(1, 1, 2, 1);
    EXPECT_EQ(raw(2, 0, 1), "b1  ");
}

TEST_F(TableTransferLocaleTest, HistoryStepsDropTheRedoStepsAndCollectTheirEntries) {
    makeTable(1, {{"A", "C", 4, 0}}, {{"a1"}, {"a2"}});
    InitTableUndo(1);
    // Opens step 1 and takes the old value from the record itself, which is why it is checked
    // below with its padding.
    TableNoteEdit(1, 2, 1);
    TableUndoNewStep(1);
    TableUndoAddValue(1, 1, 1, "x");
    TableUndoAddValue(1, 2, 1, "y");
    // A reference to the live history, so the checks after the next step see the change. Slot 0
    // lies before the first step, hence three slots for two steps.
    const TableEditStep& h = LayerTable[1].EditHistory;
    ASSERT_EQ(h.Steps.size(), 3u);
    EXPECT_EQ(h.Steps[1].Entries.at(0).Value, "a2  ");
    EXPECT_EQ(h.Steps[2].Count, 2);
    LayerTable[1].EditHistory.Position = 0; // both undone
    // From position 0 the new step takes slot 1: the old steps 1 and 2 are gone, and the new one
    // starts without entries.
    TableUndoNewStep(1);
    EXPECT_EQ(h.Position, 1);
    EXPECT_EQ(h.Top, 1);
    EXPECT_EQ(h.Steps.size(), 2u);
    EXPECT_EQ(h.Steps[1].Count, 0);
}

} // namespace
