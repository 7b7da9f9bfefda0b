// Elevation tiles to point shapefiles: the header a tile proposes, the whole-tile and clipped
// conversions checked against pyshp, numpy, gdallocationinfo and ogrinfo, GeoTIFF images giving the
// same points as the tile, and the refusals that write nothing.
#include "dem_fixture.h"

#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "platform/vb_runtime.h"

#include <cmath>
#include <map>
#include <sstream>

namespace terrain_test {
namespace {

using terrain::DemFileInfoBoxes;

// What dem_oracle.py prints, split into words by line key.
struct OracleOutput {
    // Stays -1 when the script prints no count line, so a failed run cannot pass for an empty
    // shapefile.
    long count = -1;
    double firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    std::string fields;
    // One entry per sample line, without its key. The whole-tile test reads nine words: row,
    // column, ID, LON_X, LAT_Y, Z_MTR, a second longitude and latitude, and the height numpy finds
    // in the tile.
    std::vector<std::vector<std::string>> samples;
};

// Runs the script on a shapefile and sorts its lines by their first word; lines with other keys
// are passed over. The arguments go by position, so samples, given as row and column, need hgt
// before them.
OracleOutput runOracle(const std::string& shp, const std::string& hgt = {},
                       const std::vector<std::pair<int, int>>& samples = {}) {
    std::string command = "/usr/bin/python3 " +
                          quoted(std::string(VEXIL_SOURCE_DIR) + "/tests/terrain/dem_oracle.py") + ' ' +
                          quoted(shp);
    if (!hgt.empty()) command += ' ' + quoted(hgt);
    for (const auto& [r, c] : samples)
        command += ' ' + std::to_string(r) + ' ' + std::to_string(c);
    int rc = -1;
    const std::string text = testing_support::runCommand(command + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << text;
    OracleOutput out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "count") words >> out.count;
        if (key == "first") words >> out.firstX >> out.firstY;
        if (key == "last") words >> out.lastX >> out.lastY;
        // Takes the rest of the line as it is, including the space after the key. That is why the
        // expected field list starts with a space.
        if (key == "fields") std::getline(words, out.fields);
        if (key == "sample") {
            std::vector<std::string> w;
            for (std::string s; words >> s;)
                w.push_back(s);
            out.samples.push_back(w);
        }
    }
    return out;
}

// A file of size bytes, all zero (a tile whose header is all that is read).
std::string sizedFile(const testing_support::TempDir& dir, const std::string& name, std::uintmax_t size) {
    // resize_file works on an existing file only, so an empty one is written first and then
    // extended with zero bytes.
    const std::string path = dir.file(name);
    testing_support::writeFileText(path, "");
    fs::resize_file(path, size);
    return path;
}

// Two bytes per sample: 2,884,802 bytes for 1201 rows of 1201. The header test relies on the size
// alone to tell 3 arc seconds from 1, as its sized files hold nothing but zeros.
constexpr std::uintmax_t Tile3Bytes = 2ull * 1201 * 1201;
constexpr std::uintmax_t Tile1Bytes = 2ull * 3601 * 3601;

class DemTileTest : public DemFixture {};

// A side has its length in arc seconds divided by the interval, plus one, because both borders
// count. Half a degree at 3 seconds gives 1800 / 3 + 1 = 601, and 601 x 601 = 361201; a whole
// degree at 6 seconds gives the same. An interval of 0 and a count too large for 32 bits both give
// 0.
TEST(DemPointCountTest, CountsTheGridPointsOfAClipWindow) {
    struct Case {
        double interval, left, top, right, bottom;
        long count;
    } const cases[] = {
        {3, 35, 33, 36, 32, 1442401},
        {1, 35, 33, 36, 32, 12967201},
        {3, 35.5, 32.5, 36, 32, 361201},
        {6, 35, 33, 36, 32, 361201},
        {0, 35, 33, 36, 32, 0},
        // Beyond a 32-bit count.
        {0.001, -180, 90, 180, -90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        EXPECT_EQ(terrain::DemPointCount(c.interval, c.left, c.top, c.right, c.bottom), c.count);
    }
}

// The file name gives the south-west corner and the file size gives the spacing. The proposed
// window is the full degree north and east of that corner: S12W077 runs from -77 to -76 and from
// -12 up to -11.
TEST_F(DemTileTest, HeaderProposesCornerRowLengthSpacingClipWindowAndCount) {
    struct Case {
        const char* name;
        std::uintmax_t bytes;
        DemFileInfoBoxes expected;
    } const cases[] = {
        {"N32E035.hgt", Tile3Bytes, {"35", "32", "3", "1201", "35", "33", "36", "32", "1442401"}},
        {"N49E006.hgt", Tile1Bytes, {"6", "49", "1", "3601", "6", "50", "7", "49", "12967201"}},
        // Letters are compared in upper case; any first letter but N is south, any fourth but E west.
        {"n32e035.hgt", Tile3Bytes, {"35", "32", "3", "1201", "35", "33", "36", "32", "1442401"}},
        {"S12W077.hgt", Tile3Bytes, {"-77", "-12", "3", "1201", "-77", "-11", "-76", "-12", "1442401"}},
        {"x12e077.HGT", Tile3Bytes, {"77", "-12", "3", "1201", "77", "-11", "78", "-12", "1442401"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes must be new for each case, since a window already filled in is kept and the
        // first tile's would carry over to the rest.
        DemFileInfoBoxes boxes;
        terrain::ReadDemFileInfo(sizedFile(dir, c.name, c.bytes), boxes);
        EXPECT_EQ(terrain::DemKind, 1);
        const DemFileInfoBoxes& e = c.expected;
        EXPECT_EQ(boxes.Lon, e.Lon);
        EXPECT_EQ(boxes.Lat, e.Lat);
        EXPECT_EQ(boxes.Interval, e.Interval);
        EXPECT_EQ(boxes.Points, e.Points);
        EXPECT_EQ(boxes.ClipLeft, e.ClipLeft);
        EXPECT_EQ(boxes.ClipTop, e.ClipTop);
        EXPECT_EQ(boxes.ClipRight, e.ClipRight);
        EXPECT_EQ(boxes.ClipBottom, e.ClipBottom);
        EXPECT_EQ(boxes.ClipCount, e.ClipCount);
    }
}

TEST_F(DemTileTest, AClipWindowTypedOrReadBeforeIsKeptAndOtherFilesChangeNothing) {
    DemFileInfoBoxes boxes;
    terrain::ReadDemFileInfo(sizedFile(dir, "N32E035.hgt", Tile3Bytes), boxes);
    boxes.ClipLeft = "35.5";
    boxes.ClipTop = "32.5";
    // A second tile keeps the window and counts it at its own spacing.
    terrain::ReadDemFileInfo(sizedFile(dir, "S12W077.hgt", Tile1Bytes), boxes);
    EXPECT_EQ(boxes.Lon, "-77");
    // The window stays where it was although it now lies far from the second tile. Only the
    // corner, the spacing and the count follow the new file.
    EXPECT_EQ(boxes.ClipLeft, "35.5");
    EXPECT_EQ(boxes.ClipTop, "32.5");
    EXPECT_EQ(boxes.ClipRight, "36");
    EXPECT_EQ(boxes.ClipBottom, "32");
    // Half a degree is 1800 steps at the second tile's 1 arc second; at the first tile's 3 the
    // count would be 361201.
    EXPECT_EQ(boxes.ClipCount, "3243601"); // (1800 + 1) squared

    const DemFileInfoBoxes before = boxes;
    // Three files that must leave the boxes alone: one that does not exist, one with the right
    // extension but no bytes, and one of the right size with the wrong extension. DemKind keeps
    // the 1 set by the tile read before.
    for (const std::string& other : {dir.file("missing.hgt"), sizedFile(dir, "empty.hgt", 0),
                                     sizedFile(dir, "N32E035.dem", Tile3Bytes)}) {
        SCOPED_TRACE(other);
        terrain::ReadDemFileInfo(other, boxes);
        EXPECT_EQ(boxes.Lon, before.Lon);
        EXPECT_EQ(boxes.ClipCount, before.ClipCount);
        EXPECT_EQ(terrain::DemKind, 1);
    }
}

// The argument after the 1201 points selects the whole tile with 0 and the clip window with 1.
TEST_F(DemTileTest, WholeTileGivesEverySampleAsAPointWithItsHeight) {
    REQUIRE_DEM_TILES();
    const std::string hgt = tile("N49E006.hgt");
    terrain::ConvertDemToPointShape(hgt, 6, 49, 3, 1201, 0, 6, 50, 7, 49, &panel);
    ASSERT_EQ(notices(), 0) << view::MessageLogText();
    EXPECT_EQ(terrain::DemPointTotal, 1442401);
    EXPECT_EQ(panel.status, "1442401 DEM Points have been Converted Successfully to Shape File N49E006.shp");
    EXPECT_FALSE(panel.visible);
    // Progress on a tile is measured in kilobytes of the file: 2884802 / 1024 gives 2817.
    EXPECT_EQ(panel.max, static_cast<int>(Tile3Bytes / 1024));
    EXPECT_EQ(panel.texts.front(), "Convert DEM Height to Tin Shape file");
    EXPECT_FALSE(terrain::DemFileOpen);
    EXPECT_FALSE(model::IsLayerBusy(0)) << "the slot is released";

    // Corners, the middle, a void (the raster ends west of 6.53 E) and a few samples in between.
    const std::vector<std::pair<int, int>> samples = {{0, 0},      {0, 1200},   {1200, 0},  {1200, 1200},
                                                      {600, 600},  {317, 101},  {1000, 37}, {450, 639},
                                                      {777, 1100}, {1199, 500}, {5, 333}};
    const OracleOutput o = runOracle(dir.file("N49E006.shp"), hgt, samples);
    EXPECT_EQ(o.count, 1442401);
    EXPECT_NEAR(o.firstX, 6, 1e-9);
    EXPECT_NEAR(o.firstY, 50, 1e-9);
    EXPECT_NEAR(o.lastX, 7, 1e-9);
    EXPECT_NEAR(o.lastY, 49, 1e-9);
    // Z_MTR is six characters wide, just enough for the void value -32768.
    EXPECT_EQ(o.fields, " ID:C:10:0 LON_X:N:15:9 LAT_Y:N:15:9 Z_MTR:N:6:0");
    ASSERT_EQ(o.samples.size(), samples.size());
    // Makes sure that at least one sample falls on a void; otherwise the rule that voids are
    // written would go untested.
    bool sawVoid = false;
    for (const std::vector<std::string>& s : o.samples) {
        SCOPED_TRACE(s[0] + " " + s[1]);
        ASSERT_EQ(s.size(), 9u);
        const int row = std::stoi(s[0]), col = std::stoi(s[1]);
        // IDs count from 1 along each row, starting in the north-west. Row 600, column 600 has the
        // ID 600 x 1201 + 600 + 1 = 721201.
        EXPECT_EQ(s[2], std::to_string(row * 1201 + col + 1));
        // 1201 samples span one degree in 1200 steps. Columns run east from 6 and rows run south
        // from 50, so row 600, column 600 lies at 6.5, 49.5.
        EXPECT_NEAR(std::stod(s[3]), 6 + col / 1200.0, 1e-9);
        EXPECT_NEAR(std::stod(s[4]), 50 - row / 1200.0, 1e-9);
        EXPECT_EQ(s[5], s[8]) << "Z_MTR against the tile read by numpy";
        EXPECT_NEAR(std::stod(s[6]), 6 + col / 1200.0, 1e-9);
        EXPECT_NEAR(std::stod(s[7]), 50 - row / 1200.0, 1e-9);
        // gdallocationinfo expects the column before the row, hence s[1] ahead of s[0].
        const std::string gdal =
            testing_support::runCommand("gdallocationinfo -valonly " + quoted(hgt) + ' ' + s[1] + ' ' + s[0]);
        EXPECT_EQ(std::stoi(gdal), std::stoi(s[5])) << "Z_MTR against gdallocationinfo";
        sawVoid = sawVoid || s[5] == "-32768";
    }
    EXPECT_TRUE(sawVoid) << "a void is written as its value";

    int rc = -1;
    // ID 601 is row 0, column 600, so it lies at 6 + 600 / 1200 = 6.5 on the northern edge. The
    // Z_MTR text stops inside the type, so any height passes.
    const std::string info = testing_support::runCommand(
        "ogrinfo -ro -al -where \"ID = '601'\" " + quoted(dir.file("N49E006.shp")) + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << info;
    EXPECT_NE(info.find("Geometry: Point"), std::string::npos) << info;
    for (const char* field :
         {"ID (String) = 601", "LON_X (Real) = 6.500000000", "LAT_Y (Real) = 50.000000000", "Z_MTR (Integer"})
        EXPECT_NE(info.find(field), std::string::npos) << field << "\n" << info;
}

TEST_F(DemTileTest, ClipWindowKeepsTheSamplesOnItsBorder) {
    REQUIRE_DEM_TILES();
    const std::string hgt = tile("N32E035.hgt");
    // The window is a quarter of the tile with 601 samples a side. Losing one border in each
    // direction would leave 600 x 600 = 360000 points. The heights are Luxembourg's under another
    // name, so only count and positions are checked.
    terrain::ConvertDemToPointShape(hgt, 35, 32, 3, 1201, 1, 35.5, 32.5, 36, 32, &panel);
    ASSERT_EQ(notices(), 0) << view::MessageLogText();
    EXPECT_EQ(terrain::DemPointTotal, 361201);
    const OracleOutput o = runOracle(dir.file("N32E035.shp"));
    EXPECT_EQ(o.count, 361201);
    EXPECT_NEAR(o.firstX, 35.5, 1e-9);
    EXPECT_NEAR(o.firstY, 32.5, 1e-9);
    EXPECT_NEAR(o.lastX, 36, 1e-9);
    EXPECT_NEAR(o.lastY, 32, 1e-9);
}

TEST_F(DemTileTest, GeoTiffsOfTheTileGiveTheSamePointsInAnyStripLayout) {
    REQUIRE_DEM_TILES();
    const std::string hgt = tile("N49E006.hgt");
    // One layout has a strip for each row. The other has seven rows to a strip, and as 1201 = 171
    // x 7 + 4, its last strip is shorter than the others.
    const std::string oneRow = translate(hgt, "rows1.tif", "-of GTiff -co COMPRESS=NONE -co BLOCKYSIZE=1");
    const std::string severalRows =
        translate(hgt, "rows7.tif", "-of GTiff -co COMPRESS=NONE -co BLOCKYSIZE=7");

    // The header of a GeoTIFF: the tie point is the north-west corner.
    DemFileInfoBoxes boxes;
    terrain::ReadDemFileInfo(oneRow, boxes);
    EXPECT_EQ(terrain::DemKind, 2);
    EXPECT_EQ(boxes.Lon, "6");
    // Lat is the southern edge, one degree below the tie point at 50, so an image fills the boxes
    // just as a tile does.
    EXPECT_EQ(boxes.Lat, "49");
    EXPECT_EQ(boxes.Points, "1201");
    EXPECT_EQ(boxes.Interval, "3");
    EXPECT_EQ(boxes.ClipCount, "1442401");

    // A window over Luxembourg: 121 x 121 samples.
    const auto convert = [&](const std::string& path) {
        // A tenth of a degree is 360 arc seconds, so 360 / 3 + 1 = 121 samples a side. 6.1 and 6.2
        // have no exact binary form, so the count also shows that rounding loses no border row or
        // column.
        terrain::ConvertDemToPointShape(path, 6, 49, 3, 1201, 1, 6.1, 49.6, 6.2, 49.5, &panel);
        EXPECT_EQ(notices(), 0) << view::MessageLogText();
        EXPECT_EQ(terrain::DemPointTotal, 121 * 121);
    };
    // The tile is converted first, and its three output files are what the images' files are
    // compared with. Each output takes its name from its input, so none overwrites another.
    convert(hgt);
    for (const std::string& tif : {oneRow, severalRows}) {
        SCOPED_TRACE(tif);
        convert(tif);
        for (const char* ext : {"shp", "shx", "dbf"})
            EXPECT_EQ(testing_support::readFileBytes(dir.file(std::string("N49E006.") + ext)),
                      testing_support::readFileBytes(model::ChangeFileExt(tif, ext)))
                << ext;
    }
    // Rows of a GeoTIFF are shown as progress.
    EXPECT_EQ(panel.max, 1200);
}

TEST_F(DemTileTest, RefusedInputsWriteNothing) {
    REQUIRE_DEM_TILES();
    // A truncated tile, another extension, a compressed GeoTIFF.
    const std::string truncated = tile("N49E006.hgt");
    // Two bytes less is one sample missing, which is enough for the tile to be refused.
    fs::resize_file(truncated, Tile3Bytes - 2);
    const std::string otherExt = tile("N50E006.dem");
    const std::string lzw = dir.copyIn(testing_support::testDataDir() / "raster" / "terra-elev.tif");
    for (const std::string& path : {truncated, otherExt, lzw, dir.file("missing.hgt")}) {
        SCOPED_TRACE(path);
        // Clearing the log for each input makes the count of one notice apply to this call alone.
        view::ClearMessageLog();
        terrain::ConvertDemToPointShape(path, 6, 49, 3, 1201, 0, 0, 0, 0, 0, &panel);
        EXPECT_TRUE(logHas(" *** Can not open DEM File " + path + " *** ")) << view::MessageLogText();
        EXPECT_EQ(notices(), 1);
        EXPECT_FALSE(fs::exists(model::ChangeFileExt(path, "shp")));
        EXPECT_FALSE(fs::exists(model::ChangeFileExt(path, "dbf")));
        EXPECT_FALSE(terrain::DemFileOpen);
    }

    // The output of a loaded layer is left as it is.
    const std::string hgt = tile("N32E035.hgt");
    // A window of 0.01 degree is 36 arc seconds, 36 / 3 + 1 = 13 samples a side, so the file to be
    // loaded has 169 points.
    terrain::ConvertDemToPointShape(hgt, 35, 32, 3, 1201, 1, 35, 33, 35.01, 32.99, &panel);
    ASSERT_EQ(terrain::DemPointTotal, 13 * 13);
    model::AddLayerFromFile(dir.file("N32E035.shp"));
    ASSERT_EQ(model::LayerLoadResult, 0);
    const auto before = testing_support::readFileBytes(dir.file("N32E035.shp"));
    view::ClearMessageLog();
    // This asks for the whole tile into the same file name. Had it gone through, the file would
    // hold 1442401 points instead of 169, so the bytes and the feature count below would both show
    // it.
    terrain::ConvertDemToPointShape(hgt, 35, 32, 3, 1201, 0, 0, 0, 0, 0, &panel);
    EXPECT_TRUE(logHas(" *** Can not Make Shape File " + dir.file("N32E035.shp") + " *** "))
        << view::MessageLogText();
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(testing_support::readFileBytes(dir.file("N32E035.shp")), before);
    EXPECT_EQ(model::LayerTable[1].Shape.FeatureCount, 13 * 13);
}

TEST_F(DemTileTest, SettingsThatPlacePointsOutsideTheTileAreRefused) {
    REQUIRE_DEM_TILES();
    // Typing 6 into the window's interval box sets 601 points: the 1201 rows would reach 47 N.
    const std::string hgt = tile("N49E006.hgt");
    // Interval and points must suit the file's own 1201 samples a row, not just each other: 6
    // seconds with 601 points also spans one degree but is refused. Intervals of 0 and below are
    // refused with the same text, though it only names an upper limit.
    const struct {
        double interval, points;
    } cases[] = {{6, 601}, {6, 1201}, {3, 601}, {0, 1201}, {-3, 1201}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " " + std::to_string(c.points));
        view::ClearMessageLog();
        // Emptied so that the later search for a success text can only find one written by this
        // call.
        panel.status.clear();
        terrain::ConvertDemToPointShape(hgt, 6, 49, c.interval, c.points, 0, 0, 0, 0, 0, &panel);
        EXPECT_TRUE(
            logHas(" *** Can not Convert DEM File " + hgt +
                   " : its 1201 Points a row take an Interval of at most 3 Arc Seconds and 1201 Points *** "))
            << view::MessageLogText();
        EXPECT_EQ(notices(), 1);
        EXPECT_EQ(panel.status.find("Converted Successfully"), std::string::npos);
        EXPECT_EQ(terrain::DemPointTotal, 0);
        EXPECT_FALSE(fs::exists(model::ChangeFileExt(hgt, "shp")));
        EXPECT_FALSE(terrain::DemFileOpen);
    }
}

// Unlike the refused inputs above, this one still leaves an output: the notice is logged, the
// status reports 0 points, and the shapefile exists without features.
TEST_F(DemTileTest, AFileNamedTifThatIsNoTiffGivesNoPoints) {
    const std::string path = dir.file("N49E006.tif");
    testing_support::writeFileText(path, "not an image at all");
    terrain::ConvertDemToPointShape(path, 6, 49, 3, 1201, 0, 0, 0, 0, 0, &panel);
    EXPECT_TRUE(logHas(" *** Can not open DEM File " + path + " *** ")) << view::MessageLogText();
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(terrain::DemPointTotal, 0);
    EXPECT_EQ(panel.status, "0 DEM Points have been Converted Successfully to Shape File N49E006.shp");
    // Loading the result shows that the empty output is a complete layer, with its four table
    // fields in place.
    model::AddLayerFromFile(dir.file("N49E006.shp"));
    ASSERT_EQ(model::LayerLoadResult, 0);
    EXPECT_EQ(model::LayerTable[1].Shape.FeatureCount, 0);
    EXPECT_EQ(model::LayerTable[1].Table.FieldCount, 4);
}

} // namespace
} // namespace terrain_test
