// Real line layers (roads and borders in UTM metres, storm tracks in degrees) divided by lines that
// cross a record's longest segment at every angle down to a billionth of a radian, lie along it
// within rounding, or run exactly along it: re-dividing ends within three runs and the pieces are
// shapely.ops.split's (divided_lines_oracle.py), none far shorter than shapely's shortest.
#include "editing_fixture.h"

#include "editing/divide_layer.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/part_operations.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

class DivideLinesRealTest : public FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        model::ClearFileServices();
    }
    void closeLayers() {
        for (long i = 1; i <= model::LayerCount; ++i) {
            model::CloseDbf(i);
            model::CloseShapeFiles(i);
        }
        model::ClearLayerTable();
    }
};

constexpr double Along = -1;  // the case's lines lie along the segment through its two vertices
constexpr double Rounded = 0; // along the segment, through points computed beyond its vertices

// A line across the longest segment of the part: turned by angle about the point 0.4 along it; or
// (Rounded) through the points 0.3 of its length before its first vertex and after its second, which
// leaves both vertices within rounding of the line; or (Along) through both vertices and on.
Points lineAcross(const Points& road, double angle) {
    std::size_t k = 0;
    auto length = [&](std::size_t i) {
        return std::hypot(road[i + 1].first - road[i].first, road[i + 1].second - road[i].second);
    };
    for (std::size_t i = 1; i + 1 < road.size(); ++i)
        if (length(i) > length(k)) k = i;
    const auto [ax, ay] = road[k];
    const auto [bx, by] = road[k + 1];
    const double dx = bx - ax, dy = by - ay;
    if (angle == Rounded) return {{ax - 0.3 * dx, ay - 0.3 * dy}, {bx + 0.3 * dx, by + 0.3 * dy}};
    if (angle == Along)
        return {{ax - 0.3 * dx, ay - 0.3 * dy}, road[k], road[k + 1], {bx + 0.3 * dx, by + 0.3 * dy}};
    const double l = length(k), a = std::atan2(dy, dx) + angle;
    const double mx = ax + 0.4 * dx, my = ay + 0.4 * dy;
    return {{mx - 0.3 * l * std::cos(a), my - 0.3 * l * std::sin(a)},
            {mx + 0.5 * l * std::cos(a), my + 0.5 * l * std::sin(a)}};
}

TEST_F(DivideLinesRealTest, LinesAtEveryAngleCutAsShapelysSplitWithinThreeRuns) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const char* roads = "shp/kiritimati/kiritimati_primary_roads.shp";
    const char* borders = "shp/fylk-val/fylk-val.shp";
    const char* storms = "shp/storms/storms_xyz.shp";
    struct Case {
        const char* what;
        const char* file;
        double angle; // of the lines across records (lineAcross), when lines is empty
        std::vector<Points> lines;
    } cases[] = {
        // A line collinear within rounding with road 16's segment 4, whose vertices lie 1e-13 m on
        // either side of it: in exact arithmetic it crosses the segment once, 707.2 m along the road.
        {"road 16, collinear within rounding",
         roads,
         0,
         {{{683786.7373401483, 207440.55401081181}, {684270.6548153595, 206634.02488546024}}}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const char* file : {roads, borders, storms})
        for (double angle : {0.7, 1e-3, 1e-6, 1e-7, 1e-9, Rounded, Along})
            all.push_back({file, file, angle, {}});
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.what) + ", angle " + std::to_string(c.angle));
        closeLayers();
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        std::vector<Points> lines = c.lines;
        // Across six single-part records spread over the layer.
        for (long k = 0; c.lines.empty() && k < 6; ++k) {
            const long r = 1 + k * (count - 1) / 5;
            const Points road = points(l, r, 0);
            if (feature(l, r).NumParts == 1 && road.size() >= 2) lines.push_back(lineAcross(road, c.angle));
        }
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        std::string wkt;
        for (const Points& line : lines) {
            model::SelectFeature(cuts, addFeature(cuts, line));
            wkt += "LINESTRING (" + coordText(line) + ")\n";
        }
        std::vector<long> runs;
        do {
            editing::DivideLinesOnLayer(l, cuts, 1, editing::RelationVertexesOrLines, nullptr, 0);
            runs.push_back(editing::DividedLineCount);
        } while (editing::DividedLineCount > 0 && runs.size() < 10);
        EXPECT_LE(runs.size(), 3u);

        model::RecalcLayerExtent(l);
        const std::string out = dir.file("divided.shp");
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        const std::string linesFile = dir.file("lines.wkt");
        testing_support::writeFileText(linesFile, wkt);
        int code = 0;
        const std::string text = testing_support::runCommand(
            "/usr/bin/python3 '" VEXIL_SOURCE_DIR "/tests/editing/divided_lines_oracle.py' '" +
                testing_support::testDataDir().string() + "/" + c.file + "' '" + out + "' '" + linesFile +
                "'",
            &code);
        ASSERT_EQ(code, 0) << text;
        std::istringstream read(text);
        long ours = -1, expected = -2;
        double shortest = 0, theirs = 1, worstLength = 1;
        read >> ours >> expected >> shortest >> theirs >> worstLength;
        EXPECT_GT(expected, count) << text;
        EXPECT_EQ(ours, expected) << text;
        // Pieces of a millimetre against split's hundreds of metres were the fault.
        EXPECT_GE(shortest, 1e-3 * theirs) << text;
        EXPECT_LE(worstLength, 1e-9) << text;
    }
}

// Road 29 and a line along one of its segments within rounding: the first run cuts once, and no later
// run cuts again, in the same session or after the divided layer is saved and opened afresh (whether
// a contact is a new cut follows from the pieces as they are).
TEST_F(DivideLinesRealTest, ALineDividedOnceStaysDividedInALaterSession) {
    const Points line{{698446.4230698777, 187776.90432887906}, {697023.2740491586, 188150.48094681784}};
    long l = openCopy("shp/kiritimati/kiritimati_primary_roads.shp");
    const long count = model::LayerTable[l].Shape.FeatureCount;
    model::SelectFeature(l, 29);
    auto divide = [&](long layer) {
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        model::SelectFeature(cuts, addFeature(cuts, line));
        editing::DivideLinesOnLayer(layer, cuts, 2, editing::RelationVertexesOrLines, nullptr, 0);
        return editing::DividedLineCount;
    };
    EXPECT_EQ(divide(l), 1);
    EXPECT_EQ(divide(l), 0);
    ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
    model::RecalcLayerExtent(l);
    const std::string out = dir.file("divided.shp");
    model::SaveShapeLayer(l, out);
    ASSERT_EQ(model::ShpIOError, 0);
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        closeLayers();
        model::AddLayerFromFile(out);
        ASSERT_EQ(model::LayerLoadResult, 0);
        l = model::LayerCount;
        // The two pieces of road 29: the record itself and the one the cut appended.
        model::SelectFeature(l, 29);
        model::SelectFeature(l, count + 1);
        EXPECT_EQ(divide(l), 0);
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
    }
}

// A line that lies on county 73's outline (Graham, NC) for nine vertices, cut by that outline and by a
// straight line across it: the one crossing is cut in the first run, and the vertex it inserts (only
// within rounding of the outline) makes no later run cut the stretch shared with the outline.
TEST_F(DivideLinesRealTest, AVertexInsertedOnASharedStretchMakesNoNewCutThere) {
    const long nc = openCopy("shp/nc/nc.shp");
    const Points ring = points(nc, 73, 0);
    const Points shared(ring.begin() + 5, ring.begin() + 14);
    const long net = addLayer(model::ShapeTypeCode::PolyLine, "net.shp");
    addFeature(net, shared);
    const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
    model::SelectFeature(cuts, addFeature(cuts, ring));
    model::SelectFeature(cuts, addFeature(cuts, {{-84.4, 35.35940214808983}, {-75.4, 35.434852969820255}}));
    std::vector<long> runs;
    do {
        editing::DivideLinesOnLayer(net, cuts, 1, editing::RelationVertexesOrLines, nullptr, 0);
        runs.push_back(editing::DividedLineCount);
    } while (editing::DividedLineCount > 0 && runs.size() < 5);
    EXPECT_EQ(runs, (std::vector<long>{1, 0}));
    ASSERT_EQ(model::LayerTable[net].Shape.FeatureCount, 2);
    // The pieces meet where the straight line crosses (shapely: -84.0112181940899 35.3626614710598).
    const Points first = points(net, 1, 0), second = points(net, 2, 0);
    const auto& end = first.front() == shared.front() ? first.back() : second.back();
    EXPECT_NEAR(end.first, -84.0112181940899, 1e-12);
    EXPECT_NEAR(end.second, 35.3626614710598, 1e-12);
}

// Road 13 with a line along its vertices 5 to 7 (tails out) and one across its segment 6-7, in either
// order: the stretch's two ends and the crossing are cut, nothing inside the stretch, and the next
// run finds nothing: four pieces.
TEST_F(DivideLinesRealTest, AStretchAlongOneLineAndACrossingOfAnotherGiveFourPieces) {
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        closeLayers();
        const long l = openCopy("shp/kiritimati/kiritimati_primary_roads.shp");
        const Points road = points(l, 13, 0);
        auto beyond = [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
            return std::pair<double, double>{b.first + 0.3 * (b.first - a.first),
                                             b.second + 0.3 * (b.second - a.second)};
        };
        const Points along{beyond(road[6], road[5]), road[5], road[6], road[7], beyond(road[6], road[7])};
        const auto [ax, ay] = road[6];
        const auto [bx, by] = road[7];
        const double mx = ax + 0.4 * (bx - ax), my = ay + 0.4 * (by - ay);
        const Points across{{mx - (by - ay), my + (bx - ax)}, {mx + (by - ay), my - (bx - ax)}};
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        model::SelectFeature(cuts, addFeature(cuts, order ? across : along));
        model::SelectFeature(cuts, addFeature(cuts, order ? along : across));
        model::SelectFeature(l, 13);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        std::vector<long> runs;
        do {
            editing::DivideLinesOnLayer(l, cuts, 2, editing::RelationVertexesOrLines, nullptr, 0);
            runs.push_back(editing::DividedLineCount);
            for (long f = count + 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
                model::SelectFeature(l, f);
        } while (editing::DividedLineCount > 0 && runs.size() < 6);
        EXPECT_EQ(runs, (std::vector<long>{3, 0}));
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 3);
    }
}

// A segment's own line computed in doubles (y = m x + c through points beyond both its ends), which
// in exact arithmetic meets the line nowhere (shapely: intersects is false, 4e-16 to 4e-11 apart),
// and a line across that segment: only the crossing cuts, in the first run.
TEST_F(DivideLinesRealTest, ASegmentsOwnLineInDoublesCutsNothingBesideACrossing) {
    const char* storms = "shp/storms/storms_xyz.shp";
    const char* roads = "shp/kiritimati/kiritimati_primary_roads.shp";
    struct Case {
        const char* file;
        long record;
        Points along, across;
    } cases[] = {
        {storms,
         1,
         {{-50.679999999999993, 20.009999999999998}, {-51.320000000000007, 20.489999999999995}},
         {{-51.259999999999998, 19.819999999999993}, {-50.660000000000004, 20.620000000000005}}},
        {storms,
         3,
         {{-62.550000000000004, 14.610000000000003}, {-63.350000000000001, 15.09}},
         {{-63.200000000000003, 14.32}, {-62.600000000000009, 15.32}}},
        {roads,
         1,
         {{670119.34748926666, 220270.59564381745}, {670044.37366372533, 219589.01541162375}},
         {{670512.53408571309, 219925.54565126836}, {669660.55879547144, 220019.26293319502}}},
        {roads,
         3,
         {{668794.52591294073, 222805.22213228559}, {667424.54964623193, 224781.80480564642}},
         {{666959.79712540517, 222813.74188518798}, {669430.52546710614, 224526.21221857396}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " record " + std::to_string(c.record));
        closeLayers();
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        model::SelectFeature(l, c.record);
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        model::SelectFeature(cuts, addFeature(cuts, c.along));
        model::SelectFeature(cuts, addFeature(cuts, c.across));
        std::vector<long> runs;
        do {
            editing::DivideLinesOnLayer(l, cuts, 2, editing::RelationVertexesOrLines, nullptr, 0);
            runs.push_back(editing::DividedLineCount);
            for (long f = count + 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
                model::SelectFeature(l, f);
        } while (editing::DividedLineCount > 0 && runs.size() < 6);
        EXPECT_EQ(runs, (std::vector<long>{1, 0}));
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
    }
}

// The outlines of neighbouring counties as closed lines, each digitised to start somewhere on its
// ring (often on a border it shares): the layer divided by itself gives, record for record, what the
// same layer divided by a copy of its lines gives, in the first run and in the runs until "0". The
// cutting features are taken as the run found them: a ring cut earlier in the run does not cut its
// neighbours at its new ends.
TEST_F(DivideLinesRealTest, ALayerDividedByItselfIsDividedAsByACopyOfItself) {
    const long nc = openCopy("shp/nc/nc.shp");
    std::vector<Points> rings;
    for (long f = 1; f <= 40; ++f)
        rings.push_back(points(nc, f, 0));
    const auto outlines = [&](const char* name) {
        const long l = addLayer(model::ShapeTypeCode::PolyLine, name);
        for (const Points& ring : rings)
            model::SelectFeature(l, addFeature(l, ring));
        return l;
    };
    const auto records = [this](long l) {
        std::vector<Points> out;
        for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
            out.push_back(points(l, f, 0));
        return out;
    };
    const long self = outlines("self.shp"), divided = outlines("divided.shp"), copy = outlines("copy.shp");
    std::vector<long> selfRuns, copyRuns;
    for (int run = 0; run < 6; ++run) {
        editing::DivideLinesOnLayer(self, self, 1, editing::RelationVertexesOrLines, nullptr, 0);
        selfRuns.push_back(editing::DividedLineCount);
        editing::DivideLinesOnLayer(divided, copy, 1, editing::RelationVertexesOrLines, nullptr, 0);
        copyRuns.push_back(editing::DividedLineCount);
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_EQ(records(self), records(divided));
        if (selfRuns.back() == 0 && copyRuns.back() == 0) break;
        // The next run cuts with every piece, as the user's selection of the whole layer would.
        for (long f = 1; f <= model::LayerTable[copy].Shape.FeatureCount; ++f)
            model::SelectFeature(copy, f);
    }
    EXPECT_EQ(selfRuns, copyRuns);
    EXPECT_GT(selfRuns.front(), 0);
    EXPECT_EQ(selfRuns.back(), 0);
}

// Boston's tract outlines as lines (each ring a line that ends where it began), divided by themselves
// until "0": the same records as divided by a copy of the outlines until "0". Each run of the series
// cuts with the outlines as the first run found them, so a piece's end at a ring's first vertex,
// where the ring goes on, cuts nothing in the re-divide the window asks for.
TEST_F(DivideLinesRealTest, OutlinesDividedByThemselvesAreDividedAsByACopy) {
    const std::string file = "shp/boston_tracts/boston_tracts.shp";
    const auto asLines = [](long layer) {
        model::ConvertLineToPolygonType(layer, model::LayerTable[layer].Shape.WorkShapeType,
                                        model::ShapeTypeCode::PolyLine);
        for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
            model::SelectFeature(layer, f);
    };
    const auto divideUntilNothing = [](long layer, long cutter) {
        int runs = 0;
        do {
            editing::DivideLinesOnLayer(layer, cutter, 1, editing::RelationVertexesOrLines, nullptr, 0);
        } while (editing::DividedLineCount > 0 && ++runs < 8);
        EXPECT_LT(runs, 8);
        return model::LayerTable[layer].Shape.FeatureCount;
    };
    closeLayers();
    const long self = openCopy(file);
    asLines(self);
    const long bySelf = divideUntilNothing(self, self);
    closeLayers();
    const long layer = openCopy(file);
    asLines(layer);
    model::AddLayerFromFile((testing_support::testDataDir() / file).string());
    const long copy = model::LayerCount;
    asLines(copy);
    EXPECT_EQ(divideUntilNothing(layer, copy), bySelf);
}

} // namespace
} // namespace editing_test
