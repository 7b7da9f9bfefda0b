/*
 * Checks how boxes and label points are derived from stored vertices, for one feature and for a
 * whole layer, together with the range, angle, rotation and scaling arithmetic. The layer tests
 * build features in the global layer table, call a recalculation and read the outcome back from
 * that table. Several of them then move a vertex or change a count by hand and recalculate, so
 * that a value which changes, or stays, shows what was measured. Ordinary layers and features
 * count from 1 and the temporary layer here is 0, while parts and vertices count from 0. The last
 * test compares label points with centroids computed by a separate Python process.
 */
#include "layer_fixture.h"

#include "../support/test_support.h"
#include "model/extents.h"
#include "model/pivot_angle.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

using namespace model;
using layer_test::LayerFixture;
using Ring = std::vector<std::pair<double, double>>;

namespace {

class ExtentsTest : public LayerFixture {
protected:
    // Layer 1 is reused once it exists, so features pile up there and callers read the result as
    // feature(1, f) with the returned index. The working type is set on each call because a reused
    // layer may still carry another one.
    long labelled(long type, const std::vector<Ring>& parts) {
        long i = LayerCount >= 1 ? 1 : addLayer(type);
        LayerTable[i].Shape.WorkShapeType = type;
        long f = addFeatureParts(i, parts);
        RecalcFeatureExtent(i, f);
        return f;
    }
};

// The centroid is weighted by signed ring area, so a ring running the other way counts as a hole.
// The holed square has area 4 around (1, 1) less area 1 around (1.5, 1.5), which gives (4 * 1 - 1
// * 1.5) / 3 = 0.8333. Two equal squares centred on x = 0.5 and x = 3.5 average to 2, a point that
// lies in neither of them.
TEST_F(ExtentsTest, PolygonLabelPointsAreAreaCentroids) {
    struct Case {
        const char* name;
        std::vector<Ring> parts;
        double x, y;
    } cases[] = {
        {"unit square", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}, 0.5, 0.5},
        {"square with a hole",
         {{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}},
         0.8333333333333334,
         0.8333333333333334},
        {"two squares",
         {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{3, 0}, {3, 1}, {4, 1}, {4, 0}, {3, 0}}},
         2,
         0.5},
        // A ring of no area divides by 1 instead of 0.
        {"flat ring", {{{5, 5}, {6, 5}, {7, 5}, {5, 5}}}, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long f = labelled(ShapeTypeCode::Polygon, c.parts);
        EXPECT_TRUE(feature(1, f).LabelValid);
        EXPECT_DOUBLE_EQ(feature(1, f).LabelX, c.x);
        EXPECT_DOUBLE_EQ(feature(1, f).LabelY, c.y);
    }
}

// The label takes the end with the smaller X and the angle is the slope read from there, so
// listing a line backwards changes nothing: (0, 0) to (4, 3) gives atan(3/4) = 36.87 degrees both
// ways. A vertical segment has no left end; its second vertex is taken, with -90 when that vertex
// is the higher one and 90 when it is the lower. For equal lengths, such as 5 and 5, a later
// segment does not replace an earlier one.
TEST_F(ExtentsTest, PolylineLabelSitsOnTheLeftEndOfTheLongestSegment) {
    struct Case {
        const char* name;
        Ring line;
        double x, y, angle;
    } cases[] = {
        {"rising", {{0, 0}, {4, 3}}, 0, 0, 36.86989764584402},
        {"rising listed backwards", {{4, 3}, {0, 0}}, 0, 0, 36.86989764584402},
        {"falling", {{0, 3}, {4, 0}}, 0, 3, -36.86989764584402},
        {"vertical, later vertex higher", {{0, 0}, {3, 0}, {3, 4}}, 3, 4, -90},
        {"vertical, earlier vertex higher", {{3, 4}, {3, 0}}, 3, 0, 90},
        {"equal lengths: the first wins", {{0, 0}, {3, 4}, {8, 4}}, 0, 0, 53.13010235415598},
        {"level", {{5, 1}, {2, 1}}, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long f = labelled(ShapeTypeCode::PolyLine, {c.line});
        EXPECT_TRUE(feature(1, f).LabelValid);
        // Exact comparison works here because the label is a vertex of the line, not a computed
        // position; the angle is computed and gets a tolerance.
        EXPECT_EQ(feature(1, f).LabelX, c.x);
        EXPECT_EQ(feature(1, f).LabelY, c.y);
        EXPECT_DOUBLE_EQ(feature(1, f).LabelAngle, c.angle);
    }
}

TEST_F(ExtentsTest, PointAndMultipointLabels) {
    long i = addLayer(ShapeTypeCode::MultiPoint);
    // The label is the centre of the box, (0 + 4) / 2 and (0 + 8) / 2. The mean of the three
    // vertices would be (1.67, 3.33), so the two rules cannot be confused.
    long f = addFeature(i, {{0, 0}, {4, 2}, {1, 8}});
    RecalcFeatureExtent(i, f);
    EXPECT_EQ(feature(i, f).LabelX, 2);
    EXPECT_EQ(feature(i, f).LabelY, 4);
    long j = addLayer(ShapeTypeCode::PointZ);
    long g = addFeature(j, {{7, -2}});
    RecalcFeatureExtent(j, g);
    EXPECT_TRUE(feature(j, g).LabelValid);
    EXPECT_EQ(feature(j, g).LabelX, 7);
    EXPECT_EQ(feature(j, g).LabelY, -2);
}

TEST_F(ExtentsTest, FeatureExtentCoversLiveVerticesOnly) {
    long i = addLayer(ShapeTypeCode::PolygonZ);
    // A feature needs a part, and the part its vertices, in that order; the vertex calls name the
    // feature by 1 and the part by 0.
    AddNewFeature(i);
    AddPart(i, 1);
    for (auto [x, y, z] :
         std::vector<std::tuple<double, double, double>>{{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {0, 0, 1}})
        AppendVertex(i, 1, 0, x, y, z * 10, z);
    AddPart(i, 1);
    for (auto [x, y] : Ring{{10, 10}, {10, 20}, {20, 20}, {10, 10}})
        AppendVertex(i, 1, 1, x, y, 0, 50);
    // Delete part 1: it keeps its points but no longer counts.
    feature(i, 1).Parts[1].NumPoints = 0;
    // The feature total is the sum over live parts and has to be lowered by hand along with the
    // part's own count.
    feature(i, 1).NumPoints = 4;
    RecalcFeatureExtent(i, 1);
    const ShpFeature& s = feature(i, 1);
    EXPECT_EQ(s.Xmax, 1);
    EXPECT_EQ(s.Ymax, 1);
    EXPECT_EQ(s.Zmax, 3);
    EXPECT_EQ(s.Mmax, 30);
    EXPECT_EQ(s.Mmin, 10);
    EXPECT_TRUE(s.LabelValid);
    // MultiPatch and codes outside the published set are not measured.
    for (long code : {31L, 12L}) {
        SCOPED_TRACE(code);
        feature(i, 1).ShapeType = code;
        // Moving a live vertex to -50 makes the outcome visible: Xmin would drop to -50 if the
        // feature were measured, and it stays 0.
        feature(i, 1).Parts[0].Points[0] = {-50, -50};
        RecalcFeatureExtent(i, 1);
        EXPECT_EQ(feature(i, 1).Xmin, 0);
    }
}

TEST_F(ExtentsTest, AllPartsDeletedKeepsTheOldBoxAndLabel) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    long f = addFeature(i, {{0, 0}, {4, 3}});
    RecalcFeatureExtent(i, f);
    // This must be a copy, not a reference, or the comparison below would check the feature
    // against itself.
    ShpFeature before = feature(i, f);
    feature(i, f).Parts[0].NumPoints = 0;
    // The point is still stored although the part counts none, so reading it would push Xmax from
    // 4 to 100.
    feature(i, f).Parts[0].Points[1] = {100, 100};
    RecalcFeatureExtent(i, f);
    EXPECT_EQ(feature(i, f).Xmax, before.Xmax);
    EXPECT_EQ(feature(i, f).LabelAngle, before.LabelAngle);
}

TEST_F(ExtentsTest, TemporaryLayersGetBoxesButNoLabelPoint) {
    long t = GetFreeTempLayer();
    ASSERT_EQ(t, 0);
    LayerTable[t].Shape.WorkShapeType = ShapeTypeCode::Polygon;
    // The temporary layer is not made by addLayer, so its type and its feature storage are set up
    // here before a feature is added.
    AllocFeatures(t, 0);
    long f = addFeature(t, {{0, 0}, {0, 2}, {2, 2}, {0, 0}});
    // The vertex is moved after the feature was added, so an Xmax of 5 can come from the
    // recalculation below and from nothing earlier.
    feature(t, f).Parts[0].Points[2] = {5, 5};
    RecalcFeatureExtent(t, f);
    EXPECT_EQ(feature(t, f).Xmax, 5);
    EXPECT_FALSE(feature(t, f).LabelValid);
    // Deleted features and indexes beyond the count are left alone.
    feature(t, f).ShapeType = 0;
    feature(t, f).Parts[0].Points[2] = {9, 9};
    RecalcFeatureExtent(t, f);
    RecalcFeatureExtent(t, f + 1);
    EXPECT_EQ(feature(t, f).Xmax, 5);
}

// Singles near 500000 lie 0.03125 apart, so the maximum 500000.123 goes up to 500000.125. Near
// 3588271 the step is 0.25, and 3588271.55 goes up to .75. Both minima are exact singles and stay
// as they are. Rounding outward keeps each vertex inside the stored box.
TEST_F(ExtentsTest, LayerBoxIsRoundedOutwardToSinglePrecision) {
    long i = addLayer(ShapeTypeCode::Point);
    long f = addFeature(i, {{500000.123, 3588271.55}});
    addFeature(i, {{499000.5, 3588000.25}});
    RecalcLayerExtent(i);
    // The reference stays bound to the layer's header, so the checks after the widening below read
    // the new values without fetching it again.
    const ShpFileHeader& h = LayerTable[i].Shape.ShpHeader;
    EXPECT_EQ(h.Xmax, 500000.125);
    EXPECT_EQ(h.Ymax, 3588271.75); // the nearest single, 3588271.5, would leave the vertex out
    EXPECT_EQ(h.Xmin, 499000.5);
    EXPECT_EQ(h.Ymin, 3588000.25);
    EXPECT_EQ(feature(i, f).Xmax, 500000.123); // the feature box is not rounded
    // Widening by one feature rounds the values it writes.
    long g = addFeature(i, {{600000.3, 1.0}});
    ExpandLayerBoxByFeature(i, g);
    // Between 2^19 and 2^20 singles lie 0.0625 apart, so 600000.3 goes up to 600000.3125.
    EXPECT_EQ(h.Xmax, 600000.3125);
    EXPECT_EQ(h.Ymin, 1.0);
}

TEST_F(ExtentsTest, LayerBoxOfNoLiveFeaturesIsZero) {
    long i = addLayer(ShapeTypeCode::Polygon);
    // A stale maximum and a pending flag are planted so that both can be seen to be cleared, even
    // though the layer has no features.
    LayerTable[i].Shape.ShpHeader.Xmax = 7;
    LayerTable[i].Shape.ExtentPending = true;
    RecalcLayerExtent(i);
    const ShpFileHeader& h = LayerTable[i].Shape.ShpHeader;
    EXPECT_EQ(h.Xmax, 0);
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);
    EXPECT_FALSE(LayerTable[i].Shape.ExtentPending);
    // The host is told once, with the number of the layer whose extent was renewed.
    EXPECT_EQ(host.refreshedItems, (std::vector<long>{i}));

    long f = addFeature(i, {{3, 3}, {3, 4}, {4, 4}, {3, 3}});
    addFeature(i, {{-3, -3}, {-3, 4}, {4, 4}, {-3, -3}});
    // Both features are deleted by type while the feature count stays at 2, so the layer is not
    // empty but has nothing live to measure.
    feature(i, f).ShapeType = 0;
    feature(i, 2).ShapeType = 0;
    ExpandLayerBoxByFeature(i, f); // a deleted feature does not widen the box
    RecalcLayerExtent(i);
    EXPECT_EQ(h.Xmin, 0);
    EXPECT_EQ(h.Ymax, 0);
}

TEST_F(ExtentsTest, ImageLayerBoxIsThePlacementAndTheFootprintFollowsIt) {
    long i = addLayer(ShapeTypeCode::RasterImage);
    ShpFileHeader& h = LayerTable[i].Shape.ShpHeader;
    // An image layer has no vertices to measure, so the header box is the input here: the
    // recalculation keeps it and rebuilds the ring from it.
    h.Xmin = 2, h.Ymin = -5, h.Xmax = 12, h.Ymax = 7;
    RecalcLayerExtent(i);
    EXPECT_EQ(h.Xmin, 2);
    EXPECT_EQ(h.Xmax, 12);
    const auto& ring = LayerTable[i].Shape.Features.at(0).Parts.at(0).Points;
    ASSERT_EQ(ring.size(), 5u);
    // The ring starts at the upper left corner, runs clockwise and repeats its first corner to
    // close, hence five points for four corners.
    const double expected[5][2] = {{2, 7}, {12, 7}, {12, -5}, {2, -5}, {2, 7}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ring[static_cast<std::size_t>(k)].X, expected[k][0]) << k;
        EXPECT_EQ(ring[static_cast<std::size_t>(k)].Y, expected[k][1]) << k;
    }
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);
}

TEST_F(ExtentsTest, RangeHelpersWidenAndUseStrictComparisons) {
    ShpFeature f;
    InitFeatureBox(f, 2, 3);
    // One call can move ends on both axes: 1 lowers Xmin and 5 raises Ymax, while Xmax = 2 and
    // Ymin = 3 stay. The next call repeats the starting point and moves nothing.
    ExpandFeatureBox(f, 1, 5);
    ExpandFeatureBox(f, 2, 3);
    EXPECT_EQ(f.Xmin, 1);
    EXPECT_EQ(f.Xmax, 2);
    EXPECT_EQ(f.Ymin, 3);
    EXPECT_EQ(f.Ymax, 5);
    InitFeatureMRange(f, 4);
    ExpandFeatureMRange(f, -1);
    EXPECT_EQ(f.Mmin, -1);
    EXPECT_EQ(f.Mmax, 4);

    // 0 and -0 compare equal, so only a strict comparison keeps the end that is there: with <= the
    // sign of a box end (and the bytes the box is saved as) would follow the last equal vertex.
    for (const double first : {0.0, -0.0}) {
        SCOPED_TRACE(std::signbit(first) ? "-0 then 0" : "0 then -0");
        const double then = -first;
        ShpFeature g;
        InitFeatureBox(g, first, first);
        InitFeatureZRange(g, first);
        InitFeatureMRange(g, first);
        ExpandFeatureBox(g, then, then);
        ExpandFeatureZRange(g, then);
        ExpandFeatureMRange(g, then);
        // The sign bit is compared because an ordinary equality check cannot tell 0 from -0.
        for (double end : {g.Xmin, g.Xmax, g.Ymin, g.Ymax, g.Zmin, g.Zmax, g.Mmin, g.Mmax})
            EXPECT_EQ(std::signbit(end), std::signbit(first));
    }
}

TEST_F(ExtentsTest, LayerIndexedRangeHelpersSkipFeaturesThatCannotBeRead) {
    long i = addLayer(ShapeTypeCode::PointZ);
    long f = addFeature(i, {{1, 1}});
    // These overloads find the feature by layer and index; the values 7 and 8 differ from its
    // vertex (1, 1), so they can only come from this call.
    InitFeatureBox(i, f, 7, 8);
    ExpandFeatureZRange(i, f, -2);
    EXPECT_EQ(feature(i, f).Xmax, 7);
    EXPECT_EQ(feature(i, f).Zmin, -2);
    // Feature 100000 and layer 9 do not exist: nothing is written anywhere (the sanitizers watch).
    InitFeatureBox(i, 100000, 1, 1);
    ExpandFeatureZRange(i, 100000, -9);
    ExpandFeatureMRange(9, 1, -9);
    EXPECT_EQ(feature(i, f).Xmax, 7);
    EXPECT_EQ(feature(i, f).Zmin, -2);
    EXPECT_EQ(LayerTable[i].Shape.FeatureCount, 1);
}

// A position at or before the edited vertex shifts it, one behind it does not: inserting at 5
// moves vertex 5 to 6, inserting at 6 leaves it. The rows for another part, another feature and
// the inactive state use index 0, which would shift the vertex if that condition were ignored.
TEST_F(ExtentsTest, EditedVertexFollowsInsertsAndDeletes) {
    struct Case {
        const char* name;
        bool active;
        long layer, feature, part, index;
        int shift;
        long expected;
    } cases[] = {
        {"delete just before", true, 1, 2, 0, 4, -1, 4},   {"insert before", true, 1, 2, 0, 3, +1, 6},
        {"insert at the vertex", true, 1, 2, 0, 5, +1, 6}, {"insert after", true, 1, 2, 0, 6, +1, 5},
        {"other part", true, 1, 2, 1, 0, +1, 5},           {"other feature", true, 1, 3, 0, 0, +1, 5},
        {"not active", false, 1, 2, 0, 0, +1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long vertex = 5;
        ApplyEditVertexShift(c.active, 1, 2, 0, vertex, c.layer, c.feature, c.part, c.index, c.shift);
        EXPECT_EQ(vertex, c.expected);
    }
}

// The sweep runs from a to b, counterclockwise positive. From (-1, 1) at 135 degrees to (-1, -1)
// at -135 the plain difference is -270, which has to come out as 90. For opposite directions the
// sign depends on the start: 180 from (1, 0) or (0, -1), -180 from (-1, 0) or (0, 1). A second
// point on the pivot has no direction and gives 90 in the row shown.
TEST(PivotAngle, SignedSweepBetweenDirections) {
    struct Case {
        double ax, ay, bx, by, angle;
    } cases[] = {
        {1, 0, 0, 1, 90},   {0, 1, 1, 0, -90},    {1, 1, -1, 1, 90},   {-1, -1, 1, -1, 90},
        {1, 0, -1, 0, 180}, {-1, 0, 1, 0, -180},  {0, 1, 0, -2, -180}, {0, -1, 0, 2, 180},
        {2, 2, 1, 1, 0},    {1, 0, 0, 0, 90},     {1, 0, 0, -1, -90},  {-1, 1, -1, -1, 90},
        {1, 0, 1, -1, -45}, {-1, -1, -1, 1, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ax << "," << c.ay << " -> " << c.bx << "," << c.by);
        EXPECT_DOUBLE_EQ(AngleAtPivot(0, 0, c.ax, c.ay, c.bx, c.by), c.angle);
    }
    // Away from the origin: the pivot is subtracted first.
    EXPECT_DOUBLE_EQ(AngleAtPivot(10, 20, 11, 20, 13, 23), 45);
    EXPECT_EQ(RightTriangleAngle(0, 0, 1, 1, 2, 2), 90); // fits neither arrangement
}

TEST(PivotAngle, RotateScaleAndRatioAboutABasePoint) {
    double x = 2, y = 0;
    RotatePoint(x, y, 1, 0, std::numbers::pi / 2);
    // The cosine of the double nearest pi / 2 is not exactly 0, so x may miss 1 by a rounding
    // error.
    EXPECT_NEAR(x, 1, 1e-15);
    EXPECT_DOUBLE_EQ(y, 1);
    // A full turn in quarter steps comes back; both coordinates are taken from the old point.
    x = 5, y = -3;
    for (int k = 0; k < 4; ++k)
        RotatePoint(x, y, 2, 7, std::numbers::pi / 2);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, -3, 1e-12);
    x = 3, y = 5;
    // Each axis has its own factor and is scaled from the base: 1 + (3 - 1) * 2 = 5 and 1 + (5 -
    // 1) * 0.5 = 3.
    ScalePoint(x, y, 1, 1, 2, 0.5);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
    x = 3, y = 5;
    ScalePoint(x, y, 1, 1, -1, 1); // mirrored across the base
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 5);

    // The ratio is |c - a| / |b - a|: (16 - 10) / (12 - 10) = 3, and 9 gives 0.5 rather than -0.5.
    // Where c or b equals a the ratio is 1, which avoids scaling to nothing and dividing by zero.
    struct Case {
        double a, b, c, ratio;
    } cases[] = {{10, 12, 16, 3}, {10, 12, 10, 1}, {10, 10, 16, 1}, {10, 12, 9, 0.5}, {0, -4, 2, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.c);
        EXPECT_EQ(ScaleRatio(c.a, c.b, c.c), c.ratio);
    }
}

// Label points of generated polygons, with and without holes and of several parts, against the
// centroid that Shapely (GEOS) computes.
TEST_F(ExtentsTest, PolygonLabelPointsAgreeWithShapely) {
    // The fixed seed repeats the same polygons on each run with a given standard library. Another
    // library may draw other numbers from it, which does no harm because the expected centroids
    // are computed afresh.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Star-shaped rings around (cx, cy): every angular gap stays below 0.6 pi, so the centre is
    // inside, the orientation is the intended one, and the ring holds the disk of radius
    // rmin * cos(0.3 pi) > 0.58 rmin (room for a hole).
    auto star = [&](double cx, double cy, double rmin, double rmax, bool clockwise) {
        int n = 6 + static_cast<int>(unit(rng) * 10);
        Ring ring;
        for (int k = 0; k < n; ++k) {
            // The jitter covers 0.8 of a slot, so the angles keep rising and the ring cannot cross
            // itself. With the smallest n, 6, a gap is at most 1.8 * 2 pi / 6 = 0.6 pi.
            double a = (k + 0.8 * unit(rng)) * 2 * std::numbers::pi / n;
            double r = rmin + unit(rng) * (rmax - rmin);
            ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        if (clockwise) std::reverse(ring.begin(), ring.end());
        ring.push_back(ring.front());
        return ring;
    };
    struct Polygon {
        char kind; // 'P' a shell with its holes, 'M' separate shells
        std::vector<Ring> rings;
    };
    std::vector<Polygon> polygons;
    for (int k = 0; k < 300; ++k) {
        double cx = (unit(rng) - 0.5) * 200, cy = (unit(rng) - 0.5) * 200;
        bool cw = unit(rng) < 0.7; // shells mostly clockwise, as in shapefiles
        switch (k % 3) {
        case 0:
            polygons.push_back({'P', {star(cx, cy, 5, 10, cw)}});
            break;
        case 1:
            // The hole's radius is at most 2.5 and the shell holds a disk of 0.58 * 5 = 2.9, so
            // the hole lies inside. It turns against the shell, which is what makes its area
            // subtract.
            polygons.push_back({'P', {star(cx, cy, 5, 10, cw), star(cx, cy, 1, 2.5, !cw)}});
            break;
        default:
            // The centres are 30 apart and the radii at most 10, so the shells stay apart; they
            // turn the same way and their areas add.
            polygons.push_back({'M', {star(cx, cy, 5, 10, cw), star(cx + 30, cy, 2, 10, cw)}});
            break;
        }
    }

    testing_support::TempDir dir;
    std::ofstream out(dir.file("polygons.txt"));
    // Seventeen significant digits bring a double back unchanged, so both sides work on the same
    // coordinates.
    out.precision(17);
    for (const Polygon& p : polygons) {
        out << p.kind;
        for (const Ring& r : p.rings) {
            out << '|';
            for (std::size_t v = 0; v < r.size(); ++v)
                out << (v ? "," : "") << r[v].first << ' ' << r[v].second;
        }
        out << '\n';
    }
    // The file must be closed before the script runs, or its last lines could still sit in the
    // stream's buffer.
    out.close();
    // The script prints one centroid per input line, in input order, which is what lets the loop
    // below pair them with the polygons. For kind P the rings after the first are holes; for M
    // each ring is a polygon of its own.
    testing_support::writeFileText(dir.file("centroids.py"), R"(import sys
from shapely.geometry import Polygon, MultiPolygon
for line in open(sys.argv[1]):
    kind, *rings = line.strip().split('|')
    rings = [[tuple(map(float, p.split())) for p in r.split(',')] for r in rings]
    g = Polygon(rings[0], rings[1:]) if kind == 'P' else MultiPolygon([Polygon(r) for r in rings])
    c = g.centroid
    print(repr(c.x), repr(c.y))
)");
    int exitCode = -1;
    std::string text = testing_support::runCommand(
        "/usr/bin/python3 " + dir.file("centroids.py") + " " + dir.file("polygons.txt") + " 2>&1", &exitCode);
    ASSERT_EQ(exitCode, 0) << "python3-shapely is needed for this test: " << text;

    long i = addLayer(ShapeTypeCode::Polygon);
    std::istringstream lines(text);
    std::size_t checked = 0;
    for (const Polygon& p : polygons) {
        double x = 0, y = 0;
        ASSERT_TRUE(lines >> x >> y) << "Shapely gave fewer centroids than polygons";
        // The kind is not passed on: holes and separate shells are told apart by ring direction
        // alone.
        long f = addFeatureParts(i, p.rings);
        RecalcFeatureExtent(i, f);
        SCOPED_TRACE(f);
        EXPECT_NEAR(feature(i, f).LabelX, x, 1e-9);
        EXPECT_NEAR(feature(i, f).LabelY, y, 1e-9);
        ++checked;
    }
    EXPECT_EQ(checked, 300u);
}

} // namespace
