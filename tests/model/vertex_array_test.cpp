// Part arrays against std::vector, as slices of a block and as owned arrays, and the slices of a
// read layer under edits, copies and reassignment (the sanitizer build catches a slice that
// outlives its block or writes past its end).
#include "../support/test_support.h"
#include "layer_fixture.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/shape_layer_files.h"
#include "model/shape_types.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace model;
using testing_support::TempDir;
using testing_support::testDataDir;

namespace {

// A block of a guard run of kRun values, a spare double (a Z or M slice keeps its head there), the
// slice of kRun values and another guard run: the guard runs must never change.
constexpr std::size_t kRun = 6;
constexpr double kGuard = -7.5;

template <typename Array> struct ArrayCase {
    using Value = typename Array::value_type;
    std::vector<double> block;
    Array array;
    std::vector<Value> expected;

    static Value value(int k) {
        if constexpr (std::is_same_v<Value, ShpPoint>)
            return ShpPoint{k + 0.25, -k - 0.5};
        else
            return k + 0.25;
    }

    explicit ArrayCase(bool slice) {
        constexpr std::size_t perValue = sizeof(Value) / sizeof(double);
        block.assign(3 * kRun * perValue + 1, kGuard);
        for (std::size_t k = 0; k < kRun; ++k)
            expected.push_back(value(static_cast<int>(k)));
        if (slice) {
            auto* values = reinterpret_cast<Value*>(block.data() + 1 + kRun * perValue);
            std::copy(expected.begin(), expected.end(), values);
            array.useSlice(values, kRun);
            EXPECT_TRUE(array.isSlice());
        } else {
            array.assign(expected.begin(), expected.end());
        }
    }

    void expectSame(const std::string& step) {
        ASSERT_EQ(array.size(), expected.size()) << step;
        EXPECT_TRUE(array == expected) << step;
        constexpr std::size_t perValue = sizeof(Value) / sizeof(double);
        for (std::size_t k = 0; k < kRun * perValue; ++k)
            EXPECT_EQ(block[k], kGuard) << step << ": the run before the slice changed";
        for (std::size_t k = 2 * kRun * perValue + 1; k < block.size(); ++k)
            EXPECT_EQ(block[k], kGuard) << step << ": the run after the slice changed";
    }
};

// The same random edits to the array and to a vector, from a slice and from owned values.
template <typename Array> void runAgainstVector(unsigned seed) {
    for (const bool slice : {true, false}) {
        ArrayCase<Array> c(slice);
        auto& a = c.array;
        auto& v = c.expected;
        std::mt19937 random(seed);
        for (int step = 0; step < 400; ++step) {
            const auto n = v.size();
            const auto pick = [&](std::size_t limit) {
                return std::uniform_int_distribution<std::size_t>(0, limit)(random);
            };
            const auto value = ArrayCase<Array>::value(step + 100);
            std::string what;
            switch (random() % 10) {
            case 0: // a ring closed on its own first vertex
                if (n) a.push_back(a[0]), v.push_back(v[0]), what = "push_back(own)";
                break;
            case 1: {
                const auto at = pick(n);
                a.insert(a.begin() + at, value), v.insert(v.begin() + static_cast<long>(at), value);
                what = "insert";
                break;
            }
            case 2: { // a run of its own values, into itself
                const auto from = pick(n), to = from + pick(n - from), at = pick(n);
                a.insert(a.begin() + at, a.begin() + from, a.begin() + to);
                // A vector may not insert its own values: it takes a copy.
                const std::vector<typename Array::value_type> run(v.begin() + static_cast<long>(from),
                                                                  v.begin() + static_cast<long>(to));
                v.insert(v.begin() + static_cast<long>(at), run.begin(), run.end());
                what = "insert(own run)";
                break;
            }
            case 3: {
                const auto from = pick(n), to = from + pick(n - from);
                a.erase(a.begin() + from, a.begin() + to);
                v.erase(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to));
                what = "erase";
                break;
            }
            case 4: {
                const auto size = pick(n + 5);
                a.resize(size, value), v.resize(size, value);
                what = "resize";
                break;
            }
            case 5: { // a tail of its own values
                const auto from = pick(n);
                a.assign(a.begin() + from, a.end());
                v.assign(v.begin() + static_cast<long>(from), v.end());
                what = "assign(own tail)";
                break;
            }
            case 6: {
                Array copy = a;
                EXPECT_FALSE(copy.isSlice());
                a = std::move(copy);
                what = "copy and move back";
                break;
            }
            case 7:
                if (n) a.pop_back(), v.pop_back(), what = "pop_back";
                break;
            case 8:
                if (n) std::reverse(a.begin(), a.end()), std::reverse(v.begin(), v.end()), what = "reverse";
                break;
            default:
                a.push_back(value), v.push_back(value), what = "push_back";
            }
            c.expectSame(std::to_string(step) + " " + what);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(PartArrayTest, BehavesAsAVectorFromASliceAndFromOwnedValues) {
    for (unsigned seed : {1u, 2u, 3u}) {
        runAgainstVector<PointArray>(seed);
        runAgainstVector<ValueArray>(seed);
    }
}

TEST(PartArrayTest, ACopyOfASliceOwnsItsValuesAndAnAssignedSliceLetsTheBlockGo) {
    ArrayCase<ValueArray> c(true);
    ValueArray copy = c.array;
    EXPECT_FALSE(copy.isSlice());
    copy[0] = 99;
    EXPECT_EQ(c.array[0], 0.25);
    ValueArray other{1.0, 2.0};
    c.array = other; // fits in the slice, but takes values of its own
    EXPECT_FALSE(c.array.isSlice());
    c.expected = {1.0, 2.0};
    c.expectSame("assigned");
}

class SlicedLayerTest : public layer_test::LayerFixture {
protected:
    TempDir dir;

    void open(const std::string& name) {
        model::LayerCount = 1;
        model::ResizeLayerTable();
        model::ClearLayerRecord(1);
        OpenShapeLayer(1, dir.copyIn(testDataDir() / "shp" / name));
        ASSERT_GT(LayerTable[1].Shape.FeatureCount, 0);
        LayerTable[1].LoadState = LayerShapeLoaded;
    }
    ShpFeature& feature(long k) { return LayerTable[1].Shape.Features[static_cast<std::size_t>(k)]; }
};

// Every read part of nc is a slice of its feature's block; edits of one part leave its neighbours
// and an earlier copy alone, and assigning the copy back frees the block safely.
TEST_F(SlicedLayerTest, EditsOfReadPartsKeepNeighboursAndCopiesApart) {
    open("nc/nc.shp");
    long multiPart = 0;
    for (long k = 1; k <= LayerTable[1].Shape.FeatureCount && !multiPart; ++k)
        if (feature(k).NumParts > 1) multiPart = k;
    ASSERT_GT(multiPart, 0);
    ShpFeature& f = feature(multiPart);
    for (const ShpPart& p : f.Parts)
        EXPECT_TRUE(p.Points.isSlice());
    const ShpFeature before = f;
    const std::vector<ShpPoint> second = f.Parts[1].Points.toVector();

    InsertVertex(1, multiPart, 0, 1, 10, 20, 0, 0);
    EXPECT_FALSE(f.Parts[0].Points.isSlice());
    EXPECT_EQ(f.Parts[0].Points.size(), before.Parts[0].Points.size() + 1);
    EXPECT_TRUE(f.Parts[1].Points == second);
    EXPECT_EQ(before.Parts[0].Points.size() + 1, static_cast<std::size_t>(f.Parts[0].NumPoints));

    f = before; // the undo of the edit
    EXPECT_TRUE(f.Block.empty());
    EXPECT_TRUE(f.Parts[1].Points == second);
    EXPECT_TRUE(f.Parts[0].Points == before.Parts[0].Points);
}

// Z and M values read as slices: edits on them, then a save, read back the same.
TEST_F(SlicedLayerTest, ZAndMSlicesSurviveEditsAndASave) {
    open("ogr_polygonz.shp");
    ShpFeature& f = feature(1);
    ASSERT_TRUE(f.Parts[0].Z.isSlice());
    const std::size_t n = f.Parts[0].Z.size();
    const double z0 = f.Parts[0].Z[0];
    // (Inside the ring, which stays closed.)
    InsertVertex(1, 1, 0, 1, 1, 2, 3, 4);
    ASSERT_EQ(f.Parts[0].Z.size(), n + 1);
    EXPECT_EQ(f.Parts[0].Z[1], 4);
    EXPECT_EQ(f.Parts[0].M[1], 3);
    EXPECT_EQ(f.Parts[0].Z[0], z0);
    const std::string saved = dir.file("saved.shp");
    SaveShapeLayer(1, saved);
    ASSERT_EQ(ShpIOError, 0);
    const ShpFeature edited = f;
    ClearLayerRecord(1);
    OpenShapeLayer(1, saved);
    const ShpFeature& back = feature(1);
    ASSERT_EQ(back.Parts.size(), edited.Parts.size());
    for (std::size_t k = 0; k < back.Parts.size(); ++k) {
        EXPECT_TRUE(back.Parts[k].Points == edited.Parts[k].Points) << k;
        EXPECT_TRUE(back.Parts[k].Z == edited.Parts[k].Z) << k;
    }
}

} // namespace
