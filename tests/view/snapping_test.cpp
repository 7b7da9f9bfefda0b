/*
 * Drives the snapping functions by preparing the global MapViewState and layer table and reading
 * back what they leave there. A test builds layers and features with the fixture's shapeLayer and
 * feature, sets the pick mode, key state and pointer, and then calls SnapVertexAngleGuide,
 * CollectMoveVertices or FindSnapTarget. Results arrive in SnapResult, PickResult and MoveList,
 * which carry over from call to call, so tests clear them where an old hit could mislead. KeyState
 * is a set of bits: 1 is Shift, 2 Ctrl, 4 Alt. Layers and features count from 1, parts and
 * vertices from 0.
 */
#include "view/snapping.h"

#include "model/selection_bits.h"
#include "pick_fixture.h"
#include "view/message_log.h"
#include "view/picking.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace view;
using namespace view_testing;

namespace {

class SnappingTest : public PickFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last; MoveScopeSetting is a global, so it
        // is put back on both sides of a test.
        PickFixture::SetUp();
        MoveScopeSetting = 0;
    }
    void TearDown() override {
        MoveScopeSetting = 0;
        PickFixture::TearDown();
    }
    // Signed angle in degrees at a, from the direction of b to the direction of (px, py). The
    // difference of two atan2 values can pass half a turn; remainder brings it back into -180 to
    // 180, so 350 becomes -10.
    static double angleAt(const model::ShpPoint& a, const model::ShpPoint& b, double px, double py) {
        const double d = std::atan2(py - a.Y, px - a.X) - std::atan2(b.Y - a.Y, b.X - a.X);
        return std::remainder(d * 180 / std::numbers::pi, 360.0);
    }
};

// Alt squares the vertex against its two predecessors; the result is the vertex turned about the
// one before it.
TEST_F(SnappingTest, AngleGuideTurnsToTheNearestRightAngle) {
    struct Case {
        double degrees; // angle at the second vertex, from the first vertex to the third
        double expected;
    } cases[] = {{80, 90}, {30, 0}, {100, 90}, {150, 180}, {-60, -90}, {-20, 0}, {-170, -180}};
    const long layer = shapeLayer(5);
    MapViewState.MapMouseState.KeyState = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double r = c.degrees * std::numbers::pi / 180;
        // The second vertex is (50, 50) and the first lies straight to its left, so the third is
        // that direction turned by r at distance 20. For 80 degrees it is about (46.5, 30.3), and
        // the guide should turn it to (50, 30).
        const long f = feature(layer, {{{20, 50}, {50, 50}, {50 - 20 * std::cos(r), 50 - 20 * std::sin(r)}}});
        MapViewState.SnapResult = PickHit{};
        SnapVertexAngleGuide(layer, f, 0, 2);
        const PickHit& s = MapViewState.SnapResult;
        ASSERT_EQ(s.Kind, HitVertex);
        EXPECT_EQ(s.Vertex, 2);
        const auto& pts = model::LayerTable[layer].Shape.Features[f].Parts[0].Points;
        const double got = angleAt(pts[1], pts[0], s.X, s.Y);
        // 180 and -180 are the same direction and rounding decides which one angleAt returns, so
        // only the sizes are compared.
        EXPECT_NEAR(std::fabs(got), std::fabs(c.expected), 1e-9);
        EXPECT_NEAR(std::hypot(s.X - 50, s.Y - 50), 20, 1e-9); // turned, not moved
    }
}

TEST_F(SnappingTest, AngleGuideOnATwoPointLineAndOnASquareVertex) {
    const long layer = shapeLayer(3);
    const long steep = feature(layer, {{{10, 10}, {13, 30}}});
    const long flat = feature(layer, {{{10, 10}, {40, 14}}});
    const long square = feature(layer, {{{10, 10}, {40, 10}, {40, 30}}});
    MapViewState.MapMouseState.KeyState = 4;
    SnapVertexAngleGuide(layer, steep, 0, 1);
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitVertex);
    // A line with two points has no earlier segment to square against, so it is set parallel to an
    // axis. From (10, 10) to (13, 30) the rise of 20 outweighs the run of 3: X becomes 10 and Y
    // stays 30, which shortens the line instead of turning it.
    EXPECT_DOUBLE_EQ(MapViewState.SnapResult.X, 10);
    EXPECT_DOUBLE_EQ(MapViewState.SnapResult.Y, 30);
    SnapVertexAngleGuide(layer, flat, 0, 1);
    EXPECT_DOUBLE_EQ(MapViewState.SnapResult.X, 40);
    EXPECT_DOUBLE_EQ(MapViewState.SnapResult.Y, 10);
    SnapVertexAngleGuide(layer, square, 0, 2);
    // The vertex already forms a right angle, so there is nothing to offer. SnapResult still held
    // the hit of the previous call, so HitNone also shows that the call clears it.
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitNone);
    // Without Alt nothing is written.
    MapViewState.SnapResult = PickHit{};
    MapViewState.MapMouseState.KeyState = 1;
    SnapVertexAngleGuide(layer, steep, 0, 1);
    EXPECT_EQ(MapViewState.SnapResult.Layer, 0);
}

// Shift collects every coinciding vertex until the list's upper index reaches 99; the notice is
// logged and the edited vertex is still added.
TEST_F(SnappingTest, MoveListLimitNotice) {
    MapViewState.LastPickMode = 13;
    long editLayer = 0;
    for (int k = 0; k < 3; ++k) {
        const long layer = shapeLayer(1, "/data/p" + std::to_string(k) + ".shp");
        if (k == 0) editLayer = layer;
        for (int i = 0; i < 40; ++i)
            feature(layer, {{{50, 50}}});
    }
    // Entry 0 is a placeholder and collected vertices start at 1, so an upper index of 99 means a
    // size of 100.
    MapViewState.MoveList.assign(1, PickHit{});
    MapViewState.MapMouseState.KeyState = 1;
    pointerAt(50, 50);
    for (long layer = 1; layer <= model::LayerCount; ++layer)
        CollectMoveVertices(layer, editLayer, 1, 0, 0, 1, 0);
    const std::vector<PickHit>& list = MapViewState.MoveList;
    // Two layers fill entries 1..80; the third adds 81..99 and stops, then adds nothing more.
    ASSERT_EQ(list.size(), 100u);
    // The three layers offer 3 * 40 = 120 coinciding points, more than the list takes, so its last
    // entry must come from the third layer.
    EXPECT_EQ(list[99].Layer, 3);
    EXPECT_NE(MessageLogText().find(MoveListLimitNotice), std::string::npos);
}

TEST_F(SnappingTest, CollectionWithoutShiftAddsTheEditedVertexOnly) {
    const long layer = shapeLayer(3);
    feature(layer, {{{10, 10}, {50, 50}}});
    const long other = shapeLayer(3, "/data/b.shp");
    feature(other, {{{50, 50}, {90, 10}}});
    MapViewState.LastPickMode = 13;
    MapViewState.MoveList.assign(1, PickHit{});
    pointerAt(50, 50);
    CollectMoveVertices(other, layer, 1, 0, 1, 1, 0);
    // Only the placeholder is left: another layer adds nothing without Shift, although its first
    // vertex lies on the edited one.
    EXPECT_EQ(MapViewState.MoveList.size(), 1u);
    CollectMoveVertices(layer, layer, 1, 0, 1, 1, 0);
    ASSERT_EQ(MapViewState.MoveList.size(), 2u);
    EXPECT_EQ(MapViewState.MoveList[1].Vertex, 1);
    // With Shift (given as key bits) both shared vertices come in.
    MapViewState.MoveList.assign(1, PickHit{});
    CollectMoveVertices(layer, layer, 1, 0, 1, 2, 1);
    CollectMoveVertices(other, layer, 1, 0, 1, 2, 1);
    // The placeholder and one vertex from each layer, in the order of the two calls.
    ASSERT_EQ(MapViewState.MoveList.size(), 3u);
    EXPECT_EQ(MapViewState.MoveList[2].Layer, other);
    EXPECT_EQ(MapViewState.MoveList[2].Vertex, 0);
}

TEST_F(SnappingTest, ImageVerticesAreNotCollectedForAShapeLayer) {
    const long layer = shapeLayer(3);
    feature(layer, {{{10, 10}, {50, 50}}});
    const long image = shapeLayer(99, "/data/i.tif");
    feature(image, {{{50, 50}, {90, 50}, {90, 10}, {50, 10}}});
    // Marked as loaded, so that its load state is no reason to pass it over. The outline has a
    // corner exactly on the edited vertex, and the key bits are those that brought in a shape
    // layer's vertex in the test before.
    model::LayerTable[image].LoadState = model::LayerImageLoaded;
    MapViewState.LastPickMode = 13;
    MapViewState.MoveList.assign(1, PickHit{});
    pointerAt(50, 50);
    CollectMoveVertices(image, layer, 1, 0, 1, 2, 1);
    EXPECT_EQ(MapViewState.MoveList.size(), 1u);
}

TEST_F(SnappingTest, SnapSkipsTheEditedVertexAndFindsAnotherLayer) {
    const long layer = shapeLayer(3);
    feature(layer, {{{10, 10}, {50, 50}}});
    MapViewState.LastPickMode = 14;
    MapViewState.MapMouseState.KeyState = 1;
    pointerAt(50, 50);
    FindSnapTarget(14, layer, layer, 1, 0, 1);
    // The edited vertex is the only one under the pointer; snapping to it would hold the vertex
    // where it already is.
    EXPECT_EQ(MapViewState.PickResult.Kind, HitNone);
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitNone);

    const long other = shapeLayer(3, "/data/b.shp");
    feature(other, {{{51, 49}, {90, 10}}});
    FindSnapTarget(14, other, layer, 1, 0, 1);
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitVertex);
    EXPECT_EQ(MapViewState.SnapResult.Layer, other);
    // The snap point is the vertex's own position, not the pointer's 50.
    EXPECT_DOUBLE_EQ(MapViewState.SnapResult.X, 51);

    // A snap layer that is not selectable is never snapped to; nor without Shift.
    MapViewState.SnapResult = PickHit{};
    model::LayerTable[other].Selectable = false;
    FindSnapTarget(14, other, layer, 1, 0, 1);
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitNone);
    // Made selectable again, so that only the missing Shift can explain the next empty result.
    model::LayerTable[other].Selectable = true;
    MapViewState.MapMouseState.KeyState = 0;
    FindSnapTarget(14, other, layer, 1, 0, 1);
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitNone);
}

// While whole features move (scope above 2 with Ctrl), every selected feature moves and is no
// target; an unselected feature under the pointer is.
TEST_F(SnappingTest, SnapExcludesSelectedFeaturesWhileWholeFeaturesMove) {
    const long layer = shapeLayer(3);
    feature(layer, {{{10, 10}, {50, 50}}});
    feature(layer, {{{50, 51}, {90, 90}}});
    feature(layer, {{{51, 50}, {90, 10}}});
    model::SelectFeature(layer, 1);
    model::SelectFeature(layer, 2);
    MapViewState.LastPickMode = 15;
    // Shift turns snapping on and Ctrl, together with the scope of 3, makes whole features move.
    MapViewState.MapMouseState.KeyState = 1 | 2;
    MoveScopeSetting = 3;
    PickHit edited;
    edited.Layer = layer, edited.Feature = 1, edited.Part = 0, edited.Vertex = 1;
    // Here entry 0 holds the edited vertex itself instead of an empty placeholder, since the
    // exclusion is judged against the list.
    MapViewState.MoveList.assign(1, edited);
    pointerAt(50, 50);
    FindSnapTarget(15, layer, layer, 1, 0, 1);
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitVertex);
    // Features 2 and 3 each have a vertex 1 unit from the pointer; 2 is selected and so moves
    // along, which leaves 3.
    EXPECT_EQ(MapViewState.SnapResult.Feature, 3);

    // With feature 3 selected too nothing is left to snap to.
    model::SelectFeature(layer, 3);
    MapViewState.SnapResult = PickHit{};
    FindSnapTarget(15, layer, layer, 1, 0, 1);
    EXPECT_EQ(MapViewState.SnapResult.Kind, HitNone);
    EXPECT_EQ(MapViewState.PickResult.Kind, HitNone);

    // Without Ctrl only the listed vertex is excluded: feature 2 is found.
    MapViewState.MapMouseState.KeyState = 1;
    FindSnapTarget(15, layer, layer, 1, 0, 1);
    // Features 2 and 3 are equally far away and both allowed now although selected; the result is
    // the lower number.
    EXPECT_EQ(MapViewState.SnapResult.Feature, 2);
}

} // namespace
