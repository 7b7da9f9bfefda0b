// Area and volume: the report's form (also with a decimal comma), the plane above, below and on the
// other side, a random surface against shapely's hull and a clipped-polygon sum, no triangles, and a
// stop during the triangle loop.
#include "contour_fixture.h"

#include "model/layer_table.h"
#include "platform/vb_runtime.h"
#include "terrain/area_volume.h"

#include <algorithm>

namespace surface_test {
namespace {

// Measures a surface twice and compares the figures: once from the text the area and volume run
// writes, once from an external oracle fed with the same triangulated surface. The report path
// parses numbers back out of the text, so its precision is the three decimals printed there. The
// oracle path runs the surface stages itself and releases their lists before the test goes on.
// Small layers are also checked against hand-worked values, and the last test stops a run
// part-way.
class AreaVolumeTest : public ContourFixture {
protected:
    struct Report {
        std::string text;
        std::vector<double> values; // min, max, 2D area, 3D surface, volume
    };
    // Takes what follows the last tab of each line as the number. The line still ends in a
    // carriage return, at which std::stod simply stops. The parsing relies on a point as decimal
    // separator.
    Report measure(long layer, float plane, int side, int method = terrain::MethodDelaunay) {
        Report r;
        terrain::CalcSurfaceAreaVolume(layer, 1, 0, plane, r.text, side, method, form);
        std::istringstream in(r.text);
        std::string line;
        while (std::getline(in, line)) {
            std::string value = line.substr(line.rfind('\t') + 1);
            // Grouping commas have to go first: std::stod would read "1,234,567.891" as 1.
            value.erase(std::remove(value.begin(), value.end(), ','), value.end());
            r.values.push_back(std::stod(value));
        }
        return r;
    }
    // The oracle's 2D area, 3D surface and volume of the layer's surface.
    std::vector<double> expected(long layer, float plane, int side) {
        // The lists filled here must stay loaded until surfaceJson has written them out.
        runStages(layer, terrain::MethodDelaunay);
        std::ostringstream extra;
        // Nine digits carry a float such as 300.3f to the oracle without loss.
        extra.precision(9);
        extra << "\"plane\": " << plane << ", \"side\": " << side;
        const std::vector<double> out = numbers(contourOracle("measure", surfaceJson(extra.str())));
        terrain::ReleaseSurfaceLists();
        return out;
    }
};

TEST_F(AreaVolumeTest, ReportLinesInBothLocales) {
    const char before = platform::DecimalSeparator();
    platform::SetDecimalSeparator('.');
    EXPECT_EQ(terrain::AreaVolumeReportLine("Volume     ", 1234567.891), "Volume     \t=\t1,234,567.891\r\n");
    EXPECT_EQ(terrain::AreaVolumeReportLine("Min Height   ", -0.5), "Min Height   \t=\t-0.500\r\n");
    platform::SetDecimalSeparator(',');
    EXPECT_EQ(terrain::AreaVolumeReportLine("2D Area    ", 1234567.891), "2D Area    \t=\t1.234.567,891\r\n");
    // The separator outlives this test, so the former one is put back for the tests that follow.
    platform::SetDecimalSeparator(before);
}

TEST_F(AreaVolumeTest, PlaneAboveBelowAndTheOtherSide) {
    const long l = addPointLayer("square.shp", {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {5, 5, 2.5}});
    // Side 1 counts what lies above the plane, so a plane over the whole surface gives zeros,
    // while the heights and the triangle count are still reported.
    const Report above = measure(l, 100, 1);
    EXPECT_EQ(above.text, "Min Height   \t=\t1.000\r\nMax Height   \t=\t4.000\r\n2D Area    \t=\t0.000\r\n"
                          "3D Surface \t=\t0.000\r\nVolume     \t=\t0.000\r\n");
    EXPECT_EQ(panel.status,
              "4 Area and Volume Surface(s) have been Calculated Successfully in Layer square.shp");

    const std::vector<double> whole = expected(l, -1, 1);
    const Report below = measure(l, -1, 1);
    ASSERT_EQ(below.values.size(), 5u);
    EXPECT_EQ(below.values[2], 100);
    EXPECT_NEAR(below.values[3], whole[1], 5e-4);
    EXPECT_NEAR(below.values[4], whole[2], 5e-4); // (mean height + 1) x area summed over triangles
    // The four triangles cover 25 each and their mean heights average 2.5, so the volume over the
    // plane at -1 is 100 * 3.5 = 350.
    EXPECT_NEAR(below.values[4], 100 * (2.5 + 1), 5e-4);

    // Side -1 fills the space between surface and plane: 100 * 97.5 = 9750.
    const Report under = measure(l, 100, -1);
    EXPECT_EQ(under.values[2], 100);
    EXPECT_NEAR(under.values[4], 100 * (100 - 2.5), 5e-4);
    EXPECT_FALSE(terrain::SurfaceState.SurfaceBusy);
    EXPECT_FALSE(model::IsLayerBusy(l));
}

TEST_F(AreaVolumeTest, RandomSurfaceAgainstTheHullAndClippedPolygons) {
    const std::vector<Xyz> points = randomPoints(61, 150, 1000, false);
    const long l = addPointLayer("field.shp", points);
    std::ostringstream hullInput;
    hullInput.precision(17);
    for (const Xyz& p : points)
        hullInput << p.x << " " << p.y << "\n";
    // Delaunay triangles fill the convex hull of their points, so their 2D areas must add up to
    // the hull's.
    const double hull = numbers(oracle("hull-area", hullInput.str()))[0];
    const Report all = measure(l, -1, 1);
    ASSERT_EQ(all.values.size(), 5u);
    // 5e-4 is half the last printed decimal; the relative part allows for rounding in large sums.
    EXPECT_NEAR(all.values[2], hull, 1e-9 * hull + 5e-4);
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        const float plane = 300.3f;
        const std::vector<double> want = expected(l, plane, side);
        const Report got = measure(l, plane, side);
        ASSERT_EQ(got.values.size(), 5u);
        // The oracle's list starts at the 2D area, which is the third value of the report.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got.values[static_cast<std::size_t>(k) + 2], want[static_cast<std::size_t>(k)],
                        1e-9 * want[static_cast<std::size_t>(k)] + 5e-4);
        // The volume is positive on either side of the plane, not signed.
        EXPECT_GT(got.values[4], 0);
    }
}

TEST_F(AreaVolumeTest, NoTrianglesAndAStop) {
    const long two = addPointLayer("two.shp", {{0, 0, 1}, {10, 0, 2}});
    const Report none = measure(two, 0, 1);
    EXPECT_EQ(none.values, (std::vector<double>{1, 2, 0, 0, 0}));
    EXPECT_EQ(panel.status,
              "0 Area and Volume Surface(s) have been Calculated Successfully in Layer two.shp");

    const long l = addPointLayer("many.shp", randomPoints(71, 60, 100, false));
    int yields = 0;
    // Yields count only once the callback has received a non-empty text, so those before it cannot
    // trigger the stop.
    bool inLoop = false;
    platform::setDoEventsHook([&] {
        if (!inLoop) return;
        if (++yields == 5) terrain::SurfaceState.SurfaceStop = true;
    });
    std::string report;
    terrain::CalcSurfaceAreaVolume(l, 1, 0, 0, report, 1, terrain::MethodDelaunay, form,
                                   [&](const std::string& text) { inLoop = !text.empty(); });
    // The hook refers to local variables and must be removed before they go out of scope.
    platform::setDoEventsHook({});
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;
    EXPECT_TRUE(
        logHas(" *** Calculating Area and Volume Surface(s) in Layer many.shp has been terminated *** "));
    EXPECT_NE(
        panel.status.find(" Area and Volume Surface(s) have been Calculated Successfully in Layer many.shp"),
        std::string::npos);
    // std::stol reads the count that opens the status text.
    EXPECT_GT(std::stol(panel.status), 5);
}

} // namespace
} // namespace surface_test
