// The point set: scale, the features taken, heights, ring closing vertices and repeats.
#include "surface_fixture.h"

#include "model/selection_bits.h"
#include "terrain/triangulation.h"
#include "view/message_log.h"

#include <cmath>
#include <limits>

namespace surface_test {
namespace {

using PointSetTest = SurfaceFixture;

TEST_F(PointSetTest, ScaleFollowsTheGeographicBoundsInclusive) {
    struct Case {
        double x0, y0, x1, y1;
        double scale;
    } cases[] = {
        {-360, -180, 360, 180, 100000000.0}, // the bounds themselves are geographic
        {10, -20, 30, 180.5, 1.0},           // Ymax beyond 180
        {-360.5, 0, 10, 10, 1.0},
        {500000, 4000000, 500100, 4000100, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + " " + std::to_string(c.y1));
        const long l = addPointLayer("scale" + std::to_string(model::LayerCount) + ".shp",
                                     {{c.x0, c.y0, 1}, {c.x1, c.y1, 2}, {c.x0, c.y1, 3}});
        terrain::SetSurfaceScale(l);
        EXPECT_EQ(terrain::SurfaceState.SurfaceScale, c.scale);
    }
}

TEST_F(PointSetTest, CriteriaTakeSelectedOrUnselectedFeatures) {
    const long l = addPointLayer("crit.shp", {{0, 0, 1}, {100, 0, 2}, {0, 100, 3}, {100, 100, 4}});
    model::SelectFeature(l, 2);
    model::SelectFeature(l, 4);
    struct Case {
        int criteria;
        std::vector<double> heights;
    } cases[] = {{1, {1, 2, 3, 4}}, {2, {2, 4}}, {3, {1, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        runStages(l, 3, 0, c.criteria, false);
        std::vector<double> z;
        for (const Xyz& p : loadedPoints())
            z.push_back(p.z);
        EXPECT_EQ(z, c.heights);
    }
    model::ClearSelectionLyr(l);
    runStages(l, 1, 0, 2, false);
    EXPECT_EQ(terrain::SurfaceState.SurfacePointCount, 0);
    EXPECT_FALSE(model::IsLayerBusy(l));
}

TEST_F(PointSetTest, HeightsFromAFieldOrZeroWithoutZ) {
    // A text that is no number takes the height of the vertex before it.
    const long l = writeLayer("field.shp", 1, {{{0, 0, 0}}, {{10, 0, 0}}, {{0, 10, 0}}}, {"12.5", "x", "-3"});
    runStages(l, 3, 1, 1, false);
    ASSERT_EQ(loadedPoints().size(), 3u);
    EXPECT_EQ(loadedPoints()[0].z, 12.5);
    EXPECT_EQ(loadedPoints()[1].z, 12.5);
    EXPECT_EQ(loadedPoints()[2].z, -3);
    EXPECT_EQ(terrain::SurfaceState.SurfaceMinZ, -3);
    EXPECT_EQ(terrain::SurfaceState.SurfaceMaxZ, 12.5);
    runStages(l, 3, 0, 1, false);
    for (const Xyz& p : loadedPoints())
        EXPECT_EQ(p.z, 0);
}

TEST_F(PointSetTest, RingClosingVertexIsARepeatInModes1And2Only) {
    const long l = writeLayer("ring.shp", 15, {{{0, 10, 1}, {10, 10, 2}, {10, 0, 3}, {0, 0, 4}, {0, 10, 1}}});
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        runStages(l, mode, 0, 1, false);
        EXPECT_EQ(terrain::SurfaceState.SurfacePointCount, mode == 3 ? 5 : 4);
    }
}

TEST_F(PointSetTest, RepeatsAreDroppedOnlyAtEqualDistanceWithin0005) {
    // (10, 0) twice is one point; (20, 0) and (20, 0.001) lie at different distances from the
    // corner (0, 10) and both stay; (0, 0) and (10, 10) lie at equal distance but far apart.
    const long l = addPointLayer(
        "rep.shp", {{0, 10, 0}, {10, 0, 1}, {10, 0, 2}, {20, 0, 3}, {20, 0.001, 4}, {0, 0, 5}, {10, 10, 6}});
    runStages(l, 1, 0, 1, false);
    EXPECT_EQ(terrain::SurfaceState.SurfacePointCount, 6);
    // Mode 1 hands them over in rising distance from SortOrigin (0, 10).
    std::vector<double> d;
    for (const Xyz& p : loadedPoints())
        d.push_back(std::hypot(p.x, p.y - 10));
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
}

TEST_F(PointSetTest, PointsBeyondTheGridsAreRefusedWithAMessage) {
    // The triangulation's grids count cells in whole numbers: such a point overflowed them.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        float z;
        const char* cause;
    } cases[] = {
        {-1e17, 50, 1, "the point -1E+17 , 50 lies beyond 1E+15 from the origin of the coordinates"},
        {inf, 50, 1, "a point has a coordinate that is no finite number"},
        {30, std::nan(""), 1, "a point has a coordinate that is no finite number"},
        {30, 50, std::numeric_limits<float>::infinity(), "a point has a height that is no finite number"},
    };
    for (const int method : {terrain::MethodDelaunay, terrain::MethodMatrix})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.cause) + " method " + std::to_string(method));
            std::vector<Xyz> grid;
            for (int r = 3; r >= 0; --r)
                for (int k = 0; k < 4; ++k)
                    grid.push_back({1000.0 + k, 1000.0 + r, static_cast<double>(k + r)});
            const long l = addPointLayer("far" + std::to_string(model::LayerCount) + ".shp", grid, 11);
            model::ShpPart& part = model::LayerTable[l].Shape.Features[6].Parts[0];
            part.Points[0] = {c.x, c.y};
            part.Z[0] = c.z;
            view::ClearMessageLog();
            runStages(l, method);
            EXPECT_EQ(terrain::SurfaceState.SurfaceAbort, 1);
            EXPECT_EQ(terrain::SurfaceState.SurfaceAbortText,
                      std::string("No Surface has been Built : ") + c.cause);
            EXPECT_TRUE(logHas(std::string(" *** Sorry : ") + c.cause + " , Loading Points of Layer " +
                               model::LayerTable[l].Name + " has been canceled *** "))
                << view::MessageLogText();
            EXPECT_EQ(terrain::SurfaceState.SurfacePointCount, 0);
            EXPECT_FALSE(model::IsLayerBusy(l));
        }
}

TEST_F(PointSetTest, RowOrderDecidesWhetherMode2Sorts) {
    // Row by row from the top: stored as given, repeats included. One point out of that order sends
    // the whole set through the sorter, which also orders a row whose Y values differ slightly.
    const std::vector<Xyz> rows = {{0, 1, 1}, {1, 1, 2}, {1, 1, 2}, {0, 0, 3}, {1, 0, 4}};
    const long inOrder = addPointLayer("rows.shp", rows);
    runStages(inOrder, 2, 0, 1, false);
    EXPECT_FALSE(terrain::SurfaceState.PointsOutOfRowOrder);
    EXPECT_EQ(terrain::SurfaceState.SurfacePointCount, 5);

    // Projected coordinates (scale 1), so that 0.004 is within a row's 0.005.
    const long shuffled = addPointLayer(
        "shuffled.shp", {{1001, 0, 4}, {1000, 1.004, 1}, {1001, 1, 2}, {1000, 0, 3}, {1002, 1.002, 5}});
    runStages(shuffled, 2, 0, 1, false);
    EXPECT_TRUE(terrain::SurfaceState.PointsOutOfRowOrder);
    std::vector<double> z;
    for (const Xyz& p : loadedPoints())
        z.push_back(p.z);
    EXPECT_EQ(z, (std::vector<double>{1, 2, 5, 3, 4}));
}

} // namespace
} // namespace surface_test
