// Polygons divided with "Apply Buffer" on a real layer (the Luxembourg communes), re-divided until a
// run divides nothing, checked against the original file by shapely: every record keeps a valid
// piece, no piece reaches beyond the polygon it was cut from, and away from the cut the outline keeps
// every vertex.
#include "editing_fixture.h"

#include "editing/divide_layer.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace editing_test {
namespace {

class DivideBufferTest : public FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        model::ClearFileServices();
    }
};

TEST_F(DivideBufferTest, BufferedPiecesStayInsideTheirPolygonAndNoRecordIsEmptied) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const std::string original = (testing_support::testDataDir() / "shp/lux/lux.shp").string();
    using Line = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        std::vector<Line> lines;
        double buffer; // degrees
    } cases[] = {
        // The corner where a commune's outline meets the cut within the buffer: its vertex would
        // be re-joined beyond the outline's short edge.
        {"one meridian, narrow buffer", {{{6.0, 49.4}, {6.0, 50.2}}}, 0.001},
        // Slivers narrower than the buffer: their record would be emptied.
        {"two meridians", {{{6.1, 49.4}, {6.1, 50.2}}, {{6.3, 49.4}, {6.3, 50.2}}}, 0.01},
        {"a meridian and a slanting line", {{{6.0, 49.4}, {6.0, 50.2}}, {{5.7, 49.8}, {6.6, 49.85}}}, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::TempDir caseDir;
        const std::string copy = caseDir.copyIn(original);
        model::AddLayerFromFile(copy);
        ASSERT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        const long count = model::LayerTable[l].Shape.FeatureCount;
        const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
        for (const Line& line : c.lines)
            model::SelectFeature(cuts, addFeature(cuts, line));
        int runs = 0;
        do {
            editing::DividePolygonsOnLayer(l, cuts, 1, nullptr, c.buffer);
        } while (editing::DividedPolygonCount > 0 && ++runs < 10);
        EXPECT_EQ(editing::DividedPolygonCount, 0);
        const long made = model::LayerTable[l].Shape.FeatureCount - count;
        EXPECT_GT(made, 0);
        model::RecalcLayerExtent(l);
        const std::string out = caseDir.file("divided.shp");
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        int code = 0;
        std::ostringstream multi;
        multi.precision(17);
        multi << "MULTILINESTRING (";
        for (std::size_t k = 0; k < c.lines.size(); ++k)
            multi << (k ? ", (" : "(") << coordText(c.lines[k]) << ")";
        multi << ")";
        const std::string text = testing_support::runCommand(
            "/usr/bin/python3 '" VEXIL_SOURCE_DIR "/tests/editing/buffered_divide_oracle.py' '" + original +
                "' '" + out + "' '" + multi.str() + "' " + std::to_string(c.buffer),
            &code);
        ASSERT_EQ(code, 0) << text;
        std::istringstream read(text);
        long records = 0, nulls = -1, invalid = -1;
        double farthest = -1;
        long lost = -1;
        read >> records >> nulls >> invalid >> farthest >> lost;
        EXPECT_EQ(records, count + made) << text;
        EXPECT_EQ(nulls, 0) << text;
        EXPECT_EQ(invalid, 0) << text;
        EXPECT_LE(farthest, 1e-9) << text;
        // Away from the cut the outline keeps every vertex.
        EXPECT_EQ(lost, 0) << text;
        for (long r = 1; r <= count + made; ++r)
            EXPECT_NE(feature(l, r).ShapeType, 0) << "record " << r;
    }
}

// Columbus neighbourhood 2 cut by a line across it and a stub from its west side that ends within
// the buffer of that line: the buffer parts the west piece in two, and each part is a record of its
// own, so that no record lies on both sides of a cutting line.
TEST_F(DivideBufferTest, APieceTheBufferPartsIsTwoRecords) {
    const testing_support::TempDir caseDir;
    model::AddLayerFromFile(caseDir.copyIn(testing_support::testDataDir() / "shp/columbus/columbus.shp"));
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long l = model::LayerCount;
    const long count = model::LayerTable[l].Shape.FeatureCount;
    model::SelectFeature(l, 2);
    const long cuts = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");
    model::SelectFeature(cuts,
                         addFeatureParts(cuts, {{{8.3, 13.6}, {8.3, 14.4}}, {{7.8, 14.0}, {8.25, 14.0}}}));
    int runs = 0;
    do {
        editing::DividePolygonsOnLayer(l, cuts, 2, nullptr, 0.04);
    } while (editing::DividedPolygonCount > 0 && ++runs < 10);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, count + 2);
    int west = 0, south = 0;
    for (long r : {2L, count + 1, count + 2}) {
        const model::ShpFeature& piece = feature(l, r);
        ASSERT_EQ(piece.NumParts, 1) << "record " << r;
        west += piece.Xmax < 8.3;
        south += piece.Ymax < 14.0;
    }
    EXPECT_EQ(west, 2);
    EXPECT_EQ(south, 1);
}

} // namespace
} // namespace editing_test
