/*
 * Checks the conversion between latitude and longitude and the UTM grid, from zone and band lookup
 * to whole grids of points. Edges, special points and failures are compared with fixed values, the
 * grids with the output of external tools run on the same points. UTMPair carries easting and
 * northing one way, longitude and latitude the other. The coordinate systems are a shared table:
 * the tests work on entry 23, and a record they add becomes entry 24.
 */
#include "model/utm.h"

#include "../support/test_support.h"
#include "model/datum_shift.h"
#include "model/spheroid_table.h"
#include "tool_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

using namespace model;
using testing_support::haveTool;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {

class UtmTest : public ::testing::Test {
protected:
    // Without the reset, a record added by one test would still be entry 24 in the next, where
    // that number must be unknown or newly added.
    void SetUp() override { ClearCoordinateSystems(); }
};

// Plain zones are 6 degrees wide from -180: longitude 5 gives 185 / 6 = 30.8, so zone 31. At
// latitude 60 that point belongs to the widened zone 32, while 55.99 and 64 fall back to 31. At
// latitude 78 the zones change at 9, 21 and 42 degrees and skip 32, 34 and 36. Longitudes wrap, so
// 540 is the same as -180 and gives zone 1.
TEST_F(UtmTest, ZonesFollowTheNorwayAndSvalbardRules) {
    struct Case {
        double lat, lon;
        long zone;
    } cases[] = {{60, 5, 32},    {60, 2, 31},     {60, 12, 33},   {55.99, 5, 31},   {64, 5, 31},
                 {78, 8.9, 31},  {78, 9, 33},     {78, 20.9, 33}, {78, 21, 35},     {78, 41.9, 37},
                 {78, 42, 38},   {78, -5, 30},    {71.99, 8, 32}, {84, 10, 32},     {0, 180, 1},
                 {0, -180, 1},   {0, 179.99, 60}, {0, 540, 1},    {0, -0.0001, 30}, {0, 0, 31},
                 {-45, -63, 20}, {0, -540.5, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lat << ", " << c.lon);
        EXPECT_EQ(GetUTMZone(c.lat, c.lon), c.zone);
    }
    // Zone numbers start at 1, so 0 can stand for no zone.
    EXPECT_EQ(GetUTMZone(0, std::nan("")), 0);
}

TEST_F(UtmTest, BandLettersCloseAtTheirLowerEdge) {
    struct Case {
        double lat;
        const char* band;
    } cases[] = {{84, "X"}, {84.0001, "Z"}, {72, "X"},      {71.9, "W"},    {64, "W"},   {63.999, "V"},
                 {0, "N"},  {-0.0001, "M"}, {-8, "M"},      {-8.0001, "L"}, {-80, "C"},  {-80.0001, "Z"},
                 {40, "T"}, {-40, "H"},     {-40.001, "G"}, {-72.5, "C"},   {55.5, "U"}, {90, "Z"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat);
        EXPECT_EQ(GetUTMBandLetter(c.lat), c.band);
    }
    EXPECT_EQ(GetUTMBandLetter(std::nan("")), "Z");
    EXPECT_FALSE(IsNegativeValue(0));
    // Negative zero carries a sign bit but compares equal to zero, so it must not count as
    // negative.
    EXPECT_FALSE(IsNegativeValue(-0.0));
    EXPECT_TRUE(IsNegativeValue(-1e-300));
}

// Zone numbers and band letters of a world grid, denser over Norway and Svalbard, against the
// grid zone designations of GeographicLib's MGRS output (which follows the same exceptions).
TEST_F(UtmTest, ZonesAndBandsAgreeWithGeoConvert) {
    ASSERT_TRUE(haveTool("GeoConvert")) << "geographiclib-tools is not installed";
    std::vector<std::pair<double, double>> points;
    for (double lat = -79.7; lat < 84; lat += 1.9)
        for (double lon = -179.6; lon < 180; lon += 2.3)
            points.push_back({lat, lon});
    // Reaches past both exception areas, so their outer edges are compared as well as their
    // inside.
    for (double lat = 54.15; lat < 84; lat += 0.7)
        for (double lon = -1.85; lon < 45; lon += 0.6)
            points.push_back({lat, lon});
    std::string input;
    for (auto [lat, lon] : points)
        input += num(lat) + " " + num(lon) + "\n";
    TempDir dir;
    testing_support::writeFileText(dir.file("in.txt"), input);
    int rc = -1;
    const std::string out = runCommand("GeoConvert -m -p -5 < '" + dir.file("in.txt") + "'", &rc);
    ASSERT_EQ(rc, 0);
    std::istringstream lines(out);
    std::size_t i = 0;
    for (std::string mgrs; std::getline(lines, mgrs); ++i) {
        // Stops before points is read past its end if the tool prints more lines than it was
        // given; the check after the loop catches fewer.
        ASSERT_LT(i, points.size());
        SCOPED_TRACE(::testing::Message() << points[i].first << ", " << points[i].second << " " << mgrs);
        // The digits before the first letter are the zone and that letter is the band.
        const std::size_t letter = mgrs.find_first_not_of("0123456789");
        ASSERT_NE(letter, std::string::npos);
        EXPECT_EQ(GetUTMZone(points[i].first, points[i].second), std::stol(mgrs.substr(0, letter)));
        EXPECT_EQ(GetUTMBandLetter(points[i].first), mgrs.substr(letter, 1));
    }
    EXPECT_EQ(i, points.size());
}

TEST_F(UtmTest, SpecialPointsOfTheConversion) {
    // Longitude 3 is the central meridian of zone 31 (6 * 31 - 183), so the easting is exactly the
    // false easting, and the equator gives northing 0.
    UTMPair p = LatLonToUTM(0, 3, 31, false, 23);
    EXPECT_EQ(p.x, 500000);
    EXPECT_EQ(p.y, 0);
    // South of the equator the southern false northing applies even with south = false.
    p = LatLonToUTM(-10, 3, 31, false, 23);
    EXPECT_EQ(p.x, 500000);
    // On the central meridian the northing is just the scaled meridian arc, which is negative here
    // and so lowers the ten million.
    EXPECT_DOUBLE_EQ(p.y, 10000000 + 0.9996 * MeridianArc(DegToRad(-10), 23));
    // Longitude first on the way back.
    p = UTMToLatLon(500000, 0, 31, false, 23);
    EXPECT_NEAR(p.x, 3, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    // Only a system whose central meridian is 9999 takes the zone's.
    AddSpheroidRecord("Grid", "GRS80", 6378137, 6356752.3141, 0, 400000, -100000, -100000, 0, 0.9996012717,
                      49, 0, 0, 0, 0, 0, 0, 0);
    // The point is the new record's own origin, so the result is its false easting and northing
    // whichever zone is passed.
    for (long zone : {1L, 31L, 60L}) {
        p = LatLonToUTM(49, 0, zone, false, 24);
        EXPECT_NEAR(p.x, 400000, 1e-9);
        EXPECT_NEAR(p.y, -100000, 1e-9);
    }
    // The result is in radians, and the tolerance of 0 asks for exact equality.
    EXPECT_NEAR(UTMCentralMeridian(31), DegToRad(3), 0);
    // The footpoint latitude undoes the meridian arc; 1e-11 radians is less than a tenth of a
    // millimetre on the ground.
    EXPECT_NEAR(FootpointLatitude(MeridianArc(0.7, 23), 23), 0.7, 1e-11);
}

TEST_F(UtmTest, FailuresGiveZeroAndTheCheckedFormSaysSo) {
    struct Case {
        double lat, lon;
        long system;
    } bad[] = {{90.5, 0, 23},  {-90.5, 0, 23},        {10, 180.5, 23},
               {10, -181, 23}, {std::nan(""), 0, 23}, {10, 10, 0} /* geographic entry: no axes */,
               {10, 10, 24},   {10, 10, -1}};
    for (const Case& c : bad) {
        SCOPED_TRACE(::testing::Message() << c.lat << ", " << c.lon << " on " << c.system);
        UTMPair p = LatLonToUTM(c.lat, c.lon, 31, false, c.system);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
        // Starts from values other than zero, so the checks show that a failed call overwrites its
        // output.
        p = {1, 1};
        EXPECT_FALSE(tryLatLonToUTM(c.lat, c.lon, 31, false, c.system, p));
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
    UTMPair p;
    EXPECT_TRUE(tryLatLonToUTM(0, 3, 31, false, 23, p)); // a real (0, 0) northing succeeds
    EXPECT_FALSE(tryUTMToLatLon(500000, 0, 31, false, 0, p));
    EXPECT_EQ(UTMToLatLon(500000, 0, 31, false, 77).x, 0);
    // Becomes entry 24, so it has to come after the loop above, where 24 must not exist yet. Its
    // axes are usable but its scale is 0, and the conversion back refuses it.
    AddSpheroidRecord("No scale", "X", 6378137, 6356752.3142, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(tryUTMToLatLon(1, 1, 31, false, 24, p));
    EXPECT_TRUE(tryUTMToLatLon(500000, 5000000, 31, false, 23, p));
}

// The UTM grid of several zones and both hemispheres against PROJ and GeographicLib's exact
// transverse Mercator, on the axes the table carries.
TEST_F(UtmTest, GridAgreesWithCs2csAndGeographicLib) {
    ASSERT_TRUE(haveTool("cs2cs")) << "proj-bin is not installed";
    ASSERT_TRUE(haveTool("TransverseMercatorProj")) << "geographiclib-tools is not installed";
    struct Point {
        double lat, lon, offset;
        long zone;
        bool south;
    };
    std::vector<Point> points;
    std::vector<ToolRun> proj, geolib;
    // Both tools get the axes of entry 23, so a difference comes from the projection and not from
    // another ellipsoid.
    const std::string ell = projEllipsoid(23);
    const double a = SpheroidTable[23].SemiMajor, f = 1 / SpheroidTable[23].InvFlattening;
    for (long zone : {1L, 17L, 31L, 33L, 60L}) {
        // Gives -177 for zone 1, 3 for zone 31 and 177 for zone 60.
        const double cm = 6.0 * zone - 183;
        ToolRun geo{"TransverseMercatorProj -p 6 -k 0.9996 -l " + num(cm) + " -e " + num(a) + " " + num(f),
                    ""};
        for (bool south : {false, true}) {
            ToolRun run{"cs2cs -f %.6f +proj=longlat " + ell + " +no_defs +to +proj=utm +zone=" +
                            std::to_string(zone) + (south ? " +south " : " ") + ell + " +no_defs",
                        ""};
            // South runs from -80 to -4 and north from 0 to 84, so the equator is taken once, as
            // north. That makes 20 + 22 latitudes with 12 offsets each, 504 points per zone.
            for (double lat = south ? -80 : 0; south ? lat < 0 : lat <= 84; lat += 4) {
                for (double offset : {-12.0, -3.0, -2.5, -1.5, -0.7, 0.0, 0.3, 1.1, 2.2, 2.9, 3.0, 12.0}) {
                    double lon = cm + offset;
                    // For example 177 + 12 = 189 becomes -171; zone 1 needs the opposite step,
                    // from -189 to 171.
                    if (lon > 180) lon -= 360; // zone 60 reaches across the antimeridian
                    if (lon < -180) lon += 360;
                    points.push_back({lat, lon, offset, zone, south});
                    // cs2cs reads longitude first, TransverseMercatorProj latitude first. Each
                    // point goes to both inputs and to points in the same pass, which is what lets
                    // the results be matched by index.
                    run.input += num(lon) + " " + num(lat) + "\n";
                    geo.input += num(lat) + " " + num(lon) + "\n";
                }
            }
            proj.push_back(run);
        }
        // One run per zone holds both hemispheres, whereas cs2cs needs a run for each because
        // +south is part of its command.
        geolib.push_back(geo);
    }
    TempDir dir;
    const auto projRows = runTools(dir, proj);
    // GeographicLib's points run zone by zone with both hemispheres; put them in the same order.
    const auto geoRowsByZone = runTools(dir, geolib);
    // The comparison below indexes both results with the index of points, so the counts must agree
    // first.
    ASSERT_EQ(projRows.size(), points.size());
    ASSERT_EQ(geoRowsByZone.size(), points.size());

    double worstInside = 0, worstFar = 0, worstFarFromEquator = 0, worstTrip = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& pt = points[i];
        SCOPED_TRACE(::testing::Message() << "zone " << pt.zone << " lat " << pt.lat << " lon " << pt.lon);
        const UTMPair p = LatLonToUTM(pt.lat, pt.lon, pt.zone, pt.south, 23);
        // Inside the zone the series agrees to a millimetre. Twelve degrees out, its truncation (the
        // eighth power of the longitude difference) shows: within 5 cm from 12° of latitude on, and up
        // to 8.4 cm on the equator, where the neglected terms are largest.
        const double tolerance = std::fabs(pt.offset) <= 3 ? 0.001 : std::fabs(pt.lat) >= 12 ? 0.05 : 0.09;
        ASSERT_EQ(projRows[i].size(), 3u);
        ASSERT_GE(geoRowsByZone[i].size(), 2u);
        // This tool measures from the central meridian and the equator, so the false easting and
        // the southern false northing are added here.
        const double geoX = geoRowsByZone[i][0] + 500000;
        const double geoY = geoRowsByZone[i][1] + (pt.south ? 10000000 : 0);
        const double err = std::max({std::fabs(p.x - projRows[i][0]), std::fabs(p.y - projRows[i][1]),
                                     std::fabs(p.x - geoX), std::fabs(p.y - geoY)});
        EXPECT_LE(err, tolerance) << p.x << " " << p.y << " vs " << projRows[i][0] << " " << projRows[i][1];
        if (std::fabs(pt.offset) <= 3)
            worstInside = std::max(worstInside, err);
        else if (std::fabs(pt.lat) >= 12)
            worstFarFromEquator = std::max(worstFarFromEquator, err);
        else
            worstFar = std::max(worstFar, err);

        // The way back is checked only within 3 degrees of the central meridian, where the series
        // is accurate.
        if (std::fabs(pt.offset) <= 3) {
            const UTMPair back = UTMToLatLon(p.x, p.y, pt.zone, pt.south, 23);
            // Near the antimeridian the same place may come back as 180 or -180; the remainder
            // turns that difference of 360 into 0.
            double dLon = std::remainder(back.x - pt.lon, 360.0);
            const double trip = std::max(std::fabs(dLon), std::fabs(back.y - pt.lat));
            // 1e-9 degrees is about a tenth of a millimetre on the ground.
            EXPECT_LE(trip, 1e-9);
            worstTrip = std::max(worstTrip, trip);
        }
    }
    // Reports how much of each tolerance was used; the checks themselves are made in the loop.
    std::printf("worst inside the zone %.3g m; at 12 degrees %.3g m from 12 degrees of latitude on, %.3g m "
                "nearer the equator; round trip %.3g degrees\n",
                worstInside, worstFarFromEquator, worstFar, worstTrip);
}

} // namespace
