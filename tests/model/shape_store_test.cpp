/*
 * Checks how features are built in a layer's shape store: AddNewFeature takes a slot, AddPart
 * opens a part in it and AppendVertex adds vertices while counts, box and Z and M ranges follow.
 * Features are numbered from 1 and parts from 0, and the selection bits grow with the feature
 * array. Calls that name no feature or part, or a type that cannot be built here, must leave the
 * store as it was.
 */
#include "layer_fixture.h"

using namespace model;
using layer_test::LayerFixture;

namespace {

class ShapeStoreTest : public LayerFixture {};

TEST_F(ShapeStoreTest, NewPolygonBuiltVertexByVertex) {
    long i = addLayer(ShapeTypeCode::Polygon);
    long f = addFeature(i, {{2, 5}, {-1, 7}, {4, 6}});
    EXPECT_EQ(f, 1);
    EXPECT_EQ(LayerTable[i].Shape.FeatureCount, 1);
    const ShpFeature& s = feature(i, f);
    EXPECT_EQ(s.ShapeType, 5);
    EXPECT_EQ(s.NumParts, 1);
    EXPECT_EQ(s.NumPoints, 3);
    EXPECT_EQ(s.Parts[0].NumPoints, 3);
    EXPECT_EQ(s.Parts[0].Points.size(), 3u);
    // The box comes from the extremes of all three vertices, not from the first and last: X runs
    // from -1 to 4 and Y from 5 to 7.
    EXPECT_EQ(s.Xmin, -1);
    EXPECT_EQ(s.Xmax, 4);
    EXPECT_EQ(s.Ymin, 5);
    EXPECT_EQ(s.Ymax, 7);
    EXPECT_FALSE(s.LabelValid);
    EXPECT_TRUE(s.Parts[0].Z.empty()); // plain types carry no Z or M
    EXPECT_FALSE(LayerTable[i].Shape.ShapesModified);
}

TEST_F(ShapeStoreTest, ZTypesKeepParallelArraysAndRanges) {
    long i = addLayer(ShapeTypeCode::PolyLineZ);
    AddNewFeature(i);
    AddPart(i, 1);
    // The last two arguments are M and then Z, so this vertex has M 10 and Z -3.
    AppendVertex(i, 1, 0, 0, 0, 10, -3);
    AppendVertex(i, 1, 0, 1, 1, 5, 8);
    AddPart(i, 1);
    AppendVertex(i, 1, 1, 2, 2, 12, 1);
    const ShpFeature& s = feature(i, 1);
    EXPECT_EQ(s.NumParts, 2);
    EXPECT_EQ(s.NumPoints, 3);
    EXPECT_EQ(s.Parts[0].M, (std::vector<double>{10, 5}));
    EXPECT_EQ(s.Parts[0].Z, (std::vector<double>{-3, 8}));
    EXPECT_EQ(s.Parts[1].Z, (std::vector<double>{1}));
    // The ranges span both parts: M 10, 5 and 12 give 5 to 12, and Z -3, 8 and 1 give -3 to 8.
    EXPECT_EQ(s.Mmin, 5);
    EXPECT_EQ(s.Mmax, 12);
    EXPECT_EQ(s.Zmin, -3);
    EXPECT_EQ(s.Zmax, 8);

    long j = addLayer(ShapeTypeCode::PointM);
    AddNewFeature(j);
    AddPart(j, 1);
    // A PointM has no Z, so the 99 is dropped: the Z array stays empty and the range stays 0.
    AppendVertex(j, 1, 0, 3, 4, 7, 99);
    EXPECT_EQ(feature(j, 1).Parts[0].M, (std::vector<double>{7}));
    EXPECT_TRUE(feature(j, 1).Parts[0].Z.empty());
    EXPECT_EQ(feature(j, 1).Mmin, 7);
    EXPECT_EQ(feature(j, 1).Zmax, 0);
}

TEST_F(ShapeStoreTest, AddNewFeatureReusesAllocatedSlotsAndGrowsBitsWithTheArray) {
    long i = addLayer(ShapeTypeCode::Point);
    AllocFeatures(i, 3);
    // An unchanged data pointer shows that the feature went into an allocated slot without moving
    // the array.
    auto* before = LayerTable[i].Shape.Features.data();
    AddNewFeature(i);
    EXPECT_EQ(LayerTable[i].Shape.Features.size(), 4u);
    EXPECT_EQ(LayerTable[i].Shape.Features.data(), before);
    EXPECT_EQ(LayerTable[i].Shape.FeatureCount, 1);
    // Beyond the allocation the array grows to exactly count + 1 slots, and the bits follow.
    for (int k = 0; k < 10; ++k)
        AddNewFeature(i);
    EXPECT_EQ(LayerTable[i].Shape.FeatureCount, 11);
    EXPECT_EQ(LayerTable[i].Shape.Features.size(), 12u);
    EXPECT_EQ(LayerTable[i].SelBits.size(), static_cast<std::size_t>(SelectionByteBound(11)) + 1);
}

TEST_F(ShapeStoreTest, GrowFeaturesKeepsFeaturesAndSelection) {
    long i = addLayer(ShapeTypeCode::Point);
    addFeature(i, {{1, 2}});
    SelectFeature(i, 1);
    GrowFeatures(i, 20);
    // Growth adds to the slots already there: 0 and 1 plus 20 more make 22, so the highest
    // possible feature number is 21 and the bits are sized for that. FeatureCount does not move.
    EXPECT_EQ(LayerTable[i].Shape.Features.size(), 22u);
    EXPECT_EQ(LayerTable[i].Shape.FeatureCount, 1);
    EXPECT_EQ(LayerTable[i].SelBits.size(), static_cast<std::size_t>(SelectionByteBound(21)) + 1);
    EXPECT_TRUE(IsFeatureSelected(i, 1));
    EXPECT_EQ(feature(i, 1).Parts[0].Points[0].Y, 2);
}

TEST_F(ShapeStoreTest, PointTakesOneVertexOnly) {
    long i = addLayer(ShapeTypeCode::Point);
    long f = addFeature(i, {{3, 4}});
    // A copy, not a reference, so that the box can be compared with its state before the refused
    // vertex.
    ShpFeature before = feature(i, f);
    AppendVertex(i, f, 0, 9, 9, 0, 0);
    const ShpFeature& after = feature(i, f);
    EXPECT_EQ(after.NumPoints, 1);
    EXPECT_EQ(after.Parts[0].Points[0].X, 3);
    EXPECT_EQ(after.Xmax, before.Xmax);
}

TEST_F(ShapeStoreTest, AppendingRevivesADeletedFeature) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    long f = addFeature(i, {{0, 0}, {1, 0}});
    feature(i, f).ShapeType = 0;
    EXPECT_TRUE(IsFeatureDeleted(i, f));
    // The append puts the layer's type code back. The two earlier vertices were never dropped, so
    // the count goes on to 3.
    AppendVertex(i, f, 0, 2, 0, 0, 0);
    EXPECT_FALSE(IsFeatureDeleted(i, f));
    EXPECT_EQ(feature(i, f).ShapeType, 3);
    EXPECT_EQ(feature(i, f).NumPoints, 3);
}

TEST_F(ShapeStoreTest, MultipointKeepsAllVerticesInPartZero) {
    long i = addLayer(ShapeTypeCode::MultiPoint);
    long f = addFeature(i, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // For a multipoint this adds no second part and keeps the five vertices, although the feature
    // already has some.
    AddPart(i, f);
    const ShpFeature& s = feature(i, f);
    EXPECT_EQ(s.NumParts, 1);
    EXPECT_EQ(s.Parts.size(), 1u);
    EXPECT_EQ(s.Parts[0].NumPoints, 5);
    EXPECT_EQ(s.Parts[0].Points[4].X, 4);
}

TEST_F(ShapeStoreTest, IndexesThatNameNothingAreIgnored) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    addFeature(i, {{0, 0}, {1, 1}});
    // The array ends at the count: count + 1 cannot be read and counts as deleted.
    EXPECT_EQ(LayerTable[i].Shape.Features.size(), 2u);
    // A number without a slot, or a layer that does not exist, reads as deleted, so callers that
    // skip deleted features skip these too.
    EXPECT_TRUE(IsFeatureDeleted(i, 2));
    EXPECT_TRUE(IsFeatureDeleted(i, -1));
    EXPECT_TRUE(IsFeatureDeleted(42, 1));
    AddPart(i, 2);
    AppendVertex(i, 2, 0, 5, 5, 0, 0);
    AppendVertex(i, 1, 7, 5, 5, 0, 0); // no part 7
    EXPECT_EQ(feature(i, 1).NumPoints, 2);
    // MultiPatch is read and written but not built here.
    long j = addLayer(ShapeTypeCode::MultiPatch);
    AddNewFeature(j);
    AddPart(j, 1);
    AppendVertex(j, 1, 0, 1, 1, 0, 0);
    EXPECT_EQ(feature(j, 1).NumParts, 0);
    EXPECT_EQ(feature(j, 1).NumPoints, 0);
}

TEST_F(ShapeStoreTest, PartArraysGrowGeometrically) {
    // Building a long part must not reallocate to the exact size on every vertex.
    long i = addLayer(ShapeTypeCode::PolyLineM);
    AddNewFeature(i);
    AddPart(i, 1);
    int moves = 0;
    const ShpPoint* last = nullptr;
    for (long k = 0; k < 100000; ++k) {
        AppendVertex(i, 1, 0, static_cast<double>(k), 0, static_cast<double>(k), 0);
        const ShpPoint* now = feature(i, 1).Parts[0].Points.data();
        // Counts each change of address, the first allocation included. Doubling needs about 18 of
        // them for 100000 vertices and growth by half about 30, so the limit of 40 admits either
        // but not a fixed small step.
        if (now != last) ++moves;
        last = now;
    }
    EXPECT_LT(moves, 40);
    EXPECT_EQ(feature(i, 1).Parts[0].M.size(), 100000u);
    EXPECT_EQ(feature(i, 1).Mmax, 99999);
}

} // namespace
