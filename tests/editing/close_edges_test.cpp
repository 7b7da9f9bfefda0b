// Closing the rings of a feature.
#include "editing_fixture.h"

#include "editing/close_edges.h"
#include "model/shape_types.h"

#include <gtest/gtest.h>

namespace editing_test {
namespace {

TEST_F(EditingFixture, CloseFeatureEdgesClosesOpenPartsWithTheFirstVertexWhole) {
    const long l = addLayer(model::ShapeTypeCode::PolygonZ);
    // An open ring, one closed in X and Y (but not in Z), and an emptied part.
    const long f = addVFeature(l, {{{0, 0, 1, 5}, {1, 0, 0, 6}, {1, 1, 0, 7}, {0, 1, 0, 8}},
                                   {{5, 5, 0, 1}, {6, 5, 0, 1}, {5, 5, 0, 9}},
                                   {{9, 9}, {8, 9}}});
    part(l, f, 2).NumPoints = 0;
    bool changed = false;
    editing::CloseFeatureEdges(l, f, changed);
    EXPECT_TRUE(changed);
    const model::ShpPart& ring = part(l, f, 0);
    ASSERT_EQ(ring.NumPoints, 5);
    EXPECT_EQ(ring.Points[4].X, 0);
    EXPECT_EQ(ring.Points[4].Y, 0);
    EXPECT_EQ(ring.Z[4], 5);
    EXPECT_EQ(ring.M[4], 1);
    EXPECT_EQ(part(l, f, 1).NumPoints, 3);
    EXPECT_EQ(part(l, f, 2).NumPoints, 0);

    changed = false;
    editing::CloseFeatureEdges(l, f, changed);
    EXPECT_FALSE(changed);
}

} // namespace
} // namespace editing_test
