// The DXF reader and writer against independent readers: drawings written by ezdxf are imported and
// compared with what ezdxf reads from them; layers are exported and the files audited by ezdxf and
// read back by GDAL's DXF driver, against what pyshp reads from the source shapefile.
#include "exchange_fixture.h"

#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "model/layer_lifecycle.h"
#include "model/shape_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace exchange_test {
namespace {

const std::string Oracle = std::string(VEXIL_SOURCE_DIR) + "/tests/exchange/dxf_oracle.py";

std::string oracle(const std::string& args, int& exitCode) {
    return testing_support::runCommand("/usr/bin/python3 " + Oracle + " " + args + " 2>&1", &exitCode);
}

TEST_F(DxfFixture, ImportEqualsWhatEzdxfReads) {
    int code = 0;
    const std::string made = oracle("make " + dir.path().string(), code);
    ASSERT_EQ(code, 0) << made;
    std::istringstream names(made);
    int fixtures = 0;
    for (std::string dxf; std::getline(names, dxf);) {
        SCOPED_TRACE(dxf);
        ++fixtures;
        exchange::ImportDxfToShape(dxf, model::ShapeTypeCode::PolyLineZ, &panel);
        ASSERT_EQ(exchange::DxfImportFailed, 0) << view::MessageLogText();
        const std::string shp = model::ChangeFileExt(dxf, "shp");
        const std::string out = oracle("import " + dxf + " " + shp, code);
        EXPECT_EQ(code, 0) << out;
    }
    EXPECT_EQ(fixtures, 4);
}

} // namespace
} // namespace exchange_test

namespace exchange_test {
namespace {

// Real drawings from two Debian packages (scripts/install-deps.sh --test installs them): every
// drawing of openscad-testing-data's test set and every 25th symbol of librecad-data's library.
TEST_F(DxfFixture, RealDrawingsEqualWhatEzdxfReads) {
    namespace fs = std::filesystem;
    std::vector<fs::path> drawings;
    auto collect = [&](const fs::path& root, std::size_t every) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".dxf") found.push_back(it->path());
        std::sort(found.begin(), found.end());
        for (std::size_t i = 0; i < found.size(); i += every)
            drawings.push_back(found[i]);
    };
    collect("/usr/share/openscad/testdata/dxf", 1);
    collect("/usr/share/librecad/library", 25);
    if (drawings.size() < 40) GTEST_SKIP() << "openscad-testing-data and librecad-data are not installed";
    std::string pairs;
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        SCOPED_TRACE(drawings[i].string());
        const std::string copy = dir.file("d" + std::to_string(i) + ".dxf");
        fs::copy_file(drawings[i], copy);
        exchange::ImportDxfToShape(copy, model::ShapeTypeCode::PolyLineZ, nullptr);
        ASSERT_EQ(exchange::DxfImportFailed, 0) << view::MessageLogText();
        pairs += " " + copy + " " + model::ChangeFileExt(copy, "shp");
    }
    int code = 0;
    const std::string out = oracle("import" + pairs, code);
    EXPECT_EQ(code, 0) << out;
    std::printf("%zu drawings: %s", drawings.size(), out.c_str());
}

} // namespace
} // namespace exchange_test
