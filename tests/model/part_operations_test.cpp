/*
 * Exercises retyping of layers and the moving and reversing of parts, on layers built through the
 * edit fixture. Besides the geometry, the tests watch the layer's ShapesModified flag and what
 * editHost records of legend redraws and item refreshes, since an edit that changes nothing is
 * mostly expected to leave those alone. Features count from 1 and parts from 0. Flags and records
 * are cleared after the layer is built and before the call under test, so that what is checked
 * comes from that call.
 */
#include "model/part_operations.h"

#include "edit_fixture.h"
#include "model/geometry_edit.h"

using namespace model;
using edit_test::EditFixture;
using edit_test::V;

namespace {

class PartOperationsTest : public EditFixture {};

TEST_F(PartOperationsTest, RetypingBetweenLineAndPolygonFamilies) {
    // Conversion needs one type from the line family (3, 13, 23) and one from the polygon family
    // (5, 15, 25), in either direction. 3 to 13 and 5 to 25 stay within a family, and 0, 1 and 8
    // belong to neither, so those rows must change nothing.
    struct Case {
        long from, to;
        bool converts;
    } cases[] = {
        {3, 5, true},   {3, 15, true}, {25, 13, true}, {15, 3, true}, {3, 13, false},
        {5, 25, false}, {1, 5, false}, {3, 8, false},  {0, 5, false}, {3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        // GoogleTest has already called SetUp once for the whole test. Each row calls it again and
        // ends with its own TearDown, so no row works on the layer of the one before; the SetUp
        // after the loop is matched by the framework's final TearDown.
        SetUp();
        long i = addLayer(c.from);
        for (int k = 0; k < 5; ++k)
            addFeature(i, {{0, 0}, {1, 0}, {1, 1}});
        // Feature 2 is deleted before the conversion so that the loop can show it being skipped:
        // its type must still be 0 afterwards, not the new type.
        DeleteFeature(i, 2, false);
        LayerTable[i].Shape.ShapesModified = false;
        editHost.legends.clear();
        const long points = feature(i, 1).NumPoints;
        ConvertLineToPolygonType(i, c.from, c.to);
        EXPECT_EQ(LayerTable[i].Shape.ShapesModified, c.converts);
        EXPECT_EQ(LayerTable[i].Shape.WorkShapeType, c.converts ? c.to : c.from);
        EXPECT_EQ(editHost.legends.size(), c.converts ? 1u : 0u);
        EXPECT_EQ(feature(i, 2).ShapeType, 0) << "deleted features stay deleted";
        for (long f : {1, 3, 4, 5}) {
            EXPECT_EQ(feature(i, f).ShapeType, c.converts ? c.to : c.from);
            EXPECT_EQ(feature(i, f).NumPoints, points) << "no vertex added or removed";
        }
        // A row such as 3 to 15 leaves features of a Z type whose Z array is empty, so code
        // reading Z has to check the array's size and not just the type.
        if (c.converts && HasZValues(c.to) && !HasZValues(c.from)) {
            EXPECT_EQ(feature(i, 1).Parts[0].Z.size(), 0u) << "no Z arrays are made";
        }
        // An undeleted feature receives the new working type.
        UndeleteFeature(i, 2, false);
        EXPECT_EQ(feature(i, 2).ShapeType, LayerTable[i].Shape.WorkShapeType);
        TearDown();
    }
    // A layer without features still has its legend redrawn.
    SetUp();
    long e = addLayer(ShapeTypeCode::Polygon);
    ConvertLineToPolygonType(e, 5, 3);
    EXPECT_EQ(editHost.legends, std::vector<long>{e});
}

TEST_F(PartOperationsTest, MovingParts) {
    // The parts start at X = 0, 1 and 2, so the list of first X values names the order: moving
    // part 2 up gives 0, 2, 1. Moves past either end and parts that do not exist leave 0, 1, 2.
    struct Case {
        const char* name;
        bool up;
        long part;
        std::vector<double> order; // first X of each part afterwards
    } cases[] = {
        {"up from 2", true, 2, {0, 2, 1}},           {"up from 1", true, 1, {1, 0, 2}},
        {"up from 0", true, 0, {0, 1, 2}},           {"down from 0", false, 0, {1, 0, 2}},
        {"down from 2 (last)", false, 2, {0, 1, 2}}, {"up from 3 (missing)", true, 3, {0, 1, 2}},
        {"down from -1", false, -1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        long i = addLayer(ShapeTypeCode::PolyLineM);
        // The parts have two, three and one vertices and distinct M values, so a swap that left
        // counts or arrays behind would show.
        long f =
            addVFeature(i, {{{0, 0, 10}, {0, 1, 11}}, {{1, 0, 20}, {1, 1, 21}, {1, 2, 22}}, {{2, 0, 30}}});
        // Copied before the move, as the slot holds another part afterwards. A part number out of
        // range is replaced by 0 merely to have something to copy; such rows move nothing and
        // never use the copy.
        ShpPart movedPart = part(i, f, c.part >= 0 && c.part < 3 ? c.part : 0);
        editHost.refreshedItems.clear();
        if (c.up)
            MovePartUp(i, f, c.part);
        else
            MovePartDown(i, f, c.part);
        std::vector<double> order;
        for (const ShpPart& p : feature(i, f).Parts)
            order.push_back(p.Points[0].X);
        EXPECT_EQ(order, c.order);
        const bool moved = order != std::vector<double>{0, 1, 2};
        EXPECT_EQ(LayerTable[i].Shape.ShapesModified, moved);
        EXPECT_EQ(editHost.refreshedItems.empty(), !moved);
        if (moved) {
            // The part travels as a whole record, its arrays with it.
            const long at = c.up ? c.part - 1 : c.part + 1;
            EXPECT_EQ(part(i, f, at).M, movedPart.M);
            EXPECT_EQ(part(i, f, at).NumPoints, movedPart.NumPoints);
        }
        TearDown();
    }
    // One part, or a point feature: nothing moves.
    SetUp();
    long i = addLayer(ShapeTypeCode::PolyLine);
    long f = addFeature(i, {{0, 0}, {1, 1}});
    MovePartDown(i, f, 0);
    long p = addLayer(ShapeTypeCode::Point);
    long g = addFeature(p, {{0, 0}});
    MovePartUp(p, g, 0);
    EXPECT_FALSE(LayerTable[i].Shape.ShapesModified);
    EXPECT_FALSE(LayerTable[p].Shape.ShapesModified);
}

TEST_F(PartOperationsTest, ReversingParts) {
    long i = addLayer(ShapeTypeCode::PolyLineM);
    long f = addVFeature(i, {{{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}});
    // Done before the copy is taken, so a label point that differs later can only come from the
    // reversal.
    RecalcFeatureExtent(i, f);
    ShpFeature before = feature(i, f);
    ReversePartDirection(i, f, 0);
    EXPECT_EQ(xs(i, f, 0), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(part(i, f, 0).M, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(feature(i, f).LabelX, before.LabelX) << "label point not touched";
    EXPECT_TRUE(LayerTable[i].Shape.ShapesModified);

    // Z types reverse M and Z over the live vertices only.
    long z = addLayer(ShapeTypeCode::PolygonZ);
    // Each vertex lists X, Y, M, Z. The ring's first and last vertices are equal, so it is still
    // closed after reversal, and M goes from 1, 2, 3, 1 to 1, 3, 2, 1.
    long g = addVFeature(z, {{{0, 0, 1, 5}, {0, 1, 2, 6}, {1, 1, 3, 7}, {0, 0, 1, 5}}});
    ReversePartDirection(z, g, 0);
    EXPECT_EQ(part(z, g, 0).Z, (std::vector<double>{5, 7, 6, 5}));
    EXPECT_EQ(part(z, g, 0).M, (std::vector<double>{1, 3, 2, 1}));

    // A deleted part is left as it is, a point feature too, but both mark the layer.
    DeletePart(z, g, 0, false);
    ShpPart kept = part(z, g, 0);
    // The reversal above has already set the flag; without this reset the check below would pass
    // whatever the call did.
    LayerTable[z].Shape.ShapesModified = false;
    ReversePartDirection(z, g, 0);
    EXPECT_EQ(part(z, g, 0).Points[1].Y, kept.Points[1].Y);
    EXPECT_TRUE(LayerTable[z].Shape.ShapesModified);
    long p = addLayer(ShapeTypeCode::Point);
    long h = addFeature(p, {{4, 4}});
    ReversePartDirection(p, h, 0);
    EXPECT_TRUE(LayerTable[p].Shape.ShapesModified);
    // Beyond the count: nothing at all.
    long q = addLayer(ShapeTypeCode::PolyLine);
    // The layer has no features, so feature 1 is past the end and the call must return before it
    // marks the layer, unlike the deleted part and the point above.
    ReversePartDirection(q, 1, 0);
    EXPECT_FALSE(LayerTable[q].Shape.ShapesModified);
}

} // namespace
