// Every feature of real layers translated, rotated and scaled about a pivot and saved, against
// shapely.affinity applied to the original file (read by pyshp); M and Z stay as they were.
#include "../support/test_support.h"
#include "editing_fixture.h"

#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/shape_layer_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace editing;
using testing_support::runCommand;

namespace {

class AffineOracleTest : public editing_test::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        model::ClearFileServices();
    }
};

// Reads both files, applies the same transforms with shapely to each part of the original and
// prints the largest coordinate difference, then whether Z and M are unchanged.
constexpr const char* OracleScript = R"(import sys, shapefile
from shapely.geometry import MultiPoint
from shapely import affinity
src, out = shapefile.Reader(sys.argv[1]), shapefile.Reader(sys.argv[2])
dx, dy, px, py, a, sx, sy = map(float, sys.argv[3:10])
worst, same_z, same_m = 0.0, True, True
for s, o in zip(src.shapes(), out.shapes()):
    assert len(s.points) == len(o.points) and list(s.parts) == list(o.parts)
    parts = list(s.parts) + [len(s.points)]
    for k in range(len(parts) - 1):
        pts = [tuple(p[:2]) for p in s.points[parts[k]:parts[k + 1]]]
        g = affinity.translate(MultiPoint(pts), dx, dy)
        g = affinity.rotate(g, a, origin=(px, py), use_radians=True)
        g = affinity.scale(g, sx, sy, origin=(px, py))
        for p, q in zip([pt.coords[0] for pt in g.geoms], o.points[parts[k]:parts[k + 1]]):
            worst = max(worst, abs(p[0] - q[0]), abs(p[1] - q[1]))
    if hasattr(s, 'z'):
        same_z = same_z and list(s.z) == list(o.z)
    if sys.argv[10] == 'm':
        same_m = same_m and list(s.m) == list(o.m)
print(worst < 1e-9, same_z, same_m, worst)
)";

TEST_F(AffineOracleTest, EveryFeatureAgreesWithShapelyAffinity) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    testing_support::writeFileText(dir.file("oracle.py"), OracleScript);
    struct Case {
        const char* file;
        double px, py, angle, sx, sy;
        const char* checkM;
    } cases[] = {
        {"nc/nc.shp", -79.5, 35.25, 0.3, 1.75, 0.6, "-"},
        {"storms/storms_xyz.shp", -60, 30, -2.5, 0.5, 3, "-"}, // PolyLineZ: Z stays
        {"storms/storms_xyzm.shp", -60, 30, 1.25, -1, 2, "m"}, // PolyLineM: M stays
    };
    const double dx = 0.125, dy = -0.375;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string copy = dir.copyIn(testing_support::testDataDir() / "shp" / c.file);
        model::AddLayerFromFile(copy);
        ASSERT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        MoveAllFeaturesBy(l, l, dx, dy, 3, 0, 0);
        RotateAllFeatures(l, c.px, c.py, c.angle);
        ScaleAllFeatures(l, c.px, c.py, c.sx, c.sy);
        model::RecalcLayerExtent(l);
        const std::string out = dir.file("moved_" + std::filesystem::path(c.file).filename().string());
        model::SaveShapeLayer(l, out);
        ASSERT_EQ(model::ShpIOError, 0);
        std::ostringstream args;
        args.precision(17);
        args << dx << " " << dy << " " << c.px << " " << c.py << " " << c.angle << " " << c.sx << " " << c.sy
             << " " << c.checkM;
        int code = 0;
        const std::string result = runCommand(
            "/usr/bin/python3 " + dir.file("oracle.py") + " " + copy + " " + out + " " + args.str(), &code);
        ASSERT_EQ(code, 0) << result;
        EXPECT_EQ(result.substr(0, 15), "True True True ") << result;
    }
}

} // namespace
