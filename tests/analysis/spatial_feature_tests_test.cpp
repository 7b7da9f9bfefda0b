// The point and segment tests against one stored feature: scan and start positions, closing edges,
// recorded fields, the exchanged kinds of a segment against a point, parity over all rings, and the
// rules of the inside tests on holes and concave polygons.
#include "analysis/spatial_feature_tests.h"
#include "spatial_fixture.h"

using namespace analysis;
using spatial_testing::Parts;
using spatial_testing::SpatialFixture;

namespace {

// SetUp builds one layer per shape type and keeps the indexes of its features. Layers and features
// count from 1, parts and vertices from 0, which is why index 0 can stand for no feature in the
// last test.
class SpatialFeatureTests : public SpatialFixture {
protected:
    void SetUp() override {
        SpatialFixture::SetUp();
        points = addLayer(1);
        multipoints = addLayer(8);
        lines = addLayer(3);
        polygons = addLayer(5);
        // The point lies 0.5 above the x axis, so its distance from a segment along the axis is
        // exactly 0.5.
        point = addFeature(points, {{{4, 0.5}}});
        // Vertices 1 and 3 coincide, so a scan resumed after the first must find the second.
        multipoint = addFeature(multipoints, {{{0, 0}, {5, 5}, {9, 1}, {5, 5}}});
        // Two parts; part 1 crosses x = 3 at a vertex.
        twoPartLine = addFeature(lines, {{{0, 0}, {10, 0}, {10, 10}}, {{3, 20}, {3, 12}, {6, 12}}});
        square = addFeature(polygons, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
        // Outer ring 0..10 with a hole 4..6, the hole listed first.
        holed = addFeature(polygons, {{{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}},
                                      {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
        // Two vertices lie at the height of the centre, where a careless ray count would take a
        // vertex twice or not at all.
        diamond = addFeature(polygons, {{{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}});
        // A C opening to the right: arms y 0..3 and 7..10, the back x 0..3.
        cShape = addFeature(polygons,
                            {{{0, 0}, {0, 10}, {10, 10}, {10, 7}, {3, 7}, {3, 3}, {10, 3}, {10, 0}, {0, 0}}});
        // An open ring (last vertex not repeated): the closing edge (0, 10)-(0, 0) is implied.
        openRing = addFeature(polygons, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        // A feature with no parts has no vertices or edges to meet, so no tolerance, however
        // large, may give a hit.
        noParts = addFeature(polygons, {});
    }

    long points = 0, multipoints = 0, lines = 0, polygons = 0;
    long point = 0, multipoint = 0, twoPartLine = 0, square = 0, holed = 0, diamond = 0, cShape = 0,
         openRing = 0, noParts = 0;
};

} // namespace

TEST_F(SpatialFeatureTests, VertexTestsScanFromTheStartAndRecordTheVertex) {
    // The start vertex applies only to the start part; later parts are scanned from vertex 0. That
    // is how start vertex 5, past the end of part 0, still finds vertex 0 of part 1. The last two
    // fields are read only for a hit, so they are plain zeros in the cases that miss.
    struct Case {
        const char* what;
        long layer, feature;
        double px, py, tol;
        long startPart, startVertex;
        bool hit;
        long part, vertex;
    } cases[] = {
        {"multipoint: first of two coincident points", multipoints, multipoint, 5, 5.5, 0.5, 0, 0, true, 0,
         1},
        {"multipoint resumed after it", multipoints, multipoint, 5, 5.5, 0.5, 0, 2, true, 0, 3},
        {"multipoint start past the last point", multipoints, multipoint, 5, 5, 1, 0, 4, false, 0, 0},
        {"tol border inclusive", multipoints, multipoint, 9, 1.5, 0.5, 0, 0, true, 0, 2},
        {"line: start vertex 5 of part 0 still scans part 1", lines, twoPartLine, 3, 20, 0, 0, 5, true, 1, 0},
        {"line: start part beyond the last", lines, twoPartLine, 3, 20, 0, 2, 0, false, 0, 0},
        {"polygon vertex", polygons, square, 10, 10.2, 0.2, 0, 0, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a record left by an earlier hit cannot satisfy the
        // checks.
        view::ClearMapViewState();
        // A multipoint has no parts, so its test takes only a start vertex. The line and polygon
        // tests take both positions.
        const bool hit = c.layer == multipoints
                             ? PointNearMultipoint(c.layer, c.feature, c.px, c.py, true, c.tol, c.startVertex)
                         : c.layer == lines ? PointNearLineVertex(c.layer, c.feature, c.px, c.py, true, c.tol,
                                                                  c.startPart, c.startVertex)
                                            : PointNearPolygonVertex(c.layer, c.feature, c.px, c.py, true,
                                                                     c.tol, c.startPart, c.startVertex);
        ASSERT_EQ(hit, c.hit);
        if (!hit) continue;
        // Kind 2 stands for a vertex. Both sides have it here, because a point was matched with a
        // stored vertex.
        EXPECT_EQ(source().Kind, 2);
        EXPECT_EQ(target().Kind, 2);
        EXPECT_EQ(target().Layer, c.layer);
        EXPECT_EQ(target().Feature, c.feature);
        EXPECT_EQ(target().ShapeType, model::LayerTable[c.layer].Shape.WorkShapeType);
        EXPECT_EQ(target().Part, c.part);
        EXPECT_EQ(target().Vertex, c.vertex);
    }
    // The distance from (4, 1) to (4, 0.5) is exactly 0.5, so a tolerance of 0.5 hits and 0.49
    // misses. The border belongs to the hit.
    EXPECT_TRUE(PointNearPoint(points, point, 4, 1, false, 0.5));
    EXPECT_FALSE(PointNearPoint(points, point, 4, 1, false, 0.49));
}

TEST_F(SpatialFeatureTests, PointOnLinesAndEdgesRecordsTheSegmentsFirstVertex) {
    // The recorded x and y are the nearest place on the segment, not the tested point: (10.3, 5)
    // gives (10, 5). The vertex is the first one of the segment even when the hit is near its
    // second end. For (10, 10.2) that gives kind 4 with vertex 1, although the near corner is
    // vertex 2.
    struct Case {
        const char* what;
        bool polygon;
        long feature;
        double px, py, tol;
        long startPart, startVertex;
        bool hit;
        int kind;
        long part, vertex;
        double x, y;
    } cases[] = {
        {"middle of a segment", false, 1, 10.3, 5, 0.5, 0, 0, true, 1, 0, 1, 10, 5},
        {"near a segment's second end", false, 1, 10, 10.2, 0.5, 0, 0, true, 4, 0, 1, 10, 10},
        {"no closing segment on a line", false, 1, 0, 5, 0.5, 0, 0, false, 0, 0, 0, 0, 0},
        {"resumed past part 0", false, 1, 10.3, 5, 0.5, 0, 2, false, 0, 0, 0, 0, 0},
        {"part 1 after a resumed part 0", false, 1, 4.5, 12, 0, 0, 7, true, 1, 1, 1, 4.5, 12},
        {"closing edge of an open ring", true, 0, 0.1, 5, 0.2, 0, 0, true, 1, 0, 3, 0, 5},
        {"beyond tol", true, 0, 5, 10.3, 0.2, 0, 0, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view::ClearMapViewState();
        // Only the polygon test adds the edge from the last vertex back to the first. In the open
        // ring that edge starts at vertex 3, so 3 is recorded, while a line gives no hit in such a
        // gap.
        const bool hit =
            c.polygon
                ? PointOnPolygonEdge(polygons, openRing, c.px, c.py, true, c.tol, c.startPart, c.startVertex)
                : PointNearLine(lines, twoPartLine, c.px, c.py, true, c.tol, c.startPart, c.startVertex);
        ASSERT_EQ(hit, c.hit);
        if (!hit) continue;
        EXPECT_EQ(source().Kind, 2);
        EXPECT_EQ(target().Kind, c.kind);
        EXPECT_EQ(target().Part, c.part);
        EXPECT_EQ(target().Vertex, c.vertex);
        EXPECT_DOUBLE_EQ(target().X, c.x);
        EXPECT_DOUBLE_EQ(target().Y, c.y);
    }
}

TEST_F(SpatialFeatureTests, PointInPolygonCountsParityOverAllRings) {
    // The strict result is false for a point within tol of the outline, even from inside: at 0.5
    // from the edge with tol 0.5 it is false, at 0.51 true. The other result also accepts points
    // outside within tol. In the hole a ray meets both rings once, two crossings make an even
    // count, and the point is outside whatever order the rings are listed in.
    struct Case {
        const char* what;
        long feature;
        double px, py, tol;
        bool in, inOrOn;
    } cases[] = {
        {"inside", square, 5, 5, 0, true, true},
        {"on an edge", square, 0, 5, 0, false, true},
        {"within tol of an edge", square, 0.5, 5, 0.5, false, true},
        {"just beyond tol inside", square, 0.51, 5, 0.5, true, true},
        {"outside within tol", square, -0.5, 5, 0.5, false, true},
        {"in the hole (hole listed first)", holed, 5, 5, 0, false, false},
        {"between hole and outer ring", holed, 2, 5, 0, true, true},
        {"diamond centre: the vertex at the ray's height counts once", diamond, 0, 0, 0, true, true},
        {"left of the diamond at a vertex's height", diamond, -2, 0, 0, false, false},
        {"closing edge of an open ring", openRing, 0, 5, 0, false, true},
        {"no parts", noParts, 0, 0, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointInPolygon(polygons, c.feature, c.px, c.py, c.tol), c.in);
        EXPECT_EQ(PointInOrOnPolygon(polygons, c.feature, c.px, c.py, c.tol), c.inOrOn);
    }
}

TEST_F(SpatialFeatureTests, SegmentNearAPointExchangesTheKinds) {
    view::ClearMapViewState();
    // A is the segment (0, 0)-(10, 0) and B the stored point (4, 0.5). They are 0.5 apart, so tol
    // 1 hits and the 0.4 used below misses.
    ASSERT_TRUE(SegNearPoint(points, point, 0, 0, 10, 0, true, 1, 0));
    EXPECT_EQ(source().Kind, 1) << "the contact lies between A's ends";
    EXPECT_EQ(target().Kind, 2) << "B's point is a vertex";
    // The recorded place is (4, 0), the nearest point on A, and not B's own position.
    EXPECT_DOUBLE_EQ(target().X, 4);
    EXPECT_DOUBLE_EQ(target().Y, 0);
    EXPECT_EQ(target().Layer, points);
    EXPECT_EQ(target().Feature, point);
    EXPECT_EQ(target().Vertex, 0);
    EXPECT_FALSE(SegNearPoint(points, point, 0, 0, 10, 0, true, 1, 1)) << "start index must be 0";
    EXPECT_FALSE(SegNearPoint(points, point, 0, 0, 10, 0, true, 0.4, 0));

    // Near A's second end, and the multipoint's index is the vertex.
    view::ClearMapViewState();
    // A ends at (9, 1.2), which is 0.2 above vertex 2 at (9, 1). Kind 4 stands for a segment's
    // second end, and the recorded place is that end.
    ASSERT_TRUE(SegNearMultipoint(multipoints, multipoint, 9, 3, 9, 1.2, true, 0.5, 0));
    EXPECT_EQ(source().Kind, 4);
    EXPECT_EQ(target().Kind, 2);
    EXPECT_EQ(target().Vertex, 2);
    EXPECT_DOUBLE_EQ(target().Y, 1.2);
    // Starting at index 3 skips the matching vertex, and the one left, (5, 5), is more than 4
    // away.
    EXPECT_FALSE(SegNearMultipoint(multipoints, multipoint, 9, 3, 9, 1.2, true, 0.5, 3));
}

TEST_F(SpatialFeatureTests, SegmentAgainstLinesAndEdges) {
    // Intersects: B's segment first, so the target kind is about B and the source kind about A.
    view::ClearMapViewState();
    // The two segments meet at (5, 0), between the ends of both, so each side gets kind 1.
    ASSERT_TRUE(SegIntersectsPolyline(lines, twoPartLine, 5, -1, 5, 1, true, 0, 0, 0));
    EXPECT_EQ(target().Kind, 1);
    EXPECT_EQ(source().Kind, 1);
    EXPECT_EQ(target().Part, 0);
    EXPECT_EQ(target().Vertex, 0);
    EXPECT_FALSE(SegIntersectsPolyline(lines, twoPartLine, 5, -1, 5, 1, true, 0, 0, 1)) << "resumed past it";
    // A starts at (10.05, 5), only 0.05 to the right of the segment at x = 10, so it meets that
    // segment by tolerance alone.
    ASSERT_TRUE(SegIntersectsPolyline(lines, twoPartLine, 10.05, 5, 12, 5, true, 0.1, 0, 0));
    EXPECT_EQ(source().Kind, 2) << "A's first end lies within tol of the meeting point";
    EXPECT_TRUE(SegIntersectsPolygon(polygons, openRing, -1, 5, 0, 5, false, 0, 0, 0)) << "closing edge";

    // Crossing: strict, no shared X rejection, touching does not count.
    EXPECT_TRUE(SegCrossesPolyline(lines, twoPartLine, 3, 11, 4, 14, 0, 0)) << "crosses part 1 at y = 12";
    EXPECT_FALSE(SegCrossesPolyline(lines, twoPartLine, 2, 12, 4, 12, 0, 0)) << "runs along part 1";
    EXPECT_FALSE(SegCrossesPolyline(lines, twoPartLine, 3, 16, 5, 16, 0, 0)) << "ends on part 1";
    // The segment leaves the square through x = 10 at y = 5, clear of the corners.
    EXPECT_TRUE(SegCrossesPolygon(polygons, square, 5, 5, 15, 5, 0, 0, 0));
    // The segment does enter the square, but only through the corner (0, 0), so it crosses neither
    // of the two edges that meet there.
    EXPECT_FALSE(SegCrossesPolygon(polygons, square, -5, -5, 5, 5, 0, 0, 0)) << "through a vertex";
    // Each later intersection overwrites the record, even when the result is false. Edge 0 meets
    // the segment at its first end and edge 3 at its second, so kind 4 remains and not 2.
    EXPECT_EQ(target().Kind, 4) << "the last intersection met is recorded: (0, 0) as the end of edge 3";
    // The segment passes the edge by only 0.05, which is within the tolerance of 0.1 and so counts
    // as touching.
    EXPECT_FALSE(SegCrossesPolygon(polygons, square, 5, 5, 10.05, 5, 0.1, 0, 0)) << "ends within tol";
    // The multipoint's closed chain: from index 3 only the closing segment (5, 5)-(0, 0) is left.
    EXPECT_TRUE(SegCrossesMultipointSegs(multipoints, multipoint, 2, 0, 2, 4, 3));
    // Index 4 is past the last of the four points, so no segment is left to test.
    EXPECT_FALSE(SegCrossesMultipointSegs(multipoints, multipoint, 2, 0, 2, 4, 4));
    // At x = 2 the chain runs at y = 2, and this segment already stops at y = 1.
    EXPECT_FALSE(SegCrossesMultipointSegs(multipoints, multipoint, 2, 0, 2, 1, 0));
}

TEST_F(SpatialFeatureTests, SegmentInsideTestsOnHolesAndConcavePolygons) {
    // The three results widen from left to right: wherever one is true, those after it are true as
    // well. Ends alone do not decide: in the C both lie inside the arms, yet the middle runs
    // through the gap between y = 3 and 7. Touching the outline from outside is enough for the
    // partly result, while a segment wholly in the hole has no contact and gives false three
    // times.
    struct Case {
        const char* what;
        long feature;
        double x1, y1, x2, y2, tol;
        bool in, inOrOn, partly;
    } cases[] = {
        {"inside", square, 2, 2, 8, 8, 0, true, true, true},
        {"across the C's gap, ends in both arms", cShape, 8, 1, 8, 9, 0, false, false, true},
        {"along the C's back, on its outline", cShape, 0, 2, 0, 8, 0, false, true, true},
        {"one end on an edge, the other inside", square, 0, 5, 5, 5, 0, false, true, true},
        {"outside, one end on an edge", square, -5, 5, 0, 5, 0, false, false, true},
        {"outside, not touching", square, -5, 5, -1, 5, 0, false, false, false},
        {"crossing out", square, 5, 5, 15, 5, 0, false, false, true},
        {"across the hole", holed, 2, 5, 8, 5, 0, false, false, true},
        {"inside the hole", holed, 4.5, 5, 5.5, 5, 0, false, false, false},
        {"inside, ends within tol of the edge", square, 0.05, 5, 9.95, 5, 0.1, false, true, true},
        {"no parts", noParts, 0, 0, 1, 1, 100, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Recording is switched off here and in the partly test, so the table checks nothing but
        // the results.
        EXPECT_EQ(SegInPolygon(polygons, c.feature, c.x1, c.y1, c.x2, c.y2, false, c.tol), c.in);
        EXPECT_EQ(SegInOrOnPolygon(polygons, c.feature, c.x1, c.y1, c.x2, c.y2, c.tol), c.inOrOn);
        EXPECT_EQ(SegPartlyInPolygon(polygons, c.feature, c.x1, c.y1, c.x2, c.y2, false, c.tol), c.partly);
    }
    // SegInPolygon records the intersection that makes it False.
    view::ClearMapViewState();
    // Recording is on this time. The segment leaves the square at (10, 5), and only the
    // coordinates are stored, so the layer keeps the 0 it got when the state was cleared.
    EXPECT_FALSE(SegInPolygon(polygons, square, 5, 5, 15, 5, true, 0));
    EXPECT_DOUBLE_EQ(target().X, 10);
    EXPECT_EQ(target().Layer, 0) << "no feature fields";
}

// The other arguments would give a hit on a real feature, for instance (5, 5) inside the square or
// a tolerance of 100. The false therefore comes from the index alone, whether it is past the end,
// zero or an absent layer.
TEST_F(SpatialFeatureTests, IndexesThatNameNothingGiveFalse) {
    EXPECT_FALSE(PointInOrOnPolygon(polygons, 99, 5, 5, 0));
    EXPECT_FALSE(PointNearLine(lines, 0, 0, 0, false, 100, 0, 0));
    EXPECT_FALSE(SegIntersectsPolygon(77, 1, 0, 0, 1, 1, false, 100, 0, 0));
}
