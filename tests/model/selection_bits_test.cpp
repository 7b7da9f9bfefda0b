/*
 * Exercises the selection and mark bits of a layer, which hold one bit per feature number in the
 * byte arrays SelBits and MarkBits, and the commands that walk features to set, clear or invert
 * the selection. The tests build a layer in LayerTable, write bits through the model calls and
 * read them back one by one or as raw bytes. ProjectModified and the host's yields and messages
 * are watched alongside: selection writes flag the project, while the walks yield, can be stopped
 * and release the layer at the end.
 */
#include "layer_fixture.h"

#include "model/busy_stop.h"

using namespace model;
using layer_test::LayerFixture;

namespace {

class SelectionBitsTest : public LayerFixture {
protected:
    // A loaded polygon layer of n one-vertex-square features.
    long layerWith(long n) {
        long i = addLayer(ShapeTypeCode::Polygon, "blocks.shp");
        for (long k = 0; k < n; ++k)
            addFeature(i, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
        // Cleared last, so that a later check of ProjectModified sees only what the test does
        // after this setup.
        ProjectModified = false;
        return i;
    }
    // Reads in ascending order, so the expected lists are sorted whichever way a command walked. A
    // deleted feature is listed too if its bit is set.
    std::vector<long> selected(long layer) {
        std::vector<long> out;
        for (long r = 1; r <= LayerTable[layer].Shape.FeatureCount; ++r)
            if (IsFeatureSelected(layer, r)) out.push_back(r);
        return out;
    }
};

TEST_F(SelectionBitsTest, ArraySizeFollowsHalfEvenRounding) {
    // The bounds fit (n + 7) / 8 rounded half to even: 5 gives 1.5 and so 2, 13 gives 2.5 and also
    // 2, 21 gives 3.5 and so 4.
    struct Case {
        long n, upper;
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {8, 2}, {13, 2}, {21, 4}, {9, 2}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(SelectionByteBound(c.n), c.upper);
        EXPECT_GT(c.upper, c.n / 8); // every feature has its bit
        long i = addLayer(ShapeTypeCode::Point);
        AllocFeatures(i, c.n);
        // Slot 0 comes on top of the n features. The bound is the last byte index, not a length,
        // hence its + 1 below.
        EXPECT_EQ(LayerTable[i].Shape.Features.size(), static_cast<std::size_t>(c.n) + 1);
        EXPECT_EQ(LayerTable[i].SelBits.size(), static_cast<std::size_t>(c.upper) + 1);
    }
}

TEST_F(SelectionBitsTest, BitLayoutIsLeastSignificantFirst) {
    long i = layerWith(16);
    SelectFeature(i, 8);
    SelectFeature(i, 7);
    SelectFeature(i, 1);
    // Feature r has bit r % 8 of byte r / 8: 7 and 1 give 0x80 + 0x02 in byte 0, and 8 is the
    // lowest bit of byte 1.
    EXPECT_EQ(LayerTable[i].SelBits[0], 0x82);
    EXPECT_EQ(LayerTable[i].SelBits[1], 0x01);
    EXPECT_TRUE(ProjectModified);
    MarkFeature(i, 15);
    EXPECT_EQ(LayerTable[i].MarkBits.size(), 0u); // the marks were never dimensioned
    ClearMarksLyr(i);
    MarkFeature(i, 15);
    EXPECT_EQ(LayerTable[i].MarkBits[1], 0x80);
    EXPECT_TRUE(IsFeatureMarked(i, 15));
    EXPECT_FALSE(IsFeatureSelected(i, 15));
}

TEST_F(SelectionBitsTest, DeletedFeaturesAreRefusedOnlyBySelectAndMark) {
    long i = layerWith(4);
    // Dimensions the marks first; otherwise the mark below would be dropped for want of an array
    // and the refusal would prove nothing.
    ClearMarksLyr(i);
    feature(i, 2).ShapeType = 0;
    SelectFeature(i, 2);
    MarkFeature(i, 2);
    EXPECT_FALSE(IsFeatureSelected(i, 2));
    EXPECT_FALSE(IsFeatureMarked(i, 2));
    EXPECT_FALSE(ProjectModified);
    SetSelectBit(i, 2);
    EXPECT_TRUE(IsFeatureSelected(i, 2));
    EXPECT_TRUE(ProjectModified);
    ToggleMarkFeature(i, 2);
    EXPECT_TRUE(IsFeatureMarked(i, 2));
}

TEST_F(SelectionBitsTest, EveryWriteSetsProjectModifiedAndToggleTwiceRestores) {
    long i = layerWith(3);
    UnselectFeature(i, 1); // the bit was already clear
    EXPECT_TRUE(ProjectModified);
    ProjectModified = false;
    ToggleSelectFeature(i, 3);
    ToggleSelectFeature(i, 3);
    EXPECT_FALSE(IsFeatureSelected(i, 3));
    EXPECT_TRUE(ProjectModified);
    ProjectModified = false;
    ClearMarksLyr(i);
    ToggleMarkFeature(i, 1);
    EXPECT_FALSE(ProjectModified);
}

TEST_F(SelectionBitsTest, ClearingDimensionsAnewWithoutMarkingTheProject) {
    long i = layerWith(21);
    SelectFeature(i, 20);
    ProjectModified = false;
    ClearSelectionLyr(i);
    ASSERT_EQ(LayerTable[i].SelBits.size(), 5u);
    for (auto b : LayerTable[i].SelBits)
        EXPECT_EQ(b, 0);
    EXPECT_FALSE(ProjectModified);
}

TEST_F(SelectionBitsTest, IndexesOutsideTheArrayAreLeftAlone) {
    long i = addLayer(ShapeTypeCode::Point);
    LayerTable[i].SelBits.clear();
    EXPECT_FALSE(IsFeatureSelected(i, 1));
    EXPECT_FALSE(IsFeatureMarked(i, 1));
    long j = layerWith(8); // bytes 0..2
    // 24 / 8 is byte 3, the first one past the array.
    EXPECT_FALSE(IsFeatureSelected(j, 24));
    EXPECT_FALSE(IsFeatureMarked(j, 24));
    SetSelectBit(j, 1000);
    ToggleSelectFeature(j, -3);
    ToggleMarkFeature(j, 1000);
    EXPECT_FALSE(ProjectModified);
    EXPECT_EQ(LayerTable[j].SelBits.size(), 3u);
    EXPECT_FALSE(IsFeatureSelected(99, 1)); // no such layer
}

TEST_F(SelectionBitsTest, InvertTogglesDeletedFeaturesToo) {
    long i = layerWith(5);
    SelectFeature(i, 1);
    feature(i, 3).ShapeType = 0;
    InvertSelectionLyr(i);
    EXPECT_EQ(selected(i), (std::vector<long>{2, 3, 4, 5}));
    EXPECT_EQ(CountSelectedFeatures(i), 4);
    EXPECT_FALSE(IsLayerBusy(i));
    EXPECT_EQ(host.yields, 5);
}

TEST_F(SelectionBitsTest, RangeCommandsWalkInEitherDirectionUnderTheBusyMark) {
    long i = layerWith(12);
    feature(i, 5).ShapeType = 0;
    std::vector<std::string> busyDuringWalk;
    host.onYield = [&] { busyDuringWalk.push_back(LayerTable[i].BusyFunction); };
    // From 10 down to 3 are eight steps with a yield each; the deleted feature 5 takes its step
    // but stays unselected, which leaves seven.
    SelectAllFeaturesLyr(i, 10, 3);
    EXPECT_EQ(selected(i), (std::vector<long>{3, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(busyDuringWalk.size(), 8u);
    EXPECT_EQ(busyDuringWalk.front(), "Select Features");
    EXPECT_FALSE(IsLayerBusy(i));

    busyDuringWalk.clear();
    UnselectAllFeaturesLyr(i, 4, 9);
    EXPECT_EQ(selected(i), (std::vector<long>{3, 10}));
    EXPECT_EQ(busyDuringWalk.front(), "UnSelect Features");
}

TEST_F(SelectionBitsTest, AStopRequestEndsTheWalkAfterTheCurrentFeature) {
    long i = layerWith(12);
    host.onYield = [&] {
        if (host.yields == 3) SetLayerStop(i, true);
    };
    SelectAllFeaturesLyr(i, 12, 1);
    EXPECT_EQ(selected(i), (std::vector<long>{10, 11, 12}));
    EXPECT_FALSE(IsLayerBusy(i));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], " *** Function Select Features in Layer blocks.shp has been terminated *** ");
}

TEST_F(SelectionBitsTest, RangeCommandsIgnoreASlotWithoutALoadedLayer) {
    long i = layerWith(3);
    LayerTable[i].LoadState = LayerNotLoaded;
    InvertSelectionLyr(i);
    SelectAllFeaturesLyr(i, 1, 3);
    EXPECT_EQ(CountSelectedFeatures(i), 0);
    EXPECT_TRUE(host.blocks.empty());
    EXPECT_EQ(host.yields, 0);
}

} // namespace
