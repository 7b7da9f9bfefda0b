/*
 * Builds small layers, clicks at known map points and checks what the hit tests leave in
 * MapViewState.PickResult. In most tests LastPickMode is set first, then pointerAt turns the point
 * into a pick box, and PickTopFeature or PickAllFeatures compares the layer with that box. Mode,
 * box and result are shared global state: a box stays in force until the next pointerAt, so
 * several picks can follow one click. Two tests call SetPickTolerance and HitTestLayerBox
 * directly, without going through a feature pick.
 */
#include "view/picking.h"

#include "model/selection_bits.h"
#include "pick_fixture.h"

#include <gtest/gtest.h>

using namespace view;
using namespace view_testing;

namespace {

class PickingTest : public PickFixture {};

// One click at (x, y) and the hit it should give. hx and hy are the reported point, which lies on
// the line or vertex that was hit, or equals the click for an inside hit. With HitNone the
// remaining fields are not compared.
struct HitCase {
    const char* name;
    double x, y;
    int kind;
    int part;
    int vertex; // -1: not checked
    double hx, hy;
};

// A square ring left open (its closing edge runs from the last vertex back to vertex 0) with a
// square hole as part 1.
TEST_F(PickingTest, PolygonHitKinds) {
    const long layer = shapeLayer(5);
    feature(layer, {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}, {{20, 20}, {30, 20}, {30, 30}, {20, 30}}});
    // A segment is named by the vertex it ends at. The edge from vertex 0 to 1 gives 1, and the
    // closing edge from 3 back to 0 gives 0. Vertices count from 0 again in each part, so the
    // hole's edge from (30, 20) to (30, 30) gives part 1, vertex 2.
    const HitCase cases[] = {
        {"middle of a segment", 30, 10, HitSegment, 0, 1, 30, 10},
        {"closing edge", 10, 40, HitSegment, 0, 0, 10, 40},
        {"on a vertex", 10.5, 11, HitVertex, 0, 0, 10, 10},
        // Near a corner the segment ending there is met before the corner's own vertex test.
        {"near a corner", 50.5, 49, HitSegment, 0, 2, 50, 49},
        {"inside", 40, 40, HitInside, 0, -1, 40, 40},
        {"inside the hole", 25, 25.5, HitInside, 1, -1, 25, 25.5},
        {"hole edge", 30, 26, HitSegment, 1, 2, 30, 26},
        {"outside", 70, 70, HitNone, 0, -1, 0, 0},
    };
    MapViewState.LastPickMode = 8;
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that no field left by an earlier hit can pass a check.
        MapViewState.PickResult = PickHit{};
        pointerAt(c.x, c.y);
        PickTopFeature(layer);
        const PickHit& r = MapViewState.PickResult;
        ASSERT_EQ(r.Kind, c.kind);
        if (c.kind == HitNone) continue;
        EXPECT_EQ(r.Layer, layer);
        EXPECT_EQ(r.Feature, 1);
        EXPECT_EQ(r.ShapeType, 5);
        EXPECT_EQ(r.Part, c.part);
        if (c.vertex >= 0) {
            EXPECT_EQ(r.Vertex, c.vertex);
        }
        EXPECT_DOUBLE_EQ(r.X, c.hx);
        EXPECT_DOUBLE_EQ(r.Y, c.hy);
    }
}

TEST_F(PickingTest, PolylineHitKinds) {
    const long layer = shapeLayer(3);
    feature(layer, {{{10, 10}, {50, 50}, {90, 50}}});
    // The point on the diagonal is not the nearest one, which would be (30.5, 30.5). The pick box
    // spans x 28 to 32 and y 29 to 33, and the line enters it at (29, 29). On the flat segment the
    // click's x is kept and y comes from the line. The last click lies within the feature's extent
    // but away from its lines.
    const HitCase cases[] = {
        {"middle of the diagonal", 30, 31, HitSegment, 0, 1, 29, 29},
        {"middle of the flat segment", 70, 49, HitSegment, 0, 2, 70, 50},
        {"first vertex", 11, 9, HitVertex, 0, 0, 10, 10},
        {"between the ends, off the line", 50, 20, HitNone, 0, -1, 0, 0},
    };
    MapViewState.LastPickMode = 8;
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is not reset here: the last case follows a vertex hit, so the pick itself
        // must set Kind back to HitNone.
        pointerAt(c.x, c.y);
        PickTopFeature(layer);
        const PickHit& r = MapViewState.PickResult;
        ASSERT_EQ(r.Kind, c.kind);
        if (c.kind == HitNone) continue;
        EXPECT_EQ(r.Vertex, c.vertex);
        EXPECT_DOUBLE_EQ(r.X, c.hx);
        EXPECT_DOUBLE_EQ(r.Y, c.hy);
    }
}

// The vertex marks widen a point pick by their size, only while the layer shows them.
TEST_F(PickingTest, VertexSizeWidensPointPick) {
    // The box reaches 2 units from the click. Shown marks of size 4 extend that to 2 + 4 = 6 at
    // one unit per pixel: an offset of 6 still hits, 6.5 does not.
    struct Case {
        double offset;
        bool showVertices;
        bool hit;
    } cases[] = {{1.5, false, true}, {5, false, false}, {5, true, true}, {6, true, true}, {6.5, true, false}};
    const long layer = shapeLayer(1);
    feature(layer, {{{50, 50}}});
    model::LayerTable[layer].VertexSize = 4;
    MapViewState.LastPickMode = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " show " << c.showVertices);
        model::LayerTable[layer].ShowVertices = c.showVertices;
        pointerAt(50 + c.offset, 50);
        PickTopFeature(layer);
        EXPECT_EQ(MapViewState.PickResult.Kind, c.hit ? HitVertex : HitNone);
    }
}

TEST_F(PickingTest, LayerThatIsNotSelectableGivesNoHit) {
    const long layer = shapeLayer(5);
    feature(layer, {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}});
    model::LayerTable[layer].Selectable = false;
    for (int mode : {7, 8, 9, 16}) {
        MapViewState.LastPickMode = static_cast<std::uint8_t>(mode);
        // The click is well inside the polygon, so the cleared Selectable flag is what prevents
        // the hit.
        pointerAt(30, 30);
        PickTopFeature(layer);
        EXPECT_EQ(MapViewState.PickResult.Kind, HitNone) << mode;
        PickAllFeatures(layer);
        EXPECT_EQ(MapViewState.PickResult.Kind, HitNone) << mode;
    }
}

TEST_F(PickingTest, TopFeatureIsTheLastOne) {
    const long layer = shapeLayer(1);
    feature(layer, {{{50, 50}}});
    feature(layer, {{{50.5, 50}}});
    feature(layer, {{{90, 90}}});
    MapViewState.LastPickMode = 8;
    pointerAt(50, 50);
    PickTopFeature(layer);
    // Feature 1 lies exactly under the click and feature 2 half a unit away, yet 2 is reported:
    // the later feature wins, not the nearer one. Feature 3 is out of reach and passed over.
    EXPECT_EQ(MapViewState.PickResult.Feature, 2);
}

// In select mode a hit toggles the feature exactly once: a click selects, a second one unselects.
TEST_F(PickingTest, SelectModeTogglesEachHitFeatureOnce) {
    const long layer = shapeLayer(1);
    feature(layer, {{{50, 50}}});
    feature(layer, {{{51, 50}}});
    feature(layer, {{{90, 90}}});
    // Feature 2 starts selected, so one pick over both points must select 1 and unselect 2.
    model::SelectFeature(layer, 2);
    MapViewState.LastPickMode = 7;
    pointerAt(50, 50);
    PickAllFeatures(layer);
    EXPECT_TRUE(model::IsFeatureSelected(layer, 1));
    EXPECT_FALSE(model::IsFeatureSelected(layer, 2));
    EXPECT_FALSE(model::IsFeatureSelected(layer, 3));
    // With several hits the result keeps the lowest feature number, not the top one.
    EXPECT_EQ(MapViewState.PickResult.Feature, 1);
    // Uses the same pick box again and toggles just the top hit, feature 2, leaving feature 1
    // selected.
    PickTopFeature(layer);
    EXPECT_TRUE(model::IsFeatureSelected(layer, 2));
    EXPECT_TRUE(model::IsFeatureSelected(layer, 1));
}

// A feature off the visible part of the map is not picked, and a deleted one never.
TEST_F(PickingTest, InvisibleAndDeletedFeaturesAreNotPicked) {
    const long layer = shapeLayer(5);
    feature(layer, {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}});
    MapViewState.LastPickMode = 8;
    // The order is left, right, top, bottom, so the visible part is 60 to 100 on both axes and the
    // polygon at 10 to 50 lies outside it.
    MapViewState.VisibleExtent = {60, 100, 100, 60};
    pointerAt(30, 30);
    PickTopFeature(layer);
    EXPECT_EQ(MapViewState.PickResult.Kind, HitNone);
    MapViewState.VisibleExtent = {0, 100, 100, 0};
    // Shape type 0 marks a deleted feature. The full extent is restored first, so the missing hit
    // cannot be blamed on visibility.
    model::LayerTable[layer].Shape.Features[1].ShapeType = 0;
    PickTopFeature(layer);
    EXPECT_EQ(MapViewState.PickResult.Kind, HitNone);
}

TEST_F(PickingTest, ToleranceByModeAndLayer) {
    const long layer = shapeLayer(3);
    model::LayerRecord& lr = model::LayerTable[layer];
    lr.EditVertexWidth = 4;
    lr.ShowVertices = true;
    lr.VertexSize = 3;
    MapViewState.UnitsPerPixel = 2;
    // Sizes in pixels are scaled by the 2 units per pixel: VertexSize 3 gives 6 and
    // EditVertexWidth 4 gives 8. Tolerance mode 2 takes its factor as it stands, 2.5 for both.
    // Mode 11 needs an editable layer, while mode 12 accepts one that is not.
    struct Case {
        int mode, tolMode;
        double factor;
        bool editable;
        int valid;
        double vertexTol, segmentTol;
    } cases[] = {
        {7, 0, 0, true, 1, 6, 0},   {11, 1, 0, true, 1, 8, 0},      {11, 1, 0, false, 0, 0, 0},
        {12, 1, 1, false, 1, 8, 8}, {14, 0, 1, true, 1, 0, 8},      {14, 1, 1, false, 0, 0, 0},
        {5, 0, 0, true, 0, 0, 0},   {5, 2, 2.5, true, 1, 2.5, 2.5}, {7, 3, 1, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tol " << c.tolMode);
        MapViewState.LastPickMode = static_cast<std::uint8_t>(c.mode);
        lr.Editable = c.editable;
        SetPickTolerance(layer, c.tolMode, c.factor);
        const PickHit& r = MapViewState.PickResult;
        // The tolerance mode is recorded even when the combination is invalid; both tolerances are
        // then 0.
        EXPECT_EQ(r.TolMode, c.tolMode);
        EXPECT_EQ(r.TolValid, c.valid);
        EXPECT_DOUBLE_EQ(r.VertexTol, c.vertexTol);
        EXPECT_DOUBLE_EQ(r.SegmentTol, c.segmentTol);
    }
}

TEST_F(PickingTest, LayerBoxHit) {
    const long layer = shapeLayer(5);
    model::ShpFileHeader& h = model::LayerTable[layer].Shape.ShpHeader;
    // The layer has no features, so the box in the file header is all there is to hit.
    h.Xmin = 10, h.Ymin = 10, h.Xmax = 40, h.Ymax = 40;
    model::LayerTable[layer].Shape.WorkShapeType = 99;
    // A marker value: a miss must leave it alone, a hit must replace it with 0.
    MapViewState.PickResult.Feature = 7;
    pointerAt(60, 60);
    HitTestLayerBox(layer);
    EXPECT_EQ(MapViewState.PickResult.Kind, HitNone);
    EXPECT_EQ(MapViewState.PickResult.Feature, 7);
    // One unit outside the box, but the pick box from 39 to 43 still overlaps its edge at 40. The
    // reported point is the click, not the edge.
    pointerAt(41, 20);
    HitTestLayerBox(layer);
    const PickHit& r = MapViewState.PickResult;
    EXPECT_EQ(r.Kind, HitLayerBox);
    EXPECT_EQ(r.ShapeType, 99);
    EXPECT_EQ(r.Feature, 0);
    EXPECT_DOUBLE_EQ(r.X, 41);
    EXPECT_DOUBLE_EQ(r.Y, 20);
}

} // namespace
