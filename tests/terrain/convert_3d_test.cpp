// 2D to 3D: heights against scipy's linear interpolation (0 outside the surface), the grid lookup
// against the plain scan, the type rule, the copied table, the same layer as source and height
// layer, an empty choice and a stop.
#include "contour_fixture.h"

#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "terrain/convert_3d.h"

#include <cmath>

namespace surface_test {
namespace {

// Each test makes a height layer and a source layer on disk, loads them, converts the source into
// a new file and reads that file back with tools independent of the converter.
class Convert3DTest : public ContourFixture {
protected:
    // Make3DShapeFile has to run first: it creates the output that Convert2DTo3D then fills at the
    // same path. With sourceCriteria 1 the tests get all source features, with 2 only the selected
    // ones.
    void convert(long height, long source, const std::string& path, int method, long sourceCriteria = 1) {
        terrain::Make3DShapeFile(source, path);
        // ASSERT leaves this helper only, not the test that called it, so after a failure here the
        // test still goes on to read the output.
        ASSERT_EQ(model::ShpIOError, 0);
        ASSERT_EQ(model::DbfError, 0);
        terrain::Convert2DTo3D(height, 1, 0, source, sourceCriteria, path, method, form);
    }
    // Writes a line layer through the oracle script, loads it and returns its layer number. Only x
    // and y go into the JSON, so the z of the given vertices is dropped. The new layer is taken to
    // be the last one, which is why LayerCount serves as its number.
    long writeLines(const std::string& name, long type, const std::vector<std::vector<Xyz>>& lines) {
        std::ostringstream json;
        // 17 significant digits bring a double back unchanged from text. The exact comparisons of
        // x and y in the tests depend on it.
        json.precision(17);
        json << "{\"features\": [";
        for (std::size_t f = 0; f < lines.size(); ++f) {
            json << (f ? "," : "") << "[";
            for (std::size_t k = 0; k < lines[f].size(); ++k)
                json << (k ? "," : "") << "[" << lines[f][k].x << "," << lines[f][k].y << "]";
            json << "]";
        }
        json << "], \"field\": [";
        for (std::size_t f = 0; f < lines.size(); ++f)
            json << (f ? "," : "") << "\"line" << f + 1 << "\"";
        json << "]}";
        const std::string path = dir.file(name);
        contourOracle("write-lines " + path + " " + std::to_string(type), json.str());
        model::AddLayerFromFile(path);
        EXPECT_EQ(model::LayerLoadResult, 0);
        return model::LayerCount;
    }
};

TEST_F(Convert3DTest, HeightsAreScipysLinearInterpolationAndZeroOutside) {
    const std::vector<Xyz> points = randomPoints(31, 80, 100, false);
    const long height = addPointLayer("heights.shp", points);
    // Lines reaching beyond the surface, and one through the height points and their midpoints
    // (corners and edges of the triangles).
    std::vector<std::vector<Xyz>> lines;
    const std::vector<Xyz> wide = randomPoints(32, 60, 140, false);
    // Cuts the points into lines of six vertices. An incomplete group at the end is left out, so
    // 14 points would give two lines. Adding to k instead of subtracting from size() keeps the
    // unsigned test right for fewer than six points.
    for (std::size_t k = 0; k + 6 <= wide.size(); k += 6)
        lines.push_back({wide.begin() + static_cast<long>(k), wide.begin() + static_cast<long>(k + 6)});
    // The shift is made in place before the lines are written, so lines also holds the coordinates
    // the output must show.
    for (std::vector<Xyz>& line : lines)
        for (Xyz& p : line) {
            p.x -= 20;
            p.y -= 20;
        }
    std::vector<Xyz> through;
    // k runs from 0 to 18, which gives 19 points and 19 midpoints, 38 vertices in all. Point 19 is
    // used for the last midpoint only.
    for (std::size_t k = 0; k + 1 < 20; ++k) {
        through.push_back(points[k]);
        through.push_back({(points[k].x + points[k + 1].x) / 2, (points[k].y + points[k + 1].y) / 2, 0});
    }
    lines.push_back(through);
    // Type 23 is a polyline with measures, so the output must become type 13, the polyline with Z.
    const long source = writeLines("lines.shp", 23, lines);

    const std::string out = dir.file("draped.shp");
    convert(height, source, out, terrain::MethodDelaunay);
    EXPECT_EQ(panel.status, std::to_string(lines.size()) +
                                " Feature(s) have been converted to 3D Successfully in Layer draped.shp");
    const ShapeRead read = readShape(out);
    EXPECT_EQ(read.type, 13);
    // The loops below index lines by the features read, so a different count must end the test
    // here.
    ASSERT_EQ(read.features.size(), lines.size());

    // The queries are the coordinates read back from the output, in file order. The oracle
    // therefore interpolates exactly where the converter did and answers with one word per vertex.
    std::ostringstream json;
    json.precision(17);
    json << "{\"points\": [";
    for (std::size_t k = 0; k < points.size(); ++k)
        json << (k ? "," : "") << "[" << points[k].x << "," << points[k].y << "," << points[k].z << "]";
    json << "], \"queries\": [";
    // The queries form one flat list, so the flag runs on across features and must not start again
    // with each of them.
    bool first = true;
    for (const auto& f : read.features)
        for (const Xyz& v : f) {
            json << (first ? "" : ",") << "[" << v.x << "," << v.y << "]";
            first = false;
        }
    json << "]}";
    std::istringstream expected(oracle("interp", json.str()));
    int outside = 0;
    // Walks the vertices in the order the queries were written, since the answers carry no index.
    // If the answers run out, text stays empty and std::stod throws, which fails the test.
    for (std::size_t f = 0; f < read.features.size(); ++f)
        for (std::size_t k = 0; k < read.features[f].size(); ++k) {
            const Xyz& v = read.features[f][k];
            EXPECT_EQ(v.x, lines[f][k].x);
            EXPECT_EQ(v.y, lines[f][k].y);
            std::string text;
            expected >> text;
            if (text == "nan") {
                ++outside;
                EXPECT_EQ(v.z, 0) << v.x << " " << v.y;
            } else {
                EXPECT_NEAR(v.z, std::stod(text), 1e-3) << v.x << " " << v.y;
            }
        }
    // Without this check the test could pass with no vertex outside the surface, leaving the zero
    // rule untried.
    EXPECT_GT(outside, 3);
    // M values are 0; the table is the source's.
    const std::string m = contourOracle("read-m " + out);
    // This is a plain text search, so a printed measure such as 17.0 would fail it too.
    EXPECT_EQ(m.find("7.0"), std::string::npos) << m;
    const std::string info = testing_support::runCommand("ogrinfo -al " + out);
    EXPECT_NE(info.find("NAME: String (20.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("VALUE: Real (10.2)"), std::string::npos) << info;
    EXPECT_NE(info.find("NAME (String) = line3"), std::string::npos) << info;
    EXPECT_NE(info.find("VALUE (Real) = 2.25"), std::string::npos) << info;

    // The plain scan over all triangles finds the same triangles.
    const std::string plain = dir.file("plain.shp");
    // Set only after the first output is complete, so the two files come from the two ways of
    // searching. Comparing the bytes covers headers and record lengths as well as heights.
    terrain::SurfaceLiteralScans = true;
    convert(height, source, plain, terrain::MethodDelaunay);
    EXPECT_EQ(testing_support::readFileBytes(plain), testing_support::readFileBytes(out));
}

// The last digit is the kind of shape and the output is that digit plus 10: 8, 18 and 28 all give
// 18. Type 31, the multipatch, is refused although it ends in 1.
TEST_F(Convert3DTest, TypeRule) {
    const struct {
        long source, output;
        bool converted;
    } cases[] = {{1, 11, true},  {3, 13, true},  {5, 15, true},  {8, 18, true},  {11, 11, true},
                 {13, 13, true}, {15, 15, true}, {18, 18, true}, {21, 11, true}, {23, 13, true},
                 {25, 15, true}, {28, 18, true}, {31, 0, false}, {99, 0, false}, {100, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(terrain::CanConvertTo3D(c.source), c.converted);
        // The output 0 in the refused rows is a filler that is never compared.
        if (c.converted) {
            EXPECT_EQ(terrain::ShapeType3D(c.source), c.output);
        }
    }
}

TEST_F(Convert3DTest, SameLayerAsSourceAndHeightAndAnEmptyChoice) {
    const std::vector<Xyz> points = randomPoints(41, 30, 50, false);
    const long l = addPointLayer("self.shp", points);
    const std::string out = dir.file("self3d.shp");
    convert(l, l, out, terrain::MethodDelaunay);
    const ShapeRead read = readShape(out);
    EXPECT_EQ(read.type, 11);
    ASSERT_EQ(read.features.size(), points.size());
    // Each query falls on a corner of the triangles, so the result must be that point's own
    // height, here rounded to single precision.
    for (std::size_t k = 0; k < points.size(); ++k)
        EXPECT_NEAR(read.features[k][0].z, static_cast<float>(points[k].z), 5e-4);
    // One layer plays both roles, so the release at the end must leave it free even though it was
    // used twice.
    EXPECT_FALSE(model::IsLayerBusy(l));

    // Only selected features, and none is selected: an empty layer with the source's table.
    const std::string none = dir.file("none.shp");
    convert(l, l, none, terrain::MethodDelaunay, 2);
    EXPECT_TRUE(readShape(none).features.empty());
    EXPECT_EQ(panel.status, "0 Feature(s) have been converted to 3D Successfully in Layer none.shp");
    const std::string info = testing_support::runCommand("ogrinfo -al " + none);
    EXPECT_NE(info.find("H: String (20.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: 0"), std::string::npos) << info;
}

TEST_F(Convert3DTest, StopKeepsWhatWasConvertedAndNamesTheSourceLayer) {
    const long height = addPointLayer("h.shp", randomPoints(51, 40, 100, false));
    const long source = writeLines("src.shp", 3,
                                   {{{1, 1, 0}, {50, 50, 0}},
                                    {{2, 2, 0}, {60, 60, 0}, {70, 20, 0}},
                                    {{5, 5, 0}, {9, 9, 0}},
                                    {{3, 3, 0}, {8, 8, 0}}});
    // Counts the events seen while the status names the second feature. The second such event asks
    // for the stop, when two of that feature's three vertices are written.
    int converting = 0;
    platform::setDoEventsHook([&] {
        // rfind from position 0 tests the start of the text only, so "12 Feature(s)" would not
        // match.
        if (panel.status.rfind("2 Feature(s)", 0) == 0 && ++converting == 2)
            terrain::SurfaceState.SurfaceStop = true;
    });
    const std::string out = dir.file("part.shp");
    convert(height, source, out, terrain::MethodDelaunay);
    // The hook refers to the local counter, so it must be gone before the test returns.
    platform::setDoEventsHook({});
    EXPECT_TRUE(logHas(
        " *** Converting 2D to 3D Height Surface(s) Analysis in Layer src.shp has been terminated *** "))
        << view::MessageLogText();
    const ShapeRead read = readShape(out);
    // Features three and four are missing, yet the file reads normally, so a stopped run still has
    // to finish its output properly.
    ASSERT_EQ(read.features.size(), 2u);
    EXPECT_EQ(read.features[1].size(), 2u); // the feature in hand keeps the vertices written
    EXPECT_EQ(panel.status, "2 Feature(s) have been converted to 3D Successfully in Layer part.shp");
    // A stop has to release both layers and the module's busy flag, just as a normal end does.
    EXPECT_FALSE(model::IsLayerBusy(source));
    EXPECT_FALSE(model::IsLayerBusy(height));
    EXPECT_FALSE(terrain::SurfaceState.SurfaceBusy);
}

} // namespace
} // namespace surface_test
