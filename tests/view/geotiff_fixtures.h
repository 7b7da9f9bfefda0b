#pragma once
// GeoTIFF fixtures made at test time by gdal_translate from the Luxembourg height raster of the
// test data (95 x 90, Int16, LZW-compressed there): uncompressed copies in one strip and in
// several strips, and the negative cases the own reader must refuse.
#include "../support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace view_testing {

inline std::string heightRasterSource() {
    return (testing_support::testDataDir() / "raster" / "terra-elev.tif").string();
}

// Runs gdal_translate with options from the height raster to dir/name; fails the test loudly when
// the tool is missing or fails.
inline std::string makeGeoTiff(const testing_support::TempDir& dir, const std::string& name,
                               const std::string& options) {
    EXPECT_TRUE(testing_support::haveTool("gdal_translate")) << "gdal_translate (gdal-bin) is needed";
    const std::string out = dir.file(name);
    int rc = -1;
    testing_support::runCommand(
        "gdal_translate -q " + options + " '" + heightRasterSource() + "' '" + out + "' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << "gdal_translate " << options;
    return out;
}

inline const char* kUncompressedInt16 = "-of GTiff -co COMPRESS=NONE -ot Int16";

} // namespace view_testing
