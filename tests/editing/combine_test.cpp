// The combine engine: parts of one feature joined at meeting ends (checked against
// shapely.ops.linemerge, also for shuffled chains with measures, and against the joins one at a time
// where lines branch and loop) or along shared edges (checked against shapely's union), the refused
// inner join, and the layer-wide run.
#include "editing_fixture.h"

#include "editing/combine.h"
#include "model/busy_stop.h"
#include "model/selection_bits.h"

#include "../support/recording_progress_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

std::string python(const std::string& script, const std::vector<std::string>& args) {
    std::string line = "/usr/bin/python3 -c \"" + script + "\"";
    for (const std::string& a : args)
        line += " '" + a + "'";
    return testing_support::runCommand(line);
}

class CombineTest : public EditingFixture {
protected:
    // The live parts of a feature.
    std::vector<Points> liveParts(long l, long f) {
        std::vector<Points> out;
        for (long p = 0; p < feature(l, f).NumParts; ++p) {
            Points pts = points(l, f, p);
            pts.resize(static_cast<std::size_t>(part(l, f, p).NumPoints));
            if (!pts.empty()) out.push_back(pts);
        }
        return out;
    }
};

TEST_F(CombineTest, LinePartsMeetingEndToEndBecomeTheLineShapelyMerges) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* name;
        std::vector<Points> parts;
    } cases[] = {
        // The chain's pieces in the order 1, 3, 2: the repeated pass for part 0 takes 2, then 3.
        {"chain132", {{{0, 0}, {1, 0}, {2, 1}}, {{4, 0}, {5, 2}, {6, 2}}, {{2, 1}, {3, 1}, {4, 0}}}},
        {"startToStart", {{{0, 0}, {1, 1}}, {{0, 0}, {-1, 2}, {-2, 2}}}},
        {"endToEnd", {{{0, 0}, {1, 1}}, {{3, 0}, {2, 2}, {1, 1}}}},
        {"startToEnd", {{{0, 0}, {1, 1}}, {{-3, 0}, {-1, 2}, {0, 0}}}},
    };
    const char* const script = "import sys; from shapely import wkt; from shapely.ops import linemerge; "
                               "g = linemerge(wkt.loads(sys.argv[1])); print(g.geom_type, list(g.coords))";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long l = addLayer(model::ShapeTypeCode::PolyLine);
        const long f = addFeatureParts(l, c.parts);
        std::string multi = "MULTILINESTRING (";
        for (std::size_t p = 0; p < c.parts.size(); ++p)
            multi += (p ? ", (" : "(") + coordText(c.parts[p]) + ")";
        multi += ")";
        editing::CombinedFeatureCount = 0;
        editing::CombineFeatureParts(l, f, 0);
        const std::vector<Points> live = liveParts(l, f);
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(editing::CombinedFeatureCount, 1);
        EXPECT_EQ(feature(l, f).NumParts, static_cast<long>(c.parts.size()));
        // linemerge may run the line either way.
        Points ours = live[0], reversed(ours.rbegin(), ours.rend());
        const std::string merged = python(script, {multi});
        std::ostringstream mine, mineReversed;
        mine << "LineString [";
        mineReversed << "LineString [";
        for (std::size_t k = 0; k < ours.size(); ++k) {
            mine << (k ? ", " : "") << "(" << ours[k].first << ".0, " << ours[k].second << ".0)";
            mineReversed << (k ? ", " : "") << "(" << reversed[k].first << ".0, " << reversed[k].second
                         << ".0)";
        }
        mine << "]\n";
        mineReversed << "]\n";
        EXPECT_TRUE(merged == mine.str() || merged == mineReversed.str()) << merged << mine.str();
        EXPECT_TRUE(model::LayerTable[l].Shape.ShapesModified);
    }
}

TEST_F(CombineTest, EndsWithinTheToleranceJoinAndKeepTheReceivingEnd) {
    const long l = addLayer(model::ShapeTypeCode::PolyLine);
    const long f = addFeatureParts(l, {{{0, 0}, {1, 0}}, {{1.05, 0.05}, {2, 0}}});
    editing::CombineFeatureParts(l, f, 0.01);
    EXPECT_EQ(liveParts(l, f).size(), 2u);
    editing::CombineFeatureParts(l, f, 0.1);
    EXPECT_EQ(liveParts(l, f), (std::vector<Points>{{{0, 0}, {1, 0}, {2, 0}}}));
}

TEST_F(CombineTest, RingsSharingAnEdgeEitherWayBecomeOneRingOfTheUnionArea) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const Points square{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Points east{{1, 0}, {1, 1}, {2, 1}, {2, 0}, {1, 0}};
    const Points eastReversed(east.rbegin(), east.rend());
    const Points notch{{1, 1}, {1, 0}, {1.5, -1}, {2, 0.5}, {1, 1}};
    const char* const script =
        "import sys; from shapely import wkt; from shapely.ops import unary_union; "
        "u = unary_union(list(wkt.loads(sys.argv[1]).geoms)); o = wkt.loads(sys.argv[2]); "
        "print(round(u.area, 9), round(o.area, 9), o.symmetric_difference(u).area < 1e-12)";
    for (const Points& other : {east, eastReversed, notch}) {
        SCOPED_TRACE(coordText(other));
        const long l = addLayer(model::ShapeTypeCode::Polygon);
        const long f = addFeatureParts(l, {square, other});
        editing::CombineFeatureParts(l, f, 0);
        const std::vector<Points> live = liveParts(l, f);
        ASSERT_EQ(live.size(), 1u);
        const std::string result =
            python(script, {"MULTIPOLYGON (((" + coordText(square) + ")), ((" + coordText(other) + ")))",
                            "POLYGON ((" + coordText(live[0]) + "))"});
        const std::string area = result.substr(0, result.find(' '));
        EXPECT_EQ(result, area + " " + area + " True\n");
        EXPECT_EQ(feature(l, f).Xmax, 2);
    }
}

// Two pieces of a divided square whose shared edge differs by rounding: one holds a vertex the other
// lacks, 2.2e-16 off its edge (as a crossing vertex a divide inserted on one piece only). An exact
// union leaves them two polygons touching at two points; they combine into the one square.
TEST_F(CombineTest, PiecesWhoseSharedEdgeDiffersByRoundingBecomeOneValidRing) {
    const Points west{{0, 0}, {0, 1}, {1, 1}, {1, 0.5}, {1, 0}, {0, 0}};
    const Points east{{1, 0}, {1.0000000000000002, 0.5}, {1, 1}, {2, 1}, {2, 0}, {1, 0}};
    const long l = addLayer(model::ShapeTypeCode::Polygon);
    const long f = addFeatureParts(l, {west, east});
    editing::CombineFeatureParts(l, f, 0);
    const std::vector<Points> live = liveParts(l, f);
    ASSERT_EQ(live.size(), 1u);
    const std::string result =
        python("import sys; from shapely import wkt; p = wkt.loads(sys.argv[1]); "
               "print(p.is_valid, abs(p.area - 2) < 1e-12, "
               "p.symmetric_difference(wkt.loads(sys.argv[2])).area < 1e-12)",
               {"POLYGON ((" + coordText(live[0]) + "))", "POLYGON ((0 0, 0 1, 2 1, 2 0, 0 0))"});
    EXPECT_EQ(result, "True True True\n");
}

// Two triangles stored with open rings become the square stored open, each corner once; stored closed,
// the square closes once. Three pieces of which two meet exactly and the third differs by rounding
// join in one run into one polygon, at tolerance 0 and at the window's default.
TEST_F(CombineTest, APolygonCombinedInOneRunIsOneRingWithEachCornerOnce) {
    const struct {
        const char* name;
        std::vector<Points> parts;
        double tolerance;
        bool closed;
    } cases[] = {
        {"open triangles", {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}}, 0, false},
        {"closed triangles", {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{0, 0}, {1, 1}, {0, 1}, {0, 0}}}, 0, true},
        {"three pieces, one off by rounding",
         {{{0, 0}, {0, 1}, {1, 1}, {1, 0.5}, {1, 0}, {0, 0}},
          {{1, 0}, {1.0000000000000002, 0.5}, {1, 1}, {2, 1}, {2, 0}, {1, 0}},
          {{2, 0}, {2, 1}, {3, 1}, {3, 0}, {2, 0}}},
         0,
         true},
        {"three pieces at the default tolerance",
         {{{0, 0}, {0, 1}, {1, 1}, {1, 0.5}, {1, 0}, {0, 0}},
          {{1, 0}, {1.0000000000000002, 0.5}, {1, 1}, {2, 1}, {2, 0}, {1, 0}},
          {{2, 0}, {2, 1}, {3, 1}, {3, 0}, {2, 0}}},
         1e-7,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long l = addLayer(model::ShapeTypeCode::Polygon);
        const long f = addFeatureParts(l, c.parts);
        editing::CombinedFeatureCount = 0;
        editing::CombineFeatureParts(l, f, c.tolerance);
        EXPECT_EQ(editing::CombinedFeatureCount, 1);
        const std::vector<Points> live = liveParts(l, f);
        ASSERT_EQ(live.size(), 1u);
        const Points& ring = live[0];
        EXPECT_EQ(ring.front() == ring.back(), c.closed) << coordText(ring);
        const std::set<std::pair<double, double>> distinct(ring.begin(), ring.end());
        EXPECT_EQ(distinct.size(), ring.size() - (c.closed ? 1 : 0)) << coordText(ring);
    }
}

// Parts that tile their union (eight cells round an empty one: a ring with a hole; seven, the hole
// touching the outline at a corner) and parts that are
// no tiling of it: a border dented into the neighbour by far less than a millionth of the area (where
// a union that merely drops the shared edges gives two polygons short of the dent), a sliver of
// overlap, a part inside another, a border with a vertex on one side only. Each gives shapely's
// union, valid.
TEST_F(CombineTest, PartsGiveShapelysUnionWhetherOrNotTheyTileIt) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    auto cell = [](double i, double j) {
        return Points{{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}, {i, j}};
    };
    std::vector<Points> annulus, pinched;
    for (int k = 0; k < 9; ++k)
        if (k != 4) annulus.push_back(cell(k / 3, k % 3));
    // Without a corner cell the hole touches the outline at one vertex, which the border passes twice.
    pinched.assign(annulus.begin() + 1, annulus.end());
    const std::vector<Points> cases[] = {
        annulus,
        pinched,
        {{{0, 0}, {0, 1}, {1, 1}, {1, 0.5}, {1, 0}, {0, 0}},
         {{1, 0}, {1 - 1e-7, 0.5}, {1, 1}, {2, 1}, {2, 0}, {1, 0}}},
        {cell(0, 0), {{1 - 1e-9, 0}, {1 - 1e-9, 1}, {2, 1}, {2, 0}, {1 - 1e-9, 0}}},
        {{{0, 0}, {0, 3}, {3, 3}, {3, 0}, {0, 0}}, cell(1, 1)},
        {cell(0, 0), {{1, 0}, {1, 0.5}, {1, 1}, {2, 1}, {2, 0}, {1, 0}}},
    };
    const char* const script =
        "import sys; from shapely import wkt; from shapely.ops import unary_union; "
        "u = unary_union(list(wkt.loads(sys.argv[1]).geoms)); o = wkt.loads(sys.argv[2]); "
        "print(o.is_valid, o.symmetric_difference(u).area)";
    for (const std::vector<Points>& parts : cases) {
        SCOPED_TRACE(coordText(parts[1]));
        const long l = addLayer(model::ShapeTypeCode::Polygon);
        const long f = addFeatureParts(l, parts);
        editing::CombineFeatureParts(l, f, 0);
        std::string source, result;
        for (const Points& p : parts)
            source += (source.empty() ? "((" : ", ((") + coordText(p) + "))";
        for (const Points& ring : liveParts(l, f)) // one polygon: its outer ring, then its holes
            result += (result.empty() ? "(" : ", (") + coordText(ring) + ")";
        EXPECT_EQ(python(script, {"MULTIPOLYGON (" + source + ")", "POLYGON (" + result + ")"}),
                  "True 0.0\n");
    }
}

// Seeded chains of parts, each part stored either way round and all of them shuffled: every chain
// becomes one line, the lines shapely.ops.linemerge makes (either way round), each vertex keeping
// its own measure.
TEST_F(CombineTest, ShuffledChainsBecomeTheLinesLinemergeMakesWithTheirMeasures) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> step(0.5, 2.0), turn(-1.0, 1.0);
    std::vector<Points> parts;
    for (int chain = 0; chain < 6; ++chain) {
        double x = 0, y = chain * 100.0;
        for (int k = 0; k < 40; ++k) {
            Points part{{x, y}};
            for (int v = 0; v < 1 + k % 3; ++v) {
                x += step(random);
                y += turn(random);
                part.emplace_back(x, y);
            }
            if (random() % 2) std::reverse(part.begin(), part.end());
            parts.push_back(part);
        }
    }
    std::shuffle(parts.begin(), parts.end(), random);
    auto measure = [](double x, double y) { return x * 1000 + y; };
    const long l = addLayer(model::ShapeTypeCode::PolyLineM);
    std::vector<edit_test::PartVertices> withMeasures;
    for (const Points& part : parts) {
        withMeasures.emplace_back();
        for (auto [x, y] : part)
            withMeasures.back().push_back({x, y, measure(x, y), 0});
    }
    const long f = addVFeature(l, withMeasures);
    editing::CombineFeatureParts(l, f, 0);
    const std::vector<Points> live = liveParts(l, f);
    EXPECT_EQ(live.size(), 6u);
    for (long p = 0; p < feature(l, f).NumParts; ++p) {
        const model::ShpPart& part = feature(l, f).Parts[static_cast<std::size_t>(p)];
        for (long k = 0; k < part.NumPoints; ++k) {
            const model::ShpPoint v = part.Points[static_cast<std::size_t>(k)];
            EXPECT_EQ(part.M[static_cast<std::size_t>(k)], measure(v.X, v.Y))
                << "part " << p << " vertex " << k;
        }
    }
    auto multi = [](const std::vector<Points>& lines) {
        std::string text = "MULTILINESTRING (";
        for (std::size_t k = 0; k < lines.size(); ++k)
            text += (k ? ", (" : "(") + coordText(lines[k]) + ")";
        return text + ")";
    };
    const char* const script = "import sys; from shapely import wkt; from shapely.ops import linemerge; "
                               "key = lambda g: min(tuple(g.coords), tuple(g.coords)[::-1]); "
                               "theirs = sorted(map(key, linemerge(wkt.loads(sys.argv[1])).geoms)); "
                               "ours = sorted(map(key, wkt.loads(sys.argv[2]).geoms)); "
                               "print(len(theirs), theirs == ours)";
    EXPECT_EQ(python(script, {multi(parts), multi(live)}), "6 True\n");
}

// The joins one at a time, as the pass-by-pass scan describes them: for each part p, every other live
// part q in part order whose end meets one of p's ends is joined onto p (p's last to q's first, p's
// last to q's last, p's first to q's last, p's first to q's first, the first of these that holds), and
// the pass repeats for p while it joins.
void combineLinesJoinByJoin(long l, long f, double tolerance) {
    auto meets = [tolerance](const model::ShpPoint& a, const model::ShpPoint& b) {
        return std::fabs(a.X - b.X) <= tolerance && std::fabs(a.Y - b.Y) <= tolerance;
    };
    auto& parts = model::LayerTable[l].Shape.Features[static_cast<std::size_t>(f)].Parts;
    const long n = model::LayerTable[l].Shape.Features[static_cast<std::size_t>(f)].NumParts;
    for (long p = 0; p < n; ++p) {
        for (bool joined = parts[static_cast<std::size_t>(p)].NumPoints > 0; joined;) {
            joined = false;
            for (long q = 0; q < n; ++q) {
                const long np = parts[static_cast<std::size_t>(p)].NumPoints;
                const long nq = parts[static_cast<std::size_t>(q)].NumPoints;
                if (q == p || nq < 1) continue;
                const model::ShpPoint pFirst = parts[static_cast<std::size_t>(p)].Points[0];
                const model::ShpPoint pLast =
                    parts[static_cast<std::size_t>(p)].Points[static_cast<std::size_t>(np - 1)];
                const model::ShpPoint qFirst = parts[static_cast<std::size_t>(q)].Points[0];
                const model::ShpPoint qLast =
                    parts[static_cast<std::size_t>(q)].Points[static_cast<std::size_t>(nq - 1)];
                long qEnd = 0, pEnd = 0;
                if (meets(pLast, qFirst))
                    qEnd = 0, pEnd = np - 1;
                else if (meets(pLast, qLast))
                    qEnd = nq - 1, pEnd = np - 1;
                else if (meets(pFirst, qLast))
                    qEnd = nq - 1, pEnd = 0;
                else if (meets(pFirst, qFirst))
                    qEnd = 0, pEnd = 0;
                else
                    continue;
                editing::JoinFeatureParts(l, f, q, qEnd, 0, l, f, p, pEnd, 0);
                joined = true;
            }
        }
    }
}

// The feature without its box, value ranges and label point: a single join recomputes them from the
// live vertices where it copies a run backwards, while combining lets the box only grow.
model::ShpFeature partsOnly(model::ShpFeature f) {
    f.Xmin = f.Ymin = f.Xmax = f.Ymax = f.Mmin = f.Mmax = f.Zmin = f.Zmax = 0;
    f.LabelX = f.LabelY = f.LabelAngle = 0;
    return f;
}

// Seeded features whose parts (one to four vertices, stored either way round) run between the points
// of a small lattice, so that ends meet in threes and fours, lines branch, close into loops and come
// twice: combining gives the very feature the joins one at a time give, vertex for vertex with its
// measures, in the same parts. Within a tolerance the lattice points are jittered.
TEST_F(CombineTest, LinePartsJoinInTheOrderAndDirectionsOfTheJoinsOneAtATime) {
    struct Case {
        long shapeType;
        double jitter, tolerance;
    } cases[] = {
        {model::ShapeTypeCode::PolyLine, 0, 0},
        {model::ShapeTypeCode::PolyLineM, 0, 0},
        {model::ShapeTypeCode::PolyLineM, 0.05, 0.12},
        {model::ShapeTypeCode::PolyLine, 0.2, 0.45},
    };
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("type " + std::to_string(c.shapeType) + " tolerance " + std::to_string(c.tolerance) +
                         " seed " + std::to_string(seed));
            std::mt19937_64 random(seed);
            std::uniform_int_distribution<int> lattice(0, 3 + static_cast<int>(seed % 4)), vertices(1, 4);
            std::uniform_real_distribution<double> jitter(-c.jitter, c.jitter), inner(0.1, 0.9);
            auto latticePoint = [&] {
                return edit_test::V{lattice(random) + jitter(random), lattice(random) + jitter(random)};
            };
            std::vector<edit_test::PartVertices> parts(10 + seed * 3);
            for (edit_test::PartVertices& part : parts) {
                const int count = vertices(random);
                part.push_back(latticePoint());
                for (int k = 1; k < count - 1; ++k)
                    part.push_back({inner(random) * 7, inner(random) * 7});
                if (count > 1) part.push_back(latticePoint());
                for (std::size_t k = 0; k < part.size(); ++k)
                    part[k].m = static_cast<double>(&part - parts.data()) * 10 + static_cast<double>(k);
            }
            const long l = addLayer(c.shapeType);
            const long combined = addVFeature(l, parts), joinByJoin = addVFeature(l, parts);
            editing::CombineFeatureParts(l, combined, c.tolerance);
            combineLinesJoinByJoin(l, joinByJoin, c.tolerance);
            EXPECT_EQ(edit_test::featureDifference(partsOnly(feature(l, combined)),
                                                   partsOnly(feature(l, joinByJoin))),
                      "");
        }
}

TEST_F(CombineTest, RefusedAndUntouchedCases) {
    // A join at an inner vertex of B is refused: B would be deleted with only part of it copied.
    const long lines = addLayer(model::ShapeTypeCode::PolyLine);
    const long a = addFeature(lines, {{0, 0}, {1, 0}});
    const long b = addFeature(lines, {{1, 0}, {2, 0}, {3, 0}});
    const model::ShpFeature before = feature(lines, a);
    editing::JoinFeatureParts(lines, b, 0, 1, 0, lines, a, 0, 1, 0);
    EXPECT_EQ(edit_test::featureDifference(feature(lines, a), before), "");
    EXPECT_FALSE(model::IsFeatureDeleted(lines, b));

    // Nothing meets: unchanged, not counted, its undo steps kept.
    view::AddUndoStep("DELETE FEATURE 'x' " + std::to_string(a), "UNDELETE FEATURE 'x' " + std::to_string(a));
    model::LayerTable[lines].Path = "x";
    editing::CombinedFeatureCount = 0;
    editing::CombineFeatureParts(lines, b, 0);
    EXPECT_EQ(editing::CombinedFeatureCount, 0);
    EXPECT_EQ(stepCount(), 1);

    // A multipoint is no line.
    const long multi = addLayer(model::ShapeTypeCode::MultiPoint);
    const long m = addFeatureParts(multi, {{{0, 0}, {1, 0}}});
    const model::ShpFeature multiBefore = feature(multi, m);
    editing::CombineFeatureParts(multi, m, 1);
    EXPECT_EQ(edit_test::featureDifference(feature(multi, m), multiBefore), "");
}

TEST_F(CombineTest, LayerRunTakesTheCriteriaAndCountsTheChangedFeatures) {
    const long l = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
    for (int k = 0; k < 3; ++k)
        addFeatureParts(l, {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}});
    model::SelectFeature(l, 2);
    testing_support::RecordingProgressPanel panel;
    editing::CombineLayerParts(l, 3, &panel, 0);
    EXPECT_EQ(editing::CombinedFeatureCount, 2);
    EXPECT_EQ(liveParts(l, 2).size(), 2u);
    EXPECT_EQ(liveParts(l, 3).size(), 1u);
    EXPECT_EQ(panel.texts.back(), "2 Features have been Combined Successfully in Layer lines.shp");
    EXPECT_EQ(panel.values.back(), 4);
    EXPECT_EQ(panel.calls.back(), "hidden") << "the bar shows a run in progress only";
    EXPECT_FALSE(model::IsLayerBusy(l));
}

} // namespace
} // namespace editing_test
