// Round trips through the reader and the writer, judged by GDAL: a layer opened and saved under a
// new name must show ogrinfo exactly what the original shows (with the table and .prj copied
// beside it), and saving it twice must give the same bytes. The fixtures come from independent
// writers (tests/data/shp/README.md), the real layers in its subfolders, and, when the
// environment names one, every .shp below the folder VEXIL_TEST_CORPUS.
#include "../support/test_support.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace model;
using namespace testing_support;

namespace {

// ogrinfo's report of a shapefile with the parts that a correct round trip may change removed: the
// "INFO: Open of" line names the path, and the layer name the file. The Extent line is left out
// because the layer box is kept rounded to single precision by design; the features' own boxes and
// every coordinate are compared in full.
std::string ogrReport(const fs::path& shp) {
    int rc = 0;
    std::string text = runCommand("ogrinfo -al -geom=YES '" + shp.string() + "' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << text;
    std::istringstream in(text);
    std::ostringstream out;
    const std::string name = shp.stem().string();
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("INFO: Open of", 0) == 0 || line.rfind("Extent:", 0) == 0) continue;
        for (std::size_t at; (at = line.find(name)) != std::string::npos;)
            line.replace(at, name.size(), "LAYER");
        out << line << '\n';
    }
    return out.str();
}

// A Z record read without an M section is written with one (M = 0): GDAL then reports the
// geometry with M. For an input without M, the output's M values must all be 0 and are dropped.
std::string withoutZeroM(const std::string& report) {
    static const std::regex measured("Geometry: 3D Measured ");
    static const std::regex zm(" ZM \\(");
    static const std::regex zeroM("(\\(|,)([^ ,()]+ [^ ,()]+ [^ ,()]+) 0(?=[,)])");
    std::string s = std::regex_replace(report, measured, "Geometry: 3D ");
    s = std::regex_replace(s, zm, " Z (");
    return std::regex_replace(s, zeroM, "$1$2");
}

void copySiblings(const fs::path& from, const fs::path& toShp) {
    for (const char* ext : {".dbf", ".prj", ".cpg"}) {
        fs::path s = from;
        s.replace_extension(ext);
        fs::path t = toShp;
        t.replace_extension(ext);
        if (fs::exists(s)) fs::copy_file(s, t, fs::copy_options::overwrite_existing);
    }
}

class ShapefileRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ClearShapeLayerFiles();
        ClearFileServices();
        ClearLayerTable();
        InitSelBitMasks();
        LayerCount = 1;
        ResizeLayerTable();
        ClearLayerRecord(1);
        ASSERT_TRUE(haveTool("ogrinfo")) << "ogrinfo (gdal-bin) is required";
    }

    // Opens source, saves it as out/<name>.shp and again as twice/<name>.shp, and compares.
    void roundTrip(const fs::path& source) {
        SCOPED_TRACE(source.string());
        TempDir dir;
        fs::create_directories(dir.path() / "out");
        fs::create_directories(dir.path() / "twice");
        const fs::path out = dir.path() / "out" / source.filename();
        const fs::path twice = dir.path() / "twice" / source.filename();

        ClearLayerRecord(1);
        OpenShapeLayer(1, source.string());
        ASSERT_EQ(ShpIOError, 0);
        LayerTable[1].LoadState = LayerShapeLoaded;
        SaveShapeLayer(1, out.string());
        ASSERT_EQ(ShpIOError, 0);
        SaveShapeLayer(1, twice.string());
        ASSERT_EQ(ShpIOError, 0);
        EXPECT_FALSE(LayerTable[1].Shape.ShpOpen || LayerTable[1].Shape.ShxOpen);
        copySiblings(source, out);

        // Where GDAL refuses the input as it stands, a companion file says what it must see.
        fs::path expected = source;
        expected.replace_filename(source.stem().string() + "_expected.shp");
        const fs::path reference = fs::exists(expected) ? expected : source;
        const std::string want = ogrReport(reference);
        std::string got = ogrReport(out);
        if (want.find(" ZM (") == std::string::npos && want.find("Measured") == std::string::npos)
            got = withoutZeroM(got);
        EXPECT_EQ(got, want);

        for (const char* ext : {".shp", ".shx"}) {
            fs::path a = out, b = twice;
            a.replace_extension(ext);
            b.replace_extension(ext);
            EXPECT_EQ(readFileBytes(a), readFileBytes(b)) << ext << " differs between two saves";
        }
    }
};

std::vector<fs::path> shapefilesBelow(const fs::path& root) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (it->is_regular_file() && ext == ".shp" &&
            it->path().stem().string().find("_expected") == std::string::npos)
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// The project's own fixtures (the files directly in tests/data/shp; the real layers in its subfolders
// have the next test), and every .shp below VEXIL_TEST_CORPUS when it is set.
TEST_F(ShapefileRoundTrip, FixturesAndCorpusSurviveOpenAndSave) {
    const fs::path fixtures = testDataDir() / "shp";
    auto files = shapefilesBelow(fixtures);
    std::erase_if(files, [&](const fs::path& f) { return f.parent_path() != fixtures; });
    ASSERT_GE(files.size(), 30u);
    if (const char* corpus = std::getenv("VEXIL_TEST_CORPUS"); corpus && *corpus) {
        auto more = shapefilesBelow(corpus);
        EXPECT_FALSE(more.empty()) << "no .shp below " << corpus;
        files.insert(files.end(), more.begin(), more.end());
    }
    for (const auto& f : files)
        roundTrip(f);
}

TEST_F(ShapefileRoundTrip, RealFilesSurviveOpenAndSave) {
    const fs::path fixtures = testDataDir() / "shp";
    auto files = shapefilesBelow(fixtures);
    std::erase_if(files, [&](const fs::path& f) { return f.parent_path() == fixtures; });
    ASSERT_GE(files.size(), 20u);
    for (const auto& f : files)
        roundTrip(f);
}
