// Cut, copy, combine and separate of the selected features of visible layers.
#include "convert_fixture.h"

#include "editing/selected_features.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/selection_bits.h"

#include "../support/recording_progress_panel.h"

#include <gtest/gtest.h>

namespace editing_test {
namespace {

using model::ShapeTypeCode::MultiPoint;
using model::ShapeTypeCode::Point;
using model::ShapeTypeCode::Polygon;
using model::ShapeTypeCode::PolyLine;

// Record numbers count from 1 while the squares start at x = 0, so record r of a layer from
// squares() is the square at x = r - 1 with the row "sq" + r. A copy can therefore be traced to
// its source by its ring as well as by its row.
class SelectedFeaturesTest : public ConvertFixture {
protected:
    // A unit square ring at x.
    static PartVertices square(double x) { return {V{x, 0}, V{x, 1}, V{x + 1, 1}, V{x + 1, 0}, V{x, 0}}; }
    // A polygon layer of n named squares.
    long squares(const std::string& name, long n) {
        const long l = tableLayer(Polygon, name, {{"NAME", 'C', 8}, {"POP", 'N', 6}});
        for (long k = 0; k < n; ++k) {
            addVFeature(l, {square(static_cast<double>(k))});
            // The row follows its feature at once, which keeps record numbers of the shapes and
            // the table in step.
            appendRow(l, {"sq" + std::to_string(k + 1), std::to_string(k + 1)});
        }
        // This puts the layer box at 0 to n in x, the starting point for the cut test, where Xmin
        // has to move from 0 to 1.
        model::RecalcLayerExtent(l);
        return l;
    }
    long count(long l) { return model::LayerTable[l].Shape.FeatureCount; }
    testing_support::RecordingProgressPanel panel;
};

TEST_F(SelectedFeaturesTest, CutMovesSelectedFeaturesOfVisibleLayersIntoAHiddenOrVisibleDestination) {
    const long polygons = squares("poly.shp", 3);
    const long hidden = squares("hidden.shp", 2);
    model::LayerTable[hidden].Visible = false;
    const long lines = tableLayer(PolyLine, "lines.shp", {{"NAME", 'C', 8}});
    model::LayerTable[lines].Visible = false;
    for (long r : {1L, 3L})
        model::SelectFeature(polygons, r);
    model::SelectFeature(hidden, 1);

    // The destination is itself invisible and still receives features. Visibility only decides
    // which layers serve as sources, so the selected feature of the hidden polygon layer must stay
    // behind.
    editing::CutSelectedToLayer(lines, &panel);

    ASSERT_EQ(count(lines), 2);
    // The ring arrives in the line layer as a single part with all five vertices, the closing one
    // included.
    EXPECT_EQ(vertices(lines, 1), std::vector<PartVertices>{square(0)});
    EXPECT_EQ(vertices(lines, 2), std::vector<PartVertices>{square(2)});
    // The destination has no POP field, so only the NAME value of the source row comes across.
    EXPECT_EQ(row(lines, 2), (std::vector<std::string>{"sq3"}));
    for (long r : {1L, 3L}) {
        // Cutting marks the source records as deleted and unselects them; records 1 and 3 keep
        // their numbers.
        EXPECT_TRUE(model::IsFeatureDeleted(polygons, r));
        EXPECT_FALSE(model::IsFeatureSelected(polygons, r));
    }
    EXPECT_FALSE(model::IsFeatureDeleted(hidden, 1));
    // The extents were rebuilt: the source now spans only the middle square.
    EXPECT_FALSE(model::LayerTable[polygons].Shape.ExtentPending);
    EXPECT_FALSE(model::LayerTable[lines].Shape.ExtentPending);
    EXPECT_EQ(model::LayerTable[polygons].Shape.ShpHeader.Xmin, 1);
    EXPECT_EQ(panel.texts.front(), "Cut Selected Features to lines.shp");
    EXPECT_FALSE(model::IsLayerBusy(polygons) || model::IsLayerBusy(lines));
}

TEST_F(SelectedFeaturesTest, CopyIntoAVisibleDestinationCopiesItsOwnSelectionOnce) {
    const long polygons = squares("poly.shp", 2);
    const long points = tableLayer(Point, "pts.shp", {{"NAME", 'C', 8}});
    addVFeature(points, {{V{5, 5}}});
    appendRow(points, {"p1"});
    addVFeature(points, {{V{6, 6}}});
    appendRow(points, {"p2"});
    const long multi = tableLayer(MultiPoint, "multi.shp", {{"NAME", 'C', 8}});
    model::SelectFeature(polygons, 2);
    model::SelectFeature(points, 1);
    model::SelectFeature(points, 2);

    // The destination is also one of the sources. Only the selection as it stood may be copied, so
    // the count is 2 old squares + 1 own copy + 2 points = 5.
    editing::CopySelectedToLayer(polygons, &panel);
    // Its own square 2 once, then a polygon made of each point.
    ASSERT_EQ(count(polygons), 5);
    EXPECT_EQ(vertices(polygons, 3), std::vector<PartVertices>{square(1)});
    EXPECT_EQ(row(polygons, 3), (std::vector<std::string>{"sq2", "2"}));
    // The new copy is unselected and the original keeps its selection, so a repeated call would
    // not pick up earlier copies.
    EXPECT_FALSE(model::IsFeatureSelected(polygons, 3));
    EXPECT_TRUE(model::IsFeatureSelected(polygons, 2));
    // The point layer has no POP field, and the destination's second column stays empty for this
    // row.
    EXPECT_EQ(row(polygons, 4), (std::vector<std::string>{"p1", ""}));

    // Points into a multipoint layer give one multipoint each; the sources stay.
    model::ClearSelectionLyr(polygons);
    // With the polygon selection cleared, the two points are the only selected features left,
    // hence exactly two multipoints.
    editing::CopySelectedToLayer(multi, &panel);
    ASSERT_EQ(count(multi), 2);
    EXPECT_EQ(vertices(multi, 2), (std::vector<PartVertices>{{V{6, 6}}}));
    EXPECT_FALSE(model::IsFeatureDeleted(points, 1));
}

TEST_F(SelectedFeaturesTest, ADestinationBusyWithAnotherFunctionKeepsItsMark) {
    const long polygons = squares("poly.shp", 2);
    const long lines = tableLayer(PolyLine, "lines.shp", {{"NAME", 'C', 8}});
    model::SetLayerBusy(lines, true, "Find by Location");
    model::SelectFeature(polygons, 1);
    editing::CutSelectedToLayer(lines, &panel);
    // The foreign busy mark does not keep the layer from receiving the feature; it only has to
    // survive the run.
    EXPECT_EQ(count(lines), 1);
    EXPECT_TRUE(model::IsLayerBusy(lines));
    EXPECT_EQ(model::LayerTable[lines].BusyFunction, "Find by Location");
    // The cut has already unselected polygon 1, so this call starts from an empty selection, and
    // the mark has to outlive that path too.
    editing::CombineSelectedIntoParts(polygons, lines, &panel);
    EXPECT_EQ(model::LayerTable[lines].BusyFunction, "Find by Location");
}

TEST_F(SelectedFeaturesTest, CombineAndSeparateMakeNewFeaturesAndLeaveTheSelectedOnes) {
    const long polygons = squares("poly.shp", 3);
    for (long r : {1L, 2L, 3L})
        model::SelectFeature(polygons, r);

    editing::CombineSelIntoPartsActive(&panel);
    ASSERT_EQ(count(polygons), 4);
    EXPECT_EQ(vertices(polygons, 4), (std::vector<PartVertices>{square(0), square(1), square(2)}));
    // The combined feature takes its row from the first selected record; the values of sq2 and sq3
    // are not merged or summed.
    EXPECT_EQ(row(polygons, 4), (std::vector<std::string>{"sq1", "1"}));
    // The box of the new feature covers all three parts: the last square starts at 2 and ends at
    // 3.
    EXPECT_EQ(model::LayerTable[polygons].Shape.Features[4].Xmax, 3);
    for (long r : {1L, 2L, 3L})
        EXPECT_TRUE(model::IsFeatureSelected(polygons, r));
    EXPECT_FALSE(model::IsFeatureSelected(polygons, 4));

    // The three-part feature alone, separated: three single-part features after the last one.
    model::ClearSelectionLyr(polygons);
    model::SelectFeature(polygons, 4);
    editing::SeparatePartsActive(&panel);
    ASSERT_EQ(count(polygons), 7);
    for (long k = 0; k < 3; ++k) {
        // Records 1 to 4 stay in place, so part k of feature 4 becomes record 5 + k, with a copy
        // of the same row.
        EXPECT_EQ(vertices(polygons, 5 + k), std::vector<PartVertices>{square(static_cast<double>(k))});
        EXPECT_EQ(row(polygons, 5 + k), (std::vector<std::string>{"sq1", "1"}));
    }
    EXPECT_EQ(model::LayerTable[polygons].Table.RecordCount, 7);
    EXPECT_TRUE(model::IsFeatureSelected(polygons, 4));
    EXPECT_EQ(vertices(polygons, 4).size(), 3u);
}

TEST_F(SelectedFeaturesTest, CombineAndSeparateBetweenFamiliesChangeNothing) {
    const long polygons = squares("poly.shp", 2);
    const long points = tableLayer(Point, "pts.shp", {{"NAME", 'C', 8}});
    addVFeature(points, {{V{5, 5}}});
    appendRow(points, {"p1"});
    model::SelectFeature(points, 1);
    model::SelectFeature(polygons, 1);
    // Both layers have a selected feature, so an empty selection cannot be the reason that nothing
    // happens in these three calls.
    editing::CombineSelectedIntoParts(points, polygons, &panel);
    editing::SeparateSelectedParts(points, polygons, &panel);
    editing::CombineSelectedIntoParts(polygons, points, &panel);
    EXPECT_EQ(count(polygons), 2);
    EXPECT_EQ(count(points), 1);
    // The refusal comes before the panel is touched at all, so no progress window flashes up.
    EXPECT_TRUE(panel.calls.empty());
}

TEST_F(SelectedFeaturesTest, CombinePartsJoinsOnlyTheSelectedFeaturesLines) {
    const long lines = tableLayer(PolyLine, "lines.shp", {{"NAME", 'C', 8}});
    for (int k = 0; k < 2; ++k) {
        // The two parts meet at (1, 0), which lets them be joined into one run from 0 to 2.
        addVFeature(lines, {{V{0, 0}, V{1, 0}}, {V{1, 0}, V{2, 0}}});
        appendRow(lines, {"l"});
    }
    model::SelectFeature(lines, 2);
    editing::CombinePartsActive(&panel);
    EXPECT_EQ(vertices(lines, 1).size(), 2u);
    // The shared vertex is kept once, and the second part remains as an empty one, so the feature
    // still reports two parts.
    EXPECT_EQ(vertices(lines, 2), (std::vector<PartVertices>{{V{0, 0}, V{1, 0}, V{2, 0}}, {}}));
    EXPECT_EQ(panel.texts.front(), "Combine Parts of Selected Features in lines.shp");
}

} // namespace
} // namespace editing_test
