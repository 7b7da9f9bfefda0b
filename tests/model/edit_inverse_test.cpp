// Undo and redo replay edits through the same primitives, so every primitive followed by its
// inverse must give back the store it started from: checked on seeded random features of every
// line, polygon and multipoint type, field by field and bit for bit.
#include "edit_fixture.h"
#include "model/geometry_edit.h"
#include "model/part_operations.h"
#include "model/selection_bits.h"

#include <functional>
#include <random>

using namespace model;
using edit_test::EditFixture;
using edit_test::PartVertices;
using edit_test::V;

namespace {

class EditInverseTest : public EditFixture {
protected:
    std::mt19937 rng{20261214};

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    long pick(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); }

    // A layer of the type with 1..6 random features of 1..4 parts (multipoints one) of 1..8 vertices,
    // extents and the layer box computed as a loaded layer has them; some features selected.
    long randomLayer(long type) {
        long i = addLayer(type);
        const long features = pick(1, 6);
        for (long f = 0; f < features; ++f) {
            std::vector<PartVertices> parts(
                static_cast<std::size_t>(IsMultiPointShapeType(type) ? 1 : pick(1, 4)));
            for (PartVertices& p : parts) {
                const long n = pick(1, 8);
                for (long k = 0; k < n; ++k)
                    p.push_back({uniform(-1e6, 1e6), uniform(-1e6, 1e6), uniform(-10, 10), uniform(0, 3000)});
                // Polygon rings are mostly stored closed.
                if (IsPolygonShapeType(type) && n > 2 && pick(0, 3) > 0) p.push_back(p.front());
            }
            long g = addVFeature(i, parts);
            RecalcFeatureExtent(i, g);
        }
        RecalcLayerExtent(i);
        return i;
    }

    struct Snapshot {
        std::vector<ShpFeature> features;
        long count = 0;
        long workType = 0;
        double box[4] = {};
        std::vector<std::uint8_t> selection;
    };
    Snapshot snapshot(long i) {
        const LayerShpState& s = LayerTable[i].Shape;
        return {s.Features,
                s.FeatureCount,
                s.WorkShapeType,
                {s.ShpHeader.Xmin, s.ShpHeader.Ymin, s.ShpHeader.Xmax, s.ShpHeader.Ymax},
                LayerTable[i].SelBits};
    }
    void expectSame(const Snapshot& a, const Snapshot& b) {
        ASSERT_EQ(a.count, b.count);
        ASSERT_EQ(a.features.size(), b.features.size());
        EXPECT_EQ(a.workType, b.workType);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(a.box[k], b.box[k]) << "layer box " << k;
        EXPECT_EQ(a.selection, b.selection);
        for (std::size_t f = 0; f < a.features.size(); ++f)
            EXPECT_EQ(edit_test::featureDifference(a.features[f], b.features[f]), "") << "feature " << f;
    }
};

TEST_F(EditInverseTest, EveryPrimitiveFollowedByItsInverseRestoresTheStore) {
    const long types[] = {3, 5, 13, 15, 23, 25, 8, 18, 28};
    struct Op {
        const char* name;
        // Applies the primitive and its inverse to feature f, part p, vertex k of layer i; false
        // when the primitive does not apply to that feature.
        std::function<bool(long i, long f, long p, long k)> run;
    };
    const Op ops[] = {
        {"DeleteFeature / UndeleteFeature",
         [&](long i, long f, long, long) {
             if (IsFeatureSelected(i, f)) return false; // the selection is restored by the undo step
             DeleteFeature(i, f, true);
             UndeleteFeature(i, f, true);
             return true;
         }},
        {"DeletePart / UndeletePart",
         [&](long i, long f, long p, long) {
             if (IsFeatureSelected(i, f) && feature(i, f).NumParts == 1) return false;
             DeletePart(i, f, p, true);
             UndeletePart(i, f, p, true);
             return true;
         }},
        {"DeletePartRange / UndeletePart each",
         [&](long i, long f, long p, long) {
             if (IsFeatureSelected(i, f)) return false;
             const long last = feature(i, f).NumParts - 1;
             DeletePartRange(i, f, p, last, true);
             for (long q = p; q <= last; ++q)
                 UndeletePart(i, f, q, q == last);
             return true;
         }},
        {"DeleteVertices / InsertVertex",
         [&](long i, long f, long p, long k) {
             if (IsFeatureSelected(i, f) && feature(i, f).NumPoints == 1) return false;
             const ShpPart& pt = part(i, f, p);
             const long t = feature(i, f).ShapeType;
             const auto uk = static_cast<std::size_t>(k);
             const V v{pt.Points[uk].X, pt.Points[uk].Y, HasMValues(t) ? pt.M[uk] : 0,
                       HasZValues(t) ? pt.Z[uk] : 0};
             DeleteVertices(i, f, p, k, 1);
             InsertVertex(i, f, p, k, v.x, v.y, v.m, v.z);
             RecalcFeatureExtent(i, f); // the insert leaves the label point; the edit's refresh renews it
             return true;
         }},
        {"InsertVertex / DeleteVertices",
         [&](long i, long f, long p, long k) {
             InsertVertex(i, f, p, k, uniform(-2e6, 2e6), uniform(-2e6, 2e6), uniform(-50, 50),
                          uniform(-9, 9));
             DeleteVertices(i, f, p, k, 1);
             return true;
         }},
        {"MovePartUp / MovePartDown",
         [&](long i, long f, long p, long) {
             if (p == 0 || IsMultiPointShapeType(feature(i, f).ShapeType)) return false;
             MovePartUp(i, f, p);
             MovePartDown(i, f, p - 1);
             return true;
         }},
        {"MovePartDown / MovePartUp",
         [&](long i, long f, long p, long) {
             if (p + 1 >= feature(i, f).NumParts || IsMultiPointShapeType(feature(i, f).ShapeType))
                 return false;
             MovePartDown(i, f, p);
             MovePartUp(i, f, p + 1);
             return true;
         }},
        {"ReversePartDirection twice",
         [&](long i, long f, long p, long) {
             ReversePartDirection(i, f, p);
             ReversePartDirection(i, f, p);
             return true;
         }},
        {"ConvertLineToPolygonType there and back",
         [&](long i, long, long, long) {
             const long t = LayerTable[i].Shape.WorkShapeType;
             if (!IsPolyLineShapeType(t) && !IsPolygonShapeType(t)) return false;
             const long other = IsPolyLineShapeType(t) ? t + 2 : t - 2;
             ConvertLineToPolygonType(i, t, other);
             ConvertLineToPolygonType(i, other, t);
             return true;
         }},
    };

    std::size_t applied = 0;
    for (int round = 0; round < 300; ++round) {
        SetUp();
        const long type = types[round % std::size(types)];
        const long i = randomLayer(type);
        for (long f = 1; f <= LayerTable[i].Shape.FeatureCount; ++f)
            if (pick(0, 3) == 0) SelectFeature(i, f);
        for (const Op& op : ops) {
            const long f = pick(1, LayerTable[i].Shape.FeatureCount);
            const long p = pick(0, feature(i, f).NumParts - 1);
            const long k = pick(0, part(i, f, p).NumPoints - 1);
            SCOPED_TRACE(::testing::Message() << op.name << ", round " << round << ", type " << type
                                              << ", feature " << f << ", part " << p << ", vertex " << k);
            const Snapshot before = snapshot(i);
            if (!op.run(i, f, p, k)) continue;
            ++applied;
            expectSame(before, snapshot(i));
            if (HasFailure()) return;
        }
        TearDown();
    }
    EXPECT_GT(applied, 1500u);
}

// The deletions that no single inverse primitive undoes are undone by re-inserting what they took,
// as the command language's undo lines do: a wrapped vertex range, by inserting the head and the
// tail back.
TEST_F(EditInverseTest, WrappedRangeDeletionIsUndoneByReinsertingHeadAndTail) {
    for (int round = 0; round < 60; ++round) {
        SetUp();
        const long i = randomLayer(round % 2 ? ShapeTypeCode::PolyLineZ : ShapeTypeCode::PolygonM);
        const long f = pick(1, LayerTable[i].Shape.FeatureCount);
        const long p = pick(0, feature(i, f).NumParts - 1);
        const long n = part(i, f, p).NumPoints;
        if (n < 3) continue;
        const long from = pick(1, n - 1), to = pick(0, from - 1); // to < from: wraps
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " from " << from << " to " << to << " of " << n);
        const Snapshot before = snapshot(i);
        const ShpPart kept = part(i, f, p);
        const long t = feature(i, f).ShapeType;
        auto value = [&](model::ValueArray const& a, long k) {
            return a.empty() ? 0.0 : a[static_cast<std::size_t>(k)];
        };
        DeleteVertexRangeWrap(i, f, p, from, to, true);
        EXPECT_EQ(part(i, f, p).NumPoints, from - to - 1);
        for (long k = 0; k <= to; ++k)
            InsertVertex(i, f, p, k, kept.Points[k].X, kept.Points[k].Y, value(kept.M, k),
                         HasZValues(t) ? value(kept.Z, k) : 0);
        for (long k = from; k < n; ++k)
            InsertVertex(i, f, p, k, kept.Points[k].X, kept.Points[k].Y, value(kept.M, k),
                         HasZValues(t) ? value(kept.Z, k) : 0);
        RecalcFeatureExtent(i, f);
        expectSame(before, snapshot(i));
        if (HasFailure()) return;
        TearDown();
    }
}

} // namespace
