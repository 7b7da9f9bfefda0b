// Dividing polylines and polygons on the selected features of another layer: the polyline cases by
// relation, seeded polylines divided until a run reports nothing and compared with
// shapely.ops.split, and polygons cut along a line (with and without a buffer) compared with
// shapely's pieces.
#include "editing_fixture.h"

#include "editing/divide_layer.h"
#include "model/busy_stop.h"
#include "model/selection_bits.h"

#include "../support/recording_progress_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

const std::string kOracle = VEXIL_SOURCE_DIR "/tests/editing/divide_oracle.py";

std::string closedRing(Points ring) {
    if (!ring.empty() && ring.front() != ring.back()) ring.push_back(ring.front());
    return "POLYGON ((" + coordText(ring) + "))";
}

double length(const Points& pts) {
    double sum = 0;
    for (std::size_t k = 1; k < pts.size(); ++k)
        sum += std::hypot(pts[k].first - pts[k - 1].first, pts[k].second - pts[k - 1].second);
    return sum;
}

double distanceToSegment(std::pair<double, double> p, std::pair<double, double> a,
                         std::pair<double, double> b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

const char* const kLinesRerun = "\r\n Please Re-Divide again until \"0 Vertexe(s) have been Divided\"";
const char* const kPolygonsRerun = "\r\n Please Re-Divide again until \"0 Polygon(s) have been Divided\"";

class DivideLayerTest : public EditingFixture {
protected:
    // The live vertices of every undeleted single-part feature, in record order.
    std::vector<Points> pieces(long l) {
        std::vector<Points> out;
        for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f) {
            if (feature(l, f).ShapeType == 0) continue;
            for (long p = 0; p < feature(l, f).NumParts; ++p) {
                Points pts = points(l, f, p);
                pts.resize(static_cast<std::size_t>(std::max<long>(0L, part(l, f, p).NumPoints)));
                if (!pts.empty()) out.push_back(pts);
            }
        }
        return out;
    }
    // A layer of cutting lines, every one selected.
    long cuttingLayer(const std::vector<Points>& lines, long type = model::ShapeTypeCode::PolyLine) {
        const long l = addLayer(type, "cuts.shp");
        for (const Points& line : lines)
            model::SelectFeature(l, addFeature(l, line));
        return l;
    }
    std::string oracle(const std::string& question, const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& r : rows)
            text += r + "\n";
        const std::string file = dir.file("shapes.wkt");
        testing_support::writeFileText(file, text);
        return testing_support::runCommand("/usr/bin/python3 '" + kOracle + "' " + question + " '" + file +
                                           "'");
    }
    // shapely's split of every line by the cutting lines: the number of pieces, then their lengths
    // in ascending order.
    std::istringstream splitByShapely(const std::vector<Points>& cutters, const std::vector<Points>& lines) {
        std::string multi = "MULTILINESTRING (";
        for (std::size_t k = 0; k < cutters.size(); ++k)
            multi += (k ? ", (" : "(") + coordText(cutters[k]) + ")";
        std::vector<std::string> rows{multi + ")"};
        for (const Points& line : lines)
            rows.push_back("LINESTRING (" + coordText(line) + ")");
        return std::istringstream(oracle("lines", rows));
    }
    // Our pieces' lengths, in ascending order, against the lengths that follow in shapely's answer.
    static void expectLengthsAsShapely(const std::vector<Points>& ours, std::istream& expected) {
        std::vector<double> lengths;
        for (const Points& piece : ours)
            lengths.push_back(length(piece));
        std::sort(lengths.begin(), lengths.end());
        for (double ourLength : lengths) {
            double theirs = 0;
            expected >> theirs;
            EXPECT_NEAR(ourLength, theirs, 1e-9 * theirs);
        }
    }
    testing_support::TempDir dir;
    testing_support::RecordingProgressPanel panel;
};

TEST_F(DivideLayerTest, PolylineCutsByRelation) {
    const Points straight{{0, 0}, {10, 0}}, bent{{0, 0}, {5, 0}, {10, 0}};
    const Points left{{0, 0}, {5, 0}}, right{{5, 0}, {10, 0}};
    struct Case {
        const char* name;
        Points line, cut;
        int relation;
        double tolerance;
        std::vector<Points> expected; // the divided record first, then the new one
    } cases[] = {
        // The crossing becomes a vertex that both pieces hold.
        {"middle of a segment", straight, {{5, -5}, {5, 5}}, 1, 0, {right, left}},
        // No vertex is inserted: the pieces have two vertices each.
        {"at an inner vertex", bent, {{5, -5}, {5, 5}}, 1, 0, {right, left}},
        {"at the last end", straight, {{10, -5}, {10, 5}}, 1, 0, {straight}},
        {"at the first end", straight, {{0, -5}, {0, 5}}, 1, 0, {straight}},
        // Vertexes only: the crossing at x = 8 does not cut, the cut's vertex near (5, 0) does.
        {"relation 2 near a vertex", bent, {{8, -5}, {8, 5}, {5, 0.05}}, 2, 0.1, {right, left}},
        {"relation 2 beyond the tolerance", bent, {{8, -5}, {8, 5}, {5, 0.05}}, 2, 0.01, {bent}},
        // Lines only: a crossing at the cutting line's own vertex does not cut.
        {"relation 3 at the cut's vertex", straight, {{5, -5}, {5, 0}, {5, 5}}, 3, 0, {straight}},
        {"relation 1 at the cut's vertex", straight, {{5, -5}, {5, 0}, {5, 5}}, 1, 0, {right, left}},
        {"relation 3 inside the cut's segment", straight, {{5, -5}, {5, 5}}, 3, 0, {right, left}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::ClearLayerTable();
        const long lines = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
        model::SelectFeature(lines, addFeature(lines, c.line));
        const long cuts = cuttingLayer({c.cut});
        editing::DivideLinesOnLayer(lines, cuts, 1, c.relation, &panel, c.tolerance);
        EXPECT_EQ(pieces(lines), c.expected);
        EXPECT_EQ(editing::DividedLineCount, static_cast<long>(c.expected.size()) - 1);
        // The selection follows the new record.
        EXPECT_EQ(model::CountSelectedFeatures(lines), static_cast<long>(c.expected.size()));
        EXPECT_FALSE(model::IsLayerBusy(lines) || model::IsLayerBusy(cuts));
    }
}

// With a tolerance, a line that comes within it without meeting the polyline (a touch) cuts once, where
// the two come closest; where the lines cross, the crossing alone cuts, however long the stretch within
// the tolerance around it. A second run finds nothing.
TEST_F(DivideLayerTest, ATouchWithinTheToleranceCutsOnceWhereTheLinesComeClosest) {
    const Points straight{{0, 0}, {10, 0}}, bent{{0, 0}, {5, 0}, {10, 0}};
    struct Case {
        const char* name;
        Points line, cut;
        int relation;
        Points expected; // the cut points
    } cases[] = {
        {"a line ending short", straight, {{5, 5}, {5, 0.005}}, 1, {{5, 0}}},
        {"a line ending beyond the tolerance", straight, {{5, 5}, {5, 0.02}}, 1, {}},
        // The closest point is the cutting line's own end: not a cut for "Lines".
        {"relation 3, a line ending short", straight, {{5, 5}, {5, 0.005}}, 3, {}},
        // Within the tolerance of the vertex at x = 5 too, but crossing at x = 2 only.
        {"nearly parallel, crossing once", bent, {{-2, -4e-4}, {12, 1e-3}}, 1, {{2, 0}}},
        {"a bend's vertex just below a line",
         {{0, 0}, {5, 1}, {10, 0}},
         {{0, 1.005}, {10, 1.005}},
         1,
         {{5, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::ClearLayerTable();
        const long lines = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
        addFeature(lines, c.line);
        const long cuts = cuttingLayer({c.cut});
        editing::DivideLinesOnLayer(lines, cuts, 1, c.relation, &panel, 0.01);
        EXPECT_EQ(editing::DividedLineCount, static_cast<long>(c.expected.size()));
        const std::vector<Points> ours = pieces(lines);
        ASSERT_EQ(ours.size(), c.expected.size() + 1);
        // The record keeps the last piece; each new one ends at a cut, in order along the line.
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_NEAR(ours[k + 1].back().first, c.expected[k].first, 1e-12);
            EXPECT_NEAR(ours[k + 1].back().second, c.expected[k].second, 1e-12);
        }
        editing::DivideLinesOnLayer(lines, cuts, 1, c.relation, &panel, 0.01);
        EXPECT_EQ(editing::DividedLineCount, 0);
    }
}

TEST_F(DivideLayerTest, CaptionsProgressAndRedraw) {
    const long lines = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
    addFeature(lines, {{0, 0}, {10, 0}});
    // Two cutting features: the second one is not selected and cuts nothing.
    const long cuts = cuttingLayer({{{5, -5}, {5, 5}}});
    addFeature(cuts, {{7, -5}, {7, 5}});
    editing::DivideLinesOnLayer(lines, cuts, 1, 1, &panel, 0);
    EXPECT_EQ(panel.texts.front(), "0 Vertexes have been Divided Successfully in Layer lines.shp");
    EXPECT_EQ(panel.status,
              std::string("1 PolyLine(s) have been Divided Successfully in Layer lines.shp") + kLinesRerun);
    EXPECT_EQ(panel.max, 3);
    EXPECT_EQ(panel.values.back(), 3);
    EXPECT_EQ(panel.calls.back(), "hidden");
    EXPECT_EQ(pieces(lines).size(), 2u);
    // Redrawn at the current window: the window goes into the zoom history.
    EXPECT_EQ(view::MapViewState.ZoomHistory.ZoomCount, 1);
    view::InitZoomHistory();

    // Nothing to cut: the first caption stays alone. A stop asked for on the divided layer ends the
    // run without a redraw.
    panel = {};
    const long far = addLayer(model::ShapeTypeCode::PolyLine, "far.shp");
    addFeature(far, {{50, 50}, {60, 50}});
    model::SetLayerStop(far, true);
    editing::DivideLinesOnLayer(far, cuts, 1, 1, &panel, 0);
    EXPECT_EQ(panel.status, "0 Vertexes have been Divided Successfully in Layer far.shp");
    EXPECT_EQ(view::MapViewState.ZoomHistory.ZoomCount, 0);
}

// The second scene cuts far more pieces than it starts with, so the grid of source boxes is laid out
// again over the pieces in the middle of a run.
TEST_F(DivideLayerTest, SeededPolylinesRunAgainUntilNothingIsCutMatchShapelySplit) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Scene {
        int lines, cutters;
    };
    for (const Scene scene : {Scene{40, 7}, Scene{60, 80}}) {
        SCOPED_TRACE(std::to_string(scene.lines) + " lines, " + std::to_string(scene.cutters) + " cutters");
        std::mt19937_64 random(20261215);
        std::uniform_real_distribution<double> coordinate(0.0, 100.0), forward(1.0, 15.0), step(-20.0, 20.0);
        const long lines = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
        std::vector<Points> originals;
        // Each polyline runs forward in x, so it never crosses itself (shapely would cut it there too).
        for (int k = 0; k < scene.lines; ++k) {
            Points line{{coordinate(random), coordinate(random)}};
            for (int v = 0; v < 3 + k % 5; ++v)
                line.emplace_back(line.back().first + forward(random), line.back().second + step(random));
            originals.push_back(line);
            addFeature(lines, line);
        }
        std::vector<Points> cutters;
        for (int k = 0; k < scene.cutters; ++k)
            cutters.push_back(
                {{coordinate(random), -30}, {coordinate(random), 50}, {coordinate(random), 130}});
        const long cuts = cuttingLayer(cutters);

        int runs = 0;
        do {
            editing::DivideLinesOnLayer(lines, cuts, 1, 1, &panel, 0);
        } while (editing::DividedLineCount > 0 && ++runs < 100);
        EXPECT_EQ(editing::DividedLineCount, 0);
        EXPECT_EQ(panel.status, "0 PolyLine(s) have been Divided Successfully in Layer lines.shp");
        // Each pass goes on from every cut it makes: a few passes find them all.
        EXPECT_LE(runs, 3);

        std::istringstream expected = splitByShapely(cutters, originals);
        std::size_t count = 0;
        expected >> count;
        const std::vector<Points> ours = pieces(lines);
        ASSERT_EQ(ours.size(), count);
        if (scene.cutters > 7) {
            EXPECT_GT(ours.size(), 256u + static_cast<std::size_t>(2 * scene.lines));
        }
        expectLengthsAsShapely(ours, expected);

        // Every piece end is an original end or lies on a cutting line.
        for (const Points& piece : ours)
            for (const auto& end : {piece.front(), piece.back()}) {
                const bool original = std::any_of(originals.begin(), originals.end(), [&](const Points& o) {
                    return end == o.front() || end == o.back();
                });
                double nearest = 1e300;
                for (const Points& c : cutters)
                    for (std::size_t k = 1; k < c.size(); ++k)
                        nearest = std::min(nearest, distanceToSegment(end, c[k - 1], c[k]));
                EXPECT_TRUE(original || nearest < 1e-9) << end.first << " " << end.second;
            }
    }
}

// Different lines crossing a road micrometres apart (far below a millionth of its length) each cut it,
// in the first run, as shapely.ops.split does: the refusal of short pieces is only for a line meeting
// its own cut again. The second line comes before the third, whose cut later shortens the piece the
// second one crosses: the run that refused the short piece against the longer one cut it in the
// next run.
TEST_F(DivideLayerTest, LinesCrossingMicrometresApartCutInTheFirstRun) {
    const long lines = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
    addFeature(lines, {{0, 0}, {100, 0}});
    const long cuts =
        cuttingLayer({{{50, -1}, {50, 1}}, {{50.00003, -1}, {50.00003, 1}}, {{50.01, -1}, {50.01, 1}}});
    std::vector<long> counts;
    do {
        editing::DivideLinesOnLayer(lines, cuts, 1, 1, &panel, 0);
        counts.push_back(editing::DividedLineCount);
    } while (editing::DividedLineCount > 0 && counts.size() < 10);
    EXPECT_EQ(counts, (std::vector<long>{3, 0}));
    std::vector<double> lengths;
    for (const Points& piece : pieces(lines))
        lengths.push_back(length(piece));
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_NEAR(lengths[0], 3e-5, 1e-12);
    EXPECT_NEAR(lengths[1], 0.01 - 3e-5, 1e-12);
}

// Two polylines of a dense seeded scene, each crossed by one cutting line that other lines cut in
// the same place: a later run met that line again a rounding step beside the piece end its first
// cut made and cut off a piece of 1e-14. The pieces are shapely.ops.split's, in one dividing run.
TEST_F(DivideLayerTest, ALineMetAgainBesideItsOwnCutCutsNothingMore) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const std::vector<Points> originals{{{3.88102965506485, 4.1095260210566},
                                         {10.105022998174105, -0.40460562820884594},
                                         {13.319569960524088, -2.3331540111557016},
                                         {25.27678601889376, 5.520365846816056},
                                         {31.04274196134459, 9.61942737948933}},
                                        {{0.6995277749646772, 2.0240282385956725},
                                         {11.397744254922971, 7.695743772628241},
                                         {14.564528453094553, 2.677317544853902},
                                         {16.757530860446316, 10.87986749985615},
                                         {21.180249888427124, 6.091615463879192}}};
    const std::vector<Points> cutters{
        {{54.375831588853316, -81.60843475648029}, {-29.735074460925176, 178.66806377077296}},
        {{-13.094695320440454, -50.97787114963094}, {26.181422708805687, 68.06217680333174}},
        {{7.983925672611534, 5.220497072375096}, {238.96338843175732, 192.14869023028007}},
        {{9.221110982986346, -3.4676912646446993}, {227.6742789896846, 145.2556734839231}},
        {{-90.48440501775606, -60.83682794563327}, {133.1138200808572, 92.67668524049485}},
        {{29.740432765521206, -27.15735011352328}, {33.4351144413343, 125.6999507026944}},
        {{-70.2707688776432, -12.26257125398159}, {97.62752339871128, 24.921938904584742}},
        {{1.267119024541648, -20.814011671384307}, {17.881565315679097, 255.50322030729387}},
        {{260.36991104465744, -6.186117038995775}, {-13.98511679379952, 11.945657092035795}},
        {{93.8133984672398, -43.02155214039969}, {-32.50128614173629, 59.86445617297106}},
        {{-69.59843468114543, -61.906592349573245}, {107.25949185926483, 74.82177549175192}},
        {{-4.230034330038395, -67.84427086511226}, {24.438674781034884, 125.7242156527818}}};
    const long lines = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
    for (const Points& line : originals)
        addFeature(lines, line);
    const long cuts = cuttingLayer(cutters);
    std::vector<long> counts;
    do {
        editing::DivideLinesOnLayer(lines, cuts, 1, 1, &panel, 0);
        counts.push_back(editing::DividedLineCount);
    } while (editing::DividedLineCount > 0 && counts.size() < 10);
    std::istringstream expected = splitByShapely(cutters, originals);
    std::size_t count = 0;
    expected >> count;
    EXPECT_EQ(counts, (std::vector<long>{static_cast<long>(count) - 2, 0}));
    const std::vector<Points> ours = pieces(lines);
    ASSERT_EQ(ours.size(), count);
    expectLengthsAsShapely(ours, expected);
}

TEST_F(DivideLayerTest, SquareCutByALineGivesShapelysTwoPieces) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const Points square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const Points line{{5, -5}, {5, 15}};
    const long parcels = addLayer(model::ShapeTypeCode::Polygon, "parcels.shp");
    addFeature(parcels, square);
    const long cuts = cuttingLayer({line});
    editing::DividePolygonsOnLayer(parcels, cuts, 1, &panel, 0);
    EXPECT_EQ(editing::DividedPolygonCount, 1);
    EXPECT_EQ(panel.status, std::string("1 Polygon(s) have been Divided Successfully in Layer parcels.shp") +
                                kPolygonsRerun);
    const std::vector<Points> ours = pieces(parcels);
    ASSERT_EQ(ours.size(), 2u);
    const std::string cut = "LINESTRING (" + coordText(line) + ")";
    std::istringstream result(
        oracle("polygons", {cut, closedRing(square), closedRing(ours[0]), closedRing(ours[1])}));
    int count = 0;
    double difference0 = 1, difference1 = 1;
    result >> count >> difference0 >> difference1;
    EXPECT_EQ(count, 2);
    EXPECT_LT(difference0, 1e-9);
    EXPECT_LT(difference1, 1e-9);

    // A second run finds nothing more to cut.
    editing::DividePolygonsOnLayer(parcels, cuts, 1, &panel, 0);
    EXPECT_EQ(editing::DividedPolygonCount, 0);
}

// A strip cut off a square is a hundred-thousandth of it; a second line a micrometre beside the first
// would cut a needle of a billionth of the square off that strip (a ten-thousandth of the strip): the
// needle stays joined to the strip, as it would to the square, whichever line comes first.
TEST_F(DivideLayerTest, ANeedleBelowTheSliverLimitOfTheDividedPolygonStaysJoined) {
    const std::vector<Points> lines{{{999.99, -1}, {999.99, 1001}}, {{999.990001, -1}, {999.990001, 1001}}};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        model::ClearLayerTable();
        const long parcels = addLayer(model::ShapeTypeCode::Polygon, "parcels.shp");
        addFeature(parcels, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
        const long cuts = cuttingLayer(reversed ? std::vector<Points>{lines[1], lines[0]} : lines);
        editing::DividePolygonsOnLayer(parcels, cuts, 1, &panel, 0);
        EXPECT_EQ(pieces(parcels).size(), 2u);
        editing::DividePolygonsOnLayer(parcels, cuts, 1, &panel, 0);
        EXPECT_EQ(editing::DividedPolygonCount, 0);
    }
}

TEST_F(DivideLayerTest, ABufferPullsBothPiecesBackOnOppositeSides) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const Points line{{5, -5}, {5, 15}};
    const long parcels = addLayer(model::ShapeTypeCode::Polygon, "parcels.shp");
    addFeature(parcels, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    const long cuts = cuttingLayer({line});
    const double d = 0.5;
    editing::DividePolygonsOnLayer(parcels, cuts, 1, &panel, d);
    const std::vector<Points> ours = pieces(parcels);
    ASSERT_EQ(ours.size(), 2u);
    std::istringstream result(
        oracle("buffer", {"LINESTRING (" + coordText(line) + ")", closedRing(ours[0]), closedRing(ours[1])}));
    double distance0 = 0, distance1 = 0;
    int side0 = 0, side1 = 0;
    result >> distance0 >> side0 >> distance1 >> side1;
    EXPECT_GE(distance0, d - 1e-9);
    EXPECT_GE(distance1, d - 1e-9);
    EXPECT_EQ(side0, -side1);
}

// A line that only runs along the outline (or touches it) is not noded with the polygon at all; one
// that runs along it and then turns inside, or goes in and out, still cuts: one run, on a square.
TEST_F(DivideLayerTest, ALineAlongTheOutlineDividesNothingAndOneThatTurnsInsideCuts) {
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> line;
        std::size_t pieces;
    } cases[] = {
        {"along an edge, beyond both ends", {{-5, 0}, {15, 0}}, 1},
        {"along two edges round a corner", {{-5, 0}, {10, 0}, {10, 15}}, 1},
        {"touching a corner from outside", {{-5, 15}, {0, 10}, {-5, 5}}, 1},
        {"along an edge, then inside", {{-5, 0}, {5, 0}, {5, 15}}, 2},
        {"through a vertex on the outline", {{5, -5}, {5, 0}, {5, 15}}, 2},
        {"in and out and in again", {{-1, 2}, {11, 4}, {-1, 6}}, 3},
        {"a hair inside an edge", {{-5, 1e-3}, {15, 1e-3}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::ClearLayerTable();
        const long parcels = addLayer(model::ShapeTypeCode::Polygon, "parcels.shp");
        addFeature(parcels, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
        const long cuts = cuttingLayer({c.line});
        editing::DividePolygonsOnLayer(parcels, cuts, 1, &panel, 0);
        EXPECT_EQ(pieces(parcels).size(), c.pieces);
    }
}

TEST_F(DivideLayerTest, PolygonCasesThatDivideNothingOrOnlyTheNeighbours) {
    // A line that ends inside: its one crossing stays held.
    const long parcels = addLayer(model::ShapeTypeCode::Polygon, "parcels.shp");
    addFeature(parcels, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    const long cuts = cuttingLayer({{{5, -5}, {5, 5}}});
    editing::DividePolygonsOnLayer(parcels, cuts, 1, &panel, 0);
    EXPECT_EQ(editing::DividedPolygonCount, 0);
    EXPECT_EQ(editing::DivideCrossState, 1);
    EXPECT_EQ(pieces(parcels).size(), 1u);
    EXPECT_EQ(panel.status, "0 Polygon(s) have been Divided Successfully in Layer parcels.shp");

    // One layer in both roles: a selected ring that crosses itself would pair its own crossings, but
    // it never divides itself; the neighbour its outline crosses twice is divided.
    model::ClearLayerTable();
    const long l = addLayer(model::ShapeTypeCode::Polygon, "parcels.shp");
    const long bowTie = addFeature(l, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    const long neighbour = addFeature(l, {{8, 3}, {14, 3}, {14, 6}, {8, 6}});
    model::SelectFeature(l, bowTie);
    const model::ShpFeature before = feature(l, bowTie);
    editing::DividePolygonsOnLayer(l, l, 1, &panel, 0);
    EXPECT_EQ(editing::DividedPolygonCount, 1);
    EXPECT_EQ(edit_test::featureDifference(feature(l, bowTie), before), "");
    EXPECT_EQ(part(l, neighbour, 0).NumPoints, 4);
    EXPECT_EQ(pieces(l).size(), 3u);
}

} // namespace
} // namespace editing_test
