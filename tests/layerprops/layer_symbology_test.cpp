// Writing value classes into other layers: only the edited slots of a window whose class count did
// not change, and the whole of a slot that is new to the layer.
#include "layerprops/layer_symbology.h"
#include "layerprops_fixture.h"

using namespace layerprops;
using model::LayerTable;

namespace {

class ClassApplyTest : public layerprops_testing::LayerPropsFixture {
protected:
    // Layer i with classes 0..last: class k has pen width 10 + k, text "L<i>-<k>".
    static void giveClasses(long i, long last) {
        model::LayerRecord& r = LayerTable[i];
        r.ClassLast = last;
        r.ClassPenColor.assign(last + 1, 0);
        r.ClassFillColor.assign(last + 1, 0);
        r.ClassPenRgb.assign(last + 1, {});
        r.ClassFillRgb.assign(last + 1, {});
        r.ClassDrawMode.assign(last + 1, 13);
        r.ClassPenStyle.assign(last + 1, 0);
        r.ClassFillStyle.assign(last + 1, 0);
        r.ClassPenWidth.clear();
        r.ClassValue.clear();
        for (long k = 0; k <= last; ++k) {
            r.ClassPenWidth.push_back(10 + static_cast<int>(k));
            r.ClassValue.push_back("L" + std::to_string(i) + "-" + std::to_string(k));
        }
    }
    void open(long own) {
        classes.load(own);
        controls = LoadLyrProValues(own);
        TakeLyrProSnapshot(controls, classes, old);
    }
    void apply(long own, std::initializer_list<long> targets) {
        ApplyLyrProValues(own, own, controls, old, classes);
        for (long t : targets)
            ApplyLyrProValues(t, own, controls, old, classes);
        TakeLyrProSnapshot(controls, classes, old);
    }

    ValueClassTable classes;
    LyrProValues controls;
    LyrProSnapshot old;
};

TEST_F(ClassApplyTest, AnUnchangedClassCountWritesOnlyTheEditedSlots) {
    giveClasses(1, 3);
    giveClasses(2, 6);
    const auto before = LayerTable[2];
    open(1);
    classes.style(2).DrawWidth = 4;
    classes.style(2).ForeColor = 0x00FF00;
    apply(1, {2});
    const model::LayerRecord& r = LayerTable[2];
    EXPECT_EQ(r.ClassLast, 6);
    EXPECT_EQ(r.ClassPenWidth, (std::vector<int>{10, 11, 4, 13, 14, 15, 16}));
    EXPECT_EQ(r.ClassPenColor[2], 0x00FF00);
    EXPECT_EQ(r.ClassPenRgb[2], (model::RgbTriplet{0, 255, 0}));
    EXPECT_EQ(r.ClassValue, before.ClassValue); // texts were not edited
    EXPECT_EQ(r.ClassDrawMode, before.ClassDrawMode);
    EXPECT_TRUE(model::ProjectModified);
}

TEST_F(ClassApplyTest, AGrownClassCountCutsTheLayerAndWritesTheNewSlotWhole) {
    giveClasses(1, 3);
    giveClasses(2, 6);
    open(1);
    model::SetLayerColorRandom([] { return 0.5; });
    classes.append("new");
    apply(1, {2});
    const model::LayerRecord& r = LayerTable[2];
    EXPECT_EQ(r.ClassLast, 4);
    EXPECT_EQ(r.ClassValue, (std::vector<std::string>{"L2-0", "L2-1", "L2-2", "L2-3", "new"}));
    EXPECT_EQ(r.ClassPenWidth, (std::vector<int>{10, 11, 12, 13, 10})); // slot 4: class 0's width
    EXPECT_EQ(r.ClassPenColor[4], 32769);
    EXPECT_EQ(r.ClassFillColor[4], 32769);
    EXPECT_EQ(r.ClassDrawMode[4], 13);
    EXPECT_EQ(LayerTable[1].ClassValue, (std::vector<std::string>{"L1-0", "L1-1", "L1-2", "L1-3", "new"}));

    // Removing a class and adding one: the own layer holds exactly the window's classes.
    classes.selectOnly(2);
    classes.removeSelected();
    classes.append("other");
    apply(1, {});
    EXPECT_EQ(LayerTable[1].ClassValue, (std::vector<std::string>{"L1-0", "L1-1", "L1-3", "new", "other"}));
    EXPECT_EQ(LayerTable[1].ClassPenWidth, (std::vector<int>{10, 11, 13, 10, 10}));
}

TEST_F(ClassApplyTest, FieldCombosFollowTheirFieldByNameAfterAStructureChange) {
    const std::vector<std::string> items{"None", "ID", "AREA", "NAME"};
    EXPECT_EQ(AdjustedFieldComboIndex(items, 3, "AREA"), 2);                  // moved: found by its name
    EXPECT_EQ(AdjustedFieldComboIndex({"None", "ID", "AREA"}, 2, "NAME"), 2); // gone: the place stays
    EXPECT_EQ(AdjustedFieldComboIndex({"None", "ID"}, 2, "NAME"), 0);         // place gone too: "None"
    EXPECT_EQ(FieldComboIndex(4, 2), 2);
    EXPECT_EQ(FieldComboIndex(4, 7), 0);
}

} // namespace
