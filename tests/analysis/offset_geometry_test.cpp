// Offset geometry for dividing with a buffer: the offset vector's sign rules, the side of a vertex
// against a normalised segment, the one-ring outside test, the thinning, and the square piece pulled
// back from a dividing line from either starting side.
#include "spatial_fixture.h"

#include "analysis/offset_geometry.h"
#include "model/shape_types.h"

namespace spatial_testing {
namespace {

using Points = std::vector<std::pair<double, double>>;

class OffsetGeometry : public SpatialFixture {
protected:
    static Points ring(long layer, long f, long p = 0) {
        const model::ShpPart& part = model::LayerTable[layer].Shape.Features[f].Parts[p];
        Points out;
        for (long k = 0; k < part.NumPoints; ++k)
            out.emplace_back(part.Points[k].X, part.Points[k].Y);
        return out;
    }
};

TEST_F(OffsetGeometry, SegmentOffsetIsPerpendicularWithTheSideNotDsSign) {
    struct Case {
        double x1, y1, x2, y2, d;
        int side;
        double dx, dy;
    } cases[] = {
        {0, 0, 1, 0, 2, 1, 0, 2},    {0, 0, 1, 0, 2, -1, 0, -2}, {0, 0, 1, 0, -2, 1, 0, 2},
        {0, 0, 1, 0, -2, -1, 0, -2}, {3, 3, 3, 3, 2, 1, 2, 0},   {3, 3, 3, 3, -2, -1, -2, 0},
        {0, 0, 0, 4, 1, 1, -1, 0},   {0, 0, 3, 4, 5, -1, 4, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " d " << c.d
                                        << " side " << c.side);
        const analysis::MapPoint o = analysis::SegmentOffset(c.x1, c.y1, c.x2, c.y2, c.d, c.side);
        EXPECT_DOUBLE_EQ(o.X, c.dx);
        EXPECT_DOUBLE_EQ(o.Y, c.dy);
    }
}

TEST_F(OffsetGeometry, PartVertexOffsetNormalisesThePairOntoThePart) {
    // B runs east along y = 0, then north along x = 10. A's one vertex lies north of the first leg,
    // west of the second.
    const long b = addLayer(model::ShapeTypeCode::PolyLine);
    const long fb = addFeature(b, {{{0, 0}, {10, 0}, {10, 10}}});
    const long a = addLayer(model::ShapeTypeCode::Point);
    const long fa = addFeature(a, {{{5, 1}}});
    struct Case {
        long i, j;
        int side;
        const char* segment;
    } cases[] = {
        {0, 1, 1, "0 -> 1 as given"}, {1, 0, -1, "1 -> 0 as given"},
        {5, -1, -1, "j < 0: 1 -> 0"}, {0, 9, 1, "j past the end: 1 -> 2"},
        {-3, 1, 1, "i < 0: 0 -> 1"},  {7, 0, -1, "i past the end: 2 -> 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        EXPECT_EQ(analysis::PartVertexOffset(a, fa, 0, 0, b, fb, 0, c.i, c.j, 1), c.side);
    }
    // A vertex index past A's last vertex takes the last one.
    EXPECT_EQ(analysis::PartVertexOffset(a, fa, 0, 4, b, fb, 0, 0, 1, 1), 1);
}

TEST_F(OffsetGeometry, PointOutsideRingOnEdgeInsideOutsideAndEmpty) {
    const long l = addLayer(model::ShapeTypeCode::Polygon);
    const long f = addFeature(l, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {}});
    struct Case {
        double x, y, tol;
        bool outside;
        const char* name;
    } cases[] = {
        {0, 5, 0, false, "on the edge"},
        {10, 10, 0, false, "on a vertex"},
        {5, 5, 0, false, "inside"},
        {15, 5, 0, true, "outside"},
        {10.05, 5, 0.1, false, "outside within tol of an edge"},
        {5, -0.05, 0.1, false, "outside within tol of the closing edge"},
        {-0.2, 5, 0.1, true, "outside beyond tol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(analysis::PointOutsideRing(l, f, 0, c.x, c.y, c.tol), c.outside);
    }
    EXPECT_TRUE(analysis::PointOutsideRing(l, f, 1, 5, 5, 0)) << "a part without points";
}

TEST_F(OffsetGeometry, ThinningRemovesOnlyVerticesAlongTheDividingFeature) {
    // d = 1. (0.6, 10) lies within 0.7 of its predecessor and on the dividing line y = 10: it goes, as
    // does (10, 9.5), 0.5 below the line. (0.5, 0) and the closed ring's repeated first vertex lie as
    // near their predecessors but far from the line: the outline keeps them there.
    const Points piece{{0, 0}, {0, 10}, {0.6, 10}, {10, 10}, {10, 9.5}, {10, 0}, {0.5, 0}, {0, 0}};
    const long a = addLayer(model::ShapeTypeCode::Polygon);
    const long f = addFeature(a, {piece});
    const long b = addLayer(model::ShapeTypeCode::PolyLine);
    const long far = addFeature(b, {{{100, 100}, {200, 100}}});
    analysis::OffsetPartByDistance(a, f, b, far, 0, 1);
    EXPECT_EQ(ring(a, f), piece) << "d = 0 changes nothing";
    analysis::OffsetPartByDistance(a, f, b, far, 1, 1);
    EXPECT_EQ(ring(a, f), piece) << "no dividing feature near: nothing to thin";
    // The line runs east along the top edge; the piece lies on its right (side -1). The top corners
    // slide down their side edges to the shifted edge.
    const long along = addFeature(b, {{{-5, 10}, {15, 10}}});
    analysis::OffsetPartByDistance(a, f, b, along, 1, -1);
    EXPECT_EQ(ring(a, f), (Points{{0, 0}, {0, 9}, {10, 9}, {10, 0}, {0.5, 0}, {0, 0}}));
}

TEST_F(OffsetGeometry, SquarePieceIsPulledBackFromTheDividingLineFromEitherSide) {
    // The piece's right edge lies on the vertical dividing line x = 10 (drawn upward, so the piece
    // is on its left, side 1). Started on side -1 the first pass moves into the line's other side,
    // the check finds the contact and the second pass moves the other way. The middle vertex on the
    // line sits between two parallel shifted edges: it takes its own offset.
    struct Case {
        int side;
        Points piece, expected;
    } cases[] = {
        {1, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{0, 0}, {0, 10}, {9, 10}, {9, 0}}},
        {-1, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{0, 0}, {0, 10}, {9, 10}, {9, 0}}},
        {1, {{0, 0}, {0, 10}, {10, 10}, {10, 5}, {10, 0}}, {{0, 0}, {0, 10}, {9, 10}, {9, 5}, {9, 0}}},
        {-1, {{0, 0}, {0, 10}, {10, 10}, {10, 5}, {10, 0}}, {{0, 0}, {0, 10}, {9, 10}, {9, 5}, {9, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", " << c.piece.size() << " vertices");
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        const long a = addLayer(model::ShapeTypeCode::Polygon);
        const long f = addFeature(a, {c.piece});
        const long b = addLayer(model::ShapeTypeCode::PolyLine);
        const long fb = addFeature(b, {{{10, -5}, {10, 15}}});
        analysis::OffsetPartByDistance(a, f, b, fb, 1, c.side);
        EXPECT_EQ(ring(a, f), c.expected);
        EXPECT_TRUE(model::LayerTable[a].Shape.ShapesModified);
        EXPECT_DOUBLE_EQ(model::LayerTable[a].Shape.Features[f].Xmax, 9) << "the feature box follows";
    }
}

} // namespace
} // namespace spatial_testing
