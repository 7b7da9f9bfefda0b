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
#include "shapefile_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace model;
using namespace testing_support;

namespace {

// ogrinfo's report of a shapefile: its standard output with the parts that a correct round trip
// may change removed (the "INFO: Open of" line names the path, and the layer name the file; the
// Extent line is left out because the layer box is kept rounded to single precision by design, while
// the features' own boxes and every coordinate are compared in full), and its warnings apart. The
// two streams are never merged: where a warning lands among buffered output depends on how many
// bytes came before it, which differs with the length of the path.
struct OgrReport {
    std::string text, warnings;
};

std::string withNamesReplaced(std::string line, const fs::path& shp) {
    for (const std::string& what : {shp.parent_path().string(), shp.stem().string()})
        for (std::size_t at; !what.empty() && (at = line.find(what)) != std::string::npos;)
            line.replace(at, what.size(), "LAYER");
    return line;
}

OgrReport ogrReport(const fs::path& shp) {
    TempDir errors;
    const std::string errorFile = errors.file("stderr.txt");
    int rc = 0;
    std::string text = runCommand("ogrinfo -al -geom=YES '" + shp.string() + "' 2>'" + errorFile + "'", &rc);
    OgrReport report;
    std::ifstream errorStream(errorFile);
    for (std::string line; std::getline(errorStream, line);)
        report.warnings += withNamesReplaced(line, shp) + '\n';
    EXPECT_EQ(rc, 0) << text << report.warnings;
    std::istringstream in(text);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("INFO: Open of", 0) == 0 || line.rfind("Extent:", 0) == 0) continue;
        out << withNamesReplaced(line, shp) << '\n';
    }
    report.text = out.str();
    return report;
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
        // Rings stored unclosed are written back as they were read: GDAL reads and warns of them
        // in the copy as in the input.
        const OgrReport want = ogrReport(reference);
        // A Z record read without an M section is written with "no data" Ms, which GDAL reads as
        // none: the report is the same.
        const OgrReport got = ogrReport(out);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.warnings, want.warnings);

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

// GDAL warns of every ring that does not end where it starts; the warning belongs to the data, and
// the saved copy, whose open ring is written back as it was read, reads with the same warning. The
// open ring comes after more than a pipe buffer's worth of output, from a folder whose name is
// longer than the saved copy's.
TEST_F(ShapefileRoundTrip, WarningsAreComparedApartFromTheReport) {
    namespace sb = shapefile_bytes;
    std::vector<sb::Bytes> records;
    for (int k = 0; k < 80; ++k) {
        const double x = k * 20;
        records.push_back(
            sb::multiPart(5, {x, 0, x + 10, 10}, {0}, 5, {x, 0, x, 10, x + 10, 10, x + 10, 0, x, 0}));
    }
    records.push_back(sb::multiPart(5, {0, 20, 10, 30}, {0}, 4, {0, 20, 0, 30, 10, 30, 10, 20}));
    const sb::Pair pair = sb::pair(5, records, {0, 0, 1590, 30});
    TempDir dir;
    const fs::path folder = dir.path() / "a-folder-name-longer-than-the-saved-copies-one";
    fs::create_directories(folder);
    writeFileBytes(folder / "unclosed.shp", pair.shp);
    writeFileBytes(folder / "unclosed.shx", pair.shx);
    ASSERT_NE(ogrReport(folder / "unclosed.shp").warnings.find("Non closed ring"), std::string::npos);
    roundTrip(folder / "unclosed.shp");
}

// A polygon with a hole whose two rings are stored unclosed, and no companion file: the saved copy
// keeps both rings as they were read, byte for byte.
TEST_F(ShapefileRoundTrip, RingsStoredUnclosedAreSavedAsTheyWereRead) {
    namespace sb = shapefile_bytes;
    const std::vector<sb::Bytes> records{
        sb::multiPart(5, {0, 0, 10, 10}, {0, 4}, 8, {0, 0, 0, 10, 10, 10, 10, 0, 2, 2, 8, 2, 8, 8, 2, 8}),
        sb::multiPart(5, {20, 0, 30, 10}, {0}, 5, {20, 0, 20, 10, 30, 10, 30, 0, 20, 0}),
    };
    const sb::Pair pair = sb::pair(5, records, {0, 0, 30, 10});
    TempDir dir;
    writeFileBytes(dir.path() / "coast.shp", pair.shp);
    writeFileBytes(dir.path() / "coast.shx", pair.shx);
    ASSERT_NE(ogrReport(dir.path() / "coast.shp").warnings.find("Non closed ring"), std::string::npos);
    roundTrip(dir.path() / "coast.shp");
    ClearLayerRecord(1);
    OpenShapeLayer(1, (dir.path() / "coast.shp").string());
    LayerTable[1].LoadState = LayerShapeLoaded;
    SaveShapeLayer(1, (dir.path() / "copy.shp").string());
    EXPECT_EQ(readFileBytes(dir.path() / "copy.shp"), readFileBytes(dir.path() / "coast.shp"));
}
