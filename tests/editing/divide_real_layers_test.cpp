// Real polygon layers divided along lines until a run divides nothing: lines nearly parallel to the
// cut edges they leave behind, vertical lines, lines that cross one ring many times, lines through
// holes. Checked against shapely (divided_layer_oracle.py): the pieces shapely.ops.split makes, each
// valid and inside its original, their areas adding up to the original's. A hole is never divided
// on its own.
#include "editing_fixture.h"

#include "analysis/geos_polygons.h"
#include "editing/divide_layer.h"
#include "editing/feature_split.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

// A zigzag of `vertices` vertices from x0 to x1, its vertices `amplitude` above and below y.
Points zigzag(double x0, double x1, double y, double amplitude, int vertices) {
    Points line;
    for (int k = 0; k < vertices; ++k)
        line.emplace_back(x0 + (x1 - x0) * k / (vertices - 1), y + (k % 2 ? amplitude : -amplitude));
    return line;
}

class DivideRealLayersTest : public FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        model::ClearFileServices();
    }
    // Every layer's files closed and the table emptied: each case starts from its own copy.
    void closeLayers() {
        for (long i = 1; i <= model::LayerCount; ++i) {
            model::CloseDbf(i);
            model::CloseShapeFiles(i);
        }
        model::ClearLayerTable();
    }
};

struct Oracle {
    long ours = -1, expected = -2, invalid = -1, outside = -1;
    double worstArea = 1, worstMatch = 1;
    std::string text;
};

TEST_F(DivideRealLayersTest, RedividingEndsWithShapelysValidPiecesInsideTheOriginals) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* what;
        const char* file;
        long first, last; // the records divided
        std::vector<Points> lines;
    } cases[] = {
        // Cut edges along near-vertical and near-horizontal lines: crossing them again must find
        // nothing, and no crossing may land outside both segments.
        {"Manassas, near-vertical",
         "shp/co51_d90/co51_d90.shp",
         18,
         18,
         {{{-77.4865, 38.70}, {-77.4860, 38.79}}}},
        {"Manassas, two near-vertical",
         "shp/co51_d90/co51_d90.shp",
         18,
         18,
         {{{-77.50, 38.70}, {-77.5001, 38.79}}, {{-77.4712, 38.70}, {-77.4713, 38.79}}}},
        {"Luxembourg, near-horizontal", "shp/lux/lux.shp", 1, 12, {{{5.7, 49.8}, {6.6, 49.8013}}}},
        // A line that crosses one ring many times.
        {"Luxembourg, vertical", "shp/lux/lux.shp", 1, 12, {{{6.12, 49.4}, {6.12, 50.2}}}},
        {"Auckland 163, horizontal", "shp/auckland/auckland.shp", 163, 163, {{{60, 22.5}, {100, 22.5}}}},
        // Counties holding cities as holes, cut through a hole.
        {"Virginia counties with holes",
         "shp/co51_d90/co51_d90.shp",
         1,
         1,
         {{{-78.1758, 38.99}, {-78.1748, 39.48}}, {{-78.56, 39.1729}, {-78.02, 39.1723}}}},
        // Whole layers, each cut by lines near-parallel to the axes, exactly vertical and diagonal:
        // counties and cities in holes, cantons, coastal units with islands, countries with islands.
        {"all Virginia",
         "shp/co51_d90/co51_d90.shp",
         1,
         136,
         {{{-80.0003, 36.4}, {-79.9993, 39.6}},
          {{-84, 37.5002}, {-75, 37.4998}},
          {{-83, 36.5}, {-76, 39.4}},
          {{-77.5, 36.4}, {-77.5, 39.6}}}},
        {"all Luxembourg",
         "shp/lux/lux.shp",
         1,
         12,
         {{{5.9, 49.4}, {5.9001, 50.2}},
          {{5.7, 49.7}, {6.6, 49.7}},
          {{5.7, 49.45}, {6.55, 50.2}},
          {{6.3, 49.4}, {6.2999, 50.2}}}},
        {"all Auckland",
         "shp/auckland/auckland.shp",
         1,
         167,
         {{{30.0, -5}, {30.0, 100}},
          {{0, 50}, {95, 50.001}},
          {{0, 0}, {95, 99}},
          {{60.0001, -5}, {60.0, 100}}}},
        {"all countries",
         "shp/naturalearth_lowres/naturalearth_lowres.shp",
         1,
         177,
         {{{-180, 0.0001}, {180, -0.0001}},
          {{10.0001, -90}, {9.9999, 90}},
          {{-170, -60}, {170, 75}},
          {{100, -60}, {100, 80}}}},
        // Lines drawn by hand: bent and zigzag (the pieces' new edges run along the line's path, also
        // where a vertex of the line lies outside the polygon between two crossings), along an edge
        // and then out through the ring, nearly parallel to an edge.
        {"Columbus 32, a bend inside",
         "shp/columbus/columbus.shp",
         32,
         32,
         {{{10.189453298023768, 13.753994703292847},
           {10.59152571133205, 11.777084589004517},
           {10.993598124640329, 13.753994703292847}}}},
        {"Eire 21, a zigzag with vertices outside",
         "shp/eire/eire.shp",
         21,
         21,
         {zigzag(90, 166, 6014, 22, 15)}},
        {"all Eire, two zigzags",
         "shp/eire/eire.shp",
         1,
         26,
         {zigzag(-10, 310, 5900, 40, 23), zigzag(-10, 310, 6050, 25, 31)}},
        {"all Columbus, zigzags",
         "shp/columbus/columbus.shp",
         1,
         49,
         {zigzag(5.8, 11.3, 12.0, 0.6, 17), zigzag(5.8, 11.3, 14.0, 0.3, 25)}},
        {"Olinda 166, along its edge and out",
         "shp/olinda1/olinda1.shp",
         166,
         166,
         {{{-34.896544729409165, -7.998504837606828}, {-34.890202270590834, -7.993268162393171}}}},
        {"Olinda 166, a millionth of a radian off its edge",
         "shp/olinda1/olinda1.shp",
         166,
         166,
         {{{-34.893935599602194, -7.9963506004818}, {-34.891044801989004, -7.993963797590999}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeLayers();
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        for (long r = c.first; r <= c.last; ++r)
            model::SelectFeature(l, r);
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        std::string wkt;
        for (const Points& line : c.lines) {
            model::SelectFeature(cuts, addFeature(cuts, line));
            wkt += "LINESTRING (" + coordText(line) + ")\n";
        }
        int runs = 0;
        do {
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
        } while (editing::DividedPolygonCount > 0 && ++runs < 30);
        EXPECT_EQ(editing::DividedPolygonCount, 0);
        EXPECT_LE(runs, 8);
        EXPECT_LT(model::LayerTable[l].Shape.FeatureCount, count + 100);

        model::RecalcLayerExtent(l);
        const std::string out = dir.file("divided.shp");
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        const std::string lines = dir.file("lines.wkt");
        testing_support::writeFileText(lines, wkt);
        int code = 0;
        Oracle o;
        o.text = testing_support::runCommand(
            "/usr/bin/python3 '" VEXIL_SOURCE_DIR "/tests/editing/divided_layer_oracle.py' '" +
                testing_support::testDataDir().string() + "/" + c.file + "' '" + out + "' " +
                std::to_string(c.first) + "-" + std::to_string(c.last) + " '" + lines + "'",
            &code);
        ASSERT_EQ(code, 0) << o.text;
        std::istringstream read(o.text);
        read >> o.ours >> o.expected >> o.invalid >> o.outside >> o.worstArea >> o.worstMatch;
        EXPECT_GT(o.expected, c.last - c.first + 1) << o.text;
        EXPECT_EQ(o.ours, o.expected) << o.text;
        EXPECT_EQ(o.invalid, 0) << o.text;
        EXPECT_EQ(o.outside, 0) << o.text;
        EXPECT_LE(o.worstArea, 1e-9) << o.text;
        EXPECT_LE(o.worstMatch, 1e-9) << o.text;
    }
}

// Tracts whose outlines cross themselves (GEOS finds them invalid) stay whole when lines cross them:
// the log names each one once with GEOS's reason, while a valid tract the same line crosses is divided.
TEST_F(DivideRealLayersTest, InvalidTractsStayWholeAndTheLogSaysWhy) {
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    const long count = model::LayerTable[l].Shape.FeatureCount;
    const std::vector<long> invalid{24, 28, 173, 210, 224};
    const long valid = 97;
    const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
    for (long r : invalid) {
        model::SelectFeature(l, r);
        const model::ShpFeature& f = feature(l, r);
        const double y = (f.Ymin + f.Ymax) / 2;
        model::SelectFeature(cuts, addFeature(cuts, {{f.Xmin - 10, y}, {f.Xmax + 10, y}}));
    }
    const model::ShpFeature& v = feature(l, valid);
    model::SelectFeature(l, valid);
    model::SelectFeature(
        cuts, addFeature(cuts, {{v.Xmin - 10, (v.Ymin + v.Ymax) / 2}, {v.Xmax + 10, (v.Ymin + v.Ymax) / 2}}));
    std::vector<model::ShpFeature> before;
    for (long r : invalid)
        before.push_back(feature(l, r));
    editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
    EXPECT_GT(model::LayerTable[l].Shape.FeatureCount, count);
    std::vector<std::string> logged;
    for (const std::string& m : editHost.messages)
        if (m.find("left whole") != std::string::npos) logged.push_back(m);
    ASSERT_EQ(logged.size(), invalid.size());
    for (std::size_t k = 0; k < invalid.size(); ++k) {
        EXPECT_EQ(edit_test::featureDifference(feature(l, invalid[k]), before[k]), "");
        const std::string start = "Feature " + std::to_string(invalid[k]) +
                                  " of Layer NY8_utm18.shp has been left whole : its polygon is invalid (";
        EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                                [&](const std::string& m) {
                                    return m.rfind(start, 0) == 0 &&
                                           m.find("Self-intersection[") != std::string::npos;
                                }),
                  1)
            << start;
    }
}

// A chord between two vertices of a tract's hole (Divide Feature from the Edit menu or a command
// file) would turn part of the hole into land: the tract stays as it was, and the refusal names the
// part. Its outer ring still divides.
TEST_F(DivideRealLayersTest, AHoleIsNeverDividedOnItsOwn) {
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    const long count = model::LayerTable[l].Shape.FeatureCount;
    const model::ShpFeature before = feature(l, 97);
    ASSERT_EQ(before.NumParts, 2);
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 97, 1),
              "Part 1 of Feature 97 is a hole: divide the polygon across its outer ring");
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 97, 0), "");
    for (auto [a, b] : {std::pair<long, long>{0, 40}, {40, 0}, {10, 60}}) {
        editing::DivideFeatureAtVertex(l, 97, 1, a, b, -1);
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count) << a << " " << b;
        EXPECT_EQ(edit_test::featureDifference(feature(l, 97), before), "") << a << " " << b;
    }
    // A chord of the outer ring that runs through the hole is refused by that reason.
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 97, 0, 0, 131),
              "The chord from vertex 0 to vertex 131 of Part 0 of Feature 97 crosses a hole");
    editing::DivideFeatureAtVertex(l, 97, 0, 0, 120, -1);
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
}

// Divide Feature with a chord that leaves the county and comes back (from the Edit menu or a command
// file) would store one piece crossing itself and both overlapping: it is refused with its reason,
// and the county stays as it was. A chord through the inside still divides.
TEST_F(DivideRealLayersTest, AChordThatLeavesThePolygonIsRefused) {
    const long l = openCopy("shp/co51_d90/co51_d90.shp");
    const long count = model::LayerTable[l].Shape.FeatureCount;
    const model::ShpFeature before = feature(l, 9);
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 9, 0, 3, 63),
              "The chord from vertex 3 to vertex 63 of Part 0 of Feature 9 does not lie inside the polygon");
    editing::DivideFeatureAtVertex(l, 9, 0, 3, 63, count + 1);
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count);
    EXPECT_EQ(edit_test::featureDifference(feature(l, 9), before), "");
    // Neighbouring vertices are the split's own quiet refusal, not a chord to report.
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 9, 0, 3, 4), "");
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 9, 0, 7, 108), "");
    editing::DivideFeatureAtVertex(l, 9, 0, 7, 108, count + 1);
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
}

// A line turned a hair's breadth off a polygon's longest edge, about a point of it or its first vertex:
// the thin faces it leaves along the edge join their neighbour (no needle record, none lost), the
// pieces' areas add up to the polygon's, and every vertex of the polygon stays exactly as it was.
TEST_F(DivideRealLayersTest, ALineWithinRoundingOfAnEdgeLeavesNoNeedleAndLosesNoArea) {
    struct Case {
        const char* file;
        long record;
        double angle, at; // the line's turn off the edge, about the point `at` along it
    } cases[] = {
        {"shp/olinda1/olinda1.shp", 118, 1e-10, 0.4}, // a needle touching a piece at one point
        {"shp/olinda1/olinda1.shp", 167, 1e-10, 0.4},
        {"shp/NY8_utm18/NY8_utm18.shp", 49, 1e-10, 0.4},
        {"shp/olinda1/olinda1.shp", 110, 1e-8, 0}, // noding snapped the outline onto the line
        {"shp/boston_tracts/boston_tracts.shp", 74, 1e-8, 0},
        {"shp/boston_tracts/boston_tracts.shp", 305, 1e-8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " record " + std::to_string(c.record));
        closeLayers();
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        const model::ShpFeature original = feature(l, c.record);
        const double area = analysis::PolygonsArea(analysis::FeaturePolygons(original));
        const Points ring = points(l, c.record, 0);
        std::size_t k = 0;
        auto length = [&ring](std::size_t i) {
            return std::hypot(ring[i + 1].first - ring[i].first, ring[i + 1].second - ring[i].second);
        };
        for (std::size_t i = 1; i + 1 < ring.size(); ++i)
            if (length(i) > length(k)) k = i;
        const auto [ax, ay] = ring[k];
        const double dx = ring[k + 1].first - ax, dy = ring[k + 1].second - ay, edge = length(k);
        const double turned = std::atan2(dy, dx) + c.angle, mx = ax + c.at * dx, my = ay + c.at * dy;
        const Points line{{mx - 0.6 * edge * std::cos(turned), my - 0.6 * edge * std::sin(turned)},
                          {mx + 0.8 * edge * std::cos(turned), my + 0.8 * edge * std::sin(turned)}};
        auto divide = [&](long layer) {
            const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
            model::SelectFeature(cuts, addFeature(cuts, line));
            editing::DividePolygonsOnLayer(layer, cuts, 2, nullptr, 0);
            return editing::DividedPolygonCount;
        };
        model::SelectFeature(l, c.record);
        int runs = 0;
        while (divide(l) > 0 && ++runs < 10) {
        }
        EXPECT_LE(runs, 1);

        std::vector<long> pieces{c.record};
        for (long r = count + 1; r <= model::LayerTable[l].Shape.FeatureCount; ++r)
            pieces.push_back(r);
        double sum = 0;
        std::set<std::pair<double, double>> vertices;
        for (long r : pieces) {
            const std::vector<analysis::PolygonRings> polygons = analysis::FeaturePolygons(feature(l, r));
            const double piece = analysis::PolygonsArea(polygons);
            EXPECT_GT(piece, 1e-7 * area) << "record " << r;
            EXPECT_TRUE(analysis::PolygonsValid(polygons)) << "record " << r;
            sum += piece;
            for (long p = 0; p < feature(l, r).NumParts; ++p)
                for (const auto& v : points(l, r, p))
                    vertices.insert(v);
        }
        EXPECT_NEAR(sum, area, 1e-9 * area);
        for (long p = 0; p < original.NumParts; ++p)
            for (const model::ShpPoint& v : original.Parts[static_cast<std::size_t>(p)].Points)
                EXPECT_TRUE(vertices.count({v.X, v.Y})) << v.X << " " << v.Y;

        // Saved, opened afresh and divided by the same line again: nothing is cut.
        model::RecalcLayerExtent(l);
        const std::string out = dir.file("divided.shp");
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        closeLayers();
        model::AddLayerFromFile(out);
        ASSERT_EQ(model::LayerLoadResult, 0);
        const long saved = model::LayerCount;
        for (long r : pieces)
            model::SelectFeature(saved, r);
        EXPECT_EQ(divide(saved), 0);
    }
}

// Roads cut by lines drawn nearly parallel to a segment (crossing it once) and along segments of
// roads: a road is cut at a crossing once, and along a line only where the stretch on it begins and
// ends, never into pieces micrometres long; re-dividing ends within a few runs. Checked by shapely
// (divided_roads_oracle.py).
TEST_F(DivideRealLayersTest, RoadsCutNearlyParallelOrAlongALineKeepNoTinyPieces) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const char* file = "shp/kiritimati/kiritimati_primary_roads.shp";
    const long roads = openCopy(file);
    const long count = model::LayerTable[roads].Shape.FeatureCount;
    std::vector<Points> lines;
    // Nearly parallel: through a point of road 26's longest segment, 3e-7 rad off it.
    {
        const Points road = points(roads, 26, 0);
        std::size_t longest = 0;
        for (std::size_t k = 1; k + 1 < road.size(); ++k)
            if (std::hypot(road[k + 1].first - road[k].first, road[k + 1].second - road[k].second) >
                std::hypot(road[longest + 1].first - road[longest].first,
                           road[longest + 1].second - road[longest].second))
                longest = k;
        const auto [ax, ay] = road[longest];
        const auto [bx, by] = road[longest + 1];
        const double length = std::hypot(bx - ax, by - ay), angle = std::atan2(by - ay, bx - ax) + 3e-7;
        const double mx = ax + 0.4 * (bx - ax), my = ay + 0.4 * (by - ay);
        lines.push_back({{mx - 0.3 * length * std::cos(angle), my - 0.3 * length * std::sin(angle)},
                         {mx + 0.5 * length * std::cos(angle), my + 0.5 * length * std::sin(angle)}});
    }
    // Along two segments of eight roads (through a road vertex), then away from the road.
    for (long r = 1, taken = 0; r <= count && taken < 8; ++r) {
        const Points road = points(roads, r, 0);
        if (feature(roads, r).NumParts != 1 || road.size() < 4) continue;
        const std::size_t k = road.size() / 2;
        const auto [px, py] = road[k - 1];
        lines.push_back(
            {road[k - 1],
             road[k],
             road[k + 1],
             {road[k + 1].first + (py - road[k + 1].second), road[k + 1].second - (px - road[k + 1].first)}});
        ++taken;
    }
    const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
    std::string wkt;
    for (const Points& line : lines) {
        model::SelectFeature(cuts, addFeature(cuts, line));
        wkt += "LINESTRING (" + coordText(line) + ")\n";
    }
    int runs = 0;
    do {
        editing::DivideLinesOnLayer(roads, cuts, 1, editing::RelationVertexesOrLines, nullptr, 0);
    } while (editing::DividedLineCount > 0 && ++runs < 30);
    EXPECT_LE(runs, 3);

    model::RecalcLayerExtent(roads);
    const std::string out = dir.file("divided.shp");
    model::SaveShapeLayer(roads, out);
    ASSERT_EQ(model::ShpIOError, 0);
    const std::string linesFile = dir.file("lines.wkt");
    testing_support::writeFileText(linesFile, wkt);
    int code = 0;
    const std::string text = testing_support::runCommand(
        "/usr/bin/python3 '" VEXIL_SOURCE_DIR "/tests/editing/divided_roads_oracle.py' '" +
            testing_support::testDataDir().string() + "/" + file + "' '" + out + "' '" + linesFile + "'",
        &code);
    ASSERT_EQ(code, 0) << text;
    std::istringstream read(text);
    long ours = -1, expected = -2;
    double shortest = 0;
    read >> ours >> expected >> shortest;
    EXPECT_GT(expected, count + 8) << text;
    EXPECT_EQ(ours, expected) << text;
    EXPECT_GE(shortest, 1e-6) << text;
}

// Lines drawn straight across a road: one crossing a few tenths of a millionth of the road's length
// from its end (millimetres, far more than rounding), one a hundred thousandth in, and two lines
// crossing that close to each other in the middle all cut in the first run, as shapely's split cuts.
TEST_F(DivideRealLayersTest, LinesNearARoadsEndOrCloseTogetherCutInTheFirstRun) {
    const char* file = "shp/kiritimati/kiritimati_primary_roads.shp";
    struct Case {
        const char* what;
        bool fromEnd;                 // the crossings measured from the road's end, else its middle
        std::vector<double> crossing; // along the road's last (or longest) segment, over its length
        long cuts;
    } cases[] = {
        {"beside the end", true, {3e-7}, 1},
        {"near the end", true, {1e-5}, 1},
        {"two lines close together", false, {0.4, 0.4 + 3e-7}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeLayers();
        const long roads = openCopy(file);
        const Points road = points(roads, 27, 0);
        double length = 0;
        std::size_t longest = 0;
        for (std::size_t k = 0; k + 1 < road.size(); ++k) {
            const double d =
                std::hypot(road[k + 1].first - road[k].first, road[k + 1].second - road[k].second);
            length += d;
            if (d > std::hypot(road[longest + 1].first - road[longest].first,
                               road[longest + 1].second - road[longest].second))
                longest = k;
        }
        // From a to b: the road's end inward along its last segment, or along its longest one.
        const auto a = c.fromEnd ? road.back() : road[longest];
        const auto b = c.fromEnd ? road[road.size() - 2] : road[longest + 1];
        const double dx = b.first - a.first, dy = b.second - a.second, d = std::hypot(dx, dy);
        ASSERT_GT(d, 1e-4 * length);
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        for (double along : c.crossing) {
            const double t = c.fromEnd ? along * length / d : along;
            const double x = a.first + t * dx, y = a.second + t * dy, h = 1e-3 * length / d;
            model::SelectFeature(cuts,
                                 addFeature(cuts, {{x - h * dy, y + h * dx}, {x + h * dy, y - h * dx}}));
        }
        std::vector<long> counts;
        do {
            editing::DivideLinesOnLayer(roads, cuts, 1, editing::RelationVertexesOrLines, nullptr, 0);
            counts.push_back(editing::DividedLineCount);
        } while (editing::DividedLineCount > 0 && counts.size() < 10);
        const std::vector<long> expected = c.cuts > 0 ? std::vector<long>{c.cuts, 0} : std::vector<long>{0};
        EXPECT_EQ(counts, expected);
    }
}

// Auckland's tracts overlap where they were digitised apart. Divided by itself until "0", the layer
// ends as it ends divided by a copy of itself: each run of the series takes its cutting features from
// the layer as the first run found it, so a piece of an overlap never cuts its twin again. Every piece
// is valid, and the runs are few.
TEST_F(DivideRealLayersTest, ALayerDividedByItselfIsDividedAsByACopyOfIt) {
    const std::string file = "shp/auckland/auckland.shp";
    const auto selectAll = [](long layer) {
        for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
            model::SelectFeature(layer, f);
    };
    // Runs until one divides nothing (at most eight); the live records then, all of them valid.
    const auto divideUntilNothing = [&](long layer, long cutter, int& runs) {
        runs = 0;
        do {
            editing::DividePolygonsOnLayer(layer, cutter, 1, nullptr, 0);
        } while (editing::DividedPolygonCount > 0 && ++runs < 8);
        long live = 0;
        for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f) {
            if (feature(layer, f).ShapeType == 0) continue;
            ++live;
            EXPECT_TRUE(analysis::PolygonsValid(analysis::FeaturePolygons(feature(layer, f))))
                << "record " << f;
        }
        return live;
    };
    closeLayers();
    const long self = openCopy(file);
    const long original = model::LayerTable[self].Shape.FeatureCount;
    selectAll(self);
    int selfRuns = 0;
    const long bySelf = divideUntilNothing(self, self, selfRuns);
    EXPECT_LT(selfRuns, 8);
    EXPECT_GT(bySelf, original);

    closeLayers();
    const long layer = openCopy(file);
    model::AddLayerFromFile((testing_support::testDataDir() / file).string());
    const long copy = model::LayerCount;
    selectAll(copy);
    int copyRuns = 0;
    EXPECT_EQ(divideUntilNothing(layer, copy, copyRuns), bySelf);
    EXPECT_LT(copyRuns, 8);
}

// Layers divided by lines drawn through their own vertices (each line from one polygon's vertex to a
// vertex of a polygon far across the layer, so that it grazes corners and runs within rounding of
// edges on its way): every piece stored is a piece. Its area is not below a millionth of a millionth
// of the smallest polygon the layer began with, and it has a ring that runs clockwise in the file's
// doubles as a reader sums them (the shoelace in ring order), so no reader takes it for a hole.
TEST_F(DivideRealLayersTest, LinesThroughTheDatasOwnVerticesLeaveOnlyPieces) {
    const char* const files[] = {"shp/nc/nc.shp", "shp/lux/lux.shp", "shp/olinda1/olinda1.shp",
                                 "shp/boston_tracts/boston_tracts.shp", "shp/co51_d90/co51_d90.shp"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        closeLayers();
        const long l = openCopy(file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        double smallest = 0;
        for (long f = 1; f <= count; ++f) {
            const double a = analysis::PolygonsArea(analysis::FeaturePolygons(feature(l, f)));
            if (a > 0 && (smallest == 0 || a < smallest)) smallest = a;
        }
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        for (long k = 0; k < 12; ++k) {
            const long a = 1 + (k * 7) % count, b = 1 + (count - 1 - (k * 11) % count);
            const Points ra = points(l, a, 0), rb = points(l, b, 0);
            if (a == b || ra.size() < 3 || rb.size() < 3) continue;
            model::SelectFeature(
                cuts, addFeature(cuts, {ra[(k * 5) % (ra.size() - 1)], rb[(k * 3) % (rb.size() - 1)]}));
        }
        for (long f = 1; f <= count; ++f)
            model::SelectFeature(l, f);
        int runs = 0;
        do {
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
        } while (editing::DividedPolygonCount > 0 && ++runs < 6);
        EXPECT_LT(runs, 6);
        ASSERT_GT(model::LayerTable[l].Shape.FeatureCount, count);
        for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f) {
            const model::ShpFeature& g = feature(l, f);
            if (g.ShapeType == 0) continue;
            EXPECT_GE(analysis::PolygonsArea(analysis::FeaturePolygons(g)), 1e-12 * smallest)
                << "record " << f;
            bool clockwise = false;
            for (long p = 0; p < g.NumParts; ++p) {
                const model::ShpPart& part = g.Parts[static_cast<std::size_t>(p)];
                double sum = 0;
                for (long i = 0; i + 1 < part.NumPoints; ++i)
                    sum += part.Points[static_cast<std::size_t>(i)].X *
                               part.Points[static_cast<std::size_t>(i + 1)].Y -
                           part.Points[static_cast<std::size_t>(i + 1)].X *
                               part.Points[static_cast<std::size_t>(i)].Y;
                clockwise = clockwise || sum < 0;
            }
            EXPECT_TRUE(clockwise) << "record " << f;
        }
    }
}

// A line that cuts a corner off a square, the corner too thin to be a piece yet wider than rounding:
// below a millionth of a millionth of the square (legs a thousandth and a billionth of its side), or,
// far from the origin, a corner whose shoelace in doubles has no definite sign (legs 1 m and 10 um at
// 4,000 km). Either corner stays with the square: the line divides nothing, now or in a later run.
TEST_F(DivideRealLayersTest, ACornerTooThinToBeAPieceStaysWithItsPolygon) {
    const struct {
        const char* name;
        double x0, y0, side, along, down; // the corner's legs along the top edge and down the left
    } cases[] = {
        {"below 1e-12 of the square", 0, 0, 1, 1e-3, 1e-9},
        {"no definite orientation at 4,000 km", 500000, 4000000, 1000, 1, 1e-5},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closeLayers();
        const std::string name = std::to_string(++round);
        const long l = addLayer(model::ShapeTypeCode::Polygon, "square" + name + ".shp");
        const double x1 = c.x0 + c.side, y1 = c.y0 + c.side;
        model::SelectFeature(l,
                             addFeature(l, {{c.x0, c.y0}, {c.x0, y1}, {x1, y1}, {x1, c.y0}, {c.x0, c.y0}}));
        // Through (x0, y1 - down) and (x0 + along, y1), a side's length beyond each.
        const double dx = c.along, dy = c.down, k = c.side / c.along;
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts" + name + ".shp");
        model::SelectFeature(cuts, addFeature(cuts, {{c.x0 - k * dx, y1 - c.down - k * dy},
                                                     {c.x0 + c.along + k * dx, y1 + k * dy}}));
        const long count = model::LayerTable[l].Shape.FeatureCount;
        for (int run = 0; run < 2; ++run) {
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
            EXPECT_EQ(editing::DividedPolygonCount, 0) << "run " << run;
            EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count);
        }
    }
}

} // namespace
} // namespace editing_test

namespace editing_test {
namespace {

// An Archimedean spiral of `turns` turns about (cx, cy), out to radius r.
Points spiral(double cx, double cy, double r, double turns, double phase) {
    Points line;
    const int steps = static_cast<int>(turns * 36);
    for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps, angle = phase + 2 * M_PI * turns * t;
        line.emplace_back(cx + r * t * std::cos(angle), cy + r * t * std::sin(angle));
    }
    return line;
}

// A county divided by spiral, zigzag and edge-hugging lines until a run divides nothing, saved, then
// divided by the same lines in two more processes on the saved files: nothing is cut again, every
// piece is valid and the pieces add up to the county.
TEST_F(DivideRealLayersTest, APolygonDividedOnceIsDividedByNothingInALaterSession) {
    struct Case {
        const char* name;
        const char* file;
        long record;
    } cases[] = {
        {"nc county 73", "shp/nc/nc.shp", 73},
        {"NY8 tract 100", "shp/NY8_utm18/NY8_utm18.shp", 100},
        {"Olinda 110", "shp/olinda1/olinda1.shp", 110},
        {"Boston tract 74", "shp/boston_tracts/boston_tracts.shp", 74},
        {"Luxembourg canton 3", "shp/lux/lux.shp", 3},
        {"Virginia 18", "shp/co51_d90/co51_d90.shp", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeLayers();
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        const model::ShpFeature original = feature(l, c.record);
        const double area = analysis::PolygonsArea(analysis::FeaturePolygons(original));
        const double cx = (original.Xmin + original.Xmax) / 2, cy = (original.Ymin + original.Ymax) / 2;
        const double r = 0.6 * std::max(original.Xmax - original.Xmin, original.Ymax - original.Ymin);
        // Lines along the longest edge, 1e-7 and 1e-10 rad off it.
        const Points ring = points(l, c.record, 0);
        std::size_t k = 0;
        auto length = [&ring](std::size_t i) {
            return std::hypot(ring[i + 1].first - ring[i].first, ring[i + 1].second - ring[i].second);
        };
        for (std::size_t i = 1; i + 1 < ring.size(); ++i)
            if (length(i) > length(k)) k = i;
        const double dx = ring[k + 1].first - ring[k].first, dy = ring[k + 1].second - ring[k].second;
        std::vector<Points> lines{spiral(cx, cy, r, 3, 0), spiral(cx, cy, r, 2.5, 2), spiral(cx, cy, r, 2, 4),
                                  zigzag(original.Xmin - r / 4, original.Xmax + r / 4, cy, r / 5, 9)};
        for (const double angle : {1e-7, 1e-10}) {
            const double turned = std::atan2(dy, dx) + angle, e = length(k);
            const double mx = ring[k].first + 0.4 * dx, my = ring[k].second + 0.4 * dy;
            lines.push_back({{mx - 0.6 * e * std::cos(turned), my - 0.6 * e * std::sin(turned)},
                             {mx + 0.8 * e * std::cos(turned), my + 0.8 * e * std::sin(turned)}});
        }
        auto divide = [&](long layer) {
            const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
            for (const Points& line : lines)
                model::SelectFeature(cuts, addFeature(cuts, line));
            editing::DividePolygonsOnLayer(layer, cuts, 2, nullptr, 0);
            return editing::DividedPolygonCount;
        };
        model::SelectFeature(l, c.record);
        int runs = 0;
        while (divide(l) > 0 && ++runs < 20) {
        }
        ASSERT_LT(runs, 20);
        const long pieces = model::LayerTable[l].Shape.FeatureCount - count + 1;
        ASSERT_GT(pieces, 2);
        double sum = 0;
        for (long rec = count; rec <= model::LayerTable[l].Shape.FeatureCount; ++rec) {
            const long at = rec == count ? c.record : rec;
            const std::vector<analysis::PolygonRings> polygons = analysis::FeaturePolygons(feature(l, at));
            EXPECT_TRUE(analysis::PolygonsValid(polygons)) << "record " << at;
            EXPECT_GT(analysis::PolygonsArea(polygons), 0) << "record " << at;
            sum += analysis::PolygonsArea(polygons);
        }
        EXPECT_NEAR(sum, area, 1e-9 * area);

        model::RecalcLayerExtent(l);
        const std::string out = dir.file("divided.shp");
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        closeLayers();
        // Each later session is a process of its own, reading only the saved files.
        for (int session = 2; session <= 3; ++session) {
            const pid_t child = ::fork();
            if (child == 0) {
                model::AddLayerFromFile(out);
                const long saved = model::LayerCount;
                model::SelectFeature(saved, c.record);
                for (long rec = count + 1; rec <= model::LayerTable[saved].Shape.FeatureCount; ++rec)
                    model::SelectFeature(saved, rec);
                ::_exit(model::LayerLoadResult != 0 ? 99 : static_cast<int>(std::min(divide(saved), 98L)));
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status)) << "session " << session;
            EXPECT_EQ(WEXITSTATUS(status), 0) << "pieces divided again in session " << session;
        }
    }
}

} // namespace
} // namespace editing_test
