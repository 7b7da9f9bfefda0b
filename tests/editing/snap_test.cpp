// The snap engine: what moves and what is counted (tolerance, relation and vertex filters, marks
// across layers, several vertices on one layer), the progress it reports, seeded random lines
// whose moved vertices shapely finds on the selected targets, and a real line layer snapped onto
// itself without a segment or a line of no length.
#include "editing_fixture.h"

#include "editing/snap.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "platform/do_events.h"

#include "../support/recording_progress_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Tests build lines with line(), run the engine through snap() and read the outcome from the
// vertices, the panel and the global SnappedVertexCount. In the calls, vertexChoice 1 tries only
// the begin and end vertices and 2 tries inner ones as well; relation 1 accepts hits on vertices
// or lines, 2 on vertices only and 3 on lines only.
class SnapTest : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // The count is a global that outlives a test, so a value left by an earlier one could
        // otherwise satisfy or spoil a check.
        editing::SnappedVertexCount = 0;
    }
    long line(long layer, const Points& pts, bool selected = false) {
        const long f = addFeature(layer, pts);
        model::RecalcFeatureExtent(layer, f);
        if (selected) model::SelectFeature(layer, f);
        return f;
    }
    // The criteria come last here but third in the engine call. All of these are plain ints, so a
    // swapped pair would compile without complaint.
    void snap(long layer, long toLayer, int vertexChoice, int relation, double tol, int criteria = 1) {
        editing::SnapLayerVertexes(layer, toLayer, criteria, vertexChoice, relation, &panel, tol);
    }
    testing_support::RecordingProgressPanel panel;
    testing_support::TempDir dir;
};

TEST_F(SnapTest, ToleranceZeroOrAVertexInPlaceMovesAndCountsNothing) {
    struct Case {
        const char* name;
        double tol;
        Points source;
    } cases[] = {
        {"tolerance 0", 0, {{5, 0.1}, {5, 8}}},
        {"already on the target", 0.5, {{5, 0}, {5, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the layers of the previous case, so its selected targets cannot attract the
        // vertices of the next one.
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
        const long target = addLayer(model::ShapeTypeCode::PolyLine, "rivers.shp");
        line(target, {{0, 0}, {10, 0}}, true);
        const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
        const long f = line(roads, c.source);
        // The first source vertex is 0.1 from the target but has no tolerance to reach it; the
        // second has tolerance 0.5 but is already at distance 0.
        snap(roads, target, 2, 1, c.tol);
        EXPECT_EQ(points(roads, f, 0), c.source);
        EXPECT_EQ(editing::SnappedVertexCount, 0);
        EXPECT_EQ(panel.status, "0 Vertexes have been Snaped Successfully in Layer roads.shp");
        // A run that moves nothing must not leave the layer looking as if it had edits to save.
        EXPECT_FALSE(model::LayerTable[roads].Shape.ShapesModified);
        EXPECT_FALSE(model::IsLayerBusy(roads) || model::IsLayerBusy(target));
    }
}

TEST_F(SnapTest, WithoutSelectedTargetsNothingMovesAndTheBarRunsToItsEnd) {
    const long target = addLayer(model::ShapeTypeCode::PolyLine, "rivers.shp");
    line(target, {{0, 0}, {10, 0}});
    line(target, {{0, 5}, {10, 5}});
    const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
    // Both ends lie 0.1 from a target line, well inside the tolerance of 0.5, so only the missing
    // selection can hold them back.
    const long f = line(roads, {{5, 0.1}, {5, 4.9}});
    snap(roads, target, 2, 1, 0.5);
    EXPECT_EQ(points(roads, f, 0), (Points{{5, 0.1}, {5, 4.9}}));
    EXPECT_EQ(panel.min, 0);
    EXPECT_EQ(panel.max, 3);
    EXPECT_EQ(panel.values, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(panel.visible);
}

TEST_F(SnapTest, RelationAndVertexChoiceFilterTheHits) {
    // Vertex 0 lies 0.3 off the middle of the target (a foot, kind 1); vertex 1 is an inner vertex
    // near the target's far end (kind 4); vertex 2 is far away.
    const Points source{{5, 0.3}, {10.2, -0.2}, {20, 20}};
    struct Case {
        const char* name;
        int vertexChoice, relation;
        Points expected;
    } cases[] = {
        {"vertexes or lines, all", 2, 1, {{5, 0}, {10, 0}, {20, 20}}},
        {"vertexes only, all", 2, 2, {{5, 0.3}, {10, 0}, {20, 20}}},
        {"lines only: the end hit is skipped", 2, 3, {{5, 0}, {10.2, -0.2}, {20, 20}}},
        {"begin and end only", 1, 1, {{5, 0}, {10.2, -0.2}, {20, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
        const long target = addLayer(model::ShapeTypeCode::PolyLine, "rivers.shp");
        line(target, {{0, 0}, {10, 0}}, true);
        const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
        const long f = line(roads, source);
        // Same layer would snap several vertices; across layers only the first accepted one moves,
        // so each case is run on its own copy and checked vertex by vertex over two runs.
        snap(roads, target, c.vertexChoice, c.relation, 0.5);
        // In the first case, run one moves vertex 0 to (5, 0). Run two finds it in place and goes
        // on to vertex 1, which lands on (10, 0). With "vertexes only", vertex 0 is no hit and
        // vertex 1 moves in the first run already.
        snap(roads, target, c.vertexChoice, c.relation, 0.5);
        EXPECT_EQ(points(roads, f, 0), c.expected);
    }
}

TEST_F(SnapTest, AcrossLayersOneVertexAFeatureARunAndASecondRunMovesTheOtherEnd) {
    const long target = addLayer(model::ShapeTypeCode::PolyLine, "rivers.shp");
    line(target, {{0, 0}, {0, 10}}, true);
    line(target, {{10, 0}, {10, 10}}, true);
    const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
    const long f = line(roads, {{0.2, 5}, {5, 5.5}, {9.8, 5}});
    // Both ends are 0.2 from a target, yet only the first accepted vertex of a feature moves when
    // source and target are different layers.
    snap(roads, target, 1, 1, 0.5);
    EXPECT_EQ(editing::SnappedVertexCount, 1);
    EXPECT_EQ(points(roads, f, 0), (Points{{0, 5}, {5, 5.5}, {9.8, 5}}));
    EXPECT_EQ(panel.status, "1 Vertexes have been Snaped Successfully in Layer roads.shp");
    EXPECT_FALSE(model::IsFeatureMarked(roads, f)) << "the marks are emptied at the end";
    EXPECT_DOUBLE_EQ(model::LayerTable[roads].Shape.ShpHeader.Xmin, 0) << "the layer box follows";
    snap(roads, target, 1, 1, 0.5);
    // The count starts afresh with each run: it is 1 again here, not 2.
    EXPECT_EQ(editing::SnappedVertexCount, 1) << "the first end is in place and not counted again";
    EXPECT_EQ(points(roads, f, 0), (Points{{0, 5}, {5, 5.5}, {10, 5}}));
}

TEST_F(SnapTest, OnOneLayerSeveralVerticesOfAFeatureMoveInOneRun) {
    const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
    line(roads, {{0, 0}, {10, 0}}, true);
    const long f = line(roads, {{2, 0.2}, {5, -0.3}, {8, 0.4}, {9, 6}});
    // With one layer as source and target, the limit of one vertex per feature does not apply. The
    // offsets 0.2, 0.3 and 0.4 are inside the tolerance of 0.5, and the vertex at y = 6 is not.
    snap(roads, roads, 2, 1, 0.5);
    EXPECT_EQ(editing::SnappedVertexCount, 3);
    EXPECT_EQ(points(roads, f, 0), (Points{{2, 0}, {5, 0}, {8, 0}, {9, 6}}));
    EXPECT_EQ(points(roads, 1, 0), (Points{{0, 0}, {10, 0}})) << "the target does not meet itself";
}

TEST_F(SnapTest, TerminateEndsTheRunAfterTheCurrentSourceFeature) {
    const long target = addLayer(model::ShapeTypeCode::PolyLine, "rivers.shp");
    line(target, {{0, 0}, {10, 0}}, true);
    const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
    const long first = line(roads, {{1, 0.2}, {1, 5}});
    const long second = line(roads, {{2, 0.2}, {2, 5}});
    // The stop is asked for while the first source feature yields, as the window's Terminate does.
    const auto previous = platform::setDoEventsHook([&] {
        // The run holds both layers busy, so the stop is set on both, whichever of them the engine
        // looks at.
        model::SetLayerStop(roads, true);
        model::SetLayerStop(target, true);
    });
    snap(roads, target, 2, 1, 0.5);
    // The hook is global and captures locals of this test by reference, so it has to be replaced
    // before they go out of scope.
    platform::setDoEventsHook(previous);
    EXPECT_EQ(points(roads, first, 0), (Points{{1, 0}, {1, 5}}));
    // This vertex is just as close to the target as the first feature's was, so it stays only
    // because the walk ended.
    EXPECT_EQ(points(roads, second, 0), (Points{{2, 0.2}, {2, 5}}));
    EXPECT_FALSE(model::IsLayerBusy(roads) || model::IsLayerBusy(target));
    EXPECT_FALSE(panel.visible);
}

TEST_F(SnapTest, NoVertexMovesOntoTheVertexNextToItAndTheCountIsOfVerticesAway) {
    struct Case {
        const char* name;
        long type;
        Points target, source, expected;
        long count;
    } cases[] = {
        // Both ends lie within the tolerance of the target's first vertex: the second stays.
        {"short line",
         model::ShapeTypeCode::PolyLine,
         {{0, 0}, {10, 0}},
         {{0.2, 0.1}, {0.3, -0.2}},
         {{0, 0}, {0.3, -0.2}},
         1},
        // Vertex 1 stays beside vertex 0; the closing vertex follows vertex 0 and keeps the ring closed.
        {"ring",
         model::ShapeTypeCode::Polygon,
         {{0, 0}, {0, -10}, {-10, -10}, {0, 0}},
         {{0.2, 0.1}, {0.3, -0.2}, {5, -5}, {5, 5}, {0.2, 0.1}},
         {{0, 0}, {0.3, -0.2}, {5, -5}, {5, 5}, {0, 0}},
         2},
        // The vertex goes onto the target's first vertex, then back onto the second, where it began:
        // no vertex stands moved.
        {"snapped back",
         model::ShapeTypeCode::PolyLine,
         {{0.3, 0}, {0, 0}, {10, 0}},
         {{0, 0}, {0, 5}},
         {{0, 0}, {0, 5}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
        const long l = addLayer(c.type, "roads.shp");
        line(l, c.target, true);
        const long f = line(l, c.source);
        // Relation 2 admits vertex hits only, and the single layer lets several vertices of a
        // feature move, which is what brings neighbours into conflict over one target vertex.
        snap(l, l, 2, 2, 0.5);
        EXPECT_EQ(points(l, f, 0), c.expected);
        // The count compares final with starting positions and does not add up moves. The ring
        // gives 2 because its closing vertex counts separately; the last case moves to (0.3, 0)
        // and back to (0, 0) and gives 0.
        EXPECT_EQ(editing::SnappedVertexCount, c.count);
        EXPECT_EQ(panel.status,
                  std::to_string(c.count) + " Vertexes have been Snaped Successfully in Layer roads.shp");
    }
}

class SnapRealLayerTest : public FileLayerFixture {};

// Norwegian county borders snapped onto themselves: no segment and no line of no length appear
// (pyshp and shapely read the saved file), and the count is of the vertices the file shows moved.
TEST_F(SnapRealLayerTest, SameLayerSnapLeavesNoSegmentOfNoLengthAndCountsTheMovedVertices) {
    // Without Python the test fails instead of being skipped, as the checks below rest on its
    // output.
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    model::ClearFileServices();
    const std::string original = (testing_support::testDataDir() / "shp/fylk-val/fylk-val.shp").string();
    struct Case {
        int vertexChoice, relation;
        double tolerance; // metres
    } cases[] = {{1, 1, 300}, {1, 2, 2000}, {2, 1, 2000}, {2, 2, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vertexes " << c.vertexChoice << ", relation " << c.relation
                                        << ", tolerance " << c.tolerance);
        // Each case snaps its own copy, so the tolerances do not build on borders already moved by
        // an earlier case.
        const testing_support::TempDir caseDir;
        model::AddLayerFromFile(caseDir.copyIn(original));
        ASSERT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        // With all features selected, each border can be a target for the others as well as a
        // source.
        for (long r = 1; r <= model::LayerTable[l].Shape.FeatureCount; ++r)
            model::SelectFeature(l, r);
        // A null panel is passed on purpose of the call's contract: the engine has to run without
        // progress display.
        editing::SnapLayerVertexes(l, l, 1, c.vertexChoice, c.relation, nullptr, c.tolerance);
        // Without a moved vertex the checks for zero lengths would pass and prove nothing.
        ASSERT_GT(editing::SnappedVertexCount, 0);
        const std::string out = caseDir.file("snapped.shp");
        // Saving under a new name keeps the original file available for the comparison.
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        std::istringstream read(testing_support::runCommand("/usr/bin/python3 '" VEXIL_SOURCE_DIR
                                                            "/tests/editing/snap_oracle.py' '" +
                                                            original + "' '" + out + "'"));
        // If the script prints nothing, the values stay at -1 and the expectations fail, whereas a
        // start at 0 would pass the first two.
        long zeroSegments = -1, zeroParts = -1, changed = -1;
        read >> zeroSegments >> zeroParts >> changed;
        EXPECT_EQ(zeroSegments, 0);
        EXPECT_EQ(zeroParts, 0);
        EXPECT_EQ(changed, editing::SnappedVertexCount);
    }
}

// Seeded random lines against selected random targets: every moved vertex lies on a selected
// target (shapely's distance) and moved at most the tolerance on each axis.
TEST_F(SnapTest, SeededRandomLinesLandOnTheSelectedTargetsShapelyFinds) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    // The fixed seed makes runs repeatable, but the standard leaves the distribution's algorithm
    // to the library. Checks must therefore hold for any lines drawn and not for particular
    // coordinates.
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> coord(0, 100), step(-8, 8);
    const long target = addLayer(model::ShapeTypeCode::PolyLine, "rivers.shp");
    const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
    // A random walk: each vertex is at most 8 from the one before on each axis, so a line may
    // leave the 0 to 100 square.
    auto randomLine = [&](int n) {
        Points pts{{coord(rng), coord(rng)}};
        for (int k = 1; k < n; ++k)
            pts.emplace_back(pts.back().first + step(rng), pts.back().second + step(rng));
        return pts;
    };
    std::ostringstream targets;
    // Seventeen significant digits let a double survive the trip through text unchanged, which the
    // 1e-9 check at the end needs.
    targets.precision(17);
    for (int k = 0; k < 30; ++k) {
        // Every third line, from k = 0 on, stays unselected: 10 of 30. These are left out of the
        // targets file, so a vertex snapped onto one would normally show up as a distance above
        // zero.
        const bool selected = k % 3 != 0;
        const Points pts = randomLine(4);
        line(target, pts, selected);
        if (!selected) continue;
        for (std::size_t v = 0; v < pts.size(); ++v)
            targets << (v ? " " : "") << pts[v].first << " " << pts[v].second;
        targets << "\n";
    }
    std::vector<Points> before;
    // The vertices are read back from the layer. Lines are added in order to an empty layer, so
    // before[f - 1] belongs to feature f.
    for (int k = 0; k < 300; ++k)
        before.push_back(points(roads, line(roads, randomLine(5)), 0));
    const double tol = 1;
    snap(roads, target, 2, 1, tol);

    std::ostringstream moved;
    moved.precision(17);
    long count = 0;
    for (long f = 1; f <= 300; ++f) {
        const Points after = points(roads, f, 0);
        const Points& was = before[static_cast<std::size_t>(f - 1)];
        ASSERT_EQ(after.size(), was.size());
        long movedHere = 0;
        for (std::size_t v = 0; v < after.size(); ++v) {
            // Exact comparison is intended: an untouched vertex keeps its very value, and even a
            // tiny move has to count.
            if (after[v] == was[v]) continue;
            ++movedHere;
            // The tolerance is checked on each axis separately, so a diagonal move of up to about
            // 1.41 is still within a tolerance of 1.
            EXPECT_LE(std::fabs(after[v].first - was[v].first), tol);
            EXPECT_LE(std::fabs(after[v].second - was[v].second), tol);
            moved << after[v].first << " " << after[v].second << "\n";
        }
        EXPECT_LE(movedHere, 1) << "feature " << f << ": one vertex a run across layers";
        count += movedHere;
    }
    EXPECT_EQ(count, editing::SnappedVertexCount);
    // This has to stop the test and not just report, because max() in the script raises an error
    // on an empty list of points.
    ASSERT_GT(count, 20) << "the seed should snap a fair number of vertices";

    const std::string targetFile = (dir.path() / "targets.txt").string();
    const std::string movedFile = (dir.path() / "moved.txt").string();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Python opens it.
    std::ofstream(targetFile) << targets.str();
    std::ofstream(movedFile) << moved.str();
    // The script pairs up the numbers of each line as x and y, joins the targets into one geometry
    // and prints the greatest distance of a moved point from it. One number thus covers all
    // points.
    const std::string script = "import sys\n"
                               "from shapely.geometry import LineString, MultiLineString, Point\n"
                               "def nums(l): return [float(t) for t in l.split()]\n"
                               "lines = [nums(l) for l in open(sys.argv[1]) if l.strip()]\n"
                               "ts = MultiLineString([list(zip(n[0::2], n[1::2])) for n in lines])\n"
                               "pts = [nums(l) for l in open(sys.argv[2]) if l.strip()]\n"
                               "print(max(ts.distance(Point(p)) for p in pts))\n";
    const std::string scriptFile = (dir.path() / "distance.py").string();
    std::ofstream(scriptFile) << script;
    const std::string out =
        testing_support::runCommand("/usr/bin/python3 " + scriptFile + " " + targetFile + " " + movedFile);
    // The small allowance is for rounding when a foot on a slanted segment is computed. Output
    // that is not a number makes stod throw, which also fails the test.
    EXPECT_LE(std::stod(out), 1e-9) << out;
}

} // namespace
} // namespace editing_test
