// Real polygon layers divided along lines until a run divides nothing: lines nearly parallel to the
// cut edges they leave behind, vertical lines, lines that cross one ring many times, lines through
// holes. Checked against shapely (divided_layer_oracle.py): the pieces shapely.ops.split makes, each
// valid and inside its original, their areas adding up to the original's. A hole is never divided
// on its own.
#include "editing_fixture.h"

#include "editing/divide_layer.h"
#include "editing/feature_split.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

class DivideRealLayersTest : public FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        model::ClearFileServices();
    }
    // Every layer's files closed and the table emptied: each case starts from its own copy.
    void closeLayers() {
        for (long i = 1; i <= model::LayerCount; ++i) {
            model::CloseDbf(i);
            model::CloseShapeFiles(i);
        }
        model::ClearLayerTable();
    }
};

struct Oracle {
    long ours = -1, expected = -2, invalid = -1, outside = -1;
    double worstArea = 1, worstMatch = 1;
    std::string text;
};

TEST_F(DivideRealLayersTest, RedividingEndsWithShapelysValidPiecesInsideTheOriginals) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* what;
        const char* file;
        long first, last; // the records divided
        std::vector<Points> lines;
    } cases[] = {
        // Cut edges along near-vertical and near-horizontal lines: crossing them again must find
        // nothing, and no crossing may land outside both segments.
        {"Manassas, near-vertical",
         "shp/co51_d90/co51_d90.shp",
         18,
         18,
         {{{-77.4865, 38.70}, {-77.4860, 38.79}}}},
        {"Manassas, two near-vertical",
         "shp/co51_d90/co51_d90.shp",
         18,
         18,
         {{{-77.50, 38.70}, {-77.5001, 38.79}}, {{-77.4712, 38.70}, {-77.4713, 38.79}}}},
        {"Luxembourg, near-horizontal", "shp/lux/lux.shp", 1, 12, {{{5.7, 49.8}, {6.6, 49.8013}}}},
        // A line that crosses one ring many times.
        {"Luxembourg, vertical", "shp/lux/lux.shp", 1, 12, {{{6.12, 49.4}, {6.12, 50.2}}}},
        {"Auckland 163, horizontal", "shp/auckland/auckland.shp", 163, 163, {{{60, 22.5}, {100, 22.5}}}},
        // Counties holding cities as holes, cut through a hole.
        {"Virginia counties with holes",
         "shp/co51_d90/co51_d90.shp",
         1,
         1,
         {{{-78.1758, 38.99}, {-78.1748, 39.48}}, {{-78.56, 39.1729}, {-78.02, 39.1723}}}},
        // Whole layers, each cut by lines near-parallel to the axes, exactly vertical and diagonal:
        // counties and cities in holes, cantons, coastal units with islands, countries with islands.
        {"all Virginia",
         "shp/co51_d90/co51_d90.shp",
         1,
         136,
         {{{-80.0003, 36.4}, {-79.9993, 39.6}},
          {{-84, 37.5002}, {-75, 37.4998}},
          {{-83, 36.5}, {-76, 39.4}},
          {{-77.5, 36.4}, {-77.5, 39.6}}}},
        {"all Luxembourg",
         "shp/lux/lux.shp",
         1,
         12,
         {{{5.9, 49.4}, {5.9001, 50.2}},
          {{5.7, 49.7}, {6.6, 49.7}},
          {{5.7, 49.45}, {6.55, 50.2}},
          {{6.3, 49.4}, {6.2999, 50.2}}}},
        {"all Auckland",
         "shp/auckland/auckland.shp",
         1,
         167,
         {{{30.0, -5}, {30.0, 100}},
          {{0, 50}, {95, 50.001}},
          {{0, 0}, {95, 99}},
          {{60.0001, -5}, {60.0, 100}}}},
        {"all countries",
         "shp/naturalearth_lowres/naturalearth_lowres.shp",
         1,
         177,
         {{{-180, 0.0001}, {180, -0.0001}},
          {{10.0001, -90}, {9.9999, 90}},
          {{-170, -60}, {170, 75}},
          {{100, -60}, {100, 80}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeLayers();
        const long l = openCopy(c.file);
        const long count = model::LayerTable[l].Shape.FeatureCount;
        for (long r = c.first; r <= c.last; ++r)
            model::SelectFeature(l, r);
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        std::string wkt;
        for (const Points& line : c.lines) {
            model::SelectFeature(cuts, addFeature(cuts, line));
            wkt += "LINESTRING (" + coordText(line) + ")\n";
        }
        int runs = 0;
        do {
            editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0);
        } while (editing::DividedPolygonCount > 0 && ++runs < 30);
        EXPECT_EQ(editing::DividedPolygonCount, 0);
        EXPECT_LE(runs, 8);
        EXPECT_LT(model::LayerTable[l].Shape.FeatureCount, count + 100);

        model::RecalcLayerExtent(l);
        const std::string out = dir.file("divided.shp");
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        const std::string lines = dir.file("lines.wkt");
        testing_support::writeFileText(lines, wkt);
        int code = 0;
        Oracle o;
        o.text = testing_support::runCommand(
            "/usr/bin/python3 '" VEXIL_SOURCE_DIR "/tests/editing/divided_layer_oracle.py' '" +
                testing_support::testDataDir().string() + "/" + c.file + "' '" + out + "' " +
                std::to_string(c.first) + "-" + std::to_string(c.last) + " '" + lines + "'",
            &code);
        ASSERT_EQ(code, 0) << o.text;
        std::istringstream read(o.text);
        read >> o.ours >> o.expected >> o.invalid >> o.outside >> o.worstArea >> o.worstMatch;
        EXPECT_GT(o.expected, c.last - c.first + 1) << o.text;
        EXPECT_EQ(o.ours, o.expected) << o.text;
        EXPECT_EQ(o.invalid, 0) << o.text;
        EXPECT_EQ(o.outside, 0) << o.text;
        EXPECT_LE(o.worstArea, 1e-9) << o.text;
        EXPECT_LE(o.worstMatch, 1e-9) << o.text;
    }
}

// A chord between two vertices of a tract's hole (Divide Feature from the Edit menu or a command
// file) would turn part of the hole into land: the tract stays as it was, and the refusal names the
// part. Its outer ring still divides.
TEST_F(DivideRealLayersTest, AHoleIsNeverDividedOnItsOwn) {
    const long l = openCopy("shp/NY8_utm18/NY8_utm18.shp");
    const long count = model::LayerTable[l].Shape.FeatureCount;
    const model::ShpFeature before = feature(l, 97);
    ASSERT_EQ(before.NumParts, 2);
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 97, 1),
              "Part 1 of Feature 97 is a hole: divide the polygon across its outer ring");
    EXPECT_EQ(editing::DivideFeatureRefusal(l, 97, 0), "");
    for (auto [a, b] : {std::pair<long, long>{0, 40}, {40, 0}, {10, 60}}) {
        editing::DivideFeatureAtVertex(l, 97, 1, a, b, -1);
        EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count) << a << " " << b;
        EXPECT_EQ(edit_test::featureDifference(feature(l, 97), before), "") << a << " " << b;
    }
    editing::DivideFeatureAtVertex(l, 97, 0, 0, 120, -1);
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 1);
}

} // namespace
} // namespace editing_test
