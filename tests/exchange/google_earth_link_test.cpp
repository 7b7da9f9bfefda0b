// The Google Earth link against the simulated viewer: connecting, flying, refreshing, panning,
// synchronising, and the rectified image import checked with gdalinfo.
#include "earth_fixture.h"

#include "model/dbf_fields.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/vb_runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace earth_test {
namespace {

// The camera and boxes the link writes into the Google Earth window.
class RecordingEarthWindow : public exchange::GoogleEarthWindow {
public:
    // Counts the connection checks the link asks of the window.
    // SynchroniseTwiceConnectsThenDisconnects reads 1 after switching on, still 1 after a second
    // switch-on, and 2 after switching off.
    int checks = 0;
    // None of the values the tests expect is -1, so a window that was never written to fails the
    // comparisons.
    double lat = -1, lon = -1, altitude = -1;
    void CheckConn() override { ++checks; }
    void ShowCamera(double la, double lo, double alt) override { lat = la, lon = lo, altitude = alt; }
};

// Adds nothing to EarthFixture; it only gives these tests a suite name of their own.
class GoogleEarthLinkTest : public EarthFixture {};

// The same toggle connects and disconnects, so the result of each call depends on the state the
// previous one left; the steps can't be reordered.
TEST_F(GoogleEarthLinkTest, ConnectAndDisconnect) {
    exchange::GEConnectToggle();
    EXPECT_TRUE(platform::GEConnected);
    EXPECT_TRUE(earth.Connected);
    // Set by hand so that the disconnect has synchronisation to clear as well: dropping the link
    // must also reset GESynced and untick the form's sync item.
    platform::GESynced = true;
    exchange::GEConnectToggle();
    EXPECT_FALSE(platform::GEConnected || platform::GESynced);
    EXPECT_FALSE(earth.Connected);
    EXPECT_EQ(form.calls.back(), "SyncChecked(False)");
    // Notices are logged between three asterisks, so none in the log means that a normal connect
    // and disconnect give no warning.
    EXPECT_EQ(view::MessageLogText().find("***"), std::string::npos);

    // A Google Earth that does not answer, and the program's own stand-in.
    earth.Failing = true;
    // The link is off at this point, so the toggle tries to connect. The failure has to leave
    // GEConnected false and log the hint about how both programs are run.
    exchange::GEConnectToggle();
    EXPECT_FALSE(platform::GEConnected);
    EXPECT_TRUE(
        logHas(" *** Please be sure that Quellorn Vexil GIS and Google Earth are opened and running as the "
               "same, either as adminstrators or as not adminstrators. *** "));
    // The two failures have separate messages: this one belongs to a missing Google Earth, tested
    // next, and not to one that fails to answer.
    EXPECT_FALSE(logHas("not available"));
    platform::SetGEApp(nullptr);
    exchange::GEConnectToggle();
    EXPECT_FALSE(platform::GEConnected);
    EXPECT_TRUE(logHas(" *** Google Earth is not available on this system *** "));
}

// Altitude becomes camera range by the factor 3.46, so 1000 gives 3460. A latitude or longitude of
// exactly 0 counts as no position, and the call then changes nothing.
TEST_F(GoogleEarthLinkTest, GotoSetsTheRangeFromTheAltitudeAndReadsTheBounds) {
    connect();
    struct Case {
        double lat, lon, alt, startRange;
        bool flies;
        // The range expected after the call. 1234.5 has to give 1235, which tells rounding halves
        // up from rounding them to even, where 1234 would come out.
        double range;
    } cases[] = {
        {48.5, 11.25, 1000, 500, true, 3460},
        // Altitude 0 keeps the current range, rounded to a whole number.
        {48.5, 11.25, 0, 1234.5, true, 1235},
        {48.5, 11.25, 0, 1234.4, true, 1234},
        // Latitude or longitude exactly 0: nothing at all.
        {0, 11.25, 1000, 500, false, 500},
        {48.5, 0, 1000, 500, false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alt);
        view::ClearMessageLog();
        // Each case starts from the same place with its own range, so nothing is carried over from
        // the flight before.
        earth.Camera = {10, 10, c.startRange};
        // The call counter runs on through all cases, so each one is compared with the count taken
        // just before it.
        const int flights = earth.SetCameraCalls;
        exchange::GEGotoLatLon(c.lat, c.lon, c.alt, false, false);
        EXPECT_EQ(earth.SetCameraCalls, flights + (c.flies ? 1 : 0));
        EXPECT_DOUBLE_EQ(earth.Camera.Range, c.range);
        // Checked in both directions: the success line appears when the camera flew and is absent
        // when the call was refused.
        EXPECT_EQ(logHas("Goto in Google Earth has been done Successfully "), c.flies);
        if (!c.flies) continue;
        EXPECT_EQ(earth.Camera.FocusPointLatitude, c.lat);
        EXPECT_EQ(earth.Camera.FocusPointLongitude, c.lon);
        EXPECT_EQ(earth.LastSpeed, 999.0);
        // The program keeps its own copy of the view's bounds, which has to match what the viewer
        // reports after the flight.
        const platform::GEViewBoundsRecord b = earth.bounds();
        EXPECT_EQ(platform::GEViewBounds.West, b.West);
        EXPECT_EQ(platform::GEViewBounds.North, b.North);
    }
    view::ClearMessageLog();
    // With the fourth argument true, the success line is left out of the log.
    exchange::GEGotoLatLon(1, 1, 10, true, false);
    EXPECT_EQ(view::MessageLogText().find("Successfully"), std::string::npos);
}

// The viewer's streaming progress decides whether it is busy: anything below 100 refuses a flight
// unless the last argument forces it. Each progress reading adds ProgressStep.
TEST_F(GoogleEarthLinkTest, BusyGoogleEarthRefusesUnlessForced) {
    connect();
    earth.ProgressStep = 33;
    exchange::GEGotoLatLon(10, 10, 100, true, true); // progress starts again at 0
    // Taken after the forced flight above, so that flight is not counted among the refused ones.
    const int flights = earth.SetCameraCalls;
    // Reads 33, 66, 99: busy every time (99 is still busy).
    for (int k = 0; k < 3; ++k) {
        // Cleared in each round so that the notice found below comes from this attempt and not
        // from an earlier one.
        view::ClearMessageLog();
        exchange::GEGotoLatLon(20, 20, 100, false, false);
        EXPECT_TRUE(logHas(" *** Google Earth is busy, Please wait and try again later *** "));
    }
    // Three refusals and not one camera call: the progress is checked before the camera is
    // touched.
    EXPECT_EQ(earth.SetCameraCalls, flights);
    exchange::GERefreshCoords(true);
    // Forced, so the flight goes ahead without regard to the progress. Exactly one more camera
    // call is expected since the count was taken.
    exchange::GEGotoLatLon(20, 20, 100, false, true);
    EXPECT_EQ(earth.SetCameraCalls, flights + 1);
    // A busy viewer is not a lost one, so the refusals must leave the link connected.
    EXPECT_TRUE(platform::GEConnected);
}

// Two kinds of failure that must stay apart: without a link each operation logs a notice, while a
// link that breaks during an operation is dropped silently.
TEST_F(GoogleEarthLinkTest, NotConnectedAndFailingGoogleEarth) {
    exchange::GEGotoLatLon(10, 10, 100, false, false);
    exchange::GERefreshCoords(false);
    exchange::GEPanView(1, 1);
    EXPECT_EQ(earth.SetCameraCalls, 0);
    const std::string notice =
        " *** Google Earth is not connected , Please Login Google Earth -> Tools Menu *** ";
    // Counts the notice through the whole log. Three operations without a link must give three
    // notices, one each, so neither a silent nor a doubled one passes.
    std::size_t count = 0;
    for (std::size_t at = view::MessageLogText().find(notice); at != std::string::npos;
         at = view::MessageLogText().find(notice, at + 1))
        ++count;
    EXPECT_EQ(count, 3U);

    // A Google Earth closed behind the link: the link drops without a word.
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(op);
        // Connects again in every round because the operation of the round before dropped the
        // link.
        connect();
        platform::GESynced = true;
        earth.Failing = true;
        view::ClearMessageLog();
        // Connecting may already have called the form. Emptying the list lets the comparison below
        // demand exactly one call, the one that unticks synchronisation.
        form.calls.clear();
        if (op == 0) exchange::GEGotoLatLon(10, 10, 100, false, false);
        if (op == 1) exchange::GERefreshCoords(false);
        if (op == 2) exchange::GEPanView(1, 1);
        EXPECT_FALSE(platform::GEConnected || platform::GESynced);
        EXPECT_EQ(form.calls, std::vector<std::string>{"SyncChecked(False)"});
        EXPECT_EQ(view::MessageLogText().find("***"), std::string::npos);
        // Without this the connect of the next round would fail too, and the operation would be
        // tested with no link.
        earth.Failing = false;
    }
}

// Covers the way back from camera to window: the range is divided by 3.46 to show an altitude, and
// the view bounds are read anew after a refresh and after a pan.
TEST_F(GoogleEarthLinkTest, RefreshAndPanShowTheCameraInTheWindow) {
    RecordingEarthWindow window;
    exchange::GEForm = &window;
    exchange::GEFormOpen = true;
    connect();
    earth.Camera = {45.25, 7.5, 3460};
    exchange::GERefreshCoords(false);
    EXPECT_EQ(window.lat, 45.25);
    EXPECT_EQ(window.lon, 7.5);
    // A range of 3460 is shown back as altitude 1000.
    EXPECT_EQ(window.altitude, 1000);
    EXPECT_EQ(platform::GEViewBounds.South, earth.bounds().South);

    // A fractional range shows that panning rounds it: 3459.6 becomes 3460. The offsets are added
    // to the camera's focus, 45.25 + 0.5 = 45.75 and 7.5 - 0.25 = 7.25.
    earth.Camera.Range = 3459.6;
    exchange::GEPanView(0.5, -0.25);
    EXPECT_EQ(earth.Camera.FocusPointLatitude, 45.75);
    EXPECT_EQ(earth.Camera.FocusPointLongitude, 7.25);
    EXPECT_EQ(earth.Camera.Range, 3460);
    EXPECT_EQ(window.lat, 45.75);
    EXPECT_EQ(platform::GEViewBounds.North, earth.bounds().North);

    // Closed, the window is not written to.
    exchange::GEFormOpen = false;
    // GEForm still points to the window here, so it is the open flag alone that holds back the
    // write. A write would have shown 46.25.
    exchange::GEPanView(0.5, 0);
    EXPECT_EQ(window.lat, 45.75);
}

// Switching synchronisation on connects, gives the viewer the map's pixel size and waits for the
// view to finish streaming; switching it off disconnects as well.
TEST_F(GoogleEarthLinkTest, SynchroniseTwiceConnectsThenDisconnects) {
    RecordingEarthWindow window;
    exchange::GEForm = &window;
    exchange::GEFormOpen = true;
    view::MapViewState.MapPixelSize = {640, 480};
    // Progress grows by 25 with each reading, so the wait needs several readings before it sees
    // 100.
    earth.ProgressStep = 25;
    earth.Camera.Range = 1000.0;
    ASSERT_TRUE(earth.connect()); // the camera moves once so that the view streams again
    earth.setCamera(earth.Camera, 999.0);
    // Released again so that GESyncOn starts without a link and has to connect by itself.
    earth.release();

    exchange::GESyncOn();
    EXPECT_TRUE(platform::GEConnected && platform::GESynced);
    EXPECT_EQ(earth.Width, 640);
    EXPECT_EQ(earth.Height, 480);
    // The wait ended when the view was complete.
    long p = 0;
    // With a step of 0 this reading adds nothing, so it shows the progress at which the wait
    // stopped.
    earth.ProgressStep = 0;
    earth.streamingProgress(p);
    EXPECT_EQ(p, 100);
    EXPECT_TRUE(
        logHas(" *** To Synchronize Google Earth: Please be sure Google Earth is not maximized and is not "
               "Full Screen *** "));
    EXPECT_EQ(window.checks, 1);
    EXPECT_EQ(form.calls.front(), "SyncChecked(True)");

    exchange::GESyncOn(); // already on: nothing
    EXPECT_EQ(window.checks, 1);

    exchange::GESyncOff();
    EXPECT_FALSE(platform::GEConnected || platform::GESynced);
    EXPECT_FALSE(earth.Connected);
    EXPECT_EQ(form.calls.back(), "SyncChecked(False)");
    EXPECT_EQ(window.checks, 2);

    // A failed connection leaves synchronisation off again.
    earth.Failing = true;
    // Switching on may tick the form's item before the connection fails, so the last call to the
    // form has to be the one that unticks it.
    exchange::GESyncOn();
    EXPECT_FALSE(platform::GEConnected || platform::GESynced);
    EXPECT_EQ(form.calls.back(), "SyncChecked(False)");
}

// Goto Layer on a map in UTM metres flies to the longitude and latitude of the extent's centre, as
// cs2cs converts it.
TEST_F(GoogleEarthLinkTest, GotoLayerOnAUtmMapFliesToTheConvertedCentre) {
    if (!testing_support::haveTool("cs2cs")) GTEST_SKIP() << "cs2cs is not installed";
    model::AddLayerFromFile(
        dir.copyIn(testing_support::testDataDir() / "shp" / "NY8_utm18" / "NY8_utm18.shp"));
    ASSERT_EQ(model::LayerLoadResult, 0);
    auto& m = view::MapViewState.MapProjectionSettings;
    m.MapUnit = 1;
    m.MapCrs = model::WGS84System;
    m.MapZone = 18;
    m.MapHemisphere = 0;
    connect();
    // The second argument is the altitude, 520 * 50 = 26000, which gives the range 26000 * 3.46 =
    // 89960 checked below.
    exchange::GEGoToLayer(model::LayerCount, 520 * 50.0);

    const model::ShpFileHeader& h = model::LayerTable[model::LayerCount].Shape.ShpHeader;
    char line[200];
    std::snprintf(line, sizeof line, "%.6f %.6f", h.Xmin + (h.Xmax - h.Xmin) / 2,
                  h.Ymin + (h.Ymax - h.Ymin) / 2);
    // cs2cs takes easting and northing and prints longitude before latitude, the order in which
    // the values are scanned.
    const std::string out =
        testing_support::runCommand(std::string("echo '") + line +
                                    "' | cs2cs -f %.10f +proj=utm +zone=18 +datum=WGS84 +to "
                                    "+proj=longlat +datum=WGS84");
    double lon = 0, lat = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &lon, &lat), 2) << out;
    // 1e-7 degrees is about a centimetre on the ground.
    EXPECT_NEAR(earth.Camera.FocusPointLongitude, lon, 1e-7);
    EXPECT_NEAR(earth.Camera.FocusPointLatitude, lat, 1e-7);
    EXPECT_DOUBLE_EQ(earth.Camera.Range, 26000 * 3.46);

    // On a map in degrees the centre goes over as it is.
    m.MapUnit = 0;
    // Altitude 0 keeps the range. With the map set to degrees, the extent's centre in metres must
    // reach the camera as it stands, which shows that no conversion took place.
    exchange::GEGoToLayer(model::LayerCount, 0);
    EXPECT_DOUBLE_EQ(earth.Camera.FocusPointLongitude, h.Xmin + std::abs(h.Xmax - h.Xmin) / 2);
}

// gdalinfo's corner of a placed image ("Upper Left  (  30.0455000,  19.9545000)").
bool gdalCorner(const std::string& text, const std::string& key, double& x, double& y) {
    // The first bracket after the key holds the coordinates. The scan skips the padding blanks
    // inside it and succeeds only when both numbers were read.
    const auto at = text.find(key);
    if (at == std::string::npos) return false;
    const auto open = text.find('(', at);
    return open != std::string::npos && std::sscanf(text.c_str() + open, "(%lf,%lf)", &x, &y) == 2;
}

// The factor 0.9545 trims 1 - 0.9545 = 0.0455 of the extent from each side. A view one degree wide
// from 30 to 31 becomes 30.0455 to 30.9545, and 19 to 20 becomes 19.0455 to 19.9545.
TEST_F(GoogleEarthLinkTest, SavedViewBecomesARectifiedImageWithItsControlPoints) {
    connect();
    earth.Width = 400;
    earth.Height = 300;
    platform::GEViewBounds = {31, 20, 19, 30}; // East, North, South, West
    const std::string file = dir.file("GE_1.jpg");
    ASSERT_TRUE(exchange::GESaveRectifiedImage(file, 0.9545)) << view::MessageLogText();
    EXPECT_EQ(earth.LastQuality, 100);
    for (const char* ext : {"shp", "shx", "dbf", "jgw"})
        EXPECT_TRUE(std::filesystem::exists(model::ChangeFileExt(file, ext))) << ext;
    // The work slot is given back empty.
    for (long i = model::FirstTempLayer; i <= 0; ++i)
        EXPECT_EQ(model::LayerTable[i].LoadState, model::LayerNotLoaded);

    // The control points as the table holds them.
    model::AddLayerFromFile(file);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long l = model::LayerCount;
    ASSERT_EQ(model::LayerTable[l].Table.RecordCount, 2);
    // Each row holds image x, image y, map x and map y of one corner, upper left first. A -1 marks
    // a value that this loop skips; those two are checked by sign further down.
    const double expected[2][4] = {{0, 0, 30.0455, 19.9545}, {-1, -1, 30.9545, 19.0455}};
    for (int r = 0; r < 2; ++r) {
        // Records are read by an index from 0, while the first field numbers the control points
        // from 1.
        model::ReadDbfRecord(l, r);
        EXPECT_EQ(platform::ParseLocaleNumberLenient(model::GetDbfFieldText(l, 1)), r + 1);
        for (int k = 0; k < 4; ++k) {
            if (expected[r][k] < 0) continue;
            EXPECT_NEAR(platform::ParseLocaleNumberLenient(model::GetDbfFieldText(l, 2 + k)), expected[r][k],
                        1e-9)
                << "record " << r + 1 << " field " << 2 + k;
        }
    }
    // The bottom-right corner in the image's own frame: (width, -height).
    model::ReadDbfRecord(l, 1);
    // Only the signs are checked: x grows to the right and y runs downwards as negative numbers,
    // so swapped fields or a positive height would fail.
    EXPECT_GT(platform::ParseLocaleNumberLenient(model::GetDbfFieldText(l, 2)), 0);
    EXPECT_LT(platform::ParseLocaleNumberLenient(model::GetDbfFieldText(l, 3)), 0);

    if (!testing_support::haveTool("gdalinfo")) GTEST_SKIP() << "gdalinfo is not installed";
    // Keeps gdalinfo from reading or leaving an .aux.xml file beside the image.
    const std::string info =
        testing_support::runCommand("gdalinfo --config GDAL_PAM_ENABLED NO '" + file + "'");
    double x = 0, y = 0;
    ASSERT_TRUE(gdalCorner(info, "Upper Left", x, y)) << info;
    EXPECT_NEAR(x, 30.0455, 1e-6);
    EXPECT_NEAR(y, 19.9545, 1e-6);
    ASSERT_TRUE(gdalCorner(info, "Lower Right", x, y)) << info;
    EXPECT_NEAR(x, 30.9545, 1e-6);
    EXPECT_NEAR(y, 19.0455, 1e-6);
}

// A factor of 1 trims nothing, since 1 - 1 = 0, so the footprint's box has to be the view itself.
TEST_F(GoogleEarthLinkTest, UnshiftedSaveUsesTheViewExtentsThemselves) {
    connect();
    platform::GEViewBounds = {31, 20, 19, 30};
    const std::string file = dir.file("plain.jpg");
    ASSERT_TRUE(exchange::GESaveRectifiedImage(file, 1));
    model::AddLayerFromFile(file);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const model::ShpFileHeader& h = model::LayerTable[model::LayerCount].Shape.ShpHeader;
    EXPECT_NEAR(h.Xmin, 30, 1e-5);
    EXPECT_NEAR(h.Xmax, 31, 1e-5);
    EXPECT_NEAR(h.Ymax, 20, 1e-5);
    EXPECT_NEAR(h.Ymin, 19, 1e-5);
}

// The files of the image's name are replaced only when they are its own footprint set; another data
// set's shapefile of that name, or the image of a loaded layer, stops the import before anything is
// written.
TEST_F(GoogleEarthLinkTest, ForeignFilesOfTheImageNameAreLeftAlone) {
    connect();
    platform::GEViewBounds = {31, 20, 19, 30};
    const std::string roads = dir.copyIn(testing_support::testDataDir() / "shp" / "ogr_polygon.shp");
    // The image takes the base name of the copied shapefile, so its footprint set would land on
    // that shapefile's own files.
    const std::string file = model::ChangeFileExt(roads, "jpg");
    const auto before = testing_support::readFileBytes(roads);
    // A recognisable text in the world file shows whether the refused import wrote to it.
    testing_support::writeFileText(model::ChangeFileExt(roads, "jgw"), "world");
    EXPECT_FALSE(exchange::GESaveRectifiedImage(file, 0.9545));
    EXPECT_EQ(testing_support::readFileBytes(roads), before);
    EXPECT_TRUE(std::filesystem::exists(model::ChangeFileExt(roads, "dbf")));
    EXPECT_EQ(testing_support::readFileText(model::ChangeFileExt(roads, "jgw")), "world");
    EXPECT_FALSE(std::filesystem::exists(file));

    const std::string own = dir.file("own.jpg");
    ASSERT_TRUE(exchange::GESaveRectifiedImage(own, 0.9545));
    model::AddLayerFromFile(own);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const auto shp = testing_support::readFileBytes(model::ChangeFileExt(own, "shp"));
    // The factor differs from the first save, so a rewritten footprint would have other
    // coordinates and the byte comparison below would notice it.
    EXPECT_FALSE(exchange::GESaveRectifiedImage(own, 1));
    EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(own, "shp")), shp);
}

} // namespace
} // namespace earth_test
