// Polygons with holes drawn from real layers: the tracts of NY8_utm18 that hold a lake-like hole and
// South Africa around Lesotho fill the pixels gdal_rasterize burns, holes left open.
#include "feature_drawing_fixture.h"
#include "model/geometry_edit.h"
#include "view/feature_drawing.h"

#include <set>

using namespace drawing_testing;

namespace {

class FeatureDrawingHolesTest : public DrawingFixture {};

TEST_F(FeatureDrawingHolesTest, HolesOfRealLayersStayOpenAsGdalRasterizeLeavesThem) {
    ASSERT_TRUE(testing_support::haveTool("gdal_rasterize"));
    struct Case {
        const char* file;
        std::set<long> records; // the features holding a hole (1-based); the others are left out
        double left, top, upp;
        int w, h;
    } cases[] = {
        {"shp/NY8_utm18/NY8_utm18.shp", {97, 100, 103, 244, 247}, 380000, 4781000, 100, 640, 400},
        {"shp/naturalearth_lowres/naturalearth_lowres.shp", {26}, 16, -22, 0.025, 680, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string shp = openRealLayer(c.file);
        std::string where;
        for (long r = 1; r <= model::LayerTable[1].Shape.FeatureCount; ++r) {
            if (!c.records.count(r)) {
                model::DeleteFeature(1, r, false);
                continue;
            }
            where += (where.empty() ? "FID IN (" : ",") + std::to_string(r - 1);
        }
        canvas(c.w, c.h, c.left, c.top, c.upp);
        view::DrawLayer(1);
        const auto [both, either, inner] = againstRasterize(shp, c.left, c.top, c.upp, where + ")");
        ASSERT_GT(either, 20000);
        EXPECT_GE(static_cast<double>(both) / either, 0.98) << both << " of " << either;
        EXPECT_EQ(inner, 0) << "pixels that differ away from the edges (a hole filled)";
    }
}

} // namespace
