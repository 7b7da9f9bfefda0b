// Contours: the level sequence, lines against matplotlib's tracer on the same triangles, a closed
// ring, corners and flat edges at the level, the indexed chaining against the plain passes, a DEM
// against gdal_contour, and a stop.
#include "contour_fixture.h"

#include "model/layer_table.h"
#include "model/shape_layer_files.h"
#include "terrain/contour_builder.h"
#include "terrain/contour_tracing.h"

#include <cmath>
#include <map>

namespace surface_test {
namespace {

class ContourBuilderTest : public ContourFixture {
protected:
    void TearDown() override {
        terrain::ReleaseContourLists();
        ContourFixture::TearDown();
    }
    void build(long layer, const std::string& path, float interval, float base, int method, long field = 0) {
        terrain::MakeContourShapeFile(path);
        ASSERT_EQ(model::ShpIOError, 0);
        ASSERT_EQ(model::DbfError, 0);
        terrain::BuildContours(layer, 1, field, interval, base, path, method, form);
    }
    static double lineLength(const std::vector<Xyz>& line) {
        double total = 0;
        for (std::size_t k = 1; k < line.size(); ++k)
            total += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
        return total;
    }
};

TEST_F(ContourBuilderTest, LevelSequence) {
    const struct {
        double minZ, maxZ;
        float interval, base;
        std::vector<float> levels;
    } cases[] = {
        {0.3, 3.2, 0, 0, {0, 1, 2, 3}},         // interval 0 is 1
        {0, 12, -5, 0, {0, 5, 10}},             // a negative interval counts by its size
        {12.7, 30, 5, 0, {10, 15, 20, 25, 30}}, // the first level lies below the data
        {-12.7, 0, 5, 0, {-15, -10, -5, 0}},    // rounded down, not towards zero
        {3, 13, 5, 2.5f, {2.5f, 7.5f, 12.5f}},  // on the lattice of the base
        {7, 7, 1, 0, {7}},                      // all heights equal
        {1e8, 1e8 + 100, 1, 0, {1e8f}},         // adding 1 no longer raises the level
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minZ);
        EXPECT_EQ(terrain::ContourLevels(c.minZ, c.maxZ, c.interval, c.base), c.levels);
    }
    // A tenth accumulates its single-precision rounding: the thousandth level is not exactly 100.
    const std::vector<float> tenths = terrain::ContourLevels(0, 100, 0.1f, 0);
    ASSERT_GE(tenths.size(), 1000u);
    EXPECT_NE(tenths[1000], 100.0f);
    EXPECT_NEAR(tenths[1000], 100.0f, 0.01f);
}

TEST_F(ContourBuilderTest, LinesMatchMatplotlibOnTheSameTriangles) {
    const std::vector<Xyz> points = randomPoints(11, 150, 100, false);
    const long l = addPointLayer("hills.shp", points);
    const struct { float interval, base; } cases[] = {{7.5f, 0.25f}, {10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        runStages(l, terrain::MethodDelaunay);
        const std::vector<float> levels = terrain::ContourLevels(
            terrain::SurfaceState.SurfaceMinZ, terrain::SurfaceState.SurfaceMaxZ, c.interval, c.base);
        std::ostringstream list;
        list.precision(9);
        list << "\"levels\": [";
        for (std::size_t k = 0; k < levels.size(); ++k)
            list << (k ? "," : "") << levels[k];
        list << "]";
        const std::vector<double> expected = numbers(contourOracle("tricontour", surfaceJson(list.str())));
        ASSERT_EQ(expected.size(), levels.size());
        const std::vector<Xyz> pts = loadedPoints();
        const std::vector<Triple> tris = triangles();
        terrain::ReleaseSurfaceLists();

        const std::string out = dir.file("contours" + std::to_string(static_cast<int>(c.interval)) + ".shp");
        build(l, out, c.interval, c.base, terrain::MethodDelaunay);
        const ShapeRead read = readShape(out);
        EXPECT_EQ(read.type, 13);
        EXPECT_EQ(panel.status, std::to_string(read.features.size()) +
                                    " Countours have been Built Successfully to Layer " +
                                    std::filesystem::path(out).filename().string());
        std::map<float, double> lengths;
        for (const std::vector<Xyz>& line : read.features) {
            ASSERT_GE(line.size(), 2u);
            const float level = static_cast<float>(line[0].z);
            lengths[level] += lineLength(line);
            for (const Xyz& v : line) {
                EXPECT_EQ(v.z, static_cast<double>(level));
                // On an edge of the triangles whose heights bracket the level, where the edge's
                // linear height is the level.
                bool onEdge = false;
                for (const Triple& t : tris)
                    for (int e = 0; e < 3 && !onEdge; ++e) {
                        const Xyz& a = pts[static_cast<std::size_t>(t[e] - 1)];
                        const Xyz& b = pts[static_cast<std::size_t>(t[(e + 1) % 3] - 1)];
                        const double len = std::hypot(b.x - a.x, b.y - a.y);
                        const double u =
                            ((v.x - a.x) * (b.x - a.x) + (v.y - a.y) * (b.y - a.y)) / (len * len);
                        if (u < -1e-9 || u > 1 + 1e-9) continue;
                        const double off =
                            std::hypot(a.x + u * (b.x - a.x) - v.x, a.y + u * (b.y - a.y) - v.y);
                        onEdge = off < 1e-6 && std::abs(a.z + u * (b.z - a.z) - level) < 1e-3;
                    }
                EXPECT_TRUE(onEdge) << v.x << " " << v.y << " at " << level;
            }
        }
        for (std::size_t k = 0; k < levels.size(); ++k) {
            SCOPED_TRACE(levels[k]);
            EXPECT_NEAR(lengths[levels[k]], expected[k], 1e-6 * std::max(expected[k], 1.0));
        }
    }
    const std::string info = testing_support::runCommand("ogrinfo -al " + dir.file("contours10.shp"));
    EXPECT_NE(info.find("ID: String (10.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("CONTOUR: Real (13.3)"), std::string::npos) << info;
    EXPECT_NE(info.find("ID (String) = 1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("CONTOUR (Real) = "), std::string::npos) << info;
}

TEST_F(ContourBuilderTest, RingAroundAPeakIsClosed) {
    // A cone on an 11 x 11 grid given row by row: level 65 is a ring well inside the grid.
    std::vector<Xyz> cone;
    for (int r = 10; r >= 0; --r)
        for (int c = 0; c <= 10; ++c)
            cone.push_back(
                {c * 10.0, r * 10.0, std::floor((100 - 10 * std::hypot(c - 5, r - 5)) * 100) / 100});
    const long l = addPointLayer("cone.shp", cone);
    const std::string out = dir.file("rings.shp");
    build(l, out, 5, 0, terrain::MethodMatrix);
    const ShapeRead read = readShape(out);
    std::vector<std::vector<Xyz>> ring;
    for (const auto& line : read.features)
        if (line[0].z == 65) ring.push_back(line);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_GT(ring[0].size(), 8u);
    EXPECT_LT(std::hypot(ring[0].front().x - ring[0].back().x, ring[0].front().y - ring[0].back().y), 0.005);
    // Radius 3.5 cells: about 2 pi 35 long (the chords of the grid make it a little shorter).
    EXPECT_NEAR(lineLength(ring[0]), 2 * 3.14159265 * 35, 10);
}

TEST_F(ContourBuilderTest, CornersAndFlatEdgesAtTheLevel) {
    struct Case {
        const char* name;
        std::vector<Xyz> points;
        std::vector<Triple> triangles;
        long segments;
        double length;
    } cases[] = {
        // Two triangles share the edge (0,0)-(10,0) lying in the level: one segment.
        {"flat shared edge", {{0, 0, 5}, {10, 0, 5}, {5, -5, 0}, {5, 5, 10}}, {{1, 2, 3}, {2, 1, 4}}, 1, 10},
        // Through the middle corner: from that corner to the opposite edge.
        {"through corner b", {{0, 0, 0}, {0, 10, 5}, {10, 0, 10}}, {{1, 2, 3}}, 1, std::hypot(5.0, 10.0)},
        {"through corner a", {{0, 10, 5}, {0, 0, 0}, {10, 0, 10}}, {{1, 2, 3}}, 1, std::hypot(5.0, 10.0)},
        // Only touching at the lowest corner: no zero-length segment.
        {"touching the lowest corner", {{0, 0, 5}, {10, 0, 10}, {0, 10, 10}}, {{1, 2, 3}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terrain::ClearSurfaceState();
        terrain::SurfaceStateRecord& s = terrain::SurfaceState;
        for (const Xyz& p : c.points)
            s.SurfacePoints.push_back({p.x, p.y, static_cast<float>(p.z)});
        s.SurfacePointCount = static_cast<long>(c.points.size());
        for (const Triple& t : c.triangles)
            s.SurfaceTriangles.push_back({static_cast<std::int32_t>(t[0]), static_cast<std::int32_t>(t[1]),
                                          static_cast<std::int32_t>(t[2])});
        s.SurfaceTriangleCount = static_cast<long>(c.triangles.size());
        terrain::OrderTrianglesByLowCorner(0, 10);
        terrain::TraceContourSegments(5, form);
        const terrain::ContourStateRecord& cs = terrain::ContourState;
        ASSERT_EQ(cs.ContourSegmentCount, c.segments);
        if (c.segments == 1) {
            const terrain::ContourSegment& seg = cs.ContourSegments[1];
            EXPECT_NEAR(std::hypot(seg.X2 - seg.X1, seg.Y2 - seg.Y1), c.length, 1e-9);
        }
    }
}

TEST_F(ContourBuilderTest, IndexedChainingWritesWhatThePlainPassesWrite) {
    const long l = addPointLayer("wavy.shp", randomPoints(23, 200, 300, false));
    const std::string indexed = dir.file("indexed.shp"), plain = dir.file("plain.shp");
    build(l, indexed, 4, 0.5f, terrain::MethodDelaunay);
    terrain::SurfaceLiteralScans = true;
    build(l, plain, 4, 0.5f, terrain::MethodDelaunay);
    const auto bytes = testing_support::readFileBytes(indexed);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes, testing_support::readFileBytes(plain));
}

TEST_F(ContourBuilderTest, DemMatrixContoursAgreeWithGdalContour) {
    // A 40 x 40 window of the Luxembourg elevation raster without nodata, as cell-centre points.
    const std::string tif = dir.file("window.tif");
    int code = 0;
    testing_support::runCommand("gdal_translate -q -srcwin 19 35 40 40 " +
                                    (testing_support::testDataDir() / "raster" / "terra-elev.tif").string() +
                                    " " + tif,
                                &code);
    ASSERT_EQ(code, 0);
    const std::string points = dir.file("dem_points.shp");
    contourOracle("xyz-layer " + tif + " " + points);
    model::AddLayerFromFile(points);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long l = model::LayerCount;
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, 1600);

    const std::string out = dir.file("dem_contours.shp"), gdal = dir.file("gdal.json");
    build(l, out, 25, 0.5f, terrain::MethodMatrix);
    contourOracle("gdal-contour " + tif + " " + gdal + " 0.5 25");
    const std::string report = contourOracle("compare " + out + " " + gdal);
    const double cell = 0.008333333333333;
    std::istringstream in(report);
    std::vector<double> levels, ours, theirs;
    double level = 0, length = 0, gdalLength = 0, hausdorff = 0;
    while (in >> level >> length >> gdalLength >> hausdorff) {
        SCOPED_TRACE(level);
        levels.push_back(level);
        ours.push_back(length);
        theirs.push_back(gdalLength);
        // Every line within a cell of gdal's, and the other way round; where a saddle cell's two
        // ways of joining its crossings differ, the lines part by up to the cell's diagonal.
        EXPECT_LE(hausdorff, std::sqrt(2.0) * cell);
        // gdal interpolates over the squares of the cells, the matrix surface over its two triangles:
        // a line crosses a cell's diagonal at a point of its own, so the lengths differ by the model
        // (a few per cent on long lines, more on lines of a few cells).
        if (gdalLength > 10 * cell) {
            EXPECT_NEAR(length, gdalLength, 0.1 * gdalLength);
        }
    }
    ASSERT_GE(levels.size(), 10u) << report;
    // On the same triangles the lengths are matplotlib's.
    runStages(l, terrain::MethodMatrix);
    std::ostringstream list;
    list << "\"levels\": [";
    for (std::size_t k = 0; k < levels.size(); ++k)
        list << (k ? "," : "") << levels[k];
    list << "]";
    const std::vector<double> expected = numbers(contourOracle("tricontour", surfaceJson(list.str())));
    ASSERT_EQ(expected.size(), levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k)
        EXPECT_NEAR(ours[k], expected[k], 1e-6 * expected[k]) << levels[k];
}

TEST_F(ContourBuilderTest, HeightBeyondTheLimitIsReportedAsAFailure) {
    // A triangle's lowest corner below the triangle order's range aborted the run unreported.
    {
        std::vector<Xyz> points = randomPoints(3, 40, 100, false);
        points[7].z = -2e6;
        const long l = addPointLayer("deep.shp", points);
        view::ClearMessageLog();
        build(l, dir.file("deep_lines.shp"), 10, 0, terrain::MethodDelaunay);
        const std::string cause = "a height lies beyond the contour limit of -1000000 to 1000000";
        EXPECT_TRUE(logHas(" *** Sorry : " + cause + " , Contour Surface(s) Analysis in Layer " +
                           model::LayerTable[l].Name + " has been canceled *** "))
            << view::MessageLogText();
        EXPECT_EQ(panel.status, "No Countours have been Built : " + cause);
        EXPECT_FALSE(terrain::SurfaceState.SurfaceBusy);
        EXPECT_FALSE(model::IsLayerBusy(l));
    }
}

TEST_F(ContourBuilderTest, StopKeepsTheLevelsDoneWithTheNotice) {
    const long l = addPointLayer("stop.shp", randomPoints(5, 120, 100, false));
    platform::setDoEventsHook([this] {
        if (panel.status.find("for Height 30 Unit (s)") != std::string::npos)
            terrain::SurfaceState.SurfaceStop = true;
    });
    const std::string out = dir.file("stopped.shp");
    build(l, out, 10, 0, terrain::MethodDelaunay);
    platform::setDoEventsHook({});
    EXPECT_TRUE(logHas(" *** Contour Surface(s) Analysis in Layer stop.shp has been terminated *** "))
        << view::MessageLogText();
    const ShapeRead read = readShape(out);
    ASSERT_FALSE(read.features.empty());
    for (const auto& line : read.features)
        EXPECT_LT(line[0].z, 30);
    EXPECT_EQ(panel.status, std::to_string(read.features.size()) +
                                " Countours have been Built Successfully to Layer stopped.shp");
    EXPECT_FALSE(terrain::SurfaceState.SurfaceBusy);
    EXPECT_FALSE(model::IsLayerBusy(l));
}

} // namespace
} // namespace surface_test
