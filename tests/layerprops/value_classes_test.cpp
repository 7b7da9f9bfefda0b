// The class commands of the Color page on the working copy: remove, up and down as blocks, new
// classes with seeded colours, and the colour ramp.
#include "layerprops/value_classes.h"
#include "model/layer_table.h"
#include "view/color_ramps.h"

#include <gtest/gtest.h>
#include <vector>

using layerprops::ClassStyle;
using layerprops::ValueClassTable;

namespace {

class ValueClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        model::SetLayerColorRandom({});
        view::InitColorRamps();
        // Classes 0..5, class k with text "vk" and pen width k + 1.
        for (int k = 1; k <= 5; ++k)
            table.append("v" + std::to_string(k));
        for (long k = 0; k <= 5; ++k)
            table.style(k).DrawWidth = static_cast<int>(k) + 1;
        table.takeSnapshot();
    }
    void TearDown() override { model::SetLayerColorRandom({}); }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (long k = 0; k <= table.last(); ++k)
            out.push_back(table.text(k));
        return out;
    }
    std::vector<long> selection() const {
        std::vector<long> out;
        for (long k = 0; k <= table.last(); ++k)
            if (table.selected(k)) out.push_back(k);
        return out;
    }
    void select(std::initializer_list<long> ks) {
        table.selectOnly(-1);
        for (long k : ks)
            table.setSelected(k, true);
    }

    ValueClassTable table;
};

TEST_F(ValueClassesTest, RemoveKeepsTheOtherClassesWithTheirStylesAndSelectsTheLowestRemovedPlace) {
    select({0, 2, 4}); // class 0 selected too: it stays
    EXPECT_EQ(table.removeSelected(), 2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"All Values", "v1", "v3", "v5"}));
    for (auto [k, width] : {std::pair{0L, 1}, {1L, 2}, {2L, 4}, {3L, 6}})
        EXPECT_EQ(table.style(k).DrawWidth, width) << k;
    EXPECT_EQ(selection(), (std::vector<long>{2}));
    // The snapshot copies belong to positions: cut at the end, not moved.
    EXPECT_EQ(table.oldText(2), "v2");
    EXPECT_EQ(table.oldText(3), "v3");

    select({3}); // the last one: the last item is selected afterwards
    EXPECT_EQ(table.removeSelected(), 2);
    select({0});
    EXPECT_EQ(table.removeSelected(), 0);
    EXPECT_EQ(table.last(), 2);
}

TEST_F(ValueClassesTest, UpAndDownMoveSelectedBlocksAndNeverMoveClassZero) {
    select({2, 3});
    ASSERT_TRUE(table.moveUp());
    EXPECT_EQ(texts(), (std::vector<std::string>{"All Values", "v2", "v3", "v1", "v4", "v5"}));
    EXPECT_EQ(selection(), (std::vector<long>{1, 2}));
    EXPECT_EQ(table.style(1).DrawWidth, 3);

    // Item 1 selected: nothing moves, even with others selected.
    select({1, 4});
    EXPECT_FALSE(table.moveUp());
    EXPECT_EQ(texts()[4], "v4");

    select({0, 3, 4});
    ASSERT_TRUE(table.moveDown());
    EXPECT_EQ(texts(), (std::vector<std::string>{"All Values", "v2", "v3", "v5", "v1", "v4"}));
    EXPECT_EQ(selection(), (std::vector<long>{0, 4, 5}));
    EXPECT_FALSE(table.moveDown());    // the last item is selected
    EXPECT_EQ(table.oldText(1), "v1"); // the copies stay where they were
}

TEST_F(ValueClassesTest, NewClassesTakeSeededColoursAndTheStylesOfClassZero) {
    const std::vector<double> draws{0.0, 0.999999999, 0.5, 0.25};
    std::size_t next = 0;
    model::SetLayerColorRandom([&] { return draws[next++ % draws.size()]; });
    table.style(0) = ClassStyle{7, 8, 6, 2, 9, 3};
    const long a = table.append("x");
    const long b = table.append("y");
    EXPECT_EQ(table.style(a), (ClassStyle{1, 65536, 6, 2, 9, 3}));
    EXPECT_EQ(table.style(b), (ClassStyle{32769, 16385, 6, 2, 9, 3}));
    // A new slot's copies are outside every editor, so Apply writes it whole.
    EXPECT_EQ(table.oldStyle(b), layerprops::NeverShownStyle);
    EXPECT_EQ(table.oldText(b), "");
}

TEST_F(ValueClassesTest, ColorRampGivesClassesOneToNTheRampColoursAndLeavesClassZero) {
    const ClassStyle zero = table.style(0);
    for (int ramp = 1; ramp <= 7; ++ramp) {
        SCOPED_TRACE(ramp);
        ASSERT_TRUE(table.applyRamp(ramp));
        std::vector<long> expected(6, zero.ForeColor);
        view::StretchRampColors(expected, ramp);
        EXPECT_EQ(table.style(0), zero);
        for (long k = 1; k <= 5; ++k) {
            EXPECT_EQ(table.style(k).ForeColor, expected[static_cast<std::size_t>(k)]);
            EXPECT_EQ(table.style(k).FillColor, expected[static_cast<std::size_t>(k)]);
        }
    }
    const ClassStyle before = table.style(3);
    EXPECT_FALSE(table.applyRamp(0)); // "no ramp": the colours stay
    EXPECT_EQ(table.style(3), before);
    ValueClassTable onlyZero;
    EXPECT_FALSE(onlyZero.applyRamp(2));
}

} // namespace
