#include "model/prj_reader.h"
#include "model/prj_writer.h"

#include "model/current_dir.h"
#include "model/datum_shift.h"
#include "model/model_host.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "recording_combo.h"
#include "tool_runs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include <map>
#include <regex>

using namespace model;
using testing_support::haveTool;
using testing_support::readFileText;
using testing_support::TempDir;
using testing_support::testDataDir;
using testing_support::writeFileText;

namespace {

// The parameters PROJ states for a system (from projinfo -o PROJ), in the terms of a table entry.
struct ProjParameters {
    std::string definition; // the PROJ string, without +type=crs
    std::string ellipsoid;  // its +ellps= or +datum= token, for the geographic side of cs2cs
    double lat0 = 0, lon0 = 0, k = 1, x0 = 0, y0 = 0;
};

ProjParameters parseProjString(const std::string& text) {
    ProjParameters p;
    std::map<std::string, std::string> values;
    std::istringstream words(text);
    for (std::string w; words >> w;) {
        if (w == "+type=crs") continue;
        p.definition += (p.definition.empty() ? "" : " ") + w;
        const std::size_t eq = w.find('=');
        values[w.substr(1, eq == std::string::npos ? std::string::npos : eq - 1)] =
            eq == std::string::npos ? "" : w.substr(eq + 1);
        if (w.rfind("+ellps=", 0) == 0 || w.rfind("+datum=", 0) == 0) p.ellipsoid = w;
    }
    if (values["proj"] == "utm") {
        p.lon0 = 6.0 * std::stod(values["zone"]) - 183;
        p.k = 0.9996;
        p.x0 = 500000;
        p.y0 = values.count("south") ? 10000000 : 0;
    } else {
        p.lat0 = std::stod(values["lat_0"]);
        p.lon0 = std::stod(values["lon_0"]);
        p.k = std::stod(values["k"]);
        p.x0 = std::stod(values["x_0"]);
        p.y0 = std::stod(values["y_0"]);
    }
    return p;
}

struct RecordingHost : WindowHooks {
    RecordingCombo combo;
    ComboList* datumProjectionCombo() override { return &combo; }
};

// Runs under "." and "," as the locale's decimal separator: numbers in a .prj always use ".".
class PrjReaderLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearCoordinateSystems();
        ClearPrjReader();
        CurrentDir.clear();
    }
    void TearDown() override { ClearModelHost(); }

    // Writes text as name.prj in the temporary folder and reads it through the path of the layer's
    // .shp; returns the number of entries added.
    long load(const std::string& name, const std::string& text) {
        writeFileText(dir.file(name + ".prj"), text);
        const long before = spheroidUpperBound();
        LoadPrjProjection(dir.file(name + ".shp"));
        return spheroidUpperBound() - before;
    }

    TempDir dir;
};

const char* const bngGdal =
    R"(PROJCS["OSGB36 / British National Grid",GEOGCS["OSGB36",DATUM["Ordnance_Survey_of_Great_Britain_1936",)"
    R"(SPHEROID["Airy 1830",6377563.396,299.3249646,AUTHORITY["EPSG","7001"]],AUTHORITY["EPSG","6277"]],)"
    R"(PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
    R"(PARAMETER["latitude_of_origin",49],PARAMETER["central_meridian",-2],)"
    R"(PARAMETER["scale_factor",0.9996012717],PARAMETER["false_easting",400000],)"
    R"(PARAMETER["false_northing",-100000],UNIT["metre",1]])";

void expectBng(const SpheroidRecord& r) {
    EXPECT_EQ(r.SemiMajor, 6377563.396);
    EXPECT_EQ(r.InvFlattening, 299.3249646);
    EXPECT_DOUBLE_EQ(r.SemiMinor, CalcSemiMinorAxis(6377563.396, 299.3249646));
    EXPECT_EQ(r.LatitudeOfOrigin, 49);
    EXPECT_EQ(r.CentralMeridian, -2);
    EXPECT_EQ(r.ScaleFactor, 0.9996012717);
    EXPECT_EQ(r.FalseEasting, 400000);
    EXPECT_EQ(r.FalseNorthing, -100000);
    EXPECT_EQ(r.FalseNorthingSouth, -100000);
}

// Files written by PROJ in both WKT1 dialects for UTM north and south and two national grids on
// datums that coincide with WGS 84: the entry carries the parameters PROJ states, and converts points
// as cs2cs does.
TEST_F(PrjReaderLocaleTest, ProjinfoFilesGiveTheSystemsPROJDescribes) {
    ASSERT_TRUE(haveTool("projinfo")) << "proj-bin is not installed";
    ASSERT_TRUE(haveTool("cs2cs")) << "proj-bin is not installed";
    struct System {
        int epsg;
        std::vector<std::pair<double, double>> points; // lat, lon
    } systems[] = {
        {32631, {{45, 3}, {60, 1}, {10, 5.5}, {0.5, 0.2}}},
        {32733, {{-10, 15}, {-30, 12.5}, {-45, 17}, {-0.5, 14}}},
        {2157, {{53.5, -8}, {52, -10}, {55, -6.5}, {51.6, -7}}},
        {2193, {{-41, 174.8}, {-45, 170}, {-36.9, 174.7}}},
    };
    const char* formats[] = {"WKT1_ESRI", "WKT1_GDAL"};

    std::string script;
    for (const System& s : systems) {
        const std::string code = "EPSG:" + std::to_string(s.epsg);
        for (const char* format : formats)
            script += "projinfo -q -o " + std::string(format) + " " + code + " > '" +
                      dir.file(std::to_string(s.epsg) + "_" + format + ".prj") + "' && ";
        script +=
            "projinfo -q -o PROJ " + code + " > '" + dir.file(std::to_string(s.epsg) + ".proj") + "' && ";
    }
    int rc = -1;
    testing_support::runCommand(script + "true", &rc);
    ASSERT_EQ(rc, 0);

    std::vector<ToolRun> runs;
    struct Converted {
        double x, y;
    };
    std::vector<Converted> ours;
    for (const System& s : systems) {
        const ProjParameters proj = parseProjString(readFileText(dir.file(std::to_string(s.epsg) + ".proj")));
        ToolRun run{"cs2cs -f %.6f +proj=longlat " + proj.ellipsoid + " +no_defs +to " + proj.definition, ""};
        for (const char* format : formats) {
            SCOPED_TRACE(::testing::Message() << s.epsg << " " << format);
            const long before = spheroidUpperBound();
            LoadPrjProjection(dir.file(std::to_string(s.epsg) + "_" + format + ".shp"));
            ASSERT_EQ(spheroidUpperBound(), before + 1);
            const SpheroidRecord& r = SpheroidTable.back();
            EXPECT_EQ(r.LatitudeOfOrigin, proj.lat0);
            EXPECT_EQ(r.CentralMeridian, proj.lon0);
            EXPECT_EQ(r.ScaleFactor, proj.k);
            EXPECT_EQ(r.FalseEasting, proj.x0);
            EXPECT_EQ(r.FalseNorthing, proj.y0);
            EXPECT_EQ(r.FalseNorthingSouth, proj.y0);
            EXPECT_FALSE(r.Name.empty());
            EXPECT_FALSE(r.Code.empty());
            EXPECT_EQ(r.ShiftDX + r.ShiftDY + r.ShiftDZ + r.RotXRad + r.RotYRad + r.RotZRad + r.ShiftScale,
                      0);
            for (auto [lat, lon] : s.points) {
                UTMPair p;
                // The zone plays no part: the file states the central meridian.
                EXPECT_TRUE(tryLatLonToUTM(lat, lon, 1, false, spheroidUpperBound(), p));
                ours.push_back({p.x, p.y});
                run.input += num(lon) + " " + num(lat) + "\n";
            }
        }
        runs.push_back(run);
    }
    const auto rows = runTools(dir, runs);
    ASSERT_EQ(rows.size(), ours.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(rows[i].size(), 2u);
        EXPECT_NEAR(ours[i].x, rows[i][0], 0.001);
        EXPECT_NEAR(ours[i].y, rows[i][1], 0.001);
    }
}

// A TOWGS84 value that is no number states no shift: the system is not added (a zero shift in its
// place would move nothing without a word), for NAD27 as for any datum.
TEST_F(PrjReaderLocaleTest, AShiftThatIsNoNumberAddsNoSystem) {
    std::string text = bngGdal;
    text.replace(text.find(",AUTHORITY[\"EPSG\",\"6277\"]"), 0,
                 ",TOWGS84[nan,-125.157,542.06,0.15,0.247,0.842,-20.489]");
    EXPECT_EQ(load("nanshift", text), 0);
    EXPECT_NE(PrjUnreadable.find("no finite number"), std::string::npos) << PrjUnreadable;
}

TEST_F(PrjReaderLocaleTest, GeographicAndWkt2FilesAddNothing) {
    ASSERT_TRUE(haveTool("projinfo")) << "proj-bin is not installed";
    int rc = -1;
    testing_support::runCommand(
        "projinfo -q -o WKT1_GDAL EPSG:4326 > '" + dir.file("geo_gdal.prj") +
            "' && projinfo -q -o WKT1_ESRI " + "EPSG:4267 > '" + dir.file("geo_esri.prj") +
            "' && projinfo -q -o WKT2_2019 EPSG:32631 > '" + dir.file("wkt2_2019.prj") +
            "' && projinfo -q -o WKT2_2015 EPSG:27700 > '" + dir.file("wkt2_2015.prj") + "'",
        &rc);
    ASSERT_EQ(rc, 0);
    for (const char* name : {"geo_gdal", "geo_esri", "wkt2_2019", "wkt2_2015"}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(readFileText(dir.file(std::string(name) + ".prj")).empty());
        LoadPrjProjection(dir.file(std::string(name) + ".prj"));
        EXPECT_EQ(SpheroidTable.size(), 24u);
        EXPECT_FALSE(PrjText.empty());
    }
}

// The .prj files that come with real data sets.
TEST_F(PrjReaderLocaleTest, RealPrjFiles) {
    const auto prj = testDataDir() / "prj";
    LoadPrjProjection(dir.copyIn(prj / "spdata-NY8_utm18-NY8_utm18.prj"));
    ASSERT_EQ(SpheroidTable.size(), 25u);
    const SpheroidRecord& utm = SpheroidTable[24];
    EXPECT_EQ(utm.Name, "WGS_1984_UTM_Zone_18N");
    EXPECT_EQ(utm.Code, "WGS84");
    EXPECT_EQ(utm.SemiMajor, 6378137);
    EXPECT_EQ(utm.InvFlattening, 298.257223563);
    EXPECT_EQ(utm.CentralMeridian, -75);
    EXPECT_EQ(utm.ScaleFactor, 0.9996);
    EXPECT_EQ(utm.FalseEasting, 500000);
    // On the same ellipsoid up to b's last digits, the file's system and zone 18 of WGS 84 agree.
    const UTMPair a = LatLonToUTM(42.5, -76.1, 18, false, 24), b = LatLonToUTM(42.5, -76.1, 18, false, 23);
    EXPECT_NEAR(a.x, b.x, 0.001);
    EXPECT_NEAR(a.y, b.y, 0.001);

    LoadPrjProjection(dir.copyIn(prj / "rgdal-scot_BNG-scot_BNG.prj"));
    ASSERT_EQ(SpheroidTable.size(), 26u);
    EXPECT_EQ(SpheroidTable[25].Name, "OSGB 1936 / British National Grid");
    EXPECT_EQ(SpheroidTable[25].Code, "Airy_1830");
    expectBng(SpheroidTable[25]);

    LoadPrjProjection(dir.copyIn(prj / "sf-nc-nc.prj")); // geographic only
    EXPECT_EQ(SpheroidTable.size(), 26u);
}

TEST_F(PrjReaderLocaleTest, ShapefilePathReadsItsPrjAndSetsTheCurrentFolder) {
    EXPECT_EQ(load("roads", bngGdal), 1);
    EXPECT_EQ(CurrentDir, dir.path().string() + "/");
    const SpheroidRecord& r = SpheroidTable.back();
    EXPECT_EQ(r.Name, "OSGB36 / British National Grid");
    EXPECT_EQ(r.Code, "Airy 1830"); // the SPHEROID name as written, any length
    expectBng(r);

    // A missing file adds nothing but still moves the current folder.
    TempDir other;
    LoadPrjProjection(other.file("nothing.dbf"));
    EXPECT_EQ(CurrentDir, other.path().string() + "/");
    EXPECT_EQ(SpheroidTable.size(), 25u);
    EXPECT_TRUE(PrjText.empty());
}

TEST_F(PrjReaderLocaleTest, CaseAndLineBreaksDoNotMatter) {
    std::string lower = bngGdal;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    ASSERT_EQ(load("lower", lower), 1);
    expectBng(SpheroidTable.back());
    EXPECT_EQ(SpheroidTable.back().Code, "airy 1830");

    // Lines broken inside numbers, names and keywords are joined without a separator.
    std::string broken = bngGdal;
    for (const char* cut : {"6377563.", "0.99960", "British Nat", "Transverse_Mer", "false_nor", "-1000"}) {
        const std::size_t at = broken.find(cut);
        ASSERT_NE(at, std::string::npos) << cut;
        broken.insert(at + std::strlen(cut), broken.size() % 2 ? "\r\n" : "\n");
    }
    ASSERT_EQ(load("broken", broken), 1);
    expectBng(SpheroidTable.back());
    EXPECT_EQ(SpheroidTable.back().Name, "OSGB36 / British National Grid");
}

TEST_F(PrjReaderLocaleTest, EveryReadStartsFromACleanRecord) {
    ASSERT_EQ(load("bng", bngGdal), 1);
    // A second file that states only the projection, the ellipsoid and the central meridian.
    const char* sparse =
        R"(PROJCS["Sparse",GEOGCS["G",DATUM["D",SPHEROID["Bessel",6377397.155,299.1528128],TOWGS84[0,0,0]]],)"
        R"(PROJECTION["Transverse_Mercator"],PARAMETER["Central_Meridian",9.0]])";
    ASSERT_EQ(load("sparse", sparse), 1);
    const SpheroidRecord& r = SpheroidTable.back();
    EXPECT_EQ(r.Name, "Sparse");
    EXPECT_EQ(r.CentralMeridian, 9);
    EXPECT_EQ(r.FalseEasting, 0);
    EXPECT_EQ(r.FalseNorthing, 0);
    EXPECT_EQ(r.FalseNorthingSouth, 0);
    EXPECT_EQ(r.LatitudeOfOrigin, 0);
    EXPECT_EQ(r.ScaleFactor, 1);

    // A parameter whose value is no number counts as missing.
    ASSERT_EQ(
        load("word", std::string(sparse).insert(std::strlen(sparse) - 1, R"(,PARAMETER["Scale_Factor",k])")),
        1);
    EXPECT_EQ(SpheroidTable.back().ScaleFactor, 1);

    // Without a PROJCS name the entry is nameless rather than named after the previous file.
    ASSERT_EQ(load("nameless", R"(PROJECTION["Transverse_Mercator"],SPHEROID["S",6378137,298.257223563])"),
              1);
    EXPECT_EQ(SpheroidTable.back().Name, "");
}

TEST_F(PrjReaderLocaleTest, NoEntryWithoutAUsableEllipsoid) {
    const std::string head = R"(PROJCS["X",GEOGCS["G",DATUM["D",)";
    const std::string tail =
        R"(,TOWGS84[0,0,0]]],PROJECTION["Transverse_Mercator"],PARAMETER["Scale_Factor",0.9996]])";
    for (const char* spheroid :
         {"", R"(SPHEROID["S",6378137])", R"(SPHEROID["S"])", R"(SPHEROID["S",6378137,])",
          R"(SPHEROID["S",,298.25])", R"(SPHEROID["S",-6378137,298.25])", R"(SPHEROID["S",6378137,-3])",
          R"(SPHEROID["S",abc,298.25])", R"(SPHEROID["S)"}) {
        SCOPED_TRACE(spheroid);
        EXPECT_EQ(load("bad", head + spheroid + tail), 0);
        EXPECT_TRUE(PrjIsTransverseMercator);
    }
    // A sphere: WKT writes its inverse flattening as 0, and b is a.
    ASSERT_EQ(load("sphere", head + R"(SPHEROID["Sphere",6371000,0])" + tail), 1);
    EXPECT_EQ(SpheroidTable.back().SemiMinor, 6371000);
    EXPECT_EQ(SpheroidTable.back().InvFlattening, 0);
    UTMPair p;
    // On the central meridian of a sphere the northing is the scaled arc k·R·φ.
    EXPECT_TRUE(tryLatLonToUTM(10, 0, 31, false, spheroidUpperBound(), p));
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 0.9996 * 6371000 * DegToRad(10), 1e-6);
    EXPECT_TRUE(tryUTMToLatLon(123456, 2345678, 31, false, spheroidUpperBound(), p));
    UTMPair back;
    EXPECT_TRUE(tryLatLonToUTM(p.y, p.x, 31, false, spheroidUpperBound(), back));
    EXPECT_NEAR(back.x, 123456, 1e-3);
    EXPECT_NEAR(back.y, 2345678, 1e-3);

    // A file far too large to be a projection file is not read.
    EXPECT_EQ(load("huge", std::string(2 << 20, ' ') + bngGdal), 0);
}

TEST_F(PrjReaderLocaleTest, OpenEditorGetsItsListRefilledWithTheNewSystemSelected) {
    RecordingHost host;
    InstallModelHostRoles(&host);
    host.combo.addItem("stale", 0);
    ASSERT_EQ(load("closed", bngGdal), 1);
    EXPECT_EQ(host.combo.items.size(), 1u); // editor closed: its list is left alone

    DatumFormOpen = true;
    ASSERT_EQ(load("open", bngGdal), 1);
    ASSERT_EQ(host.combo.items.size(), 3u); // WGS 84 and the two user systems
    EXPECT_EQ(host.combo.items[0].text, "Configure New Projection System");
    EXPECT_EQ(host.combo.items[0].data, 23);
    EXPECT_EQ(host.combo.items[2].text, "OSGB36 / British National Grid");
    EXPECT_EQ(host.combo.items[2].data, 25);
    EXPECT_EQ(host.combo.listIndex, 2);
}

TEST_F(PrjReaderLocaleTest, NumbersAreReadWithAPointWhateverTheLocale) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"298.257223563,AUTHORITY[\"EPSG\",\"7030\"", 298.257223563},
                 {" 6378137.0", 6378137},
                 {"-100000", -100000},
                 {"1 000.5", 1000.5},
                 {"\t0.9996\n", 0.9996},
                 {"+7", 7},
                 {".5", 0.5},
                 {"5.", 5},
                 {"1.5e-3x", 0.0015},
                 {"2E3", 2000},
                 {"1e", 1},
                 {"1e+", 1},
                 {"abc", 0},
                 {"", 0},
                 {"-", 0},
                 {"1,5", 1},
                 {"1e999", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsePrjNumber(c.text), c.value);
    }
}

struct LogRecorder : UserMessages {
    std::string log;
    void logMessage(const std::string& m) override { log += m + "\n"; }
};

// Every unit, shift and meridian a file states is honoured or the system is refused with the reason:
// the Arizona schools in US survey feet (false easting 699998.6 feet, latitude of origin 31) and a
// State Plane in international feet cannot become a system in metres; grads are read as grads, a
// datum's TOWGS84 becomes the entry's shift; longitudes from Paris and the south-orientated variant of
// transverse Mercator are refused.
TEST_F(PrjReaderLocaleTest, UnitsShiftsAndMeridiansAreHonouredOrRefusedWithTheReason) {
    ASSERT_TRUE(haveTool("projinfo")) << "proj-bin is not installed";
    LogRecorder host;
    InstallModelHostRoles(&host);
    const std::string tm = R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000],)"
                           R"(PARAMETER["Central_Meridian",10],PARAMETER["Scale_Factor",1],)"
                           R"(PARAMETER["Latitude_Of_Origin",50],UNIT["Meter",1]])";
    const std::string bessel = R"(SPHEROID["Bessel_1841",6377397.155,299.1528128])";
    struct Case {
        const char* name;
        std::string text;
        long added;
        std::string reason; // in the log when nothing is added; "" for silence
        double unit, falseEasting, meridian, latitude;
    } cases[] = {
        {"schools", readFileText(testDataDir() / "shp/schools/schools.prj"), 0,
         "its .prj file gives the coordinates in Foot_US, and the coordinate systems of this program hold "
         "metres only",
         0.3048006096012192, 699998.6 * 0.3048006096012192, -111.9166666666667, 31},
        {"epsg2223", testing_support::runCommand("projinfo -q -o WKT1_GDAL EPSG:2223"), 0,
         "its .prj file gives the coordinates in foot, and the coordinate systems of this program hold "
         "metres "
         "only",
         0.3048, 700000 * 0.3048, -111.916666666667, 31},
        {"grads",
         R"(PROJCS["G",GEOGCS["G",DATUM["D",)" + bessel +
             R"(,TOWGS84[598.1,73.7,418.2,0,0,0,0]],PRIMEM["Greenwich",0],UNIT["Grad",0.015707963267948967]],)" +
             tm,
         1, "", 1, 500000, 9, 45},
        {"towgs84",
         R"(PROJCS["S",GEOGCS["G",DATUM["D",)" + bessel +
             R"(,TOWGS84[598.1,73.7,418.2,0.202,0.045,-2.455,6.7]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],)" +
             tm,
         1, "", 1, 500000, 10, 50},
        {"paris",
         R"(PROJCS["P",GEOGCS["G",DATUM["D",)" + bessel +
             R"(],PRIMEM["Paris",2.33722917],UNIT["Degree",0.0174532925199433]],)" + tm,
         0, "its .prj file counts longitudes from the prime meridian Paris, not from Greenwich", 1, 500000,
         10, 50},
        {"southOrientated",
         R"(PROJCS["L",GEOGCS["G",DATUM["D",)" + bessel +
             R"(]],PROJECTION["Transverse_Mercator_South_Orientated"],)"
             R"(PARAMETER["Central_Meridian",19],UNIT["Meter",1]])",
         0, "", 1, 0, 19, 0},
        // 9999 is what the table keeps for "the zone's own meridian": a file's 9999 is no such thing.
        {"meridian9999",
         R"(PROJCS["M",GEOGCS["G",DATUM["D",)" + bessel +
             R"(],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
             R"(PARAMETER["False_Easting",500000],PARAMETER["Central_Meridian",9999],PARAMETER["Scale_Factor",1],)"
             R"(PARAMETER["Latitude_Of_Origin",0],UNIT["Meter",1]])",
         0, "its .prj file gives the central meridian 9999, which is no longitude", 1, 500000, 9999, 0},
        {"towgs84Huge",
         R"(PROJCS["S",GEOGCS["G",DATUM["D",)" + bessel +
             R"(,TOWGS84[1e308,0,0,0,0,0,0]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],)" + tm,
         0,
         "its datum shift of 1e+308 metres is more than any datum lies from WGS 84 (10 kilometres at most)",
         1, 500000, 10, 50},
        // A shift of 100 kilometres (a slip of units) would place everything that far away.
        {"towgs84Slip",
         R"(PROJCS["S",GEOGCS["G",DATUM["D",)" + bessel +
             R"(,TOWGS84[100000,0,0,0,0,0,0]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],)" +
             tm,
         0,
         "its datum shift of 100000 metres is more than any datum lies from WGS 84 (10 kilometres at most)",
         1, 500000, 10, 50},
        // A shift of 8 km along each axis lies 13.9 km away; a turn of 200 arc-seconds is more than any
        // registered datum's.
        {"towgs84Diagonal",
         R"(PROJCS["S",GEOGCS["G",DATUM["D",)" + bessel +
             R"(,TOWGS84[8000,8000,8000,0,0,0,0]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],)" +
             tm,
         0,
         "its datum shift of 13856.406460551 metres is more than any datum lies from WGS 84 (10 kilometres "
         "at most)",
         1, 500000, 10, 50},
        {"towgs84Turned",
         R"(PROJCS["S",GEOGCS["G",DATUM["D",)" + bessel +
             R"(,TOWGS84[0,0,0,0,200,0,0]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],)" + tm,
         0,
         "its datum rotation of 200 arc-seconds is more than any datum is turned from WGS 84 (three minutes "
         "at "
         "most)",
         1, 500000, 10, 50},
        // The two datums the registry turns the most from WGS 84 (71 and 76 arc-seconds), as PROJ
        // writes them: taken.
        {"fatuIva72",
         testing_support::runCommand("projinfo -q -o WKT1_GDAL --single-line --boundcrs-to-wgs84 EPSG:3303"),
         1, "", 1, 500000, -141, 0},
        {"macao1920",
         [] {
             std::string text =
                 testing_support::runCommand("projinfo -q -o WKT1_GDAL --single-line EPSG:8433");
             const std::string datumEnd = R"(AUTHORITY["EPSG","1207"]])";
             text.replace(text.find(datumEnd), datumEnd.size(),
                          R"(TOWGS84[-202.865,-303.99,-155.873,-34.079,76.126,32.66,6.096],)" + datumEnd);
             return text;
         }(),
         1, "", 1, 20000, 113.536469444444, 22.2123972222222},
        // WGS 84 by name on a sphere: the name and the ellipsoid disagree, and the reason says so.
        {"wgs84Sphere",
         R"(PROJCS["W",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["Sphere",6371000,0]],)"
         R"(PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],)" +
             tm,
         0,
         "its .prj gives the datum WGS 1984 on a sphere of radius 6371000 metres, which is not that datum's "
         "ellipsoid",
         1, 500000, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        EXPECT_EQ(load(c.name, c.text), c.added);
        EXPECT_EQ(PrjLinearUnit, c.unit);
        EXPECT_NEAR(SpheroidScratch.FalseEasting, c.falseEasting, 1e-6);
        EXPECT_NEAR(SpheroidScratch.CentralMeridian, c.meridian, 1e-12);
        EXPECT_NEAR(SpheroidScratch.LatitudeOfOrigin, c.latitude, 1e-12);
        if (c.reason.empty())
            EXPECT_EQ(host.log, "");
        else
            EXPECT_EQ(host.log, " *** The coordinate system of " + dir.file(std::string(c.name) + ".prj") +
                                    " can not be added: " + c.reason + " *** \n");
    }
    // The stated shift converts as PROJ converts with it (metres, arc-seconds, parts per million).
    ASSERT_EQ(load("towgs84", cases[3].text), 1);
    const SpheroidRecord& r = SpheroidTable.back();
    EXPECT_EQ(r.ShiftDX, 598.1);
    EXPECT_EQ(r.RotZSec, -2.455);
    EXPECT_EQ(r.ShiftScale, 6.7);
    std::vector<ToolRun> runs{
        {"cs2cs -f %.6f +proj=longlat +datum=WGS84 +to +proj=tmerc +lat_0=50 +lon_0=10 +k=1 "
         "+x_0=500000 +y_0=0 +ellps=bessel +towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7",
         "10.5 51\n8 48.5\n"}};
    const auto rows = runTools(dir, runs);
    ASSERT_EQ(rows.size(), 2u);
    const double points[2][2] = {{51, 10.5}, {48.5, 8}};
    for (std::size_t i = 0; i < 2; ++i) {
        const UTMPair p = LatLonToUTM(points[i][0], points[i][1], 1, false, spheroidUpperBound());
        // The shift is inverted to first order, as the table's systems convert.
        EXPECT_NEAR(p.x, rows[i][0], 0.01);
        EXPECT_NEAR(p.y, rows[i][1], 0.01);
    }
}

// A datum that is not WGS 84 and whose file states no shift: the systems the datum table knows take
// its shift and convert where GDAL puts their points in WGS 84 (the real British National Grid of
// rgdal, once 129 m off, and the Israeli grid); a datum that coincides with WGS 84 takes none; NAD27,
// ED50 and DHDN, whose shifts depend on the region or a grid, add nothing and say why. A system from
// the table converted to longitude and latitude owes a .prj on WGS 84, not on its own ellipsoid.
TEST_F(PrjReaderLocaleTest, DatumsWithoutAStatedShiftTakeTheTablesOrAreRefused) {
    ASSERT_TRUE(haveTool("projinfo")) << "proj-bin is not installed";
    ASSERT_TRUE(haveTool("gdaltransform")) << "gdal-bin is not installed";
    LogRecorder host;
    InstallModelHostRoles(&host);
    struct Case {
        const char* name;
        // 0: the real file of tests/data/prj; -1, -2: this program's own .prj of its NAD 1983 entry and
        // of a user system on its WGS 84 entry
        int epsg;
        std::string why;                               // the datum's words in the refusal; "" when added
        std::vector<std::pair<double, double>> lonLat; // WGS 84 points within the system's area
    } cases[] = {
        {"rgdal-scot_BNG-scot_BNG", 0, "", {{-4.25, 55.86}, {-1.5, 52.5}, {-3.0, 58.6}}},
        {"israel", 2039, "", {{34.78, 32.08}, {35.2, 31.77}, {34.9, 29.6}}},
        {"etrs89", 25832, "", {{9.5, 51.0}, {7.0, 48.0}}},
        {"ownNad83", -1, "", {{-75.5, 42.5}}},
        {"ownWgs84Grid", -2, "", {{15.5, 45.0}}},
        {"nad27", 26717, "North American 1927", {}},
        {"ed50", 23032, "European 1950", {}},
        {"dhdn", 31467, "Deutsches Hauptdreiecksnetz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        const std::string prj = dir.file(std::string(c.name) + ".prj");
        if (c.epsg == 0) {
            dir.copyIn(testDataDir() / "prj" / prj.substr(prj.rfind('/') + 1));
        } else if (c.epsg == -1) {
            writeFileText(prj, UtmPrjText(13, 18, false));
        } else if (c.epsg == -2) {
            // A grid the user made in the editor on the table's WGS 84 axes, without a shift.
            SpheroidTable.push_back(SpheroidTable[WGS84System]);
            SpheroidTable.back().Name = "My Grid";
            SpheroidTable.back().Code = "Mine";
            writeFileText(prj, UtmPrjText(spheroidUpperBound(), 33, false));
            SpheroidTable.pop_back();
        } else {
            int rc = -1;
            writeFileText(prj, testing_support::runCommand(
                                   "projinfo -q -o WKT1_ESRI EPSG:" + std::to_string(c.epsg), &rc));
            ASSERT_EQ(rc, 0);
        }
        const long before = spheroidUpperBound();
        LoadPrjProjection(prj);
        if (!c.why.empty()) {
            EXPECT_EQ(spheroidUpperBound(), before);
            EXPECT_EQ(
                host.log,
                " *** The coordinate system of " + prj + " can not be added: the datum " + c.why +
                    " of its .prj is not WGS 84, and this program knows no shift from it to WGS 84 *** \n");
            continue;
        }
        ASSERT_EQ(spheroidUpperBound(), before + 1) << host.log;
        EXPECT_EQ(host.log, "");
        const long system = spheroidUpperBound();
        // GDAL's own way from WGS 84 into the system and back is the oracle for both directions.
        std::string input;
        for (auto [lon, lat] : c.lonLat)
            input += num(lon) + " " + num(lat) + "\n";
        const auto rows =
            runTools(dir, {{"gdaltransform -output_xy -s_srs EPSG:4326 -t_srs '" + prj + "'", input}});
        ASSERT_EQ(rows.size(), c.lonLat.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto [lon, lat] = c.lonLat[i];
            UTMPair back;
            ASSERT_TRUE(tryUTMToLatLon(rows[i][0], rows[i][1], 1, false, system, back));
            // The same seven parameters as GDAL's: the series and Bowring's formula agree with PROJ to
            // a millimetre or two, 3e-8 degree.
            EXPECT_NEAR(back.x, lon, 3e-8);
            EXPECT_NEAR(back.y, lat, 3e-8);
            // The other way the shift is inverted to first order: its scale and rotations times its
            // hundreds of metres leave up to about two centimetres.
            const UTMPair there = LatLonToUTM(lat, lon, 1, false, system);
            EXPECT_NEAR(there.x, rows[i][0], 0.03);
            EXPECT_NEAR(there.y, rows[i][1], 0.03);
        }
        // Converted to longitude and latitude with a shift, the layer is on WGS 84 and its .prj says so.
        if (hasDatumShift(system)) {
            EXPECT_NE(GeographicPrjText(system).find("DATUM[\"D_WGS_1984\""), std::string::npos);
        }
    }
}

// A file whose numbers make no coordinate system adds nothing and says why: parameters that are not
// finite (an angle unit of 1e308 makes the meridian infinite, an axis of 1e308 squares to infinity)
// and scale factors of 0 and -1.
TEST_F(PrjReaderLocaleTest, SystemsThatCannotBeComputedOnAreRefusedWithTheReason) {
    LogRecorder host;
    InstallModelHostRoles(&host);
    auto prj = [](const std::string& axis, const std::string& angleUnit, const std::string& meridian,
                  const std::string& scale) {
        return R"(PROJCS["T",GEOGCS["G",DATUM["D_WGS_1984",SPHEROID["WGS_1984",)" + axis +
               R"(,298.257223563]],PRIMEM["Greenwich",0],UNIT["Degree",)" + angleUnit +
               R"(]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000],)"
               R"(PARAMETER["False_Northing",0],PARAMETER["Central_Meridian",)" +
               meridian + R"(],PARAMETER["Scale_Factor",)" + scale +
               R"(],PARAMETER["Latitude_Of_Origin",0],UNIT["Meter",1]])";
    };
    const std::string a = "6378137", degree = "0.0174532925199433";
    struct Case {
        const char* name;
        std::string text, reason;
    } cases[] = {
        {"angleUnit", prj(a, "1e308", "9", "0.9996"), "its central meridian inf is not a finite number"},
        {"scaleZero", prj(a, degree, "9", "0"), "its scale factor 0 is not positive"},
        {"scaleNegative", prj(a, degree, "9", "-1"), "its scale factor -1 is not positive"},
        {"axis", prj("1e308", degree, "9", "0.9996"),
         "its axes 1e+308 and 9.96647189335253e+307 are too large to compute with"},
        {"meridian", prj(a, degree, "1e308", "0.9996"), "its central meridian 1e+308 is no longitude"},
        // PROJ, and so GDAL, reads a scale factor or a unit this small as 0 and refuses the system.
        {"scaleTiny", prj(a, degree, "9", "1e-300"), "its scale factor 1e-300 is too small to project with"},
        {"unitTiny",
         std::regex_replace(prj(a, degree, "9", "0.9996"), std::regex(R"(UNIT\["Meter",1\])"),
                            R"(UNIT["Meter",1e-300])"),
         "its .prj file gives the unit Meter a length of 1e-300 metres, too small for a unit of coordinates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        EXPECT_EQ(load(c.name, c.text), 0);
        EXPECT_EQ(host.log, " *** The coordinate system of " + dir.file(std::string(c.name) + ".prj") +
                                " can not be added: " + c.reason + " *** \n");
    }
    EXPECT_EQ(load("sound", prj(a, degree, "9", "0.9996")), 1);
}

} // namespace
