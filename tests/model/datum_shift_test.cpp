/*
 * Checks datum shifts in three stages: the Helmert formula against hand-written sums, the
 * geocentric conversion against its own inverse, and complete conversions between WGS 84 and UTM
 * against cs2cs. The shifts are kept per system number in shared state, so a system's shift must
 * be set before its points are converted and must still be there when they are converted back. The
 * cs2cs runs are gathered first and done in one batch, and their rows are matched to the points
 * purely by position.
 */
#include "model/datum_shift.h"

#include "model/spheroid_table.h"
#include "model/utm.h"
#include "tool_runs.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace model;
using testing_support::haveTool;
using testing_support::TempDir;

namespace {

class DatumShiftTest : public ::testing::Test {
protected:
    // Shifts set by one test stay in the shared table, so each test starts from a cleared one.
    void SetUp() override { ClearCoordinateSystems(); }
};

TEST_F(DatumShiftTest, HelmertUsesThePositionVectorConvention) {
    double x = 4000000, y = 500000, z = 4900000;
    // 1 ppm, rotations of 1e-5 rad, translations 10, 20, 30 m.
    HelmertShift(x, y, z, 10, 20, 30, 1e-5, 2e-5, 3e-5, 1);
    // The scale is given in parts per million, so 1 becomes a factor of 1.000001.
    const double m = 1 + 1e-6;
    // The rotations add -15 and +98 m, giving 4000083, then 4000087.000083 after scaling and
    // 4000097.000083 after the translation. The opposite rotation convention would flip the signs
    // of both terms.
    EXPECT_DOUBLE_EQ(x, m * (4000000 - 3e-5 * 500000 + 2e-5 * 4900000) + 10);
    // The sums use the x from before the shift. Code that stored the new x before working out y
    // would be about 3 mm off and fail here.
    EXPECT_DOUBLE_EQ(y, m * (3e-5 * 4000000 + 500000 - 1e-5 * 4900000) + 20);
    EXPECT_DOUBLE_EQ(z, m * (-2e-5 * 4000000 + 1e-5 * 500000 + 4900000) + 30);
}

TEST_F(DatumShiftTest, GeocentricRoundTripOnEveryBuiltinEllipsoid) {
    for (long system = 1; system <= 23; ++system) {
        SCOPED_TRACE(system);
        // The latitudes stop short of the poles, where a longitude has no meaning and could not
        // come back.
        for (double lat : {-89.0, -45.5, 0.0, 12.25, 60.0, 89.9})
            for (double lon : {-179.5, -150.0, 0.0, 120.0, 180.0}) {
                const GeocentricPoint g = GeodeticToGeocentric(DegToRad(lon), DegToRad(lat), system);
                const GeodeticPoint p = GeocentricToGeodetic(g.X, g.Y, g.Z, system);
                // 1e-12 radians is about 6 micrometres on the ground.
                EXPECT_NEAR(p.phi, DegToRad(lat), 1e-12);
                // 180 degrees may come back as -180; the remainder takes out the full turn, so the
                // two count as equal.
                EXPECT_NEAR(std::remainder(p.lambda - DegToRad(lon), 2 * CoordPi), 0, 1e-12);
            }
    }
}

// Systems with a datum shift (three and seven parameters, both hemispheres, longitudes near 120 and
// -150) against cs2cs: WGS 84 latitude/longitude to UTM on the shifted datum and back.
TEST_F(DatumShiftTest, ShiftedConversionsAgreeWithCs2cs) {
    // A missing tool fails the test rather than skipping it, so the comparison can't drop out
    // unnoticed.
    ASSERT_TRUE(haveTool("cs2cs")) << "proj-bin is not installed";
    struct Shifted {
        long system;
        double dx, dy, dz, rx, ry, rz, scale; // metres, arc-seconds, ppm
        long zone;
        bool south;
        double lat0, lat1, lon0, lon1; // area of the test points, degrees
    } systems[] = {
        {17, -87, -98, -121, 0, 0, 0, 0, 31, false, 36, 70, 0.2, 5.8},                         // ED50-like
        {1, 446.448, -125.157, 542.06, 0.15, 0.247, 0.842, -20.489, 30, false, 50, 58, -6, 0}, // OSGB36-like
        {2, -117.808, -51.536, 137.784, 0.303, 0.446, 0.234, -0.29, 55, true, -40, -10, 144, 150},
        {5, -8, 160, 176, 0, 0, 0, 0, 5, false, 20, 60, -155.9, -150},              // near -150
        {3, -146.414, 507.337, 680.507, 0, 0, 0, 0, 50, false, 20, 45, 114.2, 120}, // near 120
        {22, 0, 0, 4.5, 0, 0, 0.554, 0.2263, 60, true, -50, -1, 174.5, 179.9},      // WGS 72
    };
    struct Point {
        // Points into the systems array, which has to outlive the points.
        const Shifted* system;
        double lat, lon;
        UTMPair utm; // ours
    };
    std::vector<Point> points;
    std::vector<ToolRun> forward, inverse;
    for (const Shifted& s : systems) {
        // Each row has its own system number, so no shift overwrites another and all are still in
        // force for the way back in the checking loop.
        SetDatumShift(s.system, s.dx, s.dy, s.dz, s.rx, s.ry, s.rz, s.scale);
        const std::string utm = "+proj=utm +zone=" + std::to_string(s.zone) + (s.south ? " +south " : " ") +
                                projEllipsoid(s.system) + " +towgs84=" + num(s.dx) + "," + num(s.dy) + "," +
                                num(s.dz) + "," + num(s.rx) + "," + num(s.ry) + "," + num(s.rz) + "," +
                                num(s.scale) + " +no_defs";
        const std::string wgs84 = "+proj=longlat +datum=WGS84 +no_defs";
        // Six decimals of a metre and twelve of a degree keep the rounding of the printed text far
        // below the 5 mm limit.
        ToolRun fwd{"cs2cs -f %.6f " + wgs84 + " +to " + utm, ""};
        ToolRun inv{"cs2cs -f %.12f " + utm + " +to " + wgs84, ""};
        // Seven steps each way, edges included, give 49 points for a system and 294 in all.
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j) {
                Point p{&s, s.lat0 + (s.lat1 - s.lat0) * i / 6, s.lon0 + (s.lon1 - s.lon0) * j / 6, {}};
                ASSERT_TRUE(tryLatLonToUTM(p.lat, p.lon, s.zone, s.south, s.system, p.utm));
                fwd.input += num(p.lon) + " " + num(p.lat) + "\n";
                // The inverse run starts from our own UTM values, as UTMToLatLon does later, so a
                // forward error is not counted twice.
                inv.input += num(p.utm.x) + " " + num(p.utm.y) + "\n";
                points.push_back(p);
            }
        forward.push_back(fwd);
        inverse.push_back(inv);
    }
    TempDir dir;
    std::vector<ToolRun> all = forward;
    all.insert(all.end(), inverse.begin(), inverse.end());
    const auto rows = runTools(dir, all);
    // One lost row would pair every later point with the wrong answer. With 294 points, the
    // inverse of point 0 is row 294.
    ASSERT_EQ(rows.size(), 2 * points.size());

    double worstForward = 0, worstInverse = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        SCOPED_TRACE(::testing::Message()
                     << "system " << p.system->system << " lat " << p.lat << " lon " << p.lon);
        const auto& fwd = rows[i];
        const auto& inv = rows[points.size() + i];
        ASSERT_GE(fwd.size(), 2u);
        ASSERT_GE(inv.size(), 2u);
        const double forwardError = std::hypot(p.utm.x - fwd[0], p.utm.y - fwd[1]);
        EXPECT_LE(forwardError, 0.005) << p.utm.x << " " << p.utm.y << " vs " << fwd[0] << " " << fwd[1];
        worstForward = std::max(worstForward, forwardError);

        const UTMPair back = UTMToLatLon(p.utm.x, p.utm.y, p.system->zone, p.system->south, p.system->system);
        // Degrees to metres on the ground (to a part in a thousand, plenty for a 5 mm check).
        const double north = (back.y - inv[1]) * 111320;
        // A degree of longitude shrinks with the cosine of the latitude, and the remainder keeps
        // 179.99 and -179.99 close together.
        const double east = std::remainder(back.x - inv[0], 360.0) * 111320 * std::cos(DegToRad(p.lat));
        const double inverseError = std::hypot(north, east);
        EXPECT_LE(inverseError, 0.005) << back.x << " " << back.y << " vs " << inv[0] << " " << inv[1];
        worstInverse = std::max(worstInverse, inverseError);
        // Longitudes stay on their side of the antimeridian.
        EXPECT_NEAR(back.x, p.lon, 0.01);
    }
    std::printf("datum shifts: worst forward %.3g m, worst inverse %.3g m\n", worstForward, worstInverse);
}

} // namespace
