// Every feature of real layers translated, rotated and scaled about a pivot and saved, against
// shapely.affinity applied to the original file (read by pyshp); M and Z stay as they were.
#include "../support/affine_oracle.h"
#include "editing_fixture.h"

#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/shape_layer_files.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace editing;
using testing_support::runAffineOracle;

namespace {

// Loads copies of real shapefiles, edits every feature in memory, saves to a new file and has a
// Python oracle compare that with the same edits applied to the untouched copy. The steps and
// their parameters must match the oracle's.
class AffineOracleTest : public editing_test::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        model::ClearFileServices();
    }
};

TEST_F(AffineOracleTest, EveryFeatureAgreesWithShapelyAffinity) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    struct Case {
        const char* file;
        // The pivot, the angle and the two scale factors. A factor of -1 mirrors: about x = -60,
        // -70 becomes -50.
        double px, py, angle, sx, sy;
        bool checkM;
    } cases[] = {
        {"nc/nc.shp", -79.5, 35.25, 0.3, 1.75, 0.6, false},
        {"storms/storms_xyz.shp", -60, 30, -2.5, 0.5, 3, false}, // PolyLineZ: Z stays
        {"storms/storms_xyzm.shp", -60, 30, 1.25, -1, 2, true},  // PolyLineM: M stays
    };
    const double dx = 0.125, dy = -0.375;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string copy = dir.copyIn(testing_support::testDataDir() / "shp" / c.file);
        model::AddLayerFromFile(copy);
        ASSERT_EQ(model::LayerLoadResult, 0);
        // The layer just loaded is the last one, so the count is its number.
        const long l = model::LayerCount;
        // The order matters: rotating and then scaling unevenly differs from the reverse, and the
        // pivot does not move with the features.
        MoveAllFeaturesBy(l, l, dx, dy, 3, 0, 0);
        RotateAllFeatures(l, c.px, c.py, c.angle);
        ScaleAllFeatures(l, c.px, c.py, c.sx, c.sy);
        model::RecalcLayerExtent(l);
        const std::string out = dir.file("moved_" + std::filesystem::path(c.file).filename().string());
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        int code = 0;
        const std::string result =
            runAffineOracle(dir, copy, out, {dx, dy, c.px, c.py, c.angle, c.sx, c.sy}, c.checkM, &code);
        ASSERT_EQ(code, 0) << result;
        // Fifteen characters hold the three flags, each "True" and a space.
        EXPECT_EQ(result.substr(0, 15), "True True True ") << result;
    }
}

} // namespace
