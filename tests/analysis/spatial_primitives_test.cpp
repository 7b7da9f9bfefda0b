// The numeric primitives: inclusive tolerances, the snapping rule's preference for ends, kind codes,
// the ray step's half-open rule, the strict crossing and the parallel cases.
#include "analysis/spatial_orientation.h"
#include "analysis/spatial_primitives.h"
#include "spatial_fixture.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

using namespace analysis;
using spatial_testing::Parts;
using spatial_testing::SpatialFixture;

namespace {

// End 1 and end 2 are not interchangeable: the tables below expect kind 2 for a contact at the
// first end and kind 4 at the second.
struct Seg {
    double x1, y1, x2, y2;
};

class SpatialPrimitives : public SpatialFixture {};

// The lines spatial_oracle.py prints for a mode, a seed and a count of cases.
std::istringstream oracleLines(const std::string& arguments) {
    // A failed run is reported here without stopping the test, since a function that returns a
    // value cannot use a fatal ASSERT. The caller's loop then reads whatever was printed, so its
    // own count check is what notices short output.
    int exitCode = 0;
    const std::string out = testing_support::runCommand(
        "/usr/bin/python3 " VEXIL_SOURCE_DIR "/tests/analysis/spatial_oracle.py " + arguments, &exitCode);
    EXPECT_EQ(exitCode, 0);
    return std::istringstream(out);
}

} // namespace

TEST_F(SpatialPrimitives, PointNearSegmentIsInclusiveAndTreatsAZeroSegmentAsItsVertex) {
    // The limits are met exactly by whole numbers. (13, 4) lies 3 and 4 from the end (10, 0), so
    // its distance is 5 and tol 5 accepts it; the zero-length rows use the same triangle from (0,
    // 0), where 4.9 refuses it.
    struct Case {
        const char* what;
        double px, py;
        Seg s;
        double tol;
        bool near;
    } cases[] = {
        {"exactly tol from the interior", 5, 2, {0, 0, 10, 0}, 2, true},
        {"just beyond tol", 5, 2.000001, {0, 0, 10, 0}, 2, false},
        {"on the segment, tol 0", 5, 0, {0, 0, 10, 0}, 0, true},
        {"on the line beyond the end, tol 0", 11, 0, {0, 0, 10, 0}, 0, false},
        {"beyond the end, the nearer end decides", 13, 4, {0, 0, 10, 0}, 5, true},
        {"zero-length segment within tol", 3, 4, {0, 0, 0, 0}, 5, true},
        {"zero-length segment beyond tol", 3, 4, {0, 0, 0, 0}, 4.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointNearSegment(c.px, c.py, c.s.x1, c.s.y1, c.s.x2, c.s.y2, c.tol), c.near);
    }
}

TEST_F(SpatialPrimitives, SnapPointToSegmentPrefersAnEndAndRecordsItsKind) {
    // The end decides when it is at most tol farther away than the foot, and the hit then depends
    // on the end's own distance. For (5, 0.5) the end is 5.02 away and 5.02 - 0.5 > 1, so the foot
    // (5, 0) is taken with kind 1. For (0.3, 0.5) the end is 0.58 away, only 0.08 more than the
    // foot, so (0, 0) is taken with kind 2.
    struct Case {
        const char* what;
        double px, py;
        Seg s;
        double tol;
        bool hit;
        int kind;
        double x, y;
    } cases[] = {
        // 1.2 - 0.5 <= 1: the end decides, and it is 1.2 away.
        {"foot near, end almost as near but beyond tol", 1.0909, 0.5, {0, 0, 10, 0}, 1, false, 0, 0, 0},
        {"foot well inside", 5, 0.5, {0, 0, 10, 0}, 1, true, 1, 5, 0},
        {"end almost as near as the foot", 0.3, 0.5, {0, 0, 10, 0}, 1, true, 2, 0, 0},
        {"beyond the first end", -0.5, 0, {0, 0, 10, 0}, 1, true, 2, 0, 0},
        {"beyond the second end", 10.5, 0.2, {0, 0, 10, 0}, 1, true, 4, 10, 0},
        {"equally far from both ends: P1", 5, 0.1, {0, 0, 10, 0}, 6, true, 2, 0, 0},
        {"zero-length segment", 0.5, 0, {3, 0, 3, 0}, 3, true, 2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view::ClearMapViewState();
        // An arbitrary marker: it shows that a snap leaves the layer of the record alone, on a hit
        // and on a miss.
        target().Layer = 77;
        EXPECT_EQ(SnapPointToSegment(c.px, c.py, c.s.x1, c.s.y1, c.s.x2, c.s.y2, true, c.tol), c.hit);
        EXPECT_EQ(target().Layer, 77) << "only the kinds and the point are written";
        // On a miss the row's kind and point are only fillers; what counts is that the cleared
        // kind stays 0.
        if (!c.hit) {
            EXPECT_EQ(target().Kind, 0);
            continue;
        }
        // The source side stands for the point itself, so its kind is 2 whichever place on the
        // segment was hit.
        EXPECT_EQ(source().Kind, 2);
        EXPECT_EQ(target().Kind, c.kind);
        EXPECT_DOUBLE_EQ(target().X, c.x);
        EXPECT_DOUBLE_EQ(target().Y, c.y);
    }
    // PointNearSegment is true where the snapping rule lets the far end decide.
    EXPECT_TRUE(PointNearSegment(1.0909, 0.5, 0, 0, 10, 0, 1));
    // The last row left a kind in the target, so without clearing it the check for 0 below would
    // fail.
    view::ClearMapViewState();
    EXPECT_TRUE(SnapPointToSegment(5, 0.5, 0, 0, 10, 0, false, 1));
    EXPECT_EQ(target().Kind, 0) << "no record without record";
}

TEST_F(SpatialPrimitives, SnapPointToPartSegmentClosesPolygonPartsOnly) {
    // The first vertex is not repeated at the end, so the edge from vertex 3 back to vertex 0
    // exists only if the function supplies it.
    const Parts ring = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    // In the shapefile format type 3 is a polyline and type 5 a polygon. Each layer gets the ring
    // as its only feature, number 1 in the calls below.
    const long lines = addLayer(3), polygons = addLayer(5);
    addFeature(lines, ring);
    addFeature(polygons, ring);
    // (0, 5) lies on the closing edge (0, 10)-(0, 0) of the polygon, 5 from vertex 3 of the line.
    EXPECT_TRUE(SnapPointToPartSegment(polygons, 1, 0, 3, 0, 5, false, 0.1));
    EXPECT_FALSE(SnapPointToPartSegment(lines, 1, 0, 3, 0, 5, false, 0.1));
    // On the line, index 3 has no following vertex and acts as that vertex alone: (0, 9.95) is
    // 0.05 from (0, 10), within 0.1.
    EXPECT_TRUE(SnapPointToPartSegment(lines, 1, 0, 3, 0, 9.95, false, 0.1));
    EXPECT_TRUE(SnapPointToPartSegment(lines, 1, 0, 0, 5, 0, false, 0));
    // The query point is a vertex of the ring and tol is 100, so only the index check can refuse
    // these calls. Valid starts are 0 to 3. The same holds for the absent feature 2 and the absent
    // part 1 below, as parts count from 0.
    for (long bad : {-1L, 4L})
        EXPECT_FALSE(SnapPointToPartSegment(polygons, 1, 0, bad, 0, 0, false, 100));
    EXPECT_FALSE(SnapPointToPartSegment(polygons, 2, 0, 0, 0, 0, false, 100));
    EXPECT_FALSE(SnapPointToPartSegment(polygons, 1, 1, 0, 0, 0, false, 100));
}

// With Y upwards, -1 means left of the direction from the first to the second line point, and 1
// means right. In the far case the point is 1e-6 above the diagonal; products of the raw
// coordinates are near 2.5e17, where doubles are 32 apart, so such an offset would vanish unless
// differences are taken first.
TEST_F(SpatialPrimitives, PointSideAndRayStep) {
    EXPECT_EQ(PointSideOfLine(0, 1, 0, 0, 1, 0), -1);
    EXPECT_EQ(PointSideOfLine(0, -1, 0, 0, 1, 0), 1);
    EXPECT_EQ(PointSideOfLine(5, 0, 0, 0, 1, 0), 0);
    // Far from the origin the sign still comes out of the differences.
    EXPECT_EQ(PointSideOfLine(5e8 + 0.5, 5e8 + 0.5 + 1e-6, 5e8, 5e8, 5e8 + 1, 5e8 + 1), -1);

    // The ray runs towards larger X, and an edge counts when exactly one of its ends is strictly
    // above it. Thus a ray through a vertex between a rising pair of edges counts one of them, not
    // both, which keeps an even-odd count right. For (0, 0) and the edge (1, 0)-(1, 2) only the
    // upper end is above, and 1 > 0, so it crosses.
    struct Case {
        const char* what;
        double px, py;
        Seg e;
        bool crosses;
    } cases[] = {
        {"lower end at the ray's height counts as below", 0, 0, {1, 0, 1, 2}, true},
        {"both ends at or below the ray", 0, 2, {1, 0, 1, 2}, false},
        {"crossing left of the point", 2, 1, {1, 0, 1, 2}, false},
        {"horizontal edge through the point", 0, 0, {-1, 0, 5, 0}, false},
        {"crossing exactly at the point is not right of it", 1, 1, {1, 0, 1, 2}, false},
        {"downward edge", 0, 1, {3, 2, 3, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RayCrossesEdge(c.px, c.py, c.e.x1, c.e.y1, c.e.x2, c.e.y2), c.crosses);
    }
}

TEST_F(SpatialPrimitives, SegmentsCrossOnlyThroughBothInteriors) {
    // Contacts at an end and overlaps are refused here, though the tolerant test below reports
    // them even at tolerance 0. In the row for segments apart, the lines do meet at (1.5, 1.5),
    // but outside both segments.
    struct Case {
        const char* what;
        Seg a, b;
        bool cross;
    } cases[] = {
        {"diagonals sharing X and Y values", {0, 0, 2, 2}, {0, 2, 2, 0}, true},
        {"skew crossing", {0, 0, 2, 2}, {0.5, 1.8, 2.5, 0.1}, true},
        {"touching at a common end", {0, 0, 2, 2}, {2, 2, 3, 0}, false},
        {"an end on the other's interior", {0, 0, 2, 0}, {1, 0, 1, 3}, false},
        {"collinear overlap", {0, 0, 4, 0}, {1, 0, 6, 0}, false},
        {"parallel", {0, 0, 4, 0}, {0, 1, 4, 1}, false},
        {"apart", {0, 0, 1, 1}, {3, 0, 4, -1}, false},
        {"crossing with B reversed", {0, 0, 2, 2}, {2, 0, 0, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SegmentsCross(c.a.x1, c.a.y1, c.a.x2, c.a.y2, c.b.x1, c.b.y1, c.b.x2, c.b.y2), c.cross);
        // Swapping A and B must not change the answer, so each row is run both ways.
        EXPECT_EQ(SegmentsCross(c.b.x1, c.b.y1, c.b.x2, c.b.y2, c.a.x1, c.a.y1, c.a.x2, c.a.y2), c.cross);
    }
}

TEST_F(SpatialPrimitives, SegIntersectTolWidensBothBoxesAndRecordsKindsPerSegment) {
    struct Case {
        const char* what;
        Seg a, b;
        double tol;
        bool hit;
        int targetKind, sourceKind; // about A and about B
        double x, y;
    } cases[] = {
        {"B passes just beyond A's second end", {0, 0, 1, 0}, {1.05, -1, 1.05, 1}, 0.1, true, 4, 1, 1.05, 0},
        {"the same gap with tol 0", {0, 0, 1, 0}, {1.05, -1, 1.05, 1}, 0, false, 0, 0, 0, 0},
        {"gap exactly tol (inclusive)", {0, 0, 1, 0}, {1.5, -1, 1.5, 1}, 0.5, true, 4, 1, 1.5, 0},
        {"crossing at B's first end", {0, 0, 4, 0}, {2, 0, 2, 3}, 0, true, 1, 2, 2, 0},
        {"crossing near A's first end", {0, 0, 4, 0}, {0.05, -1, 0.05, 1}, 0.1, true, 2, 1, 0.05, 0},
        {"collinear overlap meets at B's first end", {0, 0, 4, 0}, {1, 0, 6, 0}, 1, true, 2, 2, 1, 0},
        {"parallel within tol", {0, 0, 4, 0}, {0, 0.1, 4, 0.1}, 1, false, 0, 0, 0, 0},
        // Exact contact at tolerance 0, where the lines' rounded meeting point would fall outside
        // a box: a shared vertex, a vertex inside the other segment, a shared edge run backwards.
        {"shared vertex of a bend",
         {13.436, 84.743, 76.377, 25.507},
         {76.377, 25.507, 49.544, 44.949},
         0,
         true,
         4,
         2,
         76.377,
         25.507},
        {"vertex on the other segment", {0.1, 0.1, 0.7, 0.7}, {0.3, 0.3, 5.3, 1.9}, 0, true, 1, 2, 0.3, 0.3},
        {"shared edge, opposite directions",
         {0.1, 0.2, 0.7, 0.9},
         {0.7, 0.9, 0.1, 0.2},
         0,
         true,
         4,
         2,
         0.7,
         0.9},
        {"collinear, apart", {0, 0, 1, 1}, {2, 2, 3, 3}, 0, false, 0, 0, 0, 0},
        {"on the line beyond the end", {0.1, 0.1, 0.7, 0.7}, {0.9, 0.9, 0.9, 2}, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both kinds and the point are compared for misses too, so a row expecting zeros relies on
        // this reset and on a miss writing nothing.
        view::ClearMapViewState();
        EXPECT_EQ(
            SegIntersectTol(c.a.x1, c.a.y1, c.a.x2, c.a.y2, c.b.x1, c.b.y1, c.b.x2, c.b.y2, true, c.tol),
            c.hit);
        EXPECT_EQ(target().Kind, c.targetKind);
        EXPECT_EQ(source().Kind, c.sourceKind);
        EXPECT_DOUBLE_EQ(target().X, c.x);
        EXPECT_DOUBLE_EQ(target().Y, c.y);
    }
}

TEST_F(SpatialPrimitives, LineIntersectionOfParallelLinesIsTheOrigin) {
    const MapPoint crossing = LineIntersection(0, 0, 2, 2, 0, 2, 2, 0);
    EXPECT_DOUBLE_EQ(crossing.X, 1);
    EXPECT_DOUBLE_EQ(crossing.Y, 1);
    // Both lines run in direction (1, 1), so there is no single crossing. A real crossing at (0,
    // 0) would give the same result, so the returned point alone cannot tell a caller that the
    // lines are parallel.
    const MapPoint parallel = LineIntersection(0, 0, 1, 1, 5, 0, 6, 1);
    EXPECT_EQ(parallel.X, 0);
    EXPECT_EQ(parallel.Y, 0);
}

TEST_F(SpatialPrimitives, PointNearSegmentAgreesWithShapelyDistance) {
    // The skip has to come before the oracle is run, because a command that cannot start would be
    // counted as a failure.
    if (!testing_support::haveTool("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    std::istringstream lines = oracleLines("near 20261214 3000");
    // Each row holds the point, the segment's two ends and the tolerance, in the argument order of
    // PointNearSegment.
    double v[7];
    int answer = 0, count = 0, nearCount = 0;
    while (lines >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6] >> answer) {
        ++count;
        nearCount += answer;
        EXPECT_EQ(PointNearSegment(v[0], v[1], v[2], v[3], v[4], v[5], v[6]), answer == 1)
            << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << " " << v[4] << " " << v[5] << " " << v[6];
    }
    // The loop ends quietly at the first value it cannot read, so without this check empty output
    // would pass.
    EXPECT_GT(count, 2900);
    EXPECT_GT(nearCount, 200) << "both answers are exercised";
}

// Nearly parallel segments at map coordinates (a piece's cut edge against its cutting line): the
// contact lies on both segments, where rational arithmetic puts the crossing, not where the rounded
// line equations meet (kilometres away).
TEST_F(SpatialPrimitives, NearlyParallelCrossingsLieOnBothSegmentsWhereTheExactCrossingIs) {
    if (!testing_support::haveTool("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    std::istringstream lines = oracleLines("crossings 20261215 2000");
    // Values 0 to 3 are segment A, 4 to 7 segment B, and 8 and 9 the expected crossing.
    double v[10];
    int count = 0;
    while (lines >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6] >> v[7] >> v[8] >> v[9]) {
        ++count;
        const ExactContact c = exactSegmentContact(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        // This is fatal because the coordinates below mean nothing without a contact.
        ASSERT_TRUE(c.found) << count;
        const double scale = std::max(std::fabs(v[8]), std::fabs(v[9]));
        // The allowance is about two rounding steps at the larger coordinate: for 5e6 it is 2e-9,
        // while neighbouring doubles there are about 9e-10 apart.
        EXPECT_LE(std::fabs(c.X - v[8]), 4e-16 * scale) << count;
        EXPECT_LE(std::fabs(c.Y - v[9]), 4e-16 * scale) << count;
        // The contact must lie in the overlap of both boxes, from the larger of the lower limits
        // to the smaller of the upper ones. No slack is given, unlike in the comparison with the
        // crossing.
        EXPECT_GE(c.X, std::max(std::min(v[0], v[2]), std::min(v[4], v[6])));
        EXPECT_LE(c.X, std::min(std::max(v[0], v[2]), std::max(v[4], v[6])));
        EXPECT_GE(c.Y, std::max(std::min(v[1], v[3]), std::min(v[5], v[7])));
        EXPECT_LE(c.Y, std::min(std::max(v[1], v[3]), std::max(v[5], v[7])));
        // The recording test hands the same point on.
        view::ClearMapViewState();
        ASSERT_TRUE(SegIntersectTol(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], true, 0));
        EXPECT_EQ(target().X, c.X);
        EXPECT_EQ(target().Y, c.Y);
    }
    EXPECT_EQ(count, 2000);
}

// Points taken along edges in double arithmetic lie on the edge or one rounding step beside it (a
// line's end on a census tract's outline). At tolerance 0 the ray step and the contact test give
// what rational arithmetic gives, on either side however near.
TEST_F(SpatialPrimitives, PointsOneRoundingStepBesideAnEdgeAreOnTheirExactSide) {
    if (!testing_support::haveTool("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    std::istringstream lines = oracleLines("beside 20261216 3000");
    double v[6];
    int ray = 0, on = 0, count = 0, crossing = 0, onCount = 0;
    while (lines >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> ray >> on) {
        ++count;
        crossing += ray;
        onCount += on;
        // Seventeen digits identify a double exactly; the stream's usual six would hide the
        // rounding step that the case is about.
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << v[0] << " " << v[1] << " " << v[2] << " "
                                        << v[3] << " " << v[4] << " " << v[5]);
        EXPECT_EQ(RayCrossesEdge(v[0], v[1], v[2], v[3], v[4], v[5]), ray == 1);
        EXPECT_EQ(PointNearSegment(v[0], v[1], v[2], v[3], v[4], v[5], 0), on == 1);
        // At tolerance 0 the preference for ends cannot turn a contact into a miss: an end
        // replaces the foot only if it is no farther away. So both functions must agree here,
        // unlike in the tolerance 1 case above.
        EXPECT_EQ(SnapPointToSegment(v[0], v[1], v[2], v[3], v[4], v[5], false, 0), on == 1);
    }
    EXPECT_EQ(count, 3000);
    EXPECT_GT(crossing, 1000) << "both sides are exercised";
    EXPECT_GT(onCount, 200) << "exact contacts are exercised";
}
