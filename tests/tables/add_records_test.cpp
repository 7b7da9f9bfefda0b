// Appending empty records: the features and rows it adds, a stop request midway, and the count a
// typed text asks for.
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/do_events.h"
#include "table_fixture.h"
#include "tables/add_records.h"

namespace tabletest {
namespace {

class AddRecordsTest : public TableFixture {
protected:
    void TearDown() override {
        // The stop test's hook captures a local counter by reference, so it must be gone once that
        // test ends.
        platform::setDoEventsHook({});
        TableFixture::TearDown();
    }
};

TEST_F(AddRecordsTest, EachRecordIsAFeatureAtTheOriginWithABlankRowImageAndMaskFeaturesGetAPair) {
    for (long type : {model::ShapeTypeCode::Point, model::ShapeTypeCode::MaskLayer}) {
        SCOPED_TRACE(type);
        makeTable(1, 4);
        // Overrides the type after makeTable, so both passes start from the same four records and
        // differ only in the shape type asked for.
        model::LayerTable[1].Shape.WorkShapeType = type;
        RecordingPanel panel;
        tables::AddEmptyRecordsProgress(1, 3, &panel);
        const model::LayerRecord& r = model::LayerTable[1];
        EXPECT_EQ(r.Table.RecordCount, 7);
        ASSERT_EQ(r.Shape.FeatureCount, 7);
        // Three records on top of four are numbers 5 to 7. Features count from 1 but the record
        // argument of cell counts from 0, hence f - 1 below.
        for (long f = 5; f <= 7; ++f) {
            const model::ShpFeature& feature = r.Shape.Features[static_cast<std::size_t>(f)];
            EXPECT_EQ(feature.ShapeType, type);
            EXPECT_EQ(feature.NumPoints, type == model::ShapeTypeCode::Point ? 1 : 2);
            EXPECT_EQ(feature.Parts.at(0).Points.at(0).X, 0);
            EXPECT_EQ(cell(1, f - 1, 2), "");
        }
        EXPECT_FALSE(r.Busy);
        EXPECT_TRUE(r.Shape.ShapesModified);
        EXPECT_EQ(mainForm.calls.back(), "RefTableDataNo(1)");
        EXPECT_FALSE(panel.visible);
    }
}

TEST_F(AddRecordsTest, AStopKeepsTheRecordsAddedSoFarAndACountBelowOneAddsNothing) {
    makeTable(1, 4);
    tables::AddEmptyRecords(1, 0);
    EXPECT_EQ(model::LayerTable[1].Table.RecordCount, 4);
    int yields = 0;
    // The stop is set at the second yield, so of the ten records asked for two are added: 4 + 2 =
    // 6, in the table and in the features alike.
    platform::setDoEventsHook([&] {
        if (++yields == 2) model::SetLayerStop(1, true);
    });
    tables::AddEmptyRecords(1, 10);
    EXPECT_EQ(model::LayerTable[1].Table.RecordCount, 6);
    EXPECT_EQ(model::LayerTable[1].Shape.FeatureCount, 6);
}

TEST(AppendCountFromTextTest, LeadingNumberWithAPointRoundedHalfToEvenAndLongOverflowKeepsThePrevious) {
    // The second argument, 7, is the previous count, and only the overflowing text returns it; a
    // text with no number gives 0. The ties show the rounding: 2.5 goes down to 2 and 3.5 up to 4.
    // The comma ends the number whatever the locale, so "1,5" gives 1.
    const struct {
        const char* text;
        long count;
    } cases[] = {{"3", 3},   {"2.5", 2}, {"3.5", 4}, {"12abc", 12},
                 {"abc", 0}, {"-2", -2}, {"1,5", 1}, {"99999999999", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tables::AppendCountFromText(c.text, 7), c.count);
    }
}

} // namespace
} // namespace tabletest
