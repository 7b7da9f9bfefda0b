// The TIN layer builder: the files as pyshp and ogrinfo read them, geographic layers, reloading as
// triangles, stops and refused output paths.
#include "surface_fixture.h"

#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/shape_layer_files.h"
#include "terrain/tin_builder.h"

namespace surface_test {
namespace {

using TinBuilderTest = SurfaceFixture;

// One polygon read back from the file, with its vertices in file order. The closing vertex is
// kept, so a triangle has four entries here.
struct Feature {
    std::vector<Xyz> ring;
};

// pyshp's reading: the shape type and each feature's vertices.
std::pair<int, std::vector<Feature>> readTin(SurfaceFixture& f, const std::string& path,
                                             const std::function<std::string(const std::string&)>& run) {
    (void)f;
    // The reader's text has the shape type on its first line and then one line per feature, with
    // vertices parted by semicolons and the three coordinates by blanks.
    std::istringstream in(run("read " + path));
    int type = 0;
    in >> type;
    std::string line;
    // Extracting the type leaves the end of its line unread. Without this call the loop below
    // would take that remainder as a first feature with an empty ring, and each feature number
    // would be off by one.
    std::getline(in, line);
    std::vector<Feature> out;
    while (std::getline(in, line)) {
        Feature feature;
        std::istringstream v(line);
        std::string vertex;
        while (std::getline(v, vertex, ';')) {
            std::istringstream xyz(vertex);
            Xyz p;
            xyz >> p.x >> p.y >> p.z;
            feature.ring.push_back(p);
        }
        out.push_back(feature);
    }
    return {type, out};
}

class TinBuilderFixture : public SurfaceFixture {
protected:
    // Hands the fixture's oracle to the reader as a callable; the file is named in the arguments,
    // so the oracle's input text stays empty.
    std::pair<int, std::vector<Feature>> read(const std::string& path) {
        return readTin(*this, path, [this](const std::string& args) { return oracle(args, ""); });
    }
    // The triangles the stages make, as the corners' map coordinates.
    std::vector<std::vector<Xyz>> stageTriangles(long layer, int method) {
        runStages(layer, method);
        const std::vector<Xyz> pts = loadedPoints();
        std::vector<std::vector<Xyz>> out;
        // Triples number the points from 1 while pts starts at 0, hence the subtraction: the
        // triple {1, 2, 4} takes pts[0], pts[1] and pts[3].
        for (const Triple& t : triangles())
            out.push_back({pts[static_cast<std::size_t>(t[0] - 1)], pts[static_cast<std::size_t>(t[1] - 1)],
                           pts[static_cast<std::size_t>(t[2] - 1)]});
        // The corners are already copied by value, so the shared lists can go before a caller runs
        // the builder on the same layer.
        terrain::ReleaseSurfaceLists();
        return out;
    }
    // The file must be made before the surface is built into it. A failed ASSERT leaves only this
    // helper, not the calling test, so the builder is skipped and the test goes on to its own
    // checks.
    void build(long layer, const std::string& path, int method) {
        terrain::MakeTinShapeFile(path);
        ASSERT_EQ(model::ShpIOError, 0);
        ASSERT_EQ(model::DbfError, 0);
        terrain::BuildTinSurfaceLayer(layer, 1, 0, path, method, form);
    }
};

TEST_F(TinBuilderFixture, FeatureKIsTriangleKAsPyshpAndOgrinfoReadIt) {
    // The stages are run directly first to get the expected triangles. The builder then works on
    // the same layer with the same method, so feature k can be compared with triangle k by
    // position, not merely as a set.
    const long l = addPointLayer("hills.shp", randomPoints(4, 40, 500, false));
    const std::vector<std::vector<Xyz>> expected = stageTriangles(l, terrain::MethodDelaunay);
    const std::string out = dir.file("tin.shp");
    build(l, out, terrain::MethodDelaunay);
    EXPECT_EQ(panel.status, std::to_string(expected.size()) +
                                " Tin Surface(s) have been Built Successfully in Layer tin.shp");
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(terrain::SurfaceState.SurfaceBusy);

    const auto [type, features] = read(out);
    // Type 15 is PolygonZ in the shapefile format, so the heights travel with the vertices.
    EXPECT_EQ(type, 15);
    // Fatal on a mismatch, because the loop indexes expected with the feature's number.
    ASSERT_EQ(features.size(), expected.size());
    for (std::size_t k = 0; k < features.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const std::vector<Xyz>& ring = features[k].ring;
        ASSERT_EQ(ring.size(), 4u);
        for (std::size_t c = 0; c < 4; ++c) {
            // The remainder closes the ring: vertices 0, 1 and 2 match the three corners, and
            // vertex 3 must repeat corner 0. Equality is exact because the coordinates are
            // expected back without any rounding.
            const Xyz& want = expected[k][c % 3];
            EXPECT_EQ(ring[c].x, want.x);
            EXPECT_EQ(ring[c].y, want.y);
            EXPECT_EQ(ring[c].z, want.z);
        }
    }
    const std::string info = testing_support::runCommand("ogrinfo -al " + out);
    EXPECT_NE(info.find("ID: String (10.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("AverageZ: Real (13.3)"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: " + std::to_string(expected.size())), std::string::npos) << info;
    // The attribute is the plain mean of the three corner heights, printed to the three decimals
    // of the field. Corner heights 1, 2 and 4 would read 2.333.
    const double mean = (expected[0][0].z + expected[0][1].z + expected[0][2].z) / 3;
    char line[64];
    std::snprintf(line, sizeof line, "AverageZ (Real) = %.3f", mean);
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    // IDs are stored as text and count from 1, like the triangles.
    EXPECT_NE(info.find("ID (String) = 1\n"), std::string::npos) << info;

    // Reloaded and used as its own triangles: the same triangles in the same order.
    model::AddLayerFromFile(out);
    ASSERT_EQ(model::LayerLoadResult, 0);
    // The layer just added has the highest number, so LayerCount names it.
    const std::vector<std::vector<Xyz>> again =
        stageTriangles(model::LayerCount, terrain::MethodLayerTriangles);
    ASSERT_EQ(again.size(), expected.size());
    for (std::size_t k = 0; k < again.size(); ++k)
        for (std::size_t c = 0; c < 3; ++c) {
            // Only the plan position is compared after reloading; the heights were checked on the
            // file above.
            EXPECT_EQ(again[k][c].x, expected[k][c].x);
            EXPECT_EQ(again[k][c].y, expected[k][c].y);
        }
}

TEST_F(TinBuilderFixture, GeographicLayerReturnsToItsOwnCoordinates) {
    std::vector<Xyz> points = randomPoints(9, 25, 1, false);
    // Moves the points to degree-like values: an x of 0.4 becomes 10.2 and a y of 0.4 becomes
    // 50.2.
    for (Xyz& p : points) {
        p.x = 10 + p.x * 0.5;
        p.y = 50 + p.y * 0.5;
    }
    const long l = addPointLayer("geo.shp", points);
    const std::string out = dir.file("geotin.shp");
    build(l, out, terrain::MethodDelaunay);
    const auto [type, features] = read(out);
    // With no features the loops below would check nothing and the test would pass.
    ASSERT_FALSE(features.empty());
    for (const Feature& f : features)
        for (const Xyz& v : f.ring) {
            // A vertex counts as known if it lies on some input point in plan. The small tolerance
            // leaves room for rounding when coordinates are scaled and brought back.
            const bool known = std::any_of(points.begin(), points.end(), [&](const Xyz& p) {
                return std::abs(p.x - v.x) < 1e-12 && std::abs(p.y - v.y) < 1e-12;
            });
            EXPECT_TRUE(known) << v.x << " " << v.y;
        }
}

TEST_F(TinBuilderFixture, StopSavesWhatWasMadeWithTheNotice) {
    // The stop comes at the first yield of the triangulation. Delaunay then empties its lists: an
    // empty layer; the matrix method does not read the stop: the writing loop writes one triangle.
    const std::vector<Xyz> grid = gridPoints(4, 4, 10, 2);
    // The number of features a stopped run should leave, for each method.
    struct Case {
        int method;
        std::size_t features;
    } cases[] = {{terrain::MethodDelaunay, 0}, {terrain::MethodMatrix, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        view::ClearMessageLog();
        // The hook of the pass before sets this flag, so each case clears it before its own run.
        terrain::SurfaceState.SurfaceStop = false;
        const long l = addPointLayer("grid" + std::to_string(c.method) + ".shp", grid);
        // The status text limits the stop to the building phase; yields under any other status
        // pass without effect.
        platform::setDoEventsHook([this] {
            if (panel.status == "Building Tin Surface(s)") terrain::SurfaceState.SurfaceStop = true;
        });
        const std::string out = dir.file("stopped" + std::to_string(c.method) + ".shp");
        build(l, out, c.method);
        // Removed right after the run, as the hook captures this fixture. The line is reached even
        // when an ASSERT inside build fails.
        platform::setDoEventsHook({});
        EXPECT_TRUE(logHas(" *** Building Tin Surface(s) in Layer " + model::LayerTable[l].Name +
                           " has been terminated *** "))
            << view::MessageLogText();
        // A stopped run must still leave a file that can be read, with a feature count that agrees
        // with the status text below.
        EXPECT_EQ(read(out).second.size(), c.features);
        EXPECT_EQ(panel.status, std::to_string(c.features) +
                                    " Tin Surface(s) have been Built Successfully in Layer stopped" +
                                    std::to_string(c.method) + ".shp");
    }
}

TEST_F(TinBuilderFixture, OutputOverALoadedLayerIsRefused) {
    const long l = addPointLayer("keep.shp", randomPoints(2, 10, 100, false));
    // Taken before the call, so that the last check can show the layer's .shp file unchanged byte
    // for byte.
    const std::vector<std::uint8_t> before = testing_support::readFileBytes(model::LayerTable[l].Path);
    terrain::MakeTinShapeFile(model::LayerTable[l].Path);
    // Both codes must report the refusal; they are the same two that build() asserts on before it
    // goes on to the builder.
    EXPECT_NE(model::ShpIOError, 0);
    EXPECT_NE(model::DbfError, 0);
    EXPECT_EQ(testing_support::readFileBytes(model::LayerTable[l].Path), before);
}

} // namespace
} // namespace surface_test
