// The calculator's conversions between its three groups of boxes: a table of the notation cases
// (run under "." and "," as the decimal separator), and a lat/lon grid against cs2cs for X and Y and
// against GeoConvert's MGRS for zones and latitude bands.
#include "../support/test_support.h"

#include "coords/coordinate_calculator.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "platform/vb_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

using coords::CrdCalcBoxes;

namespace {

// A number text as the boxes show it in the locale ("30.5" under "," is "30,5").
std::string loc(std::string text) {
    // Each point is replaced, and text without one passes through unchanged, so whole numbers may
    // be given with or without this helper.
    for (char& c : text)
        if (c == '.') c = platform::DecimalSeparator();
    return text;
}

class CoordinateCalculatorLocaleTest : public ::testing::Test {
protected:
    // The coordinate system table is global, so it is reset on both sides of a test and no test
    // sees entries left by another.
    void SetUp() override { model::ClearCoordinateSystems(); }
    void TearDown() override { model::ClearCoordinateSystems(); }
};

TEST_F(CoordinateCalculatorLocaleTest, NotationCases) {
    // Each case fills some boxes, presses one button and checks the result. Button 0 converts from
    // degrees, minutes and seconds, button 1 from decimal degrees, and button 2 from zone, X and
    // Y.
    struct Case {
        const char* name;
        std::function<void(CrdCalcBoxes&)> input;
        int button;
        std::function<void(const CrdCalcBoxes&)> check;
    };
    const Case cases[] = {
        {"decimal degrees to DMS",
         [](CrdCalcBoxes& b) { b.LatTxt = loc("30.5125"), b.LngTxt = loc("-29.75"); }, 1,
         [](const CrdCalcBoxes& b) {
             // The source box is rewritten too, with nine decimals.
             EXPECT_EQ(b.LatTxt, loc("30.512500000"));
             EXPECT_EQ(b.LatDTxt, "30");
             // The fraction 0.5125 * 60 = 30.75 gives 30 minutes, and 0.75 * 60 gives 45 seconds.
             // Whole minutes and seconds keep a trailing decimal separator.
             EXPECT_EQ(b.LatMTxt, loc("30."));
             EXPECT_EQ(b.LatSTxt, loc("45."));
             // A negative value carries its sign on every part.
             EXPECT_EQ(b.LngDTxt, "-29");
             EXPECT_EQ(b.LngMTxt, loc("-45."));
             EXPECT_EQ(b.LngSTxt, loc("00."));
             // Zones are 6 degrees wide from -180: (-29.75 + 180) / 6 = 25.04, so the point is in
             // the 26th.
             EXPECT_EQ(b.ZoneTxt, "26");
             EXPECT_FALSE(b.DMSErr);
         }},
        {"DMS with signed parts back to decimal degrees",
         [](CrdCalcBoxes& b) {
             // The signed parts add up: -30 - 15/60 = -30.25.
             b.LatDTxt = "-30", b.LatMTxt = "-15", b.LatSTxt = "0";
             b.LngDTxt = "-29", b.LngMTxt = "-45", b.LngSTxt = "0";
         },
         0,
         [](const CrdCalcBoxes& b) {
             EXPECT_EQ(b.LatTxt, loc("-30.250000000"));
             EXPECT_EQ(b.LngTxt, loc("-29.750000000"));
             // Hemisphere 1 is south and 0 is north; it follows the sign of the latitude.
             EXPECT_EQ(b.Hemisphere, 1);
         }},
        {"a fractional degree is rounded first",
         [](CrdCalcBoxes& b) { b.LatDTxt = loc("30.6"), b.LatMTxt = "0", b.LatSTxt = "0"; }, 0,
         [](const CrdCalcBoxes& b) {
             // The rounded degree is written back to its own box, so the boxes agree with the
             // decimal result.
             EXPECT_EQ(b.LatDTxt, "31");
             EXPECT_EQ(b.LatTxt, loc("31.000000000"));
         }},
        {"empty boxes are 0", [](CrdCalcBoxes&) {}, 1,
         [](const CrdCalcBoxes& b) {
             // Latitude 0, longitude 0 lies on the western edge of zone 31, since 180 / 6 + 1 =
             // 31, and the equator itself counts as north, band N.
             EXPECT_EQ(b.ZoneTxt, "31");
             EXPECT_EQ(b.ZoneLtr, "N");
             EXPECT_EQ(b.Hemisphere, 0);
             EXPECT_EQ(b.YYTxt, "0");
             EXPECT_FALSE(b.DDErr);
         }},
        {"seconds of 75 fail and change nothing",
         [](CrdCalcBoxes& b) { b.LatDTxt = "10", b.LatSTxt = "75", b.LatTxt = "keep"; }, 0,
         [](const CrdCalcBoxes& b) {
             // "keep" is not a number, so finding it afterwards proves that the failed conversion
             // wrote nothing to the decimal box.
             EXPECT_TRUE(b.DMSErr);
             EXPECT_EQ(b.LatTxt, "keep");
             EXPECT_EQ(b.LatSTxt, "75");
         }},
        {"seconds that round to 60 carry through the minutes into the degrees",
         [](CrdCalcBoxes& b) { b.LatTxt = loc("30.999999999"); }, 1,
         [](const CrdCalcBoxes& b) {
             // 0.999999999 degrees is 59 minutes and 59.9999964 seconds. The seconds round to 60,
             // which makes 60 minutes, which makes one more degree.
             EXPECT_EQ(b.LatDTxt, "31");
             EXPECT_EQ(b.LatMTxt, loc("00."));
             EXPECT_EQ(b.LatSTxt, loc("00."));
             EXPECT_FALSE(b.DMSErr);
         }},
        {"latitude out of range", [](CrdCalcBoxes& b) { b.LatTxt = loc("90.5"); }, 1,
         [](const CrdCalcBoxes& b) {
             EXPECT_TRUE(b.DDErr);
             EXPECT_EQ(b.LatDTxt, "");
         }},
        {"zone 60.7 rounds to 61", [](CrdCalcBoxes& b) { b.ZoneTxt = loc("60.7"), b.XXTxt = "500000"; }, 2,
         [](const CrdCalcBoxes& b) {
             // The zone is rounded before the range check, so 60.7 is judged as 61, one above the
             // last zone, and no latitude is written.
             EXPECT_TRUE(b.zoneErr);
             EXPECT_EQ(b.LatTxt, "");
         }},
        {"zone 0", [](CrdCalcBoxes& b) { b.ZoneTxt = "0"; }, 2,
         [](const CrdCalcBoxes& b) { EXPECT_TRUE(b.zoneErr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh boxes for each case keep results and error flags of one from reaching the next.
        CrdCalcBoxes b;
        b.Crs = model::WGS84System;
        c.input(b);
        coords::CalculateCmd(b, c.button);
        c.check(b);
    }
}

TEST_F(CoordinateCalculatorLocaleTest, SouthSubtractsTheSouthernFalseNorthing) {
    CrdCalcBoxes south;
    south.Crs = model::WGS84System;
    south.ZoneTxt = "33", south.XXTxt = loc("612345.5"), south.YYTxt = "6000000", south.Hemisphere = 1;
    coords::CalculateCmd(south, 2);
    CrdCalcBoxes north = south;
    // The same point counted from the equator without the southern offset: 6000000 - 10000000 =
    // -4000000.
    north.YYTxt = "-4000000", north.Hemisphere = 0;
    coords::CalculateCmd(north, 2);
    EXPECT_EQ(south.LatTxt, north.LatTxt);
    EXPECT_EQ(south.LngTxt, north.LngTxt);
    EXPECT_LT(platform::Val(south.LatTxt, platform::DecimalSeparator()), 0);
    // And back from the decimal degrees: the same X and Y, the hemisphere following the latitude.
    CrdCalcBoxes back;
    back.Crs = model::WGS84System;
    // The degrees are texts with nine decimals. Rounding there moves a point by at most about 0.06
    // mm, which is why the tolerance below can be 1e-4 m.
    back.LatTxt = south.LatTxt, back.LngTxt = south.LngTxt;
    coords::CalculateCmd(back, 1);
    EXPECT_EQ(back.ZoneTxt, "33");
    EXPECT_EQ(back.Hemisphere, 1);
    EXPECT_NEAR(platform::Val(back.XXTxt, platform::DecimalSeparator()), 612345.5, 1e-4);
    EXPECT_NEAR(platform::Val(back.YYTxt, platform::DecimalSeparator()), 6000000, 1e-4);
}

// The latitudes stay within the UTM range of -80 to 84, and some points fall where zones are
// irregular: 56.5, 4.5 belongs to zone 32 instead of 31, and 72.5, 8.9 to zone 31 instead of 32.
// Zones worked out from the longitude alone would fail here.
TEST(CoordinateCalculatorTest, GridMatchesCs2csAndGeoConvert) {
    ASSERT_TRUE(testing_support::haveTool("cs2cs"));
    ASSERT_TRUE(testing_support::haveTool("GeoConvert"));
    // This test has no fixture, so it resets the table itself.
    model::ClearCoordinateSystems();
    const double lats[] = {-79.5, -60.25, -33.3, -0.5, 0.5, 12.7, 45.1, 56.5, 63, 72.5, 78.9, 83.9};
    const double lons[] = {-179.5, -122.4, -3.2, 0.1, 4.5, 8.9, 20.5, 33.1, 41.9, 151.2, 179.9};
    testing_support::TempDir dir;
    std::ostringstream points;
    // 17 significant digits let the tools read back exactly the same doubles.
    points.precision(17);
    for (double lat : lats)
        for (double lon : lons)
            points << lat << ' ' << lon << '\n';
    testing_support::writeFileText(dir.file("grid.txt"), points.str());
    // One run answers for the whole grid. The replies are read in order further down, so both
    // pairs of loops must nest latitude outside longitude.
    std::istringstream mgrs(testing_support::runCommand("GeoConvert -m < '" + dir.file("grid.txt") + "'"));
    // The calculator's results, grouped by zone and hemisphere for one cs2cs run each.
    struct Point {
        double lat, lon;
        CrdCalcBoxes boxes;
    };
    // The key is also the text of the cs2cs zone arguments, such as "+zone=33 +south". Points keep
    // their order within a group, which matches them to the output lines.
    std::map<std::string, std::vector<Point>> groups;
    for (double lat : lats)
        for (double lon : lons) {
            SCOPED_TRACE(std::to_string(lat) + " " + std::to_string(lon));
            CrdCalcBoxes b;
            b.Crs = model::WGS84System;
            b.LatTxt = loc(platform::GeneralNumberTextDot(lat));
            b.LngTxt = loc(platform::GeneralNumberTextDot(lon));
            coords::CalculateCmd(b, 1);
            std::string reference;
            mgrs >> reference;
            // An MGRS reference starts with the zone digits, followed by the band letter. Going
            // through an integer drops a leading zero, so "01" compares equal to "1".
            const std::size_t digits = reference.find_first_not_of("0123456789");
            EXPECT_EQ(b.ZoneTxt, std::to_string(std::stoi(reference.substr(0, digits))));
            EXPECT_EQ(b.ZoneLtr, reference.substr(digits, 1));
            groups["+zone=" + b.ZoneTxt + (lat < 0 ? " +south" : "")].push_back({lat, lon, b});
        }
    for (const auto& [zone, group] : groups) {
        std::ostringstream in;
        in.precision(17);
        // cs2cs takes longitude first for longlat, the reverse of the grid file above.
        for (const Point& p : group)
            in << p.lon << ' ' << p.lat << '\n';
        testing_support::writeFileText(dir.file("in.txt"), in.str());
        std::istringstream out(
            testing_support::runCommand("cs2cs -f %.6f +proj=longlat +datum=WGS84 +to +proj=utm " + zone +
                                        " +datum=WGS84 '" + dir.file("in.txt") + "'"));
        for (const Point& p : group) {
            SCOPED_TRACE(std::to_string(p.lat) + " " + std::to_string(p.lon));
            double x = 0, y = 0, z = 0;
            // cs2cs prints a height as well; it must be read to reach the next point's X.
            out >> x >> y >> z;
            EXPECT_NEAR(platform::Val(p.boxes.XXTxt, platform::DecimalSeparator()), x, 0.001);
            EXPECT_NEAR(platform::Val(p.boxes.YYTxt, platform::DecimalSeparator()), y, 0.001);
        }
    }
}

} // namespace
