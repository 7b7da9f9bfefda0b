// Edits on real layers with holes, islands, heights and measures, checked against the original file
// read by pyshp and shapely: cut vertices take Z and M interpolated along the cut segment, a chord of
// a closed ring that would leave a piece without area is refused, separated polygons keep their
// holes.
#include "editing_fixture.h"

#include "analysis/geos_polygons.h"
#include "editing/combine.h"
#include "editing/divide_layer.h"
#include "editing/feature_split.h"
#include "editing/selected_features.h"
#include "editing/snap.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace editing_test {
namespace {

std::string python(const std::string& script, const std::vector<std::string>& args) {
    std::string line = "/usr/bin/python3 -c \"" + script + "\"";
    for (const std::string& a : args)
        line += " '" + a + "'";
    return testing_support::runCommand(line);
}

class RealLayerEditsTest : public FileLayerFixture {
protected:
    // The first record of one ring of at least vertices vertices.
    static long firstSimplePolygon(long l, long vertices) {
        for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f) {
            const auto& feature = model::LayerTable[l].Shape.Features[static_cast<std::size_t>(f)];
            if (feature.NumParts == 1 && feature.Parts[0].NumPoints >= vertices) return f;
        }
        return 0;
    }
    void SetUp() override {
        FileLayerFixture::SetUp();
        model::ClearFileServices();
    }
    // Shapely's summary of the records of a saved layer (polygon_oracle.py), with other records to
    // compare the union with.
    std::string summary(const std::string& file, const std::string& records, const std::string& other = "") {
        int code = 0;
        const std::string out = testing_support::runCommand("/usr/bin/python3 '" VEXIL_SOURCE_DIR
                                                            "/tests/editing/polygon_oracle.py' '" +
                                                                file + "' " + records + " " + other,
                                                            &code);
        EXPECT_EQ(code, 0) << out;
        return out;
    }
    std::string saved(long l, const std::string& name) {
        model::RecalcLayerExtent(l);
        const std::string out = dir.file(name);
        model::SaveShapeLayer(l, out);
        EXPECT_EQ(model::ShpIOError, 0);
        return out;
    }
};

struct Summary {
    long records = 0, polygons = 0, holes = 0;
    double area = 0;
    std::string valid, invalid;
    double difference = -1; // of the two unions, when asked
};

Summary parse(const std::string& text) {
    Summary s;
    std::istringstream read(text);
    read >> s.records >> s.polygons >> s.holes >> s.area >> s.valid >> s.invalid >> s.difference;
    return s;
}

TEST_F(RealLayerEditsTest, CrossingsOfRealTracksTakeZAndMInterpolatedAlongTheCutSegment) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* file;
        const char* kind;
    } cases[] = {{"shp/storms/storms_xyz.shp", "z"}, {"shp/storms/storms_xyzm.shp", "m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const long l = openCopy(c.file);
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        for (double x : {-85.0, -71.5, -52.25, -33.0})
            model::SelectFeature(cuts, addFeature(cuts, {{x, 0}, {x + 3, 65}}));
        const long before = model::LayerTable[l].Shape.FeatureCount;
        editing::DivideLinesOnLayer(l, cuts, 1, 1, nullptr, 0);
        ASSERT_GT(model::LayerTable[l].Shape.FeatureCount, before + 20);
        model::RecalcLayerExtent(l);
        const std::string out = dir.file(std::string("divided_") + c.kind + ".shp");
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        int code = 0;
        const std::string result = testing_support::runCommand(
            "/usr/bin/python3 '" VEXIL_SOURCE_DIR "/tests/editing/cut_values_oracle.py' '" +
                testing_support::testDataDir().string() + "/" + c.file + "' '" + out + "' " + c.kind,
            &code);
        ASSERT_EQ(code, 0) << result;
        std::istringstream read(result);
        long added = 0;
        double worst = -1;
        read >> added >> worst;
        EXPECT_GT(added, 20) << result;
        EXPECT_LE(worst, 1e-9) << result;
    }
}

TEST_F(RealLayerEditsTest, ChordFromVertexZeroToTheOneBeforeTheClosingVertexIsRefused) {
    const long l = openCopy("shp/nc/nc.shp");
    const long count = model::LayerTable[l].Shape.FeatureCount;
    const long n = part(l, 1, 0).NumPoints;
    ASSERT_GT(n, 6);
    ASSERT_EQ(part(l, 1, 0).Points[0], part(l, 1, 0).Points[static_cast<std::size_t>(n - 1)]);
    const model::ShpFeature original = feature(l, 1);
    // Vertex n - 1 repeats vertex 0, so (0, n - 2) and (1, n - 1) are neighbours on the ring.
    for (auto [a, b] : {std::pair<long, long>{0, n - 2}, {n - 2, 0}, {1, n - 1}, {n - 1, 1}}) {
        editing::DivideFeatureAtVertex(l, 1, 0, a, b, -1);
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count) << a << " " << b;
        EXPECT_EQ(edit_test::featureDifference(feature(l, 1), original), "");
    }
    // A true chord still divides (the one to vertex n / 2 leaves the county and is refused).
    editing::DivideFeatureAtVertex(l, 1, 0, 0, n / 2, -1);
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count);
    editing::DivideFeatureAtVertex(l, 1, 0, 0, 11, -1);
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
}

TEST_F(RealLayerEditsTest, SeparatedPolygonsKeepTheirHolesWithTheOuterRing) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* file;
        std::vector<long> records; // polygons with holes, and a multi-part one without
    } cases[] = {
        {"shp/NY8_utm18/NY8_utm18.shp", {97, 100, 103, 244, 247, 1}},
        {"shp/naturalearth_lowres/naturalearth_lowres.shp", {26, 5, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        std::string list;
        for (long r : c.records) {
            model::SelectFeature(l, r);
            list += (list.empty() ? "" : ",") + std::to_string(r);
        }
        editing::SeparateSelectedParts(l, l, nullptr);
        const long made = model::LayerTable[l].Shape.FeatureCount - count;
        const std::string file = saved(l, "separated.shp");
        const Summary before = parse(summary(file, list));
        const Summary after =
            parse(summary(file, std::to_string(count + 1) + "-" + std::to_string(count + made)));
        EXPECT_GT(before.holes, 0);
        EXPECT_EQ(made, before.polygons);
        EXPECT_EQ(after.records, before.polygons);
        EXPECT_EQ(after.polygons, before.polygons);
        EXPECT_EQ(after.holes, before.holes);
        EXPECT_NEAR(after.area, before.area, 1e-9 * before.area);
        EXPECT_EQ(after.valid, "True") << after.invalid;
    }
}

// Neighbouring counties and tracts (borders of many shared edges, a tract with a hole) combined into
// one feature and its parts joined: shapely's unary_union of the originals, valid.
TEST_F(RealLayerEditsTest, CombinedNeighboursAreTheValidUnaryUnionOfTheOriginals) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* file;
        long first, last;
    } cases[] = {{"shp/nc/nc.shp", 1, 20}, {"shp/NY8_utm18/NY8_utm18.shp", 90, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        for (long r = c.first; r <= c.last; ++r)
            model::SelectFeature(l, r);
        editing::CombineSelectedIntoParts(l, l, nullptr);
        ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
        editing::CombinedFeatureCount = 0;
        editing::CombineFeatureParts(l, count + 1, 0);
        EXPECT_EQ(editing::CombinedFeatureCount, 1);
        const std::string file = saved(l, "combined.shp");
        const std::string originals = std::to_string(c.first) + "-" + std::to_string(c.last);
        const std::string text = summary(file, std::to_string(count + 1), originals);
        const Summary combined = parse(text), before = parse(summary(file, originals));
        EXPECT_EQ(combined.valid, "True") << text;
        EXPECT_LE(combined.difference, 1e-9 * before.area) << text;
        EXPECT_LT(combined.polygons, before.polygons) << text;
    }
}

// A county cut in two along a chord, one piece holding an extra vertex on the chord a rounding step off
// it (as a crossing a divide inserted): the exact union leaves two polygons, the one on the grid of
// rounding joins them, and the combined county keeps every one of its vertices bit for bit (its
// borders with the neighbours that were not combined stay shared), each once in a row.
TEST_F(RealLayerEditsTest, ACountyCombinedOnTheGridOfRoundingKeepsItsOwnVerticesBitForBit) {
    // Census tracts in metres, their coordinates in full double precision (the grid moves them).
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    const auto ring = points(l, firstSimplePolygon(l, 24), 0);
    const std::size_t n = ring.size() - 1, half = n / 2;
    ASSERT_GT(n, 20u);
    using Points = std::vector<std::pair<double, double>>;
    // Halfway back along the chord, a few rounding steps to either side of it.
    const double mx = (ring[0].first + ring[half].first) / 2, my = (ring[0].second + ring[half].second) / 2;
    const double step = 4 * std::ldexp(1.0, std::ilogb(std::max(std::fabs(mx), std::fabs(my))) - 52);
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        Points first(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(half) + 1);
        first.push_back(ring[0]);
        Points second(ring.begin() + static_cast<std::ptrdiff_t>(half), ring.end());
        const std::pair<double, double> aside{mx + side * step, my - side * step};
        second.push_back(aside);
        second.push_back(ring[half]);
        const long pieces = addLayer(model::ShapeTypeCode::Polygon, "pieces.shp");
        const long f = addFeatureParts(pieces, {first, second});
        editing::CombinedFeatureCount = 0;
        editing::CombineFeatureParts(pieces, f, 0);
        ASSERT_EQ(editing::CombinedFeatureCount, 1);
        const auto& feature = model::LayerTable[pieces].Shape.Features[static_cast<std::size_t>(f)];
        ASSERT_EQ(feature.NumParts, 1);
        const auto combined = points(pieces, f, 0);
        std::set<std::pair<double, double>> original(ring.begin(), ring.end());
        original.insert(aside);
        for (std::size_t k = 0; k < combined.size(); ++k) {
            EXPECT_EQ(original.count(combined[k]), 1u) << "vertex " << k << " moved";
            if (k > 0) EXPECT_NE(combined[k], combined[k - 1]) << "vertex " << k << " twice in a row";
        }
        for (const auto& v : ring)
            EXPECT_NE(std::find(combined.begin(), combined.end(), v), combined.end());
    }
}

// A county divided in two by a straight line that crosses two of its edges between vertices, then
// joined again both ways a user can: its two pieces as parts of one feature under Combine Parts, and
// Combine Feature along the cut (the Edit menu). The divide put a vertex on each crossed edge, within
// rounding of it but off it (a hair into a neighbour or away from it); joined either way the county is
// its own outline again, vertex for vertex, so its borders with the neighbours stay shared to the bit.
TEST_F(RealLayerEditsTest, ACountyDividedAndJoinedAgainEitherWayIsItsOwnOutline) {
    using Ring = std::vector<std::pair<double, double>>;
    const long l = openCopy("shp/nc/nc.shp");
    const long county = firstSimplePolygon(l, 24);
    ASSERT_GT(county, 0);
    const Ring original = points(l, county, 0);
    const model::ShpFeature& before = feature(l, county);
    const double y = before.Ymin + (before.Ymax - before.Ymin) * 0.4142135623730951;
    const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
    model::SelectFeature(cuts, addFeature(cuts, {{before.Xmin - 1, y}, {before.Xmax + 1, y + 1e-3}}));
    model::SelectFeature(l, county);
    const long count = model::LayerTable[l].Shape.FeatureCount;
    editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
    ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1) << "two pieces";
    const long other = count + 1;
    const Ring a = points(l, county, 0), b = points(l, other, 0);
    const std::set<std::pair<double, double>> own(original.begin(), original.end());
    // The cut's two ends, as they stand in each piece.
    const auto cutEnds = [&own](const Ring& ring) {
        std::vector<long> at;
        for (std::size_t k = 0; k + 1 < ring.size(); ++k)
            if (!own.count(ring[k])) at.push_back(static_cast<long>(k));
        // The edge from the last vertex before the closing one to the first: the closing one names it.
        const long last = static_cast<long>(ring.size()) - 1;
        if (at.size() == 2 && at[0] == 0 && at[1] == last - 1) at = {last - 1, last};
        return at;
    };
    const std::vector<long> endsA = cutEnds(a), endsB = cutEnds(b);
    ASSERT_EQ(endsA.size(), 2u);
    ASSERT_EQ(endsB.size(), 2u);
    // The same ring up to where it starts and which way it runs.
    const auto sameOutline = [&original](Ring ring) {
        if (ring.size() != original.size()) return false;
        ring.pop_back();
        Ring want(original.begin(), original.end() - 1);
        for (int turn = 0; turn < 2; ++turn, std::reverse(ring.begin(), ring.end())) {
            const auto start = std::find(ring.begin(), ring.end(), want[0]);
            if (start == ring.end()) return false;
            Ring rotated(start, ring.end());
            rotated.insert(rotated.end(), ring.begin(), start);
            if (rotated == want) return true;
        }
        return false;
    };

    const long parts = addLayer(model::ShapeTypeCode::Polygon, "parts.shp");
    const long joined = addFeatureParts(parts, {a, b});
    editing::CombineFeatureParts(parts, joined, 0);
    ASSERT_EQ(feature(parts, joined).NumParts, 1);
    EXPECT_TRUE(sameOutline(points(parts, joined, 0))) << "Combine Parts";

    // The county joined onto the other piece, whose ring begins at a cut end: county's vertices at the
    // places of the other's, in the other's order.
    const auto& [b1, b2] = std::pair{endsB[0], endsB[1]};
    const long a1 =
        a[static_cast<std::size_t>(endsA[0])] == b[static_cast<std::size_t>(b1)] ? endsA[0] : endsA[1];
    const long a2 = a1 == endsA[0] ? endsA[1] : endsA[0];
    ASSERT_EQ(editing::JoinFeaturePartsRefusal(l, county, 0, a1, a2, l, other, 0, b1, b2), "");
    editing::JoinFeatureParts(l, county, 0, a1, a2, l, other, 0, b1, b2);
    EXPECT_EQ(feature(l, county).ShapeType, 0);
    EXPECT_TRUE(sameOutline(points(l, other, 0))) << "Combine Feature";
}

// Lines across a county that pass a rounding step or a few beside one of its corners (three lines
// meeting within rounding: the two edges and the cut): no stored piece is a crumb of that rounding
// (below a millionth of a millionth of the county, or an outer ring whose shoelace area in the file's
// order is not negative), and a second run divides nothing.
TEST_F(RealLayerEditsTest, ALineWithinRoundingOfACornerLeavesNoCrumb) {
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    const long county = firstSimplePolygon(l, 24);
    const auto ring = points(l, county, 0);
    const auto shoelace = [](const std::vector<std::pair<double, double>>& r) {
        double sum = 0;
        for (std::size_t k = 0; k + 1 < r.size(); ++k)
            sum += r[k].first * r[k + 1].second - r[k + 1].first * r[k].second;
        return sum / 2;
    };
    const double area = std::fabs(shoelace(ring));
    double cx = 0, cy = 0;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k)
        cx += ring[k].first, cy += ring[k].second;
    cx /= static_cast<double>(ring.size() - 1), cy /= static_cast<double>(ring.size() - 1);
    long stored = 0;
    for (std::size_t corner = 0; corner + 1 < ring.size(); corner += 7)
        for (const double offset : {1e-15, 1e-14, 1e-13, 1e-12}) {
            SCOPED_TRACE(testing::Message() << "corner " << corner << " offset " << offset);
            const auto [vx, vy] = ring[corner];
            const double px = vx + offset * std::fabs(vx), py = vy - offset * std::fabs(vy);
            const long before = model::LayerTable[l].Shape.FeatureCount;
            const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
            model::SelectFeature(cuts, addFeature(cuts, {{px + (px - cx), py + (py - cy)}, {cx, cy}}));
            model::ClearSelectionLyr(l);
            model::SelectFeature(l, county);
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
            std::vector<long> pieces{county};
            for (long f = before + 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
                pieces.push_back(f);
            for (long f : pieces) {
                const auto& feature = model::LayerTable[l].Shape.Features[static_cast<std::size_t>(f)];
                for (long p = 0; p < feature.NumParts; ++p) {
                    const double a = shoelace(points(l, f, p));
                    if (p == 0) EXPECT_LT(a, 0) << "piece " << f << ": its outer ring runs clockwise";
                    EXPECT_GE(std::fabs(a), 1e-12 * area) << "piece " << f << " is a crumb";
                    ++stored;
                }
            }
            for (long f : pieces)
                model::SelectFeature(l, f);
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
            EXPECT_EQ(editing::DividedPolygonCount, 0) << "a second run divides nothing";
        }
    EXPECT_GT(stored, 0);
}

// A straight line running a hair off a tract's long edge (turned about its first vertex or its middle
// by 1e-11 to 1e-7 rad) crosses the outline twice within rounding: no stored piece is a crumb of that
// rounding (below a millionth of a millionth of the county, or an outer ring whose shoelace area in the
// file's order is not negative), and a second run divides nothing.
TEST_F(RealLayerEditsTest, ALineWithinRoundingOfAnEdgeLeavesNoCrumb) {
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    const long county = firstSimplePolygon(l, 24);
    const auto ring = points(l, county, 0);
    // The county's longest edge.
    std::size_t e = 0;
    double longest = 0;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const double d = std::hypot(ring[k + 1].first - ring[k].first, ring[k + 1].second - ring[k].second);
        if (d > longest) longest = d, e = k;
    }
    const auto shoelace = [](const std::vector<std::pair<double, double>>& r) {
        double sum = 0;
        for (std::size_t k = 0; k + 1 < r.size(); ++k)
            sum += r[k].first * r[k + 1].second - r[k + 1].first * r[k].second;
        return sum / 2;
    };
    const double area = std::fabs(shoelace(ring));
    for (const double pivot : {0.0, 0.5})
        for (const double angle : {1e-11, 1e-10, 1e-9, 1e-8, 1e-7, -1e-10, -1e-8}) {
            SCOPED_TRACE(testing::Message() << "pivot " << pivot << " angle " << angle);
            const long before = model::LayerTable[l].Shape.FeatureCount;
            const double dx = ring[e + 1].first - ring[e].first, dy = ring[e + 1].second - ring[e].second;
            const double rx = dx * std::cos(angle) - dy * std::sin(angle),
                         ry = dx * std::sin(angle) + dy * std::cos(angle);
            // Turned about the edge's first vertex or its middle.
            const double ox = ring[e].first + pivot * dx, oy = ring[e].second + pivot * dy;
            const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
            model::SelectFeature(cuts,
                                 addFeature(cuts, {{ox - (0.5 + pivot) * rx, oy - (0.5 + pivot) * ry},
                                                   {ox + (1.5 - pivot) * rx, oy + (1.5 - pivot) * ry}}));
            model::ClearSelectionLyr(l);
            model::SelectFeature(l, county);
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
            std::vector<long> pieces{county};
            for (long f = before + 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
                pieces.push_back(f);
            for (long f : pieces) {
                const auto& feature = model::LayerTable[l].Shape.Features[static_cast<std::size_t>(f)];
                for (long p = 0; p < feature.NumParts; ++p) {
                    const auto part = points(l, f, p);
                    const double a = shoelace(part);
                    if (p == 0) EXPECT_LT(a, 0) << "piece " << f << ": its outer ring runs clockwise";
                    EXPECT_GE(std::fabs(a), 1e-12 * area) << "piece " << f << " is a crumb";
                }
            }
            for (long f : pieces)
                model::SelectFeature(l, f);
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
            EXPECT_EQ(editing::DividedPolygonCount, 0) << "a second run divides nothing";
        }
}

// Tracts holding a hole divided along lines through the hole, until a run divides nothing: the pieces
// shapely.ops.split makes, each valid, their union the original tract; with a buffer the pieces stay
// valid and keep the buffer's distance from the line (less GEOS's arc step).
TEST_F(RealLayerEditsTest, DividingThroughAHoleGivesShapelysPiecesValidAndPulledBackByTheBuffer) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const std::string original = testing_support::testDataDir().string() + "/shp/NY8_utm18/NY8_utm18.shp";
    struct Case {
        long record;
        std::vector<std::pair<double, double>> line;
        double buffer;
    } cases[] = {
        {97, {{438500, 4767000}, {438700, 4781000}}, 0},
        {100, {{425000, 4766000}, {435000, 4766200}}, 0},
        {103, {{430500, 4741000}, {430600, 4762500}}, 60},
        // A winding line: its vertices lie closer together than the buffer.
        {247,
         {{383000, 4744000},
          {383600, 4750000},
          {383500, 4750080},
          {383700, 4750150},
          {383550, 4750250},
          {383800, 4756000},
          {384000, 4763000}},
         120},
    };
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << " buffer " << c.buffer);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        model::ClearSelectionLyr(l);
        model::SelectFeature(l, c.record);
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        model::SelectFeature(cuts, addFeature(cuts, c.line));
        for (int run = 0; run < 10; ++run) {
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, c.buffer);
            if (editing::DividedPolygonCount == 0) break;
        }
        const long made = model::LayerTable[l].Shape.FeatureCount - count;
        const std::string file = saved(l, "divided.shp");
        const std::string records =
            std::to_string(c.record) + "," + std::to_string(count + 1) + "-" + std::to_string(count + made);
        const std::string text = summary(file, records, original + ":" + std::to_string(c.record));
        const Summary pieces = parse(text);
        EXPECT_EQ(pieces.valid, "True") << text;
        if (c.buffer == 0) {
            std::ostringstream wktLine;
            wktLine << "LINESTRING (" << coordText(c.line) << ")";
            std::istringstream expected(testing_support::runCommand(
                "/usr/bin/python3 '" VEXIL_SOURCE_DIR "/tests/editing/polygon_oracle.py' split '" + original +
                "' " + std::to_string(c.record) + " '" + wktLine.str() + "'"));
            long shapelyPieces = 0;
            double shapelyArea = 0;
            expected >> shapelyPieces >> shapelyArea;
            EXPECT_EQ(pieces.polygons, shapelyPieces) << text;
            EXPECT_EQ(pieces.records, shapelyPieces) << text;
            EXPECT_NEAR(pieces.area, shapelyArea, 1e-9 * shapelyArea) << text;
            EXPECT_LE(pieces.difference, 1e-9 * shapelyArea) << text;
        } else {
            EXPECT_GE(pieces.records, 2) << text;
            std::vector<std::string> rows{"LINESTRING (" + coordText(c.line) + ")"};
            const std::string lineFile = dir.file("line.wkt");
            testing_support::writeFileText(lineFile, rows[0] + "\n");
            const std::string distance = testing_support::runCommand(
                "/usr/bin/python3 -c \"import sys, shapefile; from shapely import wkt; from shapely.geometry "
                "import "
                "shape; line = wkt.loads(open(sys.argv[2]).read()); s = "
                "shapefile.Reader(sys.argv[1]).shapes(); "
                "print(min(shape(s[int(r) - 1]).distance(line) for r in sys.argv[3].split(',')))\" '" +
                file + "' '" + lineFile + "' " + std::to_string(c.record) + "," + std::to_string(count + 1));
            EXPECT_GE(std::stod(distance), c.buffer * 0.99) << distance;
        }
    }
}

// Tracts and a county divided by one line or by two crossing ones until a run divides nothing, then
// the pieces combined into one feature and its parts joined at tolerance 0 or 1e-7: one valid polygon, the
// original as shapely reads it (the pieces' shared cuts hold the same vertices, or differ by rounding
// only).
TEST_F(RealLayerEditsTest, DividedPiecesCombineIntoTheOriginalAgain) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    using Line = std::vector<std::pair<double, double>>;
    struct Case {
        const char* file;
        long record;
        std::vector<Line> lines;
    } cases[] = {
        {"shp/NY8_utm18/NY8_utm18.shp", 97, {{{438500, 4767000}, {438700, 4781000}}}},
        {"shp/NY8_utm18/NY8_utm18.shp",
         100,
         {{{425000, 4766000}, {435000, 4766200}}, {{429000, 4760000}, {429700, 4772000}}}},
        {"shp/nc/nc.shp", 73, {{{-84.1, 35.1}, {-83.6, 35.6}}, {{-84.1, 35.4}, {-83.6, 35.25}}}},
    };
    // At tolerance 0 and at the Combine window's default: the snap never folds a piece.
    for (const double tolerance : {0.0, 1e-7})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.file << " record " << c.record << " tolerance " << tolerance);
            const long l = openCopy(c.file);
            const long count = model::LayerTable[l].Shape.FeatureCount;
            model::SelectFeature(l, c.record);
            const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
            for (const Line& line : c.lines)
                model::SelectFeature(cuts, addFeature(cuts, line));
            for (int run = 0; run < 10; ++run) {
                editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
                if (editing::DividedPolygonCount == 0) break;
            }
            const long made = model::LayerTable[l].Shape.FeatureCount - count;
            ASSERT_GT(made, 0);
            model::ClearSelectionLyr(l);
            model::SelectFeature(l, c.record);
            for (long r = count + 1; r <= count + made; ++r)
                model::SelectFeature(l, r);
            editing::CombineSelectedIntoParts(l, l, nullptr);
            const long combined = model::LayerTable[l].Shape.FeatureCount;
            ASSERT_EQ(combined, count + made + 1);
            editing::CombinedFeatureCount = 0;
            editing::CombineFeatureParts(l, combined, tolerance);
            EXPECT_EQ(editing::CombinedFeatureCount, 1);
            const std::string file =
                saved(l, "combined" + std::to_string(c.record) + (tolerance > 0 ? "t" : "") + ".shp");
            const std::string original =
                testing_support::testDataDir().string() + "/" + c.file + ":" + std::to_string(c.record);
            const std::string text = summary(file, std::to_string(combined), original);
            const Summary one = parse(text);
            EXPECT_EQ(one.polygons, 1) << text;
            EXPECT_EQ(one.valid, "True") << text;
            EXPECT_LE(one.difference, 1e-9 * one.area) << text;
            for (long i = 1; i <= model::LayerCount; ++i) {
                model::CloseDbf(i);
                model::CloseShapeFiles(i);
            }
            model::ClearLayerTable();
        }
}

// Same-layer snapping of census tracts at 300 m: no vertex ends farther than the tolerance from where
// it was; and no vertex is snapped onto its own feature.
TEST_F(RealLayerEditsTest, SameLayerSnapMovesNoVertexBeyondTheToleranceNorOntoItsOwnFeature) {
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    const long count = model::LayerTable[l].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r)
        model::SelectFeature(l, r);
    std::vector<model::ShpFeature> before;
    for (long r = 1; r <= count; ++r)
        before.push_back(feature(l, r));
    const double tolerance = 300;
    editing::SnapLayerVertexes(l, l, 1, 2, 1, nullptr, tolerance);
    ASSERT_GT(editing::SnappedVertexCount, 0);

    long moved = 0;
    double farthest = 0;
    for (long r = 1; r <= count; ++r) {
        const model::ShpFeature& was = before[static_cast<std::size_t>(r - 1)];
        for (std::size_t p = 0; p < was.Parts.size(); ++p)
            for (long k = 0; k < was.Parts[p].NumPoints; ++k) {
                const model::ShpPoint a = was.Parts[p].Points[static_cast<std::size_t>(k)];
                const model::ShpPoint b =
                    part(l, r, static_cast<long>(p)).Points[static_cast<std::size_t>(k)];
                if (a == b) continue;
                ++moved;
                farthest = std::max(farthest, std::hypot(a.X - b.X, a.Y - b.Y));
            }
    }
    EXPECT_GT(moved, 0);
    EXPECT_LE(farthest, tolerance);

    // A line whose last vertex lies near its own first segment keeps it there.
    const long roads = addLayer(model::ShapeTypeCode::PolyLine, "roads.shp");
    const long f = addFeature(roads, {{0, 0}, {10, 0}, {10, 1}, {5, 0.2}});
    model::SelectFeature(roads, f);
    editing::SnapLayerVertexes(roads, roads, 1, 2, 1, nullptr, 0.5);
    EXPECT_EQ(points(roads, f, 0),
              (std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 1}, {5, 0.2}}));
}

// Neighbouring counties (and Olinda's tracts) that share a border of many edges, joined by Combine
// Feature at one of those edges (the first the ring meets, the last, or its closing edge when
// shared): the record holds one valid polygon equal to Shapely's union of the two (to a billionth of
// its area: a border end that lies on the outline within rounding goes), the other record
// is gone, and every vertex that a third polygon also holds is still there (without it the joined
// outline would cut across that neighbour). Polygons far apart are refused, both left as they were.
TEST_F(RealLayerEditsTest, CombineFeatureGivesTheUnionOfNeighboursWhateverSharedEdgeWasClicked) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    using Ring = std::vector<std::pair<double, double>>;
    for (const char* file : {"shp/nc/nc.shp", "shp/olinda1/olinda1.shp"}) {
        SCOPED_TRACE(file);
        const long l = openCopy(file);
        const long n = model::LayerTable[l].Shape.FeatureCount;
        // Every single-ring county's undirected edges, by the vertex indexes of each side.
        struct Side {
            long record, from, to;
        };
        std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, std::vector<Side>> edges;
        std::map<long, Ring> rings;
        // The records that hold each vertex.
        std::map<std::pair<double, double>, std::set<long>> holders;
        for (long f = 1; f <= n; ++f) {
            for (long p = 0; p < feature(l, f).NumParts; ++p)
                for (const auto& v : points(l, f, p))
                    holders[v].insert(f);
            if (feature(l, f).NumParts != 1) continue;
            rings[f] = points(l, f, 0);
            const Ring& r = rings[f];
            for (std::size_t k = 0; k + 1 < r.size(); ++k) {
                const auto key = std::minmax(r[k], r[k + 1]);
                edges[{key.first, key.second}].push_back({f, static_cast<long>(k), static_cast<long>(k + 1)});
            }
        }
        // Pairs of counties with the edges they share.
        std::map<std::pair<long, long>, std::vector<std::pair<Side, Side>>> shared;
        for (const auto& [key, sides] : edges)
            if (sides.size() == 2 && sides[0].record != sides[1].record)
                shared[std::minmax(sides[0].record, sides[1].record)].push_back({sides[0], sides[1]});
        const char* const script =
            "import sys; from shapely import wkt; from shapely.ops import unary_union; "
            "a, b, o = (wkt.loads(w) for w in sys.argv[1:4]); u = unary_union([a, b]); "
            "print(o.is_valid, o.symmetric_difference(u).area <= 1e-9 * u.area)";
        int joined = 0;
        std::set<long> used;
        for (const auto& [pair, between] : shared) {
            if (between.size() < 2 || used.count(pair.first) || used.count(pair.second) || joined >= 40)
                continue;
            used.insert(pair.first), used.insert(pair.second);
            // Which shared edge is clicked: the first, the last, or the closing edge of A's ring when shared.
            const auto closing = std::find_if(between.begin(), between.end(), [&](const auto& e) {
                const Side& s = e.first.record == pair.first ? e.first : e.second;
                return s.to == static_cast<long>(rings[pair.first].size()) - 1;
            });
            const auto& [one, two] = joined % 3 == 0                               ? between.front()
                                     : joined % 3 == 1 || closing == between.end() ? between.back()
                                                                                   : *closing;
            const Side& a = one.record == pair.first ? one : two;
            const Side& b = one.record == pair.first ? two : one;
            // The closing edge as the canvas names it: the last distinct vertex and vertex 0.
            const long aTo = a.to == static_cast<long>(rings[a.record].size()) - 1 ? 0 : a.to;
            SCOPED_TRACE(testing::Message() << "counties " << a.record << " and " << b.record << ", edge "
                                            << a.from << "-" << aTo << " of " << between.size());
            // B's vertices at the places of A's.
            const bool same = rings[b.record][static_cast<std::size_t>(b.from)] ==
                              rings[a.record][static_cast<std::size_t>(a.from)];
            const long b1 = same ? b.from : b.to, b2 = same ? b.to : b.from;
            ASSERT_EQ(editing::JoinFeaturePartsRefusal(l, b.record, 0, b1, b2, l, a.record, 0, a.from, aTo),
                      "");
            EXPECT_EQ(editing::JoinFeatureParts(l, b.record, 0, b1, b2, l, a.record, 0, a.from, aTo), "");
            EXPECT_EQ(feature(l, b.record).ShapeType, 0);
            ASSERT_EQ(feature(l, a.record).NumParts, 1);
            EXPECT_EQ(python(script, {"POLYGON ((" + coordText(rings[a.record]) + "))",
                                      "POLYGON ((" + coordText(rings[b.record]) + "))",
                                      "POLYGON ((" + coordText(points(l, a.record, 0)) + "))"}),
                      "True True\n");
            const Ring result = points(l, a.record, 0);
            const std::set<std::pair<double, double>> kept(result.begin(), result.end());
            for (const long side : {a.record, b.record})
                for (const auto& v : rings[side])
                    for (const long third : holders[v])
                        if (third != a.record && third != b.record && !used.count(third))
                            EXPECT_TRUE(kept.count(v)) << "a vertex of record " << third << " went";
            ++joined;
        }
        EXPECT_GE(joined, 9);

        // Two counties far apart: refused with the reason, both as they were.
        long far = 0, near = 0;
        for (const auto& [f, ring] : rings) {
            if (used.count(f)) continue;
            if (!near) {
                near = f;
                continue;
            }
            const model::ShpFeature &g = feature(l, f), &h = feature(l, near);
            if (g.Xmin > h.Xmax || g.Xmax < h.Xmin) {
                far = f;
                break;
            }
        }
        ASSERT_GT(far, 0);
        EXPECT_NE(editing::JoinFeatureParts(l, far, 0, 0, 1, l, near, 0, 0, 1).find("do not share a border"),
                  std::string::npos);
        EXPECT_EQ(points(l, near, 0), rings[near]);
        EXPECT_EQ(points(l, far, 0), rings[far]);
        EXPECT_NE(feature(l, far).ShapeType, 0);
    }
}

// Countries divided by a grid of lines until nothing more divides, then their pieces combined into
// one feature and its parts joined (Combine Parts): each is its own polygons again, valid, holding
// exactly the vertices it held (every vertex of the data bit for bit, no node of a cut left, no border
// kept as a slit), as many polygons as it had. Gabon and Croatia kept a removed border as a slit
// where two pieces held a cut's end a rounding step apart; Latvia lost a thin wedge.
TEST_F(RealLayerEditsTest, DividedCountriesCombinedAgainAreTheirOwnPolygons) {
    const long l = openCopy("shp/naturalearth_lowres/naturalearth_lowres.shp");
    // The record whose box is the smallest that holds the point.
    const auto recordAt = [&](double x, double y) {
        long best = 0;
        double least = 0;
        for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f) {
            const model::ShpFeature& g = feature(l, f);
            if (g.ShapeType == 0 || x < g.Xmin || x > g.Xmax || y < g.Ymin || y > g.Ymax) continue;
            const double size = (g.Xmax - g.Xmin) * (g.Ymax - g.Ymin);
            if (!best || size < least) best = f, least = size;
        }
        return best;
    };
    const struct {
        const char* name;
        double x, y;
    } countries[] = {{"Gabon", 11.6, -0.6}, {"Croatia", 16.4, 45.4}, {"Latvia", 25.0, 56.9}};
    const auto vertices = [&](long f) {
        std::set<std::pair<double, double>> out;
        for (long p = 0; p < feature(l, f).NumParts; ++p)
            for (const auto& v : points(l, f, p))
                out.insert(v);
        return out;
    };
    for (const auto& c : countries) {
        SCOPED_TRACE(c.name);
        const long country = recordAt(c.x, c.y);
        ASSERT_GT(country, 0);
        const model::ShpFeature original = feature(l, country);
        const auto own = vertices(country);
        const std::size_t polygons = analysis::FeaturePolygons(original).size();
        const double area = analysis::PolygonsArea(analysis::FeaturePolygons(original));
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, std::string(c.name) + "_cuts.shp");
        const double w = original.Xmax - original.Xmin, h = original.Ymax - original.Ymin;
        for (const double t : {0.17, 0.38, 0.61, 0.83}) {
            model::SelectFeature(cuts,
                                 addFeature(cuts, {{original.Xmin + t * w, original.Ymin - h},
                                                   {original.Xmin + t * w + 1e-3 * w, original.Ymax + h}}));
            model::SelectFeature(cuts,
                                 addFeature(cuts, {{original.Xmin - w, original.Ymin + t * h},
                                                   {original.Xmax + w, original.Ymin + t * h - 1e-3 * h}}));
        }
        model::ClearSelectionLyr(l);
        model::SelectFeature(l, country);
        const long before = model::LayerTable[l].Shape.FeatureCount;
        int runs = 0;
        do {
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
            for (long f = before + 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
                model::SelectFeature(l, f);
        } while (editing::DividedPolygonCount > 0 && ++runs < 6);
        ASSERT_GT(model::LayerTable[l].Shape.FeatureCount, before + 4);
        editing::CombineSelectedIntoParts(l, l, nullptr);
        const long joined = model::LayerTable[l].Shape.FeatureCount;
        editing::CombineFeatureParts(l, joined, 0);
        const std::vector<analysis::PolygonRings> result = analysis::FeaturePolygons(feature(l, joined));
        EXPECT_TRUE(analysis::PolygonsValid(result));
        EXPECT_EQ(result.size(), polygons);
        EXPECT_NEAR(analysis::PolygonsArea(result), area, 1e-12 * area);
        EXPECT_TRUE(vertices(joined) == own)
            << vertices(joined).size() << " vertices, " << own.size() << " before";
    }
}

} // namespace
} // namespace editing_test
