// The GPS link over pseudo-terminals: the states a receiver's sentences move it through, probing
// which ports open, points recorded into a PointZ file that pyshp and ogrinfo read back, appending
// on a second connection, and a receiver that goes away.
#include "gps_fixture.h"

#include "model/layer_table.h"
#include "model/path_services.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

using namespace coords_testing;

namespace {

constexpr const char* FixA = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n";
// FixA one second later with status V, no valid fix. The position is unchanged, so the status
// alone can move the link back.
constexpr const char* FixV = "$GPRMC,123520,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n";

// A GGA sentence whose latitude minutes and altitude tell line k apart.
std::string ggaLine(int k) {
    char s[128];
    // For k = 200 this gives time 123520, latitude 4807.200 and altitude 700.5. The zero-padded
    // width of 6 keeps the minutes in the ddmm.mmm form. GGA has no date field.
    std::snprintf(s, sizeof s, "$GPGGA,1235%02d,48%06.3f,N,01131.000,E,1,08,0.9,%d.5,M,46.9,M,,\r\n", k % 60,
                  7 + k / 1000.0, 500 + k);
    return s;
}
// Rounds the minutes through the same format as ggaLine, so the expectation starts from the digits
// that were sent: k = 200 gives 07.200, hence 48 + 7.2 / 60 = 48.12.
double ggaLatitude(int k) {
    char m[16];
    std::snprintf(m, sizeof m, "%06.3f", 7 + k / 1000.0);
    return 48 + std::stod(m) / 60;
}

struct Point3 {
    double x, y, z;
};

// pyshp's reading of a point file: its shape type and the points with their Z.
std::pair<int, std::vector<Point3>> readPoints(const std::string& path) {
    int rc = -1;
    // repr prints enough digits to restore the same double, which the exact comparison of Z relies
    // on. One point is read per shape.
    const std::string out = testing_support::runCommand(
        "/usr/bin/python3 -c \"import shapefile,sys\n"
        "r = shapefile.Reader(sys.argv[1])\n"
        "print(r.shapeType)\n"
        "for s in r.shapes(): print(repr(s.points[0][0]), repr(s.points[0][1]), repr(s.z[0]))\" '" +
            path + "'",
        &rc);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(rc, 0) << out;
    std::istringstream in(out);
    int type = 0;
    in >> type;
    std::vector<Point3> points;
    for (Point3 p; in >> p.x >> p.y >> p.z;)
        points.push_back(p);
    return {type, points};
}

class GpsLinkTest : public GpsFixture {
protected:
    void SetUp() override {
        GpsFixture::SetUp();
        ASSERT_TRUE(pty1.ok() && pty2.ok());
        // Without an open window the reader would not move the link state, and tickToState would
        // run out of rounds.
        openRecordingWindow();
    }
    bool tickToState(int state) {
        return tickUntil([state] { return view::GpsLinkState == state; });
    }
};

// Opening the port gives Connecting; it takes a sentence with status A to reach Connected, and one
// with status V leads back while the port stays open.
TEST_F(GpsLinkTest, SentencesMoveTheLinkBetweenConnectingAndConnected) {
    connectPort1();
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnecting);
    EXPECT_GT(window.statCalls, 0);
    ASSERT_TRUE(pty1.send(FixA));
    EXPECT_TRUE(tickToState(coords::GpsConnected));
    ASSERT_TRUE(pty1.send(FixV));
    EXPECT_TRUE(tickToState(coords::GpsConnecting));
    coords::GPSDisconnect();
    EXPECT_EQ(view::GpsLinkState, coords::GpsReady);
    EXPECT_FALSE(gpsForm.GPSport.PortOpen());

    // A port that does not open leaves the link Ready.
    coords::GpsSettings.ComPort = 7;
    // Two devices are listed, so port 7 has nothing behind it.
    coords::GPSConnect();
    EXPECT_EQ(view::GpsLinkState, coords::GpsReady);
}

// False has two causes here: port 3 does not exist, and port 1 is held by the link until
// GPSDisconnect releases it.
TEST_F(GpsLinkTest, ProbingSkipsThePortTheLinkHolds) {
    EXPECT_TRUE(coords::IsComPortFree(1));
    EXPECT_TRUE(coords::IsComPortFree(2));
    EXPECT_FALSE(coords::IsComPortFree(3));
    connectPort1();
    ASSERT_EQ(view::GpsLinkState, coords::GpsConnecting);
    EXPECT_FALSE(coords::IsComPortFree(1));
    EXPECT_TRUE(coords::IsComPortFree(2));
    coords::GPSDisconnect();
    EXPECT_TRUE(coords::IsComPortFree(1));
}

TEST_F(GpsLinkTest, RecordingAddsAPointEveryIntervalAndAppendsOnTheNextConnection) {
    const std::string path = temp.file("track.shp");
    coords::GpsSettings.WriteToFile = 1;
    coords::GpsSettings.PointFilePath = path;
    coords::GpsSettings.AutoAdd = 1; // default interval: 200 lines
    connectPort1();
    ASSERT_TRUE(coords::GpsPointLayerOpen());
    // Line 1 makes the link Connected and counts; lines 2..400 carry distinct fixes.
    std::string text = FixA;
    for (int k = 2; k <= 400; ++k)
        text += ggaLine(k);
    // The text is about 25 kB, more than a pseudo-terminal usually buffers, so the callback ticks
    // the reader during the send to keep the writer from stalling.
    ASSERT_TRUE(pty1.send(text, [] { coords::GPSTimerTick(); }));
    const long slot = coords::GpsPointLayer;
    // Waits for an empty buffer as well as the two points, so that no unread line can add another
    // point or move the counter after the checks.
    tickUntil(
        [&] { return model::LayerTable[slot].Shape.FeatureCount >= 2 && coords::NmeaInput.Buffer.empty(); });
    EXPECT_EQ(model::LayerTable[slot].Shape.FeatureCount, 2);
    EXPECT_EQ(coords::GpsSettings.LineCounter, 0);
    coords::GpsSettings.AutoAdd = 0;
    coords::AddGPSPoint(); // the fix of line 400 once more, by hand
    coords::GPSDisconnect();
    EXPECT_FALSE(coords::GpsPointLayerOpen());
    EXPECT_EQ(coords::GpsPointLayer, model::NoFreeTempLayer);

    const double lon = 11 + 31.0 / 60;
    auto [type, points] = readPoints(path);
    EXPECT_EQ(type, 11);
    ASSERT_EQ(points.size(), 3u);
    // The sentence behind each point; 400 occurs twice because of the point added by hand.
    const int lines[] = {200, 400, 400};
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].x, lon, 1e-12);
        EXPECT_NEAR(points[i].y, ggaLatitude(lines[i]), 1e-12);
        // Compared exactly: altitudes such as 700.5 and 900.5 have exact binary values.
        EXPECT_EQ(points[i].z, 500 + lines[i] + 0.5);
    }
    int rc = -1;
    const std::string table = testing_support::runCommand("ogrinfo -ro -al '" + path + "' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << table;
    EXPECT_NE(table.find("Feature Count: 3"), std::string::npos) << table;
    EXPECT_NE(table.find("Lon (Real) = 11.516666667"), std::string::npos) << table;
    // 23 March 1994 12:35:40 (the time of line 400) as a date serial.
    EXPECT_NE(table.find("GPSDate (Real) = 34416.52476851"), std::string::npos) << table;

    // A second connection appends to the file.
    connectPort1();
    ASSERT_TRUE(pty1.send(FixA));
    ASSERT_TRUE(tickToState(coords::GpsConnected));
    coords::AddGPSPoint();
    coords::GPSDisconnect();
    points = readPoints(path).second;
    ASSERT_EQ(points.size(), 4u);
    // The new point holds FixA's latitude, 48°07.038', and not the last one of the first
    // connection.
    EXPECT_NEAR(points[3].y, 48 + 7.038 / 60, 1e-12);
}

// Nobody calls GPSDisconnect after the loss: the ticks alone must notice it, close the port and
// the point file, and return the link to Ready.
TEST_F(GpsLinkTest, AReceiverThatGoesAwayLeavesTheLinkReadyWithThePointsSaved) {
    const std::string path = temp.file("lost.shp");
    coords::GpsSettings.WriteToFile = 1;
    coords::GpsSettings.PointFilePath = path;
    connectPort1();
    ASSERT_TRUE(pty1.send(FixA));
    ASSERT_TRUE(tickToState(coords::GpsConnected));
    coords::AddGPSPoint();
    // Set to zero so that the count checked below comes from the loss and not from connecting.
    window.statCalls = 0;
    pty1.closeMaster();
    EXPECT_TRUE(tickToState(coords::GpsReady));
    EXPECT_GT(window.statCalls, 0);
    EXPECT_FALSE(gpsForm.GPSport.PortOpen());
    EXPECT_FALSE(coords::GpsPointLayerOpen());
    EXPECT_EQ(readPoints(path).second.size(), 1u);

    // The same settings connect again once the receiver is back (a new line in port 1's place).
    testing_support::PseudoTerminal back;
    // The new terminal takes first place in the list, so the stored ComPort of 1 leads to it.
    platform::QtSerialPorts again({back.device(), pty2.device()});
    platform::setSerialPorts(&again);
    // Called directly and not through connectPort1, which would set the port and the Ready state
    // itself and hide what the loss left behind.
    coords::GPSConnect();
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnecting);
    ASSERT_TRUE(back.send(FixA));
    EXPECT_TRUE(tickToState(coords::GpsConnected));
    coords::AddGPSPoint();
    coords::GPSDisconnect();
    // Restored before again and back go out of scope; the link has already let go of its port.
    platform::setSerialPorts(ports.get());
    EXPECT_EQ(readPoints(path).second.size(), 2u);
}

// Three files that are refused: one that is no shapefile, one already loaded as a layer, and one
// holding polygons. The link still connects, just without a point layer.
TEST_F(GpsLinkTest, AnExistingFileThatCannotTakeThePointsIsLeftAlone) {
    const std::string broken = temp.file("broken.shp");
    testing_support::writeFileText(broken, "not a shapefile");
    const std::string loaded =
        model::LayerTable[addFileLayer(testing_support::testDataDir() / "shp" / "pyshp_pointz.shp")].Path;
    const std::string polygons = temp.copyIn(testing_support::testDataDir() / "shp" / "pyshp_polygon.shp");
    const auto before = testing_support::readFileBytes(polygons);
    for (const std::string& path : {broken, loaded, polygons}) {
        SCOPED_TRACE(path);
        // Resets the log, so a notice found below belongs to this path.
        view::SetMessageLogText(view::LogPrompt);
        coords::GpsSettings.WriteToFile = 1;
        coords::GpsSettings.PointFilePath = path;
        connectPort1();
        EXPECT_EQ(view::GpsLinkState, coords::GpsConnecting);
        EXPECT_FALSE(coords::GpsPointLayerOpen());
        EXPECT_NE(
            log().find(" *** Write GPS Points to " + model::GetFileTitle(path) + " has been canceled *** "),
            std::string::npos)
            << log();
        // With no point layer open this must write nothing; the file comparisons after the loop
        // would show it.
        coords::AddGPSPoint();
        coords::GPSDisconnect();
    }
    EXPECT_EQ(testing_support::readFileText(broken), "not a shapefile");
    EXPECT_EQ(testing_support::readFileBytes(polygons), before);
    // Every temporary slot is free again.
    EXPECT_TRUE(model::IsTempLayerSlot(model::GetFreeTempLayer()));
    // Slot 0 being free shows that none of the three refusals kept its temporary layer.
    EXPECT_EQ(model::GetFreeTempLayer(), 0);
}

} // namespace
