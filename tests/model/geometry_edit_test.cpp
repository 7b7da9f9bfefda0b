/*
 * Exercises the editing of shapes in memory: deleting and undeleting features and parts, and
 * removing and inserting vertices. Deletion of a feature or a part is a matter of marks: a deleted
 * feature has ShapeType 0 and a deleted part has NumPoints 0, while the vertex arrays stay, which
 * is what undeletion relies on. The tests build layers in the global LayerTable, call the edit
 * functions on them, and then read back counts, arrays, extents and the ShapesModified flag. Two
 * levels of follow-up work are told apart: vertex edits renew the feature's extent by themselves,
 * while the layer's box and its modified mark wait for a refresh. The refresh variants also move
 * the vertex index held by the edit host.
 */
#include "model/geometry_edit.h"

#include "edit_fixture.h"
#include "model/selection_bits.h"

using namespace model;
using edit_test::EditFixture;
using edit_test::V;

namespace {

class GeometryEditTest : public EditFixture {};

// Two closed rings of five vertices, the first repeated as the last. Their boxes do not overlap (X
// 0 to 2 and 10 to 11), so a single Xmin or Xmax tells which ring an extent still counts.
const std::vector<std::pair<double, double>> square = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
const std::vector<std::pair<double, double>> far = {{10, 10}, {10, 11}, {11, 11}, {11, 10}, {10, 10}};

// Deleting a whole feature zeroes its ShapeType but leaves NumPoints at 5, and this count is what
// lets UndeleteFeature bring it back. The last argument asks for the refresh, which marks the
// layer and rebuilds its box.
TEST_F(GeometryEditTest, DeleteAndUndeleteFeature) {
    long i = addLayer(ShapeTypeCode::Polygon);
    long a = addFeature(i, square);
    long b = addFeature(i, far);
    RecalcLayerExtent(i);
    // Cleared after the set-up so that the mark expected below comes from the deletion and not
    // from building the layer.
    LayerTable[i].Shape.ShapesModified = false;
    SelectFeature(i, b);

    // The box reached X 11 because of this feature; with it gone the refresh shrinks Xmax to 2,
    // the edge of the square.
    DeleteFeature(i, b, true);
    EXPECT_EQ(feature(i, b).ShapeType, 0);
    EXPECT_EQ(feature(i, b).NumPoints, 5) << "geometry kept";
    EXPECT_FALSE(IsFeatureSelected(i, b));
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);
    EXPECT_EQ(LayerTable[i].Shape.ShpHeader.Xmax, 2) << "refresh rebuilt the layer box";

    // Undelete without refresh leaves the layer unmarked and the box as it was.
    LayerTable[i].Shape.ShapesModified = false;
    UndeleteFeature(i, b, false);
    EXPECT_EQ(feature(i, b).ShapeType, ShapeTypeCode::Polygon);
    EXPECT_FALSE(LayerTable[i].Shape.ShapesModified);
    EXPECT_EQ(LayerTable[i].Shape.ShpHeader.Xmax, 2);
    // Feature a was never deleted, so this call matters for its refresh alone: that takes in
    // feature b, revived above without one, and Xmax goes from the stale 2 back to 11.
    UndeleteFeature(i, a, true);
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);
    EXPECT_EQ(LayerTable[i].Shape.ShpHeader.Xmax, 11);
}

TEST_F(GeometryEditTest, FeatureDeletionRefusals) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    long f = addFeature(i, {{0, 0}, {1, 1}});
    // Not loaded: nothing happens.
    LayerTable[i].LoadState = LayerNotLoaded;
    DeleteFeature(i, f, true);
    DeletePart(i, f, 0, true);
    EXPECT_EQ(feature(i, f).ShapeType, ShapeTypeCode::PolyLine);
    EXPECT_EQ(feature(i, f).NumPoints, 2);
    EXPECT_FALSE(LayerTable[i].Shape.ShapesModified);
    LayerTable[i].LoadState = LayerShapeLoaded;
    // Beyond the count, and negative indexes.
    DeleteFeature(i, f + 1, true);
    DeleteFeature(i, -3, true);
    EXPECT_FALSE(LayerTable[i].Shape.ShapesModified);
    // A deleted feature without live vertices stays deleted.
    DeletePart(i, f, 0, false);
    EXPECT_EQ(feature(i, f).ShapeType, 0);
    // Unlike DeleteFeature, DeletePart has taken the vertices out of the feature's count, so there
    // is nothing live for UndeleteFeature to restore. Such a feature comes back through
    // UndeletePart.
    UndeleteFeature(i, f, true);
    EXPECT_EQ(feature(i, f).ShapeType, 0);
}

// Follows the feature's count through part edits: 10 vertices, 5 after the first deletion, 0 after
// the second, and 5 again once one part is restored. ShapeType goes to 0 with the last live part
// and returns with the first one restored.
TEST_F(GeometryEditTest, PartDeletionAndUndeletion) {
    long i = addLayer(ShapeTypeCode::Polygon);
    long f = addFeatureParts(i, {square, far});
    RecalcFeatureExtent(i, f);

    DeletePart(i, f, 1, true);
    EXPECT_EQ(feature(i, f).NumPoints, 5);
    EXPECT_EQ(part(i, f, 1).NumPoints, 0);
    EXPECT_EQ(part(i, f, 1).Points.size(), 5u) << "arrays kept";
    EXPECT_EQ(feature(i, f).Xmax, 2) << "feature extent refreshed";
    EXPECT_EQ(feature(i, f).ShapeType, ShapeTypeCode::Polygon);

    // The last live part takes the feature with it; undeleting it gives the working type back.
    DeletePart(i, f, 0, false);
    EXPECT_EQ(feature(i, f).ShapeType, 0);
    EXPECT_EQ(feature(i, f).NumPoints, 0);
    LayerTable[i].Shape.ShapesModified = false;
    // Part 0 is still deleted, so the renewed extent starts at 10, the left edge of the far ring,
    // and not at 0.
    UndeletePart(i, f, 1, true);
    EXPECT_EQ(feature(i, f).ShapeType, ShapeTypeCode::Polygon);
    EXPECT_EQ(feature(i, f).NumPoints, 5);
    EXPECT_EQ(feature(i, f).Xmin, 10);
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);

    // Undeleting a live part again does not count it twice.
    UndeletePart(i, f, 1, false);
    EXPECT_EQ(feature(i, f).NumPoints, 5);
    // A part that was empty in the file cannot be undeleted.
    part(i, f, 0).PartFlag = -1;
    // The flag set to -1 decides here, even though the part was built with five vertices:
    // NumPoints stays 0.
    UndeletePart(i, f, 0, false);
    EXPECT_EQ(part(i, f, 0).NumPoints, 0);
    // Part indexes outside the feature are ignored.
    UndeletePart(i, f, 2, false);
    DeletePart(i, f, -1, false);
    EXPECT_EQ(feature(i, f).NumPoints, 5);
}

TEST_F(GeometryEditTest, DeletePartRangeDeletesAscendingAndRefreshesEvenWhenEmpty) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    long f = addFeatureParts(i, {{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}, {7, 7}}, {{9, 9}, {9, 8}}});
    // Both ends of the range are included: parts 0 and 1 lose their 2 and 3 vertices, and of the 7
    // in the feature the 2 of part 2 remain.
    DeletePartRange(i, f, 0, 1, false);
    EXPECT_EQ(feature(i, f).NumPoints, 2);
    EXPECT_EQ(part(i, f, 0).NumPoints, 0);
    EXPECT_EQ(part(i, f, 1).NumPoints, 0);
    LayerTable[i].Shape.ShapesModified = false;
    // First 2 and last 1 make an empty range, so no part is touched. The refresh still renews the
    // feature's extent, whose Xmin becomes 9 from the one live part.
    DeletePartRange(i, f, 2, 1, true);
    EXPECT_EQ(feature(i, f).NumPoints, 2);
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified) << "the refresh runs also when nothing was deleted";
    EXPECT_EQ(feature(i, f).Xmin, 9);
}

// Each case removes a run of vertices, given by start and count, from a part with X values 0 to 3.
// A run is clipped at the end of the part: start 2 with count 9 removes vertices 2 and 3 and
// leaves {0, 1}. Removing the whole part deletes the feature, which had no other.
TEST_F(GeometryEditTest, DeleteVerticesByShapeType) {
    struct Case {
        const char* name;
        long type;
        long part, start, count;
        std::vector<double> xsLeft; // X of part 0 afterwards
        long featurePoints;
        bool deleted;
    } cases[] = {
        {"middle of a line", ShapeTypeCode::PolyLineZ, 0, 1, 2, {0, 3}, 2, false},
        {"head of a line", ShapeTypeCode::PolyLineM, 0, 0, 1, {1, 2, 3}, 3, false},
        {"run beyond the end is cut", ShapeTypeCode::PolyLine, 0, 2, 9, {0, 1}, 2, false},
        {"whole part", ShapeTypeCode::PolyLine, 0, 0, 4, {}, 0, true},
        {"multipoint always works on part 0", ShapeTypeCode::MultiPointZ, 3, 0, 1, {1, 2, 3}, 3, false},
        {"image footprint", ShapeTypeCode::RasterImage, 0, 3, 1, {0, 1, 2}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp once per test and not per pass of a loop, so it is called by hand,
        // paired with TearDown below, to keep one case's layers and flags out of the next.
        SetUp();
        long i = addLayer(c.type);
        // M is X + 10 and Z is X + 20 for every vertex, so a value left beside the wrong vertex
        // after the removal shows up as a broken sum.
        long f = addVFeature(i, {{{0, 0, 10, 20}, {1, 1, 11, 21}, {2, 0, 12, 22}, {3, 1, 13, 23}}});
        DeleteVertices(i, f, c.part, c.start, c.count);
        EXPECT_EQ(xs(i, f, 0), c.xsLeft);
        EXPECT_EQ(feature(i, f).NumPoints, c.featurePoints);
        EXPECT_EQ(feature(i, f).ShapeType == 0, c.deleted);
        EXPECT_EQ(LayerTable[i].Shape.ShapesModified, c.deleted) << "marked only when the feature went";
        const ShpPart& p = part(i, f, 0);
        if (c.deleted) {
            EXPECT_EQ(p.Points.size(), 4u) << "a part left empty keeps its arrays";
        } else {
            EXPECT_EQ(p.Points.size(), c.xsLeft.size());
            if (HasMValues(c.type)) {
                ASSERT_EQ(p.M.size(), c.xsLeft.size());
                for (std::size_t k = 0; k < p.M.size(); ++k)
                    EXPECT_EQ(p.M[k], p.Points[k].X + 10) << "M travels with its vertex";
            }
            if (HasZValues(c.type)) {
                ASSERT_EQ(p.Z.size(), c.xsLeft.size());
                for (std::size_t k = 0; k < p.Z.size(); ++k)
                    EXPECT_EQ(p.Z[k], p.Points[k].X + 20);
            }
        }
        if (!c.deleted) {
            // X rises along the line, so the first and last X left are also the expected minimum
            // and maximum.
            EXPECT_EQ(feature(i, f).Xmin, c.xsLeft.front()) << "feature extent renewed";
            EXPECT_EQ(feature(i, f).Xmax, c.xsLeft.back());
        }
        TearDown();
    }
}

// A point feature has a single vertex, so removing it amounts to deleting the part: the counts go
// to 0 but the coordinates remain in the array, and UndeletePart can restore both the count and
// the PointM type.
TEST_F(GeometryEditTest, DeleteVerticesOnAPointDeletesTheFeatureAndKeepsItsVertex) {
    long i = addLayer(ShapeTypeCode::PointM);
    long f = addVFeature(i, {{{4, 5, 6, 0}}});
    DeleteVertices(i, f, 0, 0, 1);
    EXPECT_EQ(feature(i, f).ShapeType, 0);
    EXPECT_EQ(feature(i, f).NumPoints, 0);
    EXPECT_EQ(part(i, f, 0).NumPoints, 0);
    EXPECT_EQ(part(i, f, 0).Points[0].X, 4);
    UndeletePart(i, f, 0, true);
    EXPECT_EQ(feature(i, f).ShapeType, ShapeTypeCode::PointM);
    EXPECT_EQ(feature(i, f).NumPoints, 1);
}

// When from is greater than to, the range runs through the end of the part and on from its start.
// With ten vertices, 8..1 removes 8, 9, 0 and 1 and leaves 2 to 7; otherwise from..to is removed
// with both ends included.
TEST_F(GeometryEditTest, DeleteVertexRangeWrap) {
    struct Case {
        const char* name;
        long from, to;
        std::vector<double> left;
    } cases[] = {
        {"wrapping 8..1", 8, 1, {2, 3, 4, 5, 6, 7}},
        {"wrapping from the last", 9, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"plain 3..5", 3, 5, {0, 1, 2, 6, 7, 8, 9}},
        {"one vertex", 4, 4, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        long i = addLayer(ShapeTypeCode::PolyLine);
        std::vector<std::pair<double, double>> line;
        for (int k = 0; k < 10; ++k)
            line.emplace_back(k, k % 2);
        long f = addFeature(i, line);
        DeleteVertexRangeWrap(i, f, 0, c.from, c.to, true);
        EXPECT_EQ(xs(i, f, 0), c.left);
        EXPECT_EQ(feature(i, f).NumPoints, static_cast<long>(c.left.size()));
        EXPECT_EQ(feature(i, f).Xmin, c.left.front());
        EXPECT_FALSE(LayerTable[i].Shape.ShapesModified) << "the layer box is not refreshed";
        TearDown();
    }
}

TEST_F(GeometryEditTest, InsertVertexByShapeType) {
    long i = addLayer(ShapeTypeCode::PolyLineZ);
    long f = addVFeature(i, {{{0, 0, 1, 2}, {1, 0, 3, 4}, {2, 0, 5, 6}, {3, 0, 7, 8}}});
    // The new vertex takes the given index and the later ones move up, in M and Z as well as in
    // the points. The arguments after the index are X, Y, M and Z.
    InsertVertex(i, f, 0, 0, -5, 9, 50, 60);
    EXPECT_EQ(xs(i, f, 0), (std::vector<double>{-5, 0, 1, 2, 3}));
    EXPECT_EQ(part(i, f, 0).M, (std::vector<double>{50, 1, 3, 5, 7}));
    EXPECT_EQ(part(i, f, 0).Z, (std::vector<double>{60, 2, 4, 6, 8}));
    EXPECT_EQ(feature(i, f).NumPoints, 5);
    EXPECT_EQ(feature(i, f).Xmin, -5);
    EXPECT_EQ(feature(i, f).Ymax, 9);
    EXPECT_EQ(feature(i, f).Mmax, 7) << "ranges are left as they were";
    // The part has 5 vertices by now, so index 5 is one past the last and the insertion appends.
    InsertVertex(i, f, 0, 5, 9, 0, 0, 0);
    EXPECT_EQ(xs(i, f, 0).back(), 9);
    EXPECT_FALSE(LayerTable[i].Shape.ShapesModified);

    // Points and image footprints take no inserted vertex.
    for (long type : {ShapeTypeCode::Point, ShapeTypeCode::RasterImage}) {
        SCOPED_TRACE(type);
        long j = addLayer(type);
        long g = addFeature(j, type == ShapeTypeCode::Point ? std::vector<std::pair<double, double>>{{1, 1}}
                                                            : square);
        // A copy taken before the call, so that the whole feature can be compared and not just its
        // vertex count.
        ShpFeature before = feature(j, g);
        InsertVertex(j, g, 0, 0, 7, 7, 0, 0);
        EXPECT_EQ(edit_test::featureDifference(before, feature(j, g)), "");
    }
}

TEST_F(GeometryEditTest, InsertingIntoADeletedPartStartsItAgain) {
    long i = addLayer(ShapeTypeCode::PolygonM);
    long f =
        addVFeature(i, {{{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {0, 0, 1}}, {{5, 5, 9}, {5, 6, 9}, {6, 6, 9}}});
    DeletePart(i, f, 1, false);
    // The part's three old vertices are still in its arrays but no longer counted. Inserting
    // discards them instead of reviving them, so the feature has 4 + 1 = 5 vertices.
    InsertVertex(i, f, 1, 0, 7, 7, 4, 0);
    EXPECT_EQ(part(i, f, 1).NumPoints, 1);
    EXPECT_EQ(part(i, f, 1).Points.size(), 1u) << "the kept vertices are dropped";
    EXPECT_EQ(part(i, f, 1).M, std::vector<double>{4});
    EXPECT_EQ(feature(i, f).NumPoints, 5);

    // Into the only part of a deleted feature: the feature is revived with the working type.
    DeletePart(i, f, 0, false);
    DeletePart(i, f, 1, false);
    EXPECT_EQ(feature(i, f).ShapeType, 0);
    InsertVertex(i, f, 0, 0, 3, 3, 0, 0);
    EXPECT_EQ(feature(i, f).ShapeType, ShapeTypeCode::PolygonM);
    EXPECT_EQ(feature(i, f).NumPoints, 1);
}

// The host's edited vertex is number 5 of part 0, and its index must go on naming the same vertex.
// A change before it shifts the index by one, to 6 or 4; an insertion at 5 itself pushes the
// vertex to 6; a change after it or in another part leaves 5.
TEST_F(GeometryEditTest, RefreshVariantsMarkTheLayerAndKeepTheEditedVertex) {
    struct Case {
        const char* name;
        bool insert;
        long part, index;
        long expected;
    } cases[] = {
        {"insert before", true, 0, 3, 6}, {"delete before", false, 0, 3, 4}, {"insert after", true, 0, 6, 5},
        {"delete after", false, 0, 6, 5}, {"insert at", true, 0, 5, 6},      {"other part", true, 1, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        long i = addLayer(ShapeTypeCode::PolyLine);
        long f = addFeatureParts(
            i, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}, {{9, 9}, {9, 8}}});
        editHost.editActive = true;
        editHost.editLayer = i;
        editHost.editFeature = f;
        editHost.editPart = 0;
        editHost.editVertex = 5;
        // Emptied so that an entry found afterwards comes from the call under test and not from
        // the set-up.
        editHost.refreshedItems.clear();
        if (c.insert)
            InsertVertexRefresh(i, f, c.part, c.index, 20, 20, 0, 0);
        else
            DeleteVerticesRefresh(i, f, c.part, c.index);
        EXPECT_EQ(editHost.editVertex, c.expected);
        EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);
        EXPECT_FALSE(editHost.refreshedItems.empty()) << "the layer list shows the change";
        TearDown();
    }
}

TEST_F(GeometryEditTest, AppendVertexRefreshUpdatesTheLayerBox) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    long f = addFeature(i, {{0, 0}, {1, 1}});
    RecalcLayerExtent(i);
    LayerTable[i].Shape.ShapesModified = false;
    // The new vertex at (40, -3) lies outside the old box of 0 to 1, so both Xmax and Ymin of the
    // layer have to follow.
    AppendVertexRefresh(i, f, 0, 40, -3, 0, 0);
    EXPECT_EQ(feature(i, f).NumPoints, 3);
    EXPECT_EQ(LayerTable[i].Shape.ShpHeader.Xmax, 40);
    EXPECT_EQ(LayerTable[i].Shape.ShpHeader.Ymin, -3);
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);
    // Beyond the count: nothing at all, not even the refresh.
    LayerTable[i].Shape.ShapesModified = false;
    AppendVertexRefresh(i, f + 1, 0, 1, 1, 0, 0);
    InsertVertexRefresh(i, f + 1, 0, 0, 1, 1, 0, 0);
    EXPECT_FALSE(LayerTable[i].Shape.ShapesModified);
}

} // namespace
