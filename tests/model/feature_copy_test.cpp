/*
 * Checks copying of whole features, runs of ring vertices and single parts between layers whose
 * types differ in whether they carry M and Z. Each test builds source and target layers, makes the
 * copy and reads the vertex, M and Z arrays, counts and boxes of the target. The target index
 * decides the effect: one within the count changes that feature, and for whole features and parts
 * one beyond it appends a new feature. Vertex runs are tested both through the calls that choose a
 * direction round the ring and through the forward and backward calls that take explicit ranges.
 */
#include "model/feature_copy.h"

#include "edit_fixture.h"
#include "model/geometry_edit.h"
#include "model/selection_bits.h"
#include "model/shapefile_format.h"

using namespace model;
using edit_test::EditFixture;
using edit_test::PartVertices;
using edit_test::V;

namespace {

class FeatureCopyTest : public EditFixture {
protected:
    // A ring of eight vertices 0..7; vertex k has X = k, M = k and Z = 100 + k. A stored ring repeats
    // vertex 0 as vertex 7; here the two differ so that the order of a run stays visible.
    PartVertices ring8() {
        PartVertices r;
        for (int k = 0; k < 8; ++k)
            r.push_back({static_cast<double>(k), k < 4 ? 0.0 : 1.0, static_cast<double>(k), 100.0 + k});
        return r;
    }
};

// A type without M or Z keeps a single 0 in that array instead of one value per vertex. Copying
// therefore shrinks the arrays on the way to the plain layer and fills them to the vertex count on
// the way back; the values lost in between return as 0.
TEST_F(FeatureCopyTest, FeatureCopiesFitTheTargetFamily) {
    long z = addLayer(ShapeTypeCode::PolyLineZ);
    long plain = addLayer(ShapeTypeCode::PolyLine);
    long m = addLayer(ShapeTypeCode::PolyLineM);
    long f = addVFeature(z, {{{0, 0, 1, 2}, {3, 4, 5, 6}}, {{7, 7, 8, 9}, {8, 8, 1, 1}, {9, 9, 2, 2}}});
    RecalcFeatureExtent(z, f);

    // Target index 0 appends. The last argument asks for the target layer's box to be renewed,
    // which the header check below relies on.
    CopyFeatureToLayer(z, f, plain, 0, true);
    ASSERT_EQ(LayerTable[plain].Shape.FeatureCount, 1);
    const ShpFeature& c = feature(plain, 1);
    EXPECT_EQ(c.ShapeType, ShapeTypeCode::PolyLine);
    EXPECT_EQ(c.NumPoints, 5);
    for (const ShpPart& p : c.Parts) {
        EXPECT_EQ(p.M, std::vector<double>{0});
        EXPECT_EQ(p.Z, std::vector<double>{0});
    }
    EXPECT_EQ(c.Mmax, 8) << "ranges copied as they were";
    EXPECT_EQ(c.LabelX, feature(z, f).LabelX);
    EXPECT_EQ(LayerTable[plain].Shape.ShpHeader.Xmax, 9) << "target layer box refreshed";

    // Back into the Z layer: one Z and M per vertex, all 0.
    CopyFeatureToLayer(plain, 1, z, 0, false);
    const ShpFeature& back = feature(z, 2);
    EXPECT_EQ(back.ShapeType, ShapeTypeCode::PolyLineZ);
    // Part 1 has three vertices but arrived with one placeholder value, so the array has to be
    // sized from the points and not from the source array.
    EXPECT_EQ(back.Parts[1].M, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(back.Parts[1].Z, (std::vector<double>{0, 0, 0}));

    // Z into M keeps the M values and drops Z.
    CopyFeatureToLayer(z, f, m, 0, false);
    EXPECT_EQ(feature(m, 1).Parts[0].M, (std::vector<double>{1, 5}));
    EXPECT_EQ(feature(m, 1).Parts[0].Z, std::vector<double>{0});
}

TEST_F(FeatureCopyTest, FeatureCopyOverwritesWithinTheCountAndAppendsOtherwise) {
    long a = addLayer(ShapeTypeCode::Polygon);
    long b = addLayer(ShapeTypeCode::Polygon);
    long src = addFeature(a, {{5, 5}, {5, 6}, {6, 6}, {5, 5}});
    for (int k = 0; k < 9; ++k)
        addFeature(b, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
    SelectFeature(b, 9);
    // Index 3 lies within the nine features and is overwritten, so the count stays 9. The indexes
    // 0 and 42 further down lie outside it and append, which makes 11.
    CopyFeatureToLayer(a, src, b, 3, false);
    EXPECT_EQ(LayerTable[b].Shape.FeatureCount, 9);
    EXPECT_EQ(feature(b, 3).Parts[0].Points[0].X, 5);
    CopyFeatureToLayer(a, src, b, 0, false);
    CopyFeatureToLayer(a, src, b, 42, false);
    EXPECT_EQ(LayerTable[b].Shape.FeatureCount, 11);
    EXPECT_EQ(feature(b, 11).Parts[0].Points[0].X, 5);
    EXPECT_TRUE(IsFeatureSelected(b, 9)) << "selection bits kept while they grow";
    EXPECT_EQ(LayerTable[b].SelBits.size(), static_cast<std::size_t>(SelectionByteBound(11)) + 1);
    EXPECT_FALSE(LayerTable[b].Shape.ShapesModified);
    // A feature copied into its own layer.
    CopyFeatureToLayer(b, 11, b, 0, false);
    EXPECT_EQ(feature(b, 12).Parts[0].Points[0].X, 5);
}

TEST_F(FeatureCopyTest, DeletedPartsKeepValuesForEveryKeptVertex) {
    long plain = addLayer(ShapeTypeCode::PolyLine);
    long z = addLayer(ShapeTypeCode::PolyLineZ);
    long f = addFeatureParts(plain, {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {4, 4}}});
    // The deleted part counts no points but still stores three. Z and M must be sized by the
    // stored points, or undeleting the part in the copy would leave vertices without values;
    // restoring it gives 2 + 3 = 5 points.
    DeletePart(plain, f, 1, false);
    CopyFeatureToLayer(plain, f, z, 0, false);
    EXPECT_EQ(feature(z, 1).Parts[1].Z.size(), 3u);
    UndeletePart(z, 1, 1, true);
    EXPECT_EQ(feature(z, 1).NumPoints, 5);
    EXPECT_EQ(feature(z, 1).Parts[1].M.size(), 3u);
}

// The run excludes both ends and goes the way that passes the ring's start: upwards when a is
// greater than b (5 to 2 gives 6, 7, 0, 1), downwards otherwise (2 to 5 gives 1, 0, 7, 6).
// Vertices 0 and 7 are neighbours on that way with nothing between them, so for this pair the run
// takes the inner vertices 1 to 6 instead. Equal ends give the whole rest of the ring.
TEST_F(FeatureCopyTest, RingRunsPassTheStart) {
    struct Case {
        long a, b;
        std::vector<double> copied; // M of the copied vertices, in insertion order
    } cases[] = {
        {2, 5, {1, 0, 7, 6}},
        {5, 2, {6, 7, 0, 1}},
        {0, 7, {1, 2, 3, 4, 5, 6}},
        {7, 0, {6, 5, 4, 3, 2, 1}},
        {6, 2, {7, 0, 1}},
        {7, 3, {0, 1, 2}},
        {5, 0, {6, 7}},
        {3, 6, {2, 1, 0, 7}},
        {2, 7, {1, 0}},
        {0, 4, {7, 6, 5}},
        {3, 3, {2, 1, 0, 7, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "a = " << c.a << ", b = " << c.b);
        // SetUp and TearDown are called by hand so that each row builds its own layers and
        // features, apart from the pair that the framework runs around the whole test.
        SetUp();
        long s = addLayer(ShapeTypeCode::PolygonZ);
        long t = addLayer(ShapeTypeCode::PolyLineM);
        long src = addVFeature(s, {ring8()});
        long dst = addVFeature(t, {{{-1, -1, -1}, {-2, -2, -2}}});
        CopyVertexRun(s, src, 0, c.a, c.b, t, dst, 0, 0);
        const ShpPart& p = part(t, dst, 0);
        // The target's two original vertices end up around the run, so dropping the first and last
        // value leaves just the copied ones.
        std::vector<double> ms(p.M.begin() + 1, p.M.end() - 1);
        EXPECT_EQ(ms, c.copied);
        EXPECT_EQ(p.M.front(), -1) << "inserted after vertex 0";
        EXPECT_EQ(p.M.back(), -2);
        EXPECT_EQ(p.Z.size(), 0u) << "the M target keeps no Z";
        EXPECT_EQ(feature(t, dst).NumPoints, static_cast<long>(c.copied.size()) + 2);
        TearDown();
    }
}

// The source layer's type decides, not the values stored in its vertices: ring8 supplies M and Z
// in each row, yet a plain polygon yields NoMeasure and 0, and the M type yields its M with Z = 0.
TEST_F(FeatureCopyTest, RunValuesFollowTheSourceType) {
    struct Case {
        long sourceType;
        double m, z;
    } cases[] = {{ShapeTypeCode::Polygon, NoMeasure, 0},
                 {ShapeTypeCode::PolygonZ, 3, 103},
                 {ShapeTypeCode::PolygonM, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceType);
        SetUp();
        long s = addLayer(c.sourceType);
        long t = addLayer(ShapeTypeCode::PolyLineZ);
        long src = addVFeature(s, {ring8()});
        long dst = addVFeature(t, {{{-1, -1, -1, -1}}});
        // The call takes two inclusive ranges, here 3 to 3 and the empty 1 to 0, then the target
        // and the vertex to insert after.
        CopyVertexRunForward(s, src, 0, 3, 3, 1, 0, t, dst, 0, 0);
        EXPECT_EQ(part(t, dst, 0).M[1], c.m);
        EXPECT_EQ(part(t, dst, 0).Z[1], c.z);
        TearDown();
    }
    // Positions outside the source part are skipped.
    SetUp();
    {
        long s = addLayer(ShapeTypeCode::Polygon);
        long src = addVFeature(s, {ring8()});
        long dst = addVFeature(s, {{{-1, -1}}});
        // The ranges are cut to the part: 6 to 2000000000 leaves 6 and 7, and -5 to 0 leaves 0.
        CopyVertexRunForward(s, src, 0, 6, 2000000000, -5, 0, s, dst, 0, 0);
        EXPECT_EQ(xs(s, dst, 0), (std::vector<double>{-1, 6, 7, 0}));
        // The backward call takes each range from its high end down, giving 7, 6 and then 0, and
        // places them after vertex 0, ahead of the earlier run.
        CopyVertexRunBackward(s, src, 0, 2000000000, 6, 0, -9, s, dst, 0, 0);
        EXPECT_EQ(xs(s, dst, 0), (std::vector<double>{-1, 7, 6, 0, 6, 7, 0}));
    }
    // A multipoint source contributes nothing.
    SetUp();
    long s = addLayer(ShapeTypeCode::MultiPoint);
    long t = addLayer(ShapeTypeCode::PolyLine);
    long src = addFeature(s, {{1, 1}, {2, 2}});
    long dst = addFeature(t, {{0, 0}});
    CopyVertexRunForward(s, src, 0, 0, 1, 1, 0, t, dst, 0, 0);
    EXPECT_EQ(feature(t, dst).NumPoints, 1);
}

TEST_F(FeatureCopyTest, BackwardRunRenewsTheTargetExtentForwardOnlyWidens) {
    long s = addLayer(ShapeTypeCode::Polygon);
    long src = addVFeature(s, {ring8()});
    long dst = addVFeature(s, {{{-1, -1}, {-2, -2}}});
    RecalcFeatureExtent(s, dst);
    CopyVertexRunForward(s, src, 0, 5, 6, 1, 0, s, dst, 0, 0);
    EXPECT_EQ(feature(s, dst).Xmax, 6);
    EXPECT_EQ(feature(s, dst).LabelValid, true);
    // The label is noted after the forward run, so the difference below belongs to the backward
    // run alone.
    const double labelBefore = feature(s, dst).LabelX;
    // For a backward run the empty second range is written 0 down to 1, the mirror of 1 up to 0 in
    // the forward call.
    CopyVertexRunBackward(s, src, 0, 1, 1, 0, 1, s, dst, 0, 0);
    EXPECT_NE(feature(s, dst).LabelX, labelBefore) << "label point renewed with the extent";
}

TEST_F(FeatureCopyTest, RunToFeature) {
    long s = addLayer(ShapeTypeCode::Polygon);
    long src = addVFeature(s, {ring8(), {{20, 20}, {20, 21}, {21, 21}, {20, 20}}});
    long dst = addVFeature(s, {{{-1, -1}, {-2, -2}, {-3, -3}}});
    // after limited to the target part's last vertex; a = 0 takes the way round through the last
    // vertex; all parts appends the other source part.
    CopyVertexRunToFeature(s, src, 0, 0, 3, s, dst, 0, 99, true);
    EXPECT_EQ(xs(s, dst, 0), (std::vector<double>{-1, -2, -3, 7, 6, 5, 4}));
    ASSERT_EQ(feature(s, dst).NumParts, 2);
    EXPECT_EQ(xs(s, dst, 1), (std::vector<double>{20, 20, 21, 20}));
    EXPECT_EQ(feature(s, dst).NumPoints, 11);
    // A target part that does not exist: every source part is appended, nothing else.
    CopyVertexRunToFeature(s, src, 0, 0, 3, s, dst, 5, 0, false);
    EXPECT_EQ(feature(s, dst).NumParts, 4);
    EXPECT_EQ(feature(s, dst).NumPoints, 11 + 8 + 4);
    // Refusals: a missing source part, a point target, a target beyond the count.
    long p = addLayer(ShapeTypeCode::Point);
    long pf = addFeature(p, {{1, 1}});
    // Each of these calls breaks one condition and has to leave the counts as they were: source
    // part 2 does not exist, a point feature cannot take a run, and dst + 1 lies beyond the count.
    CopyVertexRunToFeature(s, src, 2, 0, 3, s, dst, 0, 0, true);
    CopyVertexRunToFeature(s, src, 0, 0, 3, p, pf, 0, 0, true);
    CopyVertexRunToFeature(s, src, 0, 0, 3, s, dst + 1, 0, 0, true);
    EXPECT_EQ(feature(s, dst).NumPoints, 23);
    EXPECT_EQ(feature(p, pf).NumPoints, 1);
}

TEST_F(FeatureCopyTest, PartCopies) {
    long s = addLayer(ShapeTypeCode::PolyLineZ);
    long t = addLayer(ShapeTypeCode::PolyLine);
    long src = addVFeature(s, {{{0, 0, 1, 2}, {1, 1, 3, 4}}, {{5, 5, 6, 7}, {6, 5, 8, 9}, {7, 7, 1, 1}}});

    // Beyond the count: a new feature of the target's working type holding the part.
    CopyPartToFeature(s, src, 1, t, 99);
    ASSERT_EQ(LayerTable[t].Shape.FeatureCount, 1);
    EXPECT_EQ(feature(t, 1).ShapeType, ShapeTypeCode::PolyLine);
    EXPECT_EQ(feature(t, 1).NumParts, 1);
    EXPECT_EQ(feature(t, 1).NumPoints, 3);
    EXPECT_EQ(part(t, 1, 0).Z, (std::vector<double>{7, 9, 1})) << "the part keeps its own arrays";
    EXPECT_EQ(feature(t, 1).Xmax, 7);
    // Into an existing line: a new last part.
    CopyPartToFeature(s, src, 0, t, 1);
    EXPECT_EQ(feature(t, 1).NumParts, 2);
    EXPECT_EQ(feature(t, 1).NumPoints, 5);
    EXPECT_EQ(feature(t, 1).Xmin, 0);

    // All parts: into an existing feature without extent renewal, or as a complete copy.
    CopyPartsToFeature(s, src, t, 1);
    EXPECT_EQ(feature(t, 1).NumParts, 4);
    EXPECT_EQ(feature(t, 1).NumPoints, 10);
    // Beyond the count this call copies the feature as a whole, type included, unlike the
    // single-part call above, which uses the target's type.
    CopyPartsToFeature(s, src, t, 50);
    ASSERT_EQ(LayerTable[t].Shape.FeatureCount, 2);
    EXPECT_EQ(feature(t, 2).ShapeType, ShapeTypeCode::PolyLineZ) << "a complete copy keeps its own type";
    EXPECT_EQ(edit_test::featureDifference(feature(t, 2), feature(s, src)), "");
    // Source beyond its count: nothing.
    CopyPartsToFeature(s, src + 1, t, 1);
    CopyPartToFeature(s, src + 1, 0, t, 1);
    EXPECT_EQ(feature(t, 1).NumParts, 4);
}

} // namespace
