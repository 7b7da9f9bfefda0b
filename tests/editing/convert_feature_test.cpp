// One feature carried between layers of any shape type: geometry by the two layers' families, M and
// Z by the source's type, attributes by name, by position or summed.
#include "convert_fixture.h"

#include "editing/convert_feature.h"
#include "model/geometry_edit.h"
#include "model/shapefile_format.h"

#include <gtest/gtest.h>

namespace editing_test {
namespace {

using model::ShapeTypeCode::MultiPatch;
using model::ShapeTypeCode::MultiPoint;
using model::ShapeTypeCode::Point;
using model::ShapeTypeCode::PointZ;
using model::ShapeTypeCode::Polygon;
using model::ShapeTypeCode::PolygonZ;
using model::ShapeTypeCode::PolyLine;
using model::ShapeTypeCode::PolyLineM;
using model::ShapeTypeCode::PolyLineZ;

using ConvertFeatureTest = ConvertFixture;

// One conversion of a single source record. The size of the outer expected list is the number of
// destination features, so {{}} means one feature without parts, not zero features.
struct GeometryCase {
    const char* name;
    long from, to;
    std::vector<PartVertices> source;
    bool oneRecord;
    // Per destination feature: per part, its vertices (x, y, m, z as the destination holds them).
    std::vector<std::vector<PartVertices>> expected;
};

TEST_F(ConvertFeatureTest, GeometryFollowsTheFamiliesAndMAndZTheSourceType) {
    // M and Z differ between the vertices and from each other, so a value taken from the wrong
    // vertex or the wrong array shows up in the comparison.
    const V a{1, 2, 10, 100}, b{3, 4, 20, 200}, c{5, 6, 30, 300};
    const std::vector<GeometryCase> cases = {
        {"multipoint to points, one feature per vertex",
         MultiPoint,
         Point,
         {{a, b, c}},
         false,
         {{{V{1, 2}}}, {{V{3, 4}}}, {{V{5, 6}}}}},
        {"multipoint to one point keeps the first vertex",
         MultiPoint,
         Point,
         {{a, b, c}},
         true,
         {{{V{1, 2}}}}},
        {"polygon rings become line parts",
         Polygon,
         PolyLine,
         {{a, b, c, a}, {b, c, b}},
         false,
         {{{V{1, 2}, V{3, 4}, V{5, 6}, V{1, 2}}, {V{3, 4}, V{5, 6}, V{3, 4}}}}},
        {"PolyLineZ to PolygonZ keeps M and Z", PolyLineZ, PolygonZ, {{a, b}}, false, {{{a, b}}}},
        {"PolyLineM to PointZ gives the M values and Z 0",
         PolyLineM,
         PointZ,
         {{a, b}},
         false,
         {{{V{1, 2, 10, 0}}}, {{V{3, 4, 20, 0}}}}},
        {"plain polyline to PolyLineZ gives M no data and Z 0",
         PolyLine,
         PolyLineZ,
         {{a, b}},
         false,
         {{{V{1, 2, model::NoMeasure, 0}, V{3, 4, model::NoMeasure, 0}}}}},
        {"every part of a line goes to one multipoint",
         PolyLine,
         MultiPoint,
         {{a, b}, {c}},
         false,
         {{{V{1, 2}, V{3, 4}, V{5, 6}}}}},
        {"a point becomes a line part", Point, PolyLine, {{a}}, false, {{{V{1, 2}}}}},
        {"a multipatch copies no geometry", MultiPatch, PolyLine, {{a, b, c}}, false, {{}}},
    };
    for (const GeometryCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from an emptied layer table, so the counts checked on d come from this
        // case's conversion alone.
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
        const long s = tableLayer(k.from, "src.shp", {{"NAME", 'C', 8}});
        const long d = tableLayer(k.to, "dst.shp", {{"NAME", 'C', 8}});
        if (k.from == MultiPatch) {
            // The store builds no multipatch; a line feature relabelled stands for one.
            model::LayerTable[s].Shape.WorkShapeType = PolyLine;
            addVFeature(s, k.source);
            // The type goes back to MultiPatch before the conversion; left as PolyLine, the case
            // would only test a line copied to a line.
            model::LayerTable[s].Shape.WorkShapeType = MultiPatch;
        } else {
            addVFeature(s, k.source);
        }
        // Row r belongs to feature r + 1 and appendRow writes at the current record count, so each
        // feature needs its row added in the same order.
        appendRow(s, {"alpha"});

        // Target -1 appends new features to d, and the last argument false matches fields by name.
        editing::ConvertFeature(s, 1, d, -1, k.oneRecord, true, editing::ConvertCopyAttributes, false);

        // A fatal check, because the loop below reads features 1 to expected.size() by number; a
        // failure ends the whole test, later cases included.
        ASSERT_EQ(model::LayerTable[d].Shape.FeatureCount, static_cast<long>(k.expected.size()));
        EXPECT_EQ(model::LayerTable[d].Table.RecordCount, static_cast<long>(k.expected.size()));
        for (std::size_t f = 0; f < k.expected.size(); ++f) {
            const long feat = static_cast<long>(f) + 1;
            EXPECT_EQ(vertices(d, feat), k.expected[f]) << "feature " << feat;
            // A split repeats the source row: the three points made from one multipoint all carry
            // "alpha".
            EXPECT_EQ(row(d, feat), (std::vector<std::string>{"alpha"})) << "feature " << feat;
        }
        EXPECT_TRUE(model::LayerTable[d].Shape.ShapesModified);
        // Closes the tables while LayerCount still covers both layers, since the next case creates
        // src.shp and dst.shp again under the same paths.
        closeTables();
    }
}

TEST_F(ConvertFeatureTest, AttributesGoByNameByPositionOrSummed) {
    // The two shared fields stand in opposite order in the two tables, so matching by name and by
    // position give different rows; ONLY has no counterpart in the destination.
    const long s = tableLayer(Point, "src.shp", {{"NAME", 'C', 8}, {"POP", 'N', 8}, {"ONLY", 'C', 4}});
    const long d = tableLayer(Point, "dst.shp", {{"POP", 'N', 8}, {"NAME", 'C', 8}});
    addVFeature(s, {{V{1, 1}}});
    appendRow(s, {"alpha", "5", "x"});
    addVFeature(s, {{V{2, 2}}});
    appendRow(s, {"beta", "7", "y"});

    editing::ConvertFeature(s, 1, d, -1, true, false, editing::ConvertCopyAttributes, false);
    EXPECT_EQ(row(d, 1), (std::vector<std::string>{"5", "alpha"}));
    // By position the text field meets the number field: its text does not read as a number.
    editing::ConvertFeature(s, 2, d, -1, true, false, editing::ConvertCopyAttributes, true);
    // Source field 2, POP, lands in destination field 2, NAME, hence "7" there.
    EXPECT_EQ(row(d, 2)[1], "7");
    // Summing into record 1: the number adds up, the text is replaced.
    editing::ConvertFeature(s, 2, d, 1, true, false, editing::ConvertAddAttributes, false);
    // Record 1 held 5 and "alpha"; source record 2 brings 7 and "beta", so POP becomes 5 + 7 = 12.
    EXPECT_EQ(row(d, 1), (std::vector<std::string>{"12", "beta"}));
    // Any other mode leaves the row alone.
    editing::ConvertFeature(s, 1, d, 1, true, false, 2, false);
    EXPECT_EQ(row(d, 1), (std::vector<std::string>{"12", "beta"}));
    // Only the two calls with target -1 added a feature; the two aimed at record 1 reused it.
    EXPECT_EQ(model::LayerTable[d].Shape.FeatureCount, 2);
}

TEST_F(ConvertFeatureTest, AFeatureCopiedIntoItsOwnLayerIsAppendedAndMovedOnesAreDeleted) {
    const long s = tableLayer(Polygon, "src.shp", {{"NAME", 'C', 8}});
    const long d = tableLayer(PolyLine, "dst.shp", {{"NAME", 'C', 8}});
    const std::vector<PartVertices> ring{{V{0, 0}, V{0, 1}, V{1, 1}, V{0, 0}}};
    addVFeature(s, ring);
    appendRow(s, {"one"});
    addVFeature(s, ring);
    appendRow(s, {"two"});
    // Selecting record 2 gives both later selection checks something to detect: the copy must not
    // inherit the selection, and the move must clear it.
    model::SelectFeature(s, 2);

    editing::ConvertFeature(s, 2, s, -1, false, true, editing::ConvertCopyAttributes, false);
    ASSERT_EQ(model::LayerTable[s].Shape.FeatureCount, 3);
    EXPECT_EQ(vertices(s, 3), vertices(s, 2));
    EXPECT_EQ(row(s, 3), (std::vector<std::string>{"two"}));
    EXPECT_FALSE(model::IsFeatureSelected(s, 3));

    // The moved record is marked deleted but keeps its number, so it can still be asked about as
    // record 2.
    editing::MoveFeatureToLayer(s, 2, d, -1, false, true, editing::ConvertCopyAttributes, false);
    EXPECT_TRUE(model::IsFeatureDeleted(s, 2));
    EXPECT_FALSE(model::IsFeatureSelected(s, 2));
    ASSERT_EQ(model::LayerTable[d].Shape.FeatureCount, 1);
    // The ring arrives as one line part with its closing vertex, so it equals the source list
    // unchanged.
    EXPECT_EQ(vertices(d, 1), ring);
    EXPECT_EQ(row(d, 1), (std::vector<std::string>{"two"}));
}

} // namespace
} // namespace editing_test
