// The move engine: the rectangle rule of mask layouts, the axes each shape type honours, the To
// and By families over parts, features, selections and layers, and the control points of image
// layers written through their table.
#include "editing_fixture.h"

#include "model/geometry_edit.h"
#include "model/shape_store.h"

#include <gtest/gtest.h>

using namespace editing;
using edit_test::V;
using editing_test::EditingFixture;
using Pts = std::vector<std::pair<double, double>>;

namespace {

class MoveEngineTest : public EditingFixture {};

TEST_F(MoveEngineTest, LayoutRectangleStaysAxisParallel) {
    // P0 (0,0) P1 (10,0) P2 (10,10) P3 (0,10) P4 = P0; each corner moved to (20, 30).
    const Pts square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case {
        Pts before;
        long vertex;
        Pts after;
    } cases[] = {
        {square, 0, {{20, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 30}}},
        {square, 1, {{0, 30}, {20, 30}, {20, 10}, {0, 10}, {0, 30}}},
        {square, 2, {{0, 0}, {20, 0}, {20, 30}, {0, 30}, {0, 0}}},
        {square, 3, {{20, 0}, {10, 0}, {10, 30}, {20, 30}, {20, 0}}},
        {square, 4, {{20, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 30}}},
        // Four or six points: the vertex moves alone.
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, {{0, 0}, {10, 0}, {20, 30}, {0, 10}}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {0, 0}},
         2,
         {{0, 0}, {10, 0}, {20, 30}, {0, 10}, {0, 5}, {0, 0}}},
    };
    const long layer = addPathLayer(model::ShapeTypeCode::MaskLayer, "/d/layout.shp");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before.size() << " points, vertex " << c.vertex);
        const long f = addFeature(layer, c.before);
        MoveVertexTo(layer, f, 0, c.vertex, 20, 30, 3, 0, 0);
        EXPECT_EQ(points(layer, f, 0), c.after);
        EXPECT_EQ(feature(layer, f).Xmax, 20); // the box follows
    }
}

TEST_F(MoveEngineTest, EachShapeTypeMovesItsOwnAxes) {
    // The vertex (1, 2) with M 3 and Z 4 is moved to (10, 20) with M 30 and Z 40.
    struct Case {
        long type;
        int flags;
        V expected;
    } cases[] = {
        {1, 15, {10, 20, 0, 0}},    {3, 15, {10, 20, 0, 0}}, {8, 15, {10, 20, 0, 0}}, {1, 12, {1, 2, 0, 0}},
        {11, 15, {10, 20, 30, 40}}, {13, 4, {1, 2, 30, 4}},  {15, 8, {1, 2, 3, 40}},  {18, 3, {10, 20, 3, 4}},
        {21, 15, {10, 20, 30, 0}},  {23, 8, {1, 2, 3, 0}},   {25, 5, {10, 2, 30, 0}}, {28, 2, {1, 20, 3, 0}},
        {0, 15, {1, 2, 0, 0}}, // a deleted line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " flags " << c.flags);
        const long layer = addPathLayer(c.type == 0 ? 3 : c.type, "/d/t.shp");
        const long f = addVFeature(layer, {{{1, 2, 3, 4}, {5, 6, 7, 8}}});
        if (c.type == 0) model::DeleteFeature(layer, f, false);
        model::LayerTable[layer].Shape.ShapesModified = false;
        MoveVertexTo(layer, f, 0, 0, 10, 20, c.flags, 30, 40);
        const model::ShpPart& p = part(layer, f, 0);
        EXPECT_EQ(p.Points[0].X, c.expected.x);
        EXPECT_EQ(p.Points[0].Y, c.expected.y);
        EXPECT_EQ(p.M.empty() ? 0 : p.M[0], c.expected.m);
        EXPECT_EQ(p.Z.empty() ? 0 : p.Z[0], c.expected.z);
        // The flags are set whenever the vertex exists, also when nothing of it could move.
        EXPECT_TRUE(model::LayerTable[layer].Shape.ShapesModified);
        EXPECT_TRUE(model::LayerTable[layer].Shape.ExtentPending);
    }
    // A record beyond the count changes nothing, flags included.
    const long layer = addPathLayer(3, "/d/u.shp");
    MoveVertexTo(layer, 5, 0, 0, 1, 1, 3, 0, 0);
    EXPECT_FALSE(model::LayerTable[layer].Shape.ShapesModified);
    EXPECT_FALSE(model::LayerTable[layer].Shape.ExtentPending);
}

TEST_F(MoveEngineTest, FeatureToShiftsEveryPartAndTheBoxByTheChosenVertexOffset) {
    const long layer = addPathLayer(13, "/d/lines.shp");
    const long f =
        addVFeature(layer, {{{0, 0, 1, 2}, {1, 1, 1, 2}}, {{3, 3, 5, 9}, {4, 4, 5, 9}, {5, 5, 6, 10}}});
    const model::ShpFeature before = feature(layer, f);
    const double headerX = model::LayerTable[layer].Shape.ShpHeader.Xmax;
    MoveFeatureTo(layer, f, 1, 2, 7, 4, 15, 16, 20); // (5, 5) M 6 Z 10 -> (7, 4) M 16 Z 20
    const model::ShpFeature& after = feature(layer, f);
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t k = 0; k < before.Parts[p].Points.size(); ++k) {
            EXPECT_EQ(after.Parts[p].Points[k].X, before.Parts[p].Points[k].X + 2);
            EXPECT_EQ(after.Parts[p].Points[k].Y, before.Parts[p].Points[k].Y - 1);
            EXPECT_EQ(after.Parts[p].M[k], before.Parts[p].M[k] + 10);
            EXPECT_EQ(after.Parts[p].Z[k], before.Parts[p].Z[k] + 10);
        }
    EXPECT_EQ(after.Xmin, before.Xmin + 2);
    EXPECT_EQ(after.Xmax, before.Xmax + 2);
    EXPECT_EQ(after.Ymin, before.Ymin - 1);
    EXPECT_EQ(after.Ymax, before.Ymax - 1);
    EXPECT_EQ(after.Mmax, before.Mmax + 10);
    EXPECT_EQ(after.Zmin, before.Zmin + 10);
    // The layer box waits for the caller.
    EXPECT_TRUE(model::LayerTable[layer].Shape.ExtentPending);
    EXPECT_EQ(model::LayerTable[layer].Shape.ShpHeader.Xmax, headerX);

    // MovePartBy moves one part only and recomputes the box.
    MovePartBy(layer, f, 0, 100, 0, 3, 0, 0);
    EXPECT_EQ(feature(layer, f).Parts[0].Points[0].X, 102);
    EXPECT_EQ(feature(layer, f).Parts[1].Points[0].X, 5);
    EXPECT_EQ(feature(layer, f).Xmax, 103);
}

TEST_F(MoveEngineTest, SelectedToMovesTheUnselectedEditedFeatureByItsVertexOnly) {
    const long layer = addPathLayer(3, "/d/lines.shp");
    for (int k = 0; k < 3; ++k)
        addFeature(layer, {{10.0 * k, 0}, {10.0 * k + 1, 1}});
    model::SelectFeature(layer, 1);
    model::SelectFeature(layer, 3);
    // Feature 2 is edited, its vertex 1 (11, 1) goes to (12, 3): offset (1, 2).
    MoveSelectedTo(layer, layer, 2, 0, 1, 12, 3, 3, 0, 0);
    EXPECT_EQ(points(layer, 1, 0), (Pts{{1, 2}, {2, 3}}));
    EXPECT_EQ(points(layer, 2, 0), (Pts{{10, 0}, {12, 3}}));
    EXPECT_EQ(points(layer, 3, 0), (Pts{{21, 2}, {22, 3}}));
    EXPECT_EQ(feature(layer, 3).Xmin, 21);

    // Selected, it moves rigidly with the others.
    model::SelectFeature(layer, 2);
    MoveSelectedTo(layer, layer, 2, 0, 1, 13, 3, 3, 0, 0);
    EXPECT_EQ(points(layer, 2, 0), (Pts{{11, 0}, {13, 3}}));
    EXPECT_EQ(points(layer, 1, 0), (Pts{{2, 2}, {3, 3}}));

    // By a distance the edited feature always moves, selected or not.
    model::UnselectFeature(layer, 2);
    MoveSelectedBy(layer, layer, 2, 0, -3, 3, 0, 0);
    EXPECT_EQ(points(layer, 2, 0), (Pts{{11, -3}, {13, 0}}));
}

TEST_F(MoveEngineTest, ASelectedDeletedFeatureKeepsItsGeometryAndBox) {
    const long layer = addPathLayer(5, "/d/poly.shp");
    addFeature(layer, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
    const long gone = addFeature(layer, {{5, 5}, {5, 6}, {6, 6}, {5, 5}});
    model::SelectFeature(layer, 1);
    model::DeleteFeature(layer, gone, false);
    model::SetSelectBit(layer, gone);
    const model::ShpFeature before = feature(layer, gone);
    model::LayerTable[layer].Shape.ExtentPending = false;
    for (int scope : {3, 4}) {
        MoveByScope(scope, layer, 1, 0, 100, 100, 3, 0, 0);
        EXPECT_EQ(edit_test::featureDifference(feature(layer, gone), before), "");
    }
    EXPECT_EQ(points(layer, 1, 0)[0], (std::pair{200.0, 200.0}));
    EXPECT_TRUE(model::LayerTable[layer].Shape.ExtentPending);
}

TEST_F(MoveEngineTest, ScopesFiveAndSixMoveTheEditingLayerLast) {
    // Three visible layers; the editing layer is the first in the list; a fourth is hidden and a
    // fifth is an image layer, which only moves as the editing layer.
    std::vector<long> layers;
    for (const char* name : {"/d/a.shp", "/d/b.shp", "/d/c.shp", "/d/hidden.shp"}) {
        const long l = addPathLayer(1, name);
        addFeature(l, {{1, 1}});
        addFeature(l, {{2, 2}});
        model::SelectFeature(l, 2);
        layers.push_back(l);
    }
    model::LayerTable[layers[3]].Visible = false;
    const long image = addPathLayer(model::ShapeTypeCode::RasterImage, "/d/scan.bmp");
    addFeatureParts(image, {{{1, 1}, {2, 2}}});
    model::SelectFeature(image, 1);

    // Scope 6: chosen vertex feature 1 of layer 1 at (1, 1) to (4, 5): all by (3, 4).
    MoveToByScope(6, layers[0], 1, 0, 0, 4, 5, 3, 0, 0);
    for (long l : {layers[0], layers[1], layers[2]}) {
        SCOPED_TRACE(l);
        EXPECT_EQ(points(l, 1, 0)[0], (std::pair{4.0, 5.0}));
        EXPECT_EQ(points(l, 2, 0)[0], (std::pair{5.0, 6.0}));
    }
    EXPECT_EQ(points(layers[3], 1, 0)[0], (std::pair{1.0, 1.0}));
    EXPECT_EQ(points(image, 1, 0)[0], (std::pair{1.0, 1.0}));

    // Scope 5: the selected features (2) everywhere, and the unselected chosen feature 1 of the
    // editing layer by its vertex: (4, 5) -> (4, 6), offset (0, 1).
    MoveToByScope(5, layers[0], 1, 0, 0, 4, 6, 3, 0, 0);
    for (long l : {layers[0], layers[1], layers[2]}) {
        SCOPED_TRACE(l);
        EXPECT_EQ(points(l, 2, 0)[0], (std::pair{5.0, 7.0}));
    }
    EXPECT_EQ(points(layers[0], 1, 0)[0], (std::pair{4.0, 6.0}));
    EXPECT_EQ(points(layers[1], 1, 0)[0], (std::pair{4.0, 5.0}));
    EXPECT_EQ(points(image, 1, 0)[0], (std::pair{1.0, 1.0}));

    // The image layer as editing layer moves its control points.
    MoveAllFeaturesBy(image, image, 1, 1, 3, 0, 0);
    EXPECT_EQ(points(image, 1, 0), (Pts{{2, 2}, {3, 3}}));
}

} // namespace
