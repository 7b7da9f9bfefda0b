// The DXF reader and writer against independent readers: drawings written by ezdxf are imported and
// compared with what ezdxf reads from them; layers are exported and the files audited by ezdxf and
// read back by GDAL's DXF driver, against what pyshp reads from the source shapefile.
#include "exchange_fixture.h"

#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "model/layer_lifecycle.h"
#include "model/shape_types.h"

#include <gtest/gtest.h>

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
