// Fill Series: number and date series across a block row by row, the stop value, the Selected
// form without gaps, and one undo for the whole fill.
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "table_fixture.h"
#include "tables/fill_series.h"
#include "tables/table_history.h"

#include <gtest/gtest.h>

using namespace tables;

namespace {

class FillSeriesLocaleTest : public tabletest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        makeTable(1, 8);
    }
    // The trimmed texts of field f for records 1..n.
    std::vector<std::string> column(int f, long n = 8) {
        std::vector<std::string> v;
        for (long r = 1; r <= n; ++r)
            v.push_back(cell(1, r - 1, f));
        return v;
    }
    tabletest::RecordingPanel panel;
};

TEST_F(FillSeriesLocaleTest, NumbersRunAcrossTheBlockRowByRowUpToTheStopValue) {
    const std::string sep(1, platform::DecimalSeparator());
    // ID and CODE of records 1..3 (fields 1..2 would be ID and NAME): a block of three by two.
    FillSeriesAll(1, 3, 2, 1, 1, "1", "1", "0", &panel);
    EXPECT_EQ(column(1, 4), (std::vector<std::string>{"1", "3", "5", "4"}));
    EXPECT_EQ(column(2, 4), (std::vector<std::string>{"2", "4", "6", "name 4"}));
    EXPECT_EQ(panel.texts, std::vector<std::string>{"Fill Series"});

    // 10, 8, 6 and then the fill ends at the stop value 5.
    FillSeriesAll(1, 1, 4, 6, 4, "10", "-2", "5", &panel);
    EXPECT_EQ(column(4, 6), (std::vector<std::string>{"10", "8", "6", "c4", "c5", "c6"}));

    // Stop 4 over three by two: record 3 is not touched.
    FillSeriesAll(1, 1, 1, 3, 2, "1", "1", "4", &panel);
    EXPECT_EQ(column(1, 3), (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(column(2, 3), (std::vector<std::string>{"2", "4", "6"}));

    // A decimal step in the locale's form.
    FillSeriesAll(1, 1, 5, 3, 5, "0" + sep + "5", "0" + sep + "25", "0", &panel);
    EXPECT_EQ(column(5, 3), (std::vector<std::string>{"0" + sep + "5", "0" + sep + "75", "1"}));
}

TEST_F(FillSeriesLocaleTest, DatesStepByDaysAndADecimalSeparatorMakesANumber) {
    EXPECT_TRUE(IsDateSeries("01/03/2024"));
    EXPECT_FALSE(IsDateSeries("12"));
    EXPECT_FALSE(IsDateSeries("31/02/2024"));
    EXPECT_FALSE(IsDateSeries(std::string("1") + platform::DecimalSeparator() + "5/3"));
    FillSeriesAll(1, 1, 3, 4, 3, "01/03/2024", "7", "20/03/2024", &panel);
    EXPECT_EQ(column(3, 4),
              (std::vector<std::string>{"01/03/2024", "08/03/2024", "15/03/2024", "04/03/2020"}));
}

TEST_F(FillSeriesLocaleTest, TheSelectedFormFillsSelectedRecordsWithoutGapsAndOneUndoRestoresAll) {
    model::SelectFeature(1, 2);
    model::SelectFeature(1, 5);
    model::SelectFeature(1, 6);
    FillSeriesSelected(1, 1, 4, 7, 4, "1", "1", "0", &panel);
    EXPECT_EQ(column(4, 7), (std::vector<std::string>{"c1", "1", "c3", "c4", "2", "3", "c7"}));
    TableUndo(1, nullptr, true);
    EXPECT_EQ(column(4, 7), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5", "c6", "c7"}));
}

} // namespace
