// Feature splitting: a polyline at a vertex, a ring between two vertices, the guards, multi-part
// features, and a ring cut along a line checked against shapely's split (also with the crossings
// met in the other order, and with a buffer that shapely's distance measures).
#include "editing_fixture.h"

#include "editing/feature_split.h"
#include "model/busy_stop.h"
#include "model/selection_bits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Every test reads a split the same way: the record that was split keeps one piece under its old
// number, and the other piece is a new record at the end of the layer. The first feature of a
// fresh layer is record 1, which is why the new piece is read as record 2.
class FeatureSplitTest : public EditingFixture {
protected:
    // Trims the stored points to NumPoints, because the part's count and not the length of its
    // array says which points belong to it.
    Points live(long layer, long f, long p) {
        Points pts = points(layer, f, p);
        pts.resize(static_cast<std::size_t>(part(layer, f, p).NumPoints));
        return pts;
    }
    // Takes the ring by value, so the caller's points stay as they are. The ring must hold at
    // least one point, since front() of an empty vector is undefined.
    static Points closed(Points ring) {
        ring.push_back(ring.front());
        return ring;
    }
    static std::string wkt(const Points& ring) {
        std::ostringstream s;
        // Seventeen significant digits bring a double back unchanged when Python parses the text,
        // so the comparison sees the very coordinates the split produced.
        s.precision(17);
        for (std::size_t k = 0; k < ring.size(); ++k)
            s << (k ? ", " : "") << ring[k].first << " " << ring[k].second;
        return s.str();
    }
    // Runs a python script over argument files; returns its output.
    std::string python(const std::string& script, const std::vector<std::string>& texts) {
        const std::string file = (dir.path() / "oracle.py").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the interpreter opens it. The argument files below rely on the same
        // thing.
        std::ofstream(file) << script;
        std::string line = "/usr/bin/python3 " + file;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const std::string arg = (dir.path() / ("arg" + std::to_string(k) + ".txt")).string();
            std::ofstream(arg) << texts[k];
            // Text k becomes sys.argv[k + 1], so the order of the texts has to match the order in
            // which the script unpacks them.
            line += " " + arg;
        }
        return testing_support::runCommand(line);
    }
    testing_support::TempDir dir;
};

// The polyline has vertices 0 to 4. Its two ends leave nothing to cut off, and 7 and -1 name no
// vertex, so each of these calls must leave a single record.
TEST_F(FeatureSplitTest, PolylineAtAnInnerVertexAndItsGuards) {
    const Points line{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    const long l = addLayer(model::ShapeTypeCode::PolyLine);
    const long f = addFeature(l, line);
    model::SelectFeature(l, f);
    for (long refused : {0L, 4L, 7L, -1L}) {
        SCOPED_TRACE(refused);
        editing::SplitPolylineAtVertex(l, f, 0, refused, -1);
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, 1);
    }
    // Vertex 2 at (2, 0) ends one piece and starts the other, so five points become three and
    // three. The old record keeps the tail and the new one gets the head.
    editing::SplitPolylineAtVertex(l, f, 0, 2, -1);
    ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, 2);
    EXPECT_EQ(live(l, f, 0), (Points{{2, 0}, {3, 1}, {4, 0}}));
    EXPECT_EQ(live(l, 2, 0), (Points{{0, 0}, {1, 1}, {2, 0}}));
    // The new record is selected because the split feature was; the two-part test below checks the
    // unselected case.
    EXPECT_TRUE(model::IsFeatureSelected(l, 2));
    // Both pieces carry their own boxes.
    EXPECT_DOUBLE_EQ(feature(l, f).Xmin, 2);
    EXPECT_DOUBLE_EQ(feature(l, 2).Xmax, 2);
    EXPECT_TRUE(model::LayerTable[l].Shape.ShapesModified);
}

// Part numbers survive the split: the old record keeps part 0 as an empty slot, so its remaining
// tail is still part 1, and the new record holds the whole first part plus the head of the second.
TEST_F(FeatureSplitTest, TwoPartPolylineSplitInItsSecondPart) {
    const long l = addLayer(model::ShapeTypeCode::PolyLine);
    const long f = addFeatureParts(l, {{{0, 0}, {1, 0}}, {{5, 0}, {6, 1}, {7, 0}, {8, 1}}});
    editing::SplitPolylineAtVertex(l, f, 1, 2, -1);
    EXPECT_EQ(part(l, f, 0).NumPoints, 0) << "the earlier part goes to the new record";
    EXPECT_EQ(live(l, f, 1), (Points{{7, 0}, {8, 1}}));
    EXPECT_EQ(live(l, 2, 0), (Points{{0, 0}, {1, 0}}));
    EXPECT_EQ(live(l, 2, 1), (Points{{5, 0}, {6, 1}, {7, 0}}));
    EXPECT_FALSE(model::IsFeatureSelected(l, 2));
}

TEST_F(FeatureSplitTest, RingBetweenTwoVerticesAndTheRefusedPairs) {
    // The closed square P0 (0,0), P1 (0,10), P2 (10,10), P3 (10,0), P4 = P0.
    const Points square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const long l = addLayer(model::ShapeTypeCode::Polygon);
    const long f = addFeature(l, square);
    // The refused pairs are neighbours in both orders, the first vertex with its closing copy (0
    // and 4 are the same place), one vertex twice, and indexes outside 0 to 4.
    struct Pair {
        long a, b;
    } refused[] = {{1, 2}, {2, 1}, {0, 4}, {4, 0}, {3, 3}, {1, 5}, {-1, 2}};
    for (const Pair& r : refused) {
        SCOPED_TRACE(testing::Message() << r.a << " " << r.b);
        editing::SplitRingBetweenVertices(l, f, 0, r.a, r.b, -1);
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, 1);
        EXPECT_EQ(live(l, f, 0), square);
    }
    editing::SplitRingBetweenVertices(l, f, 0, 1, 3, -1);
    ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, 2);
    // Both pieces are closed rings as soon as they are made: an export before any save writes them.
    EXPECT_EQ(live(l, f, 0), (Points{{0, 10}, {10, 10}, {10, 0}, {0, 10}}));
    // P3, P4, P0, P1 as a ring, stored from the ring's start.
    EXPECT_EQ(live(l, 2, 0), (Points{{0, 0}, {0, 10}, {10, 0}, {0, 0}}));

    // A ring held open (its first vertex not repeated) gives pieces held the same way.
    const long open = addFeature(l, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    editing::SplitRingBetweenVertices(l, open, 0, 0, 2, -1);
    // Two records from the first split, the open ring added as the third, and its second piece
    // make four.
    ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, 4);
    EXPECT_EQ(live(l, open, 0), (Points{{0, 0}, {0, 10}, {10, 10}}));
}

TEST_F(FeatureSplitTest, DivideFeatureDispatchesByTypeUnderItsBusyName) {
    const long lines = addLayer(model::ShapeTypeCode::PolyLine);
    addFeature(lines, {{0, 0}, {1, 1}, {2, 0}});
    // This local hides the fixture's points() inside the test; live() still reaches it from its
    // own scope.
    const long points = addLayer(model::ShapeTypeCode::Point);
    addFeature(points, {{0, 0}});
    editing::DivideFeatureAtVertex(points, 1, 0, 0, 0, -1);
    // The line layer holds one feature, so record 2 does not exist and the call must change
    // nothing.
    editing::DivideFeatureAtVertex(lines, 2, 0, 1, 0, -1);
    EXPECT_EQ(model::LayerTable[points].Shape.FeatureCount, 1);
    EXPECT_EQ(model::LayerTable[lines].Shape.FeatureCount, 1);
    editing::DivideFeatureAtVertex(lines, 1, 0, 1, 0, -1);
    EXPECT_EQ(model::LayerTable[lines].Shape.FeatureCount, 2);
    // The busy mark has to be gone once the call returns.
    EXPECT_FALSE(model::IsLayerBusy(lines));
}

// The ring with its crossings made vertices, cut along a line; pieces closed for the comparison.
TEST_F(FeatureSplitTest, PolygonAlongALineEqualsShapelysSplit) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* name;
        Points ring, cut;
        // vertexA and vertexB index ring vertices that already lie on the crossings; cutFrom and
        // cutTo are the zero-based cutting segments through them, in the same order. In the first
        // case segment 0, from (-2, 4) to (2, 6), passes (0, 5), which is vertex 1, and segment 2
        // passes (10, 4), which is vertex 4. Swapping one pair means swapping the other.
        long vertexA, vertexB, cutFrom, cutTo;
    } cases[] = {
        // The square crossed at (0,5) and (10,4) by a bent line.
        {"square",
         {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 4}, {10, 0}},
         {{-2, 4}, {2, 6}, {8, 2}, {12, 6}},
         1,
         4,
         0,
         2},
        // The same crossings met in the other order.
        {"square, crossings reversed",
         {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 4}, {10, 0}},
         {{-2, 4}, {2, 6}, {8, 2}, {12, 6}},
         4,
         1,
         2,
         0},
        // The L's foot cut off round its inner corner.
        {"L",
         {{0, 0}, {0, 2}, {0, 10}, {4, 10}, {4, 4}, {10, 4}, {10, 0}, {6, 0}},
         {{-1, 2}, {6, 2}, {6, -1}},
         1,
         7,
         0,
         1},
        // Both crossings on one cutting segment: the straight chord.
        {"L, one segment",
         {{0, 0}, {0, 10}, {2, 10}, {4, 10}, {4, 4}, {10, 4}, {10, 0}, {2, 0}},
         {{2, 15}, {2, -5}},
         2,
         7,
         0,
         0},
    };
    // Pieces are matched by the area of their symmetric difference, so neither the starting
    // vertex, the direction of a ring nor which record holds which piece affects the result.
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "from shapely.ops import split\n"
        "ring, cut, a, b = [wkt.loads(open(f).read()) for f in sys.argv[1:]]\n"
        "parts = list(split(ring, cut).geoms)\n"
        "ours = [a, b]\n"
        "print(len(parts), all(any(p.symmetric_difference(o).area < 1e-9 for p in parts)"
        " for o in ours), a.is_valid and b.is_valid)\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
        const long gons = addLayer(model::ShapeTypeCode::Polygon);
        const long f = addFeature(gons, c.ring);
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine);
        const long k = addFeature(cuts, c.cut);
        editing::SplitPolygonAlongLine(gons, f, 0, c.vertexA, c.vertexB, -1, cuts, k, 0, c.cutFrom, c.cutTo,
                                       0);
        ASSERT_EQ(model::LayerTable[gons].Shape.FeatureCount, 2);
        // The rings are held open here and so are their pieces, while shapely accepts a polygon
        // only if its last point repeats the first; hence closed() around each.
        const std::string out =
            python(script, {"POLYGON ((" + wkt(closed(c.ring)) + "))", "LINESTRING (" + wkt(c.cut) + ")",
                            "POLYGON ((" + wkt(closed(live(gons, f, 0))) + "))",
                            "POLYGON ((" + wkt(closed(live(gons, 2, 0))) + "))"});
        EXPECT_EQ(out, "2 True True\n") << wkt(live(gons, f, 0)) << " | " << wkt(live(gons, 2, 0));
    }
}

TEST_F(FeatureSplitTest, BufferedPiecesLieTheBufferAwayFromTheCut) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const Points ring{{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 4}, {10, 0}};
    const Points cut{{-2, 4}, {2, 6}, {8, 2}, {12, 6}};
    const double d = 0.5;
    const long gons = addLayer(model::ShapeTypeCode::Polygon);
    const long f = addFeature(gons, ring);
    const long cuts = addLayer(model::ShapeTypeCode::PolyLine);
    const long k = addFeature(cuts, cut);
    // Same square, line and crossings as the first case above, but the last argument is now 0.5
    // instead of 0.
    editing::SplitPolygonAlongLine(gons, f, 0, 1, 4, -1, cuts, k, 0, 0, 2, d);
    ASSERT_EQ(model::LayerTable[gons].Shape.FeatureCount, 2);
    const std::string script = "import sys\n"
                               "from shapely import wkt\n"
                               "cut, a, b = [wkt.loads(open(f).read()) for f in sys.argv[1:]]\n"
                               "print(repr(min(a.distance(cut), b.distance(cut))), a.disjoint(b))\n";
    std::istringstream out(
        python(script, {"LINESTRING (" + wkt(cut) + ")", "POLYGON ((" + wkt(closed(live(gons, f, 0))) + "))",
                        "POLYGON ((" + wkt(closed(live(gons, 2, 0))) + "))"}));
    // If the script prints no number, this stays at -1 or becomes 0, and both fail the check
    // against 0.5.
    double distance = -1;
    std::string disjoint;
    out >> distance >> disjoint;
    // The smaller of the two distances is tested, so both pieces must keep clear of the whole
    // line; 1e-9 allows for rounding.
    EXPECT_GE(distance, d - 1e-9) << wkt(live(gons, f, 0)) << " | " << wkt(live(gons, 2, 0));
    // Distance alone would also accept two pieces on the same side of the line, so they must not
    // touch each other either.
    EXPECT_EQ(disjoint, "True") << "pulled back on opposite sides";
}

} // namespace
} // namespace editing_test
