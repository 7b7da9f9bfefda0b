// The NMEA reader: sentences to the fix and the window's texts, lines cut at CR, LF or CR LF,
// checksums, sentences that cannot be read dropped whole, positions against pynmea2 and the UTM position
// against cs2cs.
#include "gps_fixture.h"

#include "platform/vb_runtime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

using namespace coords_testing;

namespace {

// Feeds NMEA text to the reader, whole or in pieces, and checks the state it leaves behind: the
// fix, the link state, the input buffer, the line counter and the texts a recording window
// receives. That state is shared, so what a test sees depends on what it fed before; SetUp gives
// the starting point, and loops that need a fresh start reset the fix themselves. Expected values
// come from arithmetic in the tests, or from pynmea2 and cs2cs run as separate programs, which
// must be installed for those two tests.
class NmeaReaderTest : public GpsFixture {
protected:
    void SetUp() override {
        GpsFixture::SetUp();
        openRecordingWindow();
        // Starting from Connecting lets a test tell a sentence that raised the link to Connected
        // from one that left it alone.
        view::GpsLinkState = coords::GpsConnecting;
    }
};

constexpr const char* Munich = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n";

TEST_F(NmeaReaderTest, SentencesGiveTheFixAndTheWindowTexts) {
    struct Case {
        const char* name;
        std::string text;
        // A time or date shorter than six digits is cut as it stands: the time "1" becomes "1::
        // GMT", and the date "1", taken from both its start and its end, becomes "1--1".
        std::string time, date;
        double lat, lon, speedMph;
        std::string txtLat, txtSpeed;
    };
    const double lat = 48 + 7.038 / 60, lon = 11 + 31.0 / 60;
    const std::string example = Munich;
    // Most cases feed the Munich sentence first, so that a field left empty in the second one
    // shows whether the old value stays. An empty time keeps 12:35:19, whereas an empty date
    // becomes "--" and an empty speed becomes 0.
    const Case cases[] = {
        {"example alone", example, "12:35:19 GMT", "23-03-94", lat, lon, 25.7824, "48.1173N",
         "25.78 (25.78 MAX)"},
        {"south and west", example + "$GPRMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W\r\n",
         "12:35:19 GMT", "23-03-94", -lat, -lon, 25.7824, "-48.1173S", "25.78 (25.78 MAX)"},
        {"decimal seconds",
         example + "$GPRMC,083559.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n", "08:35:59 GMT",
         "23-03-94", lat, lon, 25.7824, "48.1173N", "25.78 (25.78 MAX)"},
        {"empty time, date and speed", example + "$GPRMC,,A,4807.038,N,01131.000,E,,084.4,,003.1,W\r\n",
         "12:35:19 GMT", "--", lat, lon, 0, "48.1173N", "0.00 (25.78 MAX)"},
        {"maximum speed kept",
         "$GPRMC,1,A,4807.038,N,01131.000,E,20,,1,,\r\n$GPRMC,1,A,4807.038,N,01131.000,E,10,,1,,\r\n",
         "1:: GMT", "1--1", lat, lon, 11.51, "48.1173N", "11.51 (23.02 MAX)"},
        {"three-digit latitude degrees read from the dot",
         example + "$GPGGA,1,04807.038,N,1131.000,E,1,8,1,545.4,M,,,\r\n", "1:: GMT", "23-03-94", lat, lon,
         25.7824, "48.1173N", "25.78 (25.78 MAX)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to clear the maximum speed too: the case with 20 and then 10 knots expects a
        // maximum of 23.02, although the cases before it reached 25.78.
        coords::InitGPSDefaults();
        // Set back for each case, so that Connected below is owed to this case's own sentences. In
        // the last case it comes from the Munich sentence, because a GGA leaves the link as it is.
        view::GpsLinkState = coords::GpsConnecting;
        feed(c.text);
        const coords::GpsFixRecord& fix = coords::GpsFix;
        EXPECT_EQ(fix.TimeText, c.time);
        EXPECT_EQ(fix.DateText, c.date);
        EXPECT_NEAR(fix.Latitude, c.lat, 1e-12);
        EXPECT_NEAR(fix.Longitude, c.lon, 1e-12);
        EXPECT_NEAR(fix.Speed, c.speedMph, 1e-9);
        EXPECT_EQ(view::GpsLinkState, coords::GpsConnected);
        // Geographic display: the position is (longitude, latitude).
        EXPECT_DOUBLE_EQ(view::GPSPosition.X, c.lon);
        EXPECT_DOUBLE_EQ(view::GPSPosition.Y, c.lat);
        EXPECT_EQ(window.fix.txtLat, c.txtLat);
        EXPECT_EQ(window.fix.txtSpeed, c.txtSpeed);
    }
}

TEST_F(NmeaReaderTest, GgaSetsAltitudeInMetresAndLeavesSpeedDateAndState) {
    feed(Munich);
    // Status V with the position still filled in puts the link back to Connecting. The GGA that
    // follows reports a fix (quality 1), so a reader that let GGA raise the link would be caught.
    feed("$GPRMC,123520,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n");
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnecting);
    feed("$GPGGA,123521,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4C\r\n");
    EXPECT_EQ(coords::GpsFix.Altitude, 545.4);
    EXPECT_EQ(window.fix.txtAlt, "545.40 m");
    EXPECT_EQ(window.fix.txtUTC, "12:35:21 GMT");
    // A GGA carries neither speed nor date, so the window's latest update comes without them,
    // while the fix itself keeps the date of the RMC before.
    EXPECT_FALSE(window.fix.hasSpeedAndDate);
    EXPECT_EQ(coords::GpsFix.DateText, "23-03-94");
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnecting);
}

TEST_F(NmeaReaderTest, LinesWaitForTheirCarriageReturn) {
    feed("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    // The sentence is complete to its last field but is held back, since without a line end more
    // characters could still follow.
    EXPECT_EQ(coords::GpsFix.TimeText, "");
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnecting);
    feed("\r");
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:19 GMT");
    // The LF of CR LF arrives with the next sentence; it does not hide that sentence.
    feed("\n$GPRMC,123520,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n");
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:20 GMT");
    EXPECT_EQ(coords::NmeaInput.Buffer, "");
}

TEST_F(NmeaReaderTest, UnreadableSentencesLeaveTheFixAndCountAsLines) {
    feed(Munich);
    // A copy, because the fix itself is shared state that the sentences below could overwrite.
    const coords::GpsFixRecord before = coords::GpsFix;
    // Munich was fed before these were set, so the count checked below covers the eight dropped
    // lines and not that first one.
    coords::GpsSettings.WriteToFile = 1;
    coords::GpsSettings.AutoAdd = 1;
    coords::GpsSettings.Interval = "1000";
    // The RMC and GGA lines here all carry the time 123600, so one taken by mistake would show as
    // 12:36:00 in place of 12:35:19.
    const char* dropped[] = {
        "$GPGGA,123600,4807.038,N,01131.000\r\n",                    // fewer than eleven commas
        "$GPGGA,123600,,,,,0,00,,,M,,M,,\r\n",                       // no fix yet
        "$GPGGA,123600,48x7.038,N,01131.000,E,1,08,0.9,545.4,M\r\n", // not a number
        "$GPGGA,123600,4807.038,,01131.000,E,1,08,0.9,545.4,M\r\n",  // no hemisphere
        "$GPGGA,123600,4807,N,01131.000,E,1,08,0.9,545.4,M\r\n",     // no "."
        "$GPGGA,123600,4807.038,N,01131.000,E,1,08,0.9,high,M\r\n",  // altitude not a number
        "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n", // another sentence
        "$GPRMC,123600,A,.5,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n",          // dot too early
    };
    for (const char* line : dropped)
        feed(line);
    EXPECT_EQ(coords::GpsFix.TimeText, before.TimeText);
    EXPECT_EQ(coords::GpsFix.Latitude, before.Latitude);
    EXPECT_EQ(coords::GpsFix.Altitude, before.Altitude);
    EXPECT_EQ(coords::GpsSettings.LineCounter, static_cast<long>(std::size(dropped)));
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnected);
    // A receiver without a fix: the link goes back to Connecting, the fix stays.
    feed("$GPRMC,123601,V,,,,,,,230394,,,N*5B\r\n");
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnecting);
    EXPECT_EQ(coords::GpsFix.TimeText, before.TimeText);
}

// A sentence with its checksum ("*" and two hex digits: the XOR of everything between "$" and "*").
std::string withChecksum(const std::string& body) {
    unsigned sum = 0;
    // Starts at 1 because the "$" is not part of the sum.
    for (std::size_t k = 1; k < body.size(); ++k)
        sum ^= static_cast<unsigned char>(body[k]);
    // Two hex digits and the terminating null; the XOR of bytes never exceeds FF, so two digits
    // are enough.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return body + "*" + hex;
}

// A damaged sentence (checksum present and wrong, or not two hex digits) and a position out of range
// never become the fix; a right checksum, in either case of hex digits, does.
TEST_F(NmeaReaderTest, ChecksumsAndRangesAreChecked) {
    const std::string good =
        withChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    std::string wrong = withChecksum("$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    // Offset 5 from ",A," is the third digit of the latitude: 4807.038 becomes 4897.038 while the
    // checksum still belongs to the old text.
    wrong[wrong.find(",A,") + 5] = '9'; // a digit of the latitude changed after the sum was taken
    // The last three carry a right checksum, so it is their position that must get them refused:
    // 9030.000 S is 90.5 degrees and 18030.000 W is 180.5 degrees.
    const std::string refused[] = {
        wrong,
        "$GPRMC,123521,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*",
        "$GPRMC,123522,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*G1",
        withChecksum("$GPRMC,123523,A,100000000000000000000.000,N,01131.000,E,022.4,084.4,230394,003.1,W"),
        withChecksum("$GPGGA,123524,9030.000,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        withChecksum("$GPGGA,123525,4807.038,N,18030.000,W,1,08,0.9,545.4,M,46.9,M,,"),
    };
    for (const std::string& line : refused) {
        SCOPED_TRACE(line);
        coords::GpsFix = {};
        feed(line + "\r\n");
        EXPECT_EQ(coords::GpsFix.TimeText, "");
        EXPECT_EQ(coords::GpsFix.Latitude, 0);
    }
    feed(good + "\r\n");
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:19 GMT");
    // The next sentence gives the same time as the last, so without clearing the fix the check
    // would pass even if it were refused.
    coords::GpsFix = {};
    const std::size_t star = good.find('*');
    std::string lowerHex = good;
    // The checksum of this sentence is 6A, so lowering its digits gives 6a and does test the
    // letter case. The cast is needed because tolower is undefined for negative char values.
    lowerHex[star + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerHex[star + 1])));
    lowerHex[star + 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerHex[star + 2])));
    feed(lowerHex + "\r\n");
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:19 GMT");
}

// Receivers and log files that end lines with LF alone give their fixes too; an LF that follows the
// CR of the text before is no line of its own.
TEST_F(NmeaReaderTest, LinesEndedByLfAloneAreRead) {
    coords::GpsSettings.WriteToFile = 1;
    coords::GpsSettings.AutoAdd = 1;
    coords::GpsSettings.Interval = "1000";
    feed("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\n");
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:19 GMT");
    // One piece holds a whole GGA line and the start of an RMC. The first is read at once, and the
    // rest waits in the buffer for the piece that completes it.
    feed("$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\n$GPRMC,123521,A,4807.038,N,");
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:20 GMT");
    EXPECT_EQ(coords::GpsFix.Altitude, 545.4);
    feed("01131.000,E,022.4,084.4,230394,003.1,W\r");
    feed("\n");
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:21 GMT");
    EXPECT_EQ(coords::NmeaInput.Buffer, "");
    // Two lines ended by LF and one by CR. The LF fed alone after that CR would make it four if it
    // counted as an empty line.
    EXPECT_EQ(coords::GpsSettings.LineCounter, 3);
}

TEST_F(NmeaReaderTest, TextWithoutCarriageReturnIsCapped) {
    feed(std::string(100 * 1024, 'x'));
    EXPECT_EQ(coords::NmeaInput.Buffer.size(), coords::NmeaBufferCap);
    // The CR ends the capped run of x as one unreadable line, so the overflow costs that line only
    // and the next sentence is read normally.
    feed(std::string("\r\n") + Munich);
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:19 GMT");
    EXPECT_EQ(coords::NmeaInput.Buffer, "");
}

TEST_F(NmeaReaderTest, WithTheWindowClosedTheFixFollowsButNotTheLink) {
    coords::GPSFormOpen = false;
    view::GpsLinkState = coords::GpsConnected;
    // With the window open, a V sentence like this one would set the link to Connecting.
    feed("$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n");
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnected);
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:19 GMT");
    EXPECT_EQ(window.statCalls, 0);
}

// Every $GPRMC and $GPGGA of the Go library's test sentences that pynmea2 reads gives the same
// position; every other line (other sentences, other talkers, broken ones) passes through the
// reader without harm.
TEST_F(NmeaReaderTest, PositionsAgreeWithPynmea2) {
    const std::filesystem::path tsv = testing_support::testDataDir() / "nmea" / "go-nmea-test-sentences.tsv";
    const std::string script = temp.file("positions.py");
    testing_support::writeFileText(script, R"(import sys, pynmea2
for i, line in enumerate(open(sys.argv[1], encoding='utf-8')):
    if line.startswith('#'):
        continue
    # pynmea2 checks a checksum that is present; positions beyond the globe are no fix.
    s = line.rstrip('\n').split('\t', 1)[1]
    try:
        m = pynmea2.parse(s)
        if m.sentence_type in ('RMC', 'GGA') and abs(m.latitude) <= 90 and abs(m.longitude) <= 180:
            print(i, repr(m.latitude), repr(m.longitude))
    except Exception:
        pass
)");
    int rc = -1;
    const std::string out =
        testing_support::runCommand("/usr/bin/python3 '" + script + "' '" + tsv.string() + "'", &rc);
    ASSERT_EQ(rc, 0) << "python3-nmea2 is not installed";
    std::map<int, std::pair<double, double>> oracle;
    std::istringstream rows(out);
    // Keys are line indexes in the test file, printed by the script only for positions pynmea2
    // could read.
    for (int i; rows >> i;)
        rows >> oracle[i].first >> oracle[i].second;

    std::ifstream in(tsv);
    std::string line;
    int compared = 0;
    // Counts comment lines as well, as enumerate does in the script; otherwise the indexes would
    // no longer name the same sentence.
    for (int i = 0; std::getline(in, line); ++i) {
        if (line.empty() || line[0] == '#') continue;
        const std::string sentence = line.substr(line.find('\t') + 1);
        SCOPED_TRACE(sentence);
        coords::GpsFix = {};
        // No latitude can be 999, so any other value afterwards means that the reader took the
        // sentence, even if its position is 0.
        coords::GpsFix.Latitude = coords::GpsFix.Longitude = 999;
        feed(sentence + "\r\n");
        const bool ours = coords::GpsFix.Latitude != 999;
        const bool talkerGP = sentence.rfind("$GPRMC", 0) == 0 || sentence.rfind("$GPGGA", 0) == 0;
        if (!talkerGP) {
            EXPECT_FALSE(ours);
            continue;
        }
        const auto o = oracle.find(i);
        // Both must agree on whether the sentence can be read at all, before the positions are
        // compared.
        ASSERT_EQ(ours, o != oracle.end());
        if (!ours) continue;
        EXPECT_NEAR(coords::GpsFix.Latitude, o->second.first, 1e-9);
        EXPECT_NEAR(coords::GpsFix.Longitude, o->second.second, 1e-9);
        ++compared;
    }
    // Keeps the test from passing on a file or script output that yields nothing to compare.
    EXPECT_GE(compared, 8);
}

TEST_F(NmeaReaderTest, UtmPositionAgreesWithCs2csInTheFixOwnZone) {
    ASSERT_TRUE(testing_support::haveTool("cs2cs")) << "proj-bin is not installed";
    // Makes GPSPosition an easting and northing in metres instead of longitude and latitude.
    coords::GpsSettings.DisplaySystem = model::WGS84System;
    struct Case {
        const char* sentence;
        double lat, lon;
        int zone;
        bool south;
    };
    // Zones are six degrees wide, counted from 180 W: longitude 11.52 gives 191.52 / 6 = 31.92,
    // hence zone 32. The other two fall in zone 56, south of the equator, and zone 30, just west
    // of Greenwich.
    const Case cases[] = {
        {Munich, 48 + 7.038 / 60, 11 + 31.0 / 60, 32, false},
        {"$GPGGA,034225.077,3356.4650,S,15124.5567,E,1,03,9.7,-25.0,M,21.0,M,,0000*51\r\n",
         -(33 + 56.465 / 60), 151 + 24.5567 / 60, 56, true},
        {"$GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W*70\r\n", 51 + 33.82 / 60,
         -(42.24 / 60), 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        feed(c.sentence);
        int rc = -1;
        char input[128];
        // Longitude goes first, the order in which cs2cs reads +proj=longlat input.
        std::snprintf(input, sizeof input, "%.12f %.12f", c.lon, c.lat);
        const std::string out = testing_support::runCommand(
            std::string("echo '") + input +
                "' | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=" + std::to_string(c.zone) +
                (c.south ? " +south" : "") + " +datum=WGS84",
            &rc);
        ASSERT_EQ(rc, 0);
        double e = 0, n = 0;
        std::istringstream(out) >> e >> n;
        // cs2cs prints four decimals, a tenth of a millimetre, so its rounding stays well inside
        // this tolerance of one millimetre.
        EXPECT_NEAR(view::GPSPosition.X, e, 1e-3);
        EXPECT_NEAR(view::GPSPosition.Y, n, 1e-3);
    }
}

} // namespace
