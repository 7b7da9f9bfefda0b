// Triangle measures, plane clipping, the triangle at a point and the height on it.
#include "surface_fixture.h"

#include "terrain/triangle_measures.h"

#include <cmath>

namespace surface_test {
namespace {

using TriangleMeasuresTest = SurfaceFixture;

// One triangle over three points, scale 1.
void oneTriangle(Xyz a, Xyz b, Xyz c) {
    // Fills the shared state by hand, without a layer or the stages. Points and triangles are
    // numbered from 1, so entry 0 of both lists is an empty filler. Heights are narrowed to float,
    // as the points store them.
    auto& s = terrain::SurfaceState;
    s.SurfaceScale = 1;
    s.SurfacePoints = {{},
                       {a.x, a.y, static_cast<float>(a.z)},
                       {b.x, b.y, static_cast<float>(b.z)},
                       {c.x, c.y, static_cast<float>(c.z)}};
    s.SurfacePointCount = 3;
    s.SurfaceTriangles = {{}, {1, 2, 3}};
    s.SurfaceTriangleCount = 1;
}

TEST_F(TriangleMeasuresTest, PartsOnEachSideOfThePlane) {
    // Heights of the three corners, the plane, and the side to keep: 1 for the part above, -1 for
    // the part below. A negative volume or meanZ means that the value is not compared for that
    // case.
    struct Case {
        const char* name;
        std::array<double, 3> z;
        float plane;
        int side;
        double area2D, area3D, volume, meanZ;
    };
    // The corners (0, 0, 0), (1, 0, 0) and (0, 1, 3) span a sloping area of half the square root
    // of 10, against a plan area of 0.5.
    const double r10 = std::sqrt(10.0);
    // In "peak above 1" the cut leaves (3 - 1) / 3 = 2/3 of each side, so the plan area is 0.5 *
    // 4/9 = 2/9. The kept corners have heights 3, 1 and 1, a mean of 5/3, and the volume is the
    // mean height over the plane times the plan area.
    const Case cases[] = {
        {"flat above -1", {0, 0, 0}, -1, 1, 0.5, 0.5, 0.5, 0},
        // Only the corner of height 3 is kept: the part runs to the crossings at (0, 1/3) and (2/3, 1/3).
        {"peak above 1", {0, 0, 3}, 1, 1, 2.0 / 9, 2 * r10 / 9, (5.0 / 3 - 1) * 2.0 / 9, 5.0 / 3},
        // The rest: two triangles whose mean heights are averaged plainly.
        {"peak below 1", {0, 0, 3}, 1, -1, 0.5 - 2.0 / 9, 0.5 * r10 - 2 * r10 / 9, -1, -1},
        {"wholly below, side 1", {0, 0, 0}, 2, 1, 0, 0, 0, 0},
        {"wholly below, side -1", {0, 0, 0}, 2, -1, 0.5, 0.5, 1, 0},
        {"two corners on the plane, side 1", {1, 1, 4}, 1, 1, 0.5, 0.5 * r10, 0.5, 2},
        {"two corners on the plane, side -1", {1, 1, 4}, 1, -1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plan triangle is the same in each case, with an area of 0.5; only the heights vary.
        oneTriangle({0, 0, c.z[0]}, {1, 0, c.z[1]}, {0, 1, c.z[2]});
        terrain::TrianglePartMeasures(1, c.plane, c.side);
        const terrain::TriangleMeasuresRecord& m = terrain::SurfaceState.TriangleMeasures;
        EXPECT_NEAR(m.Area2D, c.area2D, 1e-12);
        EXPECT_NEAR(m.Area3D, c.area3D, 1e-6);
        if (c.volume >= 0) {
            EXPECT_NEAR(m.Volume, c.volume, 1e-6);
        }
        if (c.meanZ >= 0) {
            EXPECT_NEAR(m.MeanZ, c.meanZ, 1e-6);
        }
        // Holds for both sides: the part below a plane also counts as a positive volume, as in
        // "wholly below, side -1", where 2 * 0.5 gives 1.
        EXPECT_GE(m.Volume, 0);
    }
    oneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 3});
    // The mean of 0, 0 and 3, with no plane involved.
    EXPECT_EQ(terrain::TriangleMeanZ(1), 1);
}

TEST_F(TriangleMeasuresTest, HeightOnTriangleIsTheLinearInterpolant) {
    // Corners, scan lines through corners and inner points, against qhull's linear interpolation
    // over the same (Delaunay) triangles.
    const std::vector<Xyz> points = randomPoints(11, 40, 1000, false);
    runStages(addPointLayer("heights.shp", points), terrain::MethodDelaunay);
    const auto& s = terrain::SurfaceState;
    std::vector<std::pair<double, double>> queries;
    // Takes every third triangle, with three queries for each: a corner, the centroid and a point
    // on a scan line.
    for (long t = 1; t <= s.SurfaceTriangleCount; t += 3) {
        const terrain::SurfaceTriangle& tri = s.SurfaceTriangles[static_cast<std::size_t>(t)];
        const terrain::SurfacePoint &a = s.SurfacePoints[static_cast<std::size_t>(tri.A)],
                                    &b = s.SurfacePoints[static_cast<std::size_t>(tri.B)],
                                    &c = s.SurfacePoints[static_cast<std::size_t>(tri.C)];
        queries.push_back({a.X, a.Y});
        queries.push_back({(a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3});
        // On the scan line through the corner of middle Y, halfway to the opposite edge.
        std::array<const terrain::SurfacePoint*, 3> byY{&a, &b, &c};
        // The lowest and highest corners of a triangle with an area differ in Y, so the division
        // below is by a nonzero height.
        std::sort(byY.begin(), byY.end(), [](auto* p, auto* q) { return p->Y < q->Y; });
        const terrain::SurfacePoint &lo = *byY[0], &mid = *byY[1], &hi = *byY[2];
        // Where the scan line meets the long edge. With lo at (0, 0), hi at (10, 10) and mid at
        // (8, 4) it is x = 4, and the query goes to x = 6.
        const double xOpposite = lo.X + (hi.X - lo.X) * (mid.Y - lo.Y) / (hi.Y - lo.Y);
        queries.push_back({(mid.X + xOpposite) / 2, mid.Y});
    }
    std::ostringstream json;
    // Seventeen digits carry a double through text unchanged. The heights are sent as floats, so
    // that the oracle interpolates the same values as the surface.
    json.precision(17);
    json << "{\"points\": [";
    for (std::size_t k = 0; k < points.size(); ++k)
        json << (k ? "," : "") << "[" << points[k].x << "," << points[k].y << ","
             << static_cast<float>(points[k].z) << "]";
    json << "], \"queries\": [";
    for (std::size_t k = 0; k < queries.size(); ++k)
        json << (k ? "," : "") << "[" << queries[k].first << "," << queries[k].second << "]";
    json << "]}";
    // The oracle answers with one number per query, in the order sent. The queries come from
    // surface coordinates and the points from the layer's, so the comparison relies on the two
    // being equal.
    std::istringstream expected(oracle("interp", json.str()));
    for (const auto& [x, y] : queries) {
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
        double want = 0;
        expected >> want;
        const long t = terrain::FindTriangleAt(x, y);
        // Zero means that no triangle was found, and there would be no height to ask for.
        ASSERT_GT(t, 0);
        EXPECT_NEAR(terrain::HeightOnTriangle(x, y, t), want, 1e-3);
    }
}

TEST_F(TriangleMeasuresTest, PointOnASharedEdgeBelongsToTheFirstTriangle) {
    // Eight triangles; 3 and 7 share the edge (10, 0)-(10, 10).
    auto& s = terrain::SurfaceState;
    s.SurfacePoints = {{},         {0, 0, 0},   {10, 0, 1},  {10, 10, 2},
                       {20, 0, 3}, {50, 50, 4}, {60, 50, 5}, {50, 60, 6}};
    s.SurfacePointCount = 7;
    // The six fillers all lie on the far points 5, 6 and 7, away from the queries, so only
    // triangles 3 and 7 can be hit.
    s.SurfaceTriangles = {{},        {5, 6, 7}, {5, 6, 7}, {1, 2, 3}, {5, 6, 7},
                          {5, 6, 7}, {5, 6, 7}, {2, 4, 3}, {5, 6, 7}};
    s.SurfaceTriangleCount = 8;
    // The point lies on the border of both triangles and the lower number wins. The next query is
    // strictly inside triangle 7, and the last lies left of everything, which gives 0.
    EXPECT_EQ(terrain::FindTriangleAt(10, 5), 3);
    EXPECT_EQ(terrain::FindTriangleAt(15, 2), 7);
    EXPECT_EQ(terrain::FindTriangleAt(-1, 5), 0);
    // Halfway along the edge from height 1 at (10, 0) to height 2 at (10, 10).
    EXPECT_EQ(terrain::HeightOnTriangle(10, 5, 3), 1.5);
}

} // namespace
} // namespace surface_test
