// Where the KML and web-map exports place a layer whose .prj names a projected system: every written
// point lands where GDAL puts the layer's vertices in WGS 84 (feet, a latitude of origin, UTM zones),
// and a .prj whose system cannot be converted is refused with its reason, without a file.
#include "web_export_fixture.h"

#include "exchange/kml_writer.h"
#include "exchange/web_map_writer.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/measures.h"
#include "model/prj_writer.h"
#include "model/selection_bits.h"
#include "model/spheroid_table.h"
#include "platform/url_fetch.h"
#include "view/map_view_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

namespace exchange_test {
namespace {

namespace T = model::ShapeTypeCode;

// Every live vertex of the layer, feature by feature.
std::vector<XY> layerVertices(long layer) {
    std::vector<XY> out;
    for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f) {
        const model::ShpFeature* feature = model::CountedFeature(layer, f);
        if (!feature || feature->ShapeType == 0) continue;
        for (long p = 0; p < feature->NumParts; ++p) {
            const model::ShpPart& part = feature->Parts[static_cast<std::size_t>(p)];
            for (std::size_t k = 0; k < model::LiveVertexCount(part); ++k)
                out.push_back({part.Points[k].X, part.Points[k].Y});
        }
    }
    return out;
}

// The (longitude, latitude) pairs an export wrote: KML coordinates "lon,lat,z"; the web map's points
// "SetGPoint(Lyr, n, lat,lng)" and path vertices "{ lat: y, lng: x }".
std::vector<XY> writtenLonLat(const std::string& text, bool kml) {
    std::vector<XY> out;
    auto collect = [&](const std::regex& re, bool latFirst) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
             ++it) {
            const double a = std::stod((*it)[1]), b = std::stod((*it)[2]);
            out.push_back(latFirst ? XY{b, a} : XY{a, b});
        }
    };
    if (kml) {
        // One vertex a line inside a coordinates element, or a point's element on one line.
        bool inside = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "<coordinates>" || line == "</coordinates>") {
                inside = line == "<coordinates>";
                continue;
            }
            const std::string head = "<coordinates>";
            if (line.rfind(head, 0) == 0)
                line = line.substr(head.size());
            else if (!inside)
                continue;
            const std::size_t comma = line.find(',');
            out.push_back({std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1))});
        }
    } else {
        collect(std::regex(R"(SetGPoint\(Lyr, [0-9]+, ([^,]+),([^)]+)\))"), true);
        collect(std::regex(R"(\{ lat: ([^,]+), lng: ([^ ]+) \})"), true);
    }
    return out;
}

bool lessXY(const XY& a, const XY& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

class LonLatPlacementTest : public WebExportFixture {
protected:
    void SetUp() override {
        WebExportFixture::SetUp();
        model::ClearCoordinateSystems();
        exchange::WebTemplateBase = "file:///webmap/";
        fetch.documents["file:///webmap/VexilGIS.js"] = "";
    }
    void TearDown() override {
        exchange::WebTemplateBase.clear();
        model::ClearCoordinateSystems();
        WebExportFixture::TearDown();
    }
    // Writes layer with the KML or the web-map writer to out; the text written ("" when no file).
    std::string write(long layer, bool kml, const std::string& out) {
        if (kml)
            exchange::ExportLayerToKml(layer, 1, out, &panel);
        else
            exchange::WriteGmapLayerJs(layer, 1, out, false, false, &panel);
        return std::filesystem::exists(out) ? testing_support::readFileText(out) : std::string();
    }
    // A copy of a test-data set opened as a layer, with prj (a test-data path, or the text itself
    // when it starts with a clause) as its .prj.
    long openWithPrj(const std::string& data, const std::string& prj) {
        const long l = openCopy(data);
        const std::string target = model::ChangeFileExt(model::LayerTable[l].Path, "prj");
        if (prj.rfind("PROJCS", 0) == 0 || prj.rfind("GEOGCS", 0) == 0)
            testing_support::writeFileText(target, prj);
        else
            std::filesystem::copy_file(testing_support::testDataDir() / prj, target,
                                       std::filesystem::copy_options::overwrite_existing);
        return l;
    }
    platform::FakeUrlFetch fetch;
    platform::ScopedUrlFetch fetchGuard{fetch};
};

const std::string Utm33N =
    "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_"
    "Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER["
    "\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

// Both writers put every vertex where GDAL puts it: the Arizona schools in US survey feet from a
// latitude of origin of 31 (which read as metres landed 610 km off), New York tracts in UTM 18 N, and
// a point in UTM 33 N (once written as latitude 5500000).
TEST_F(LonLatPlacementTest, FeetAndUtmLayersLandWhereGdalPutsThem) {
    ASSERT_TRUE(testing_support::haveTool("gdaltransform"));
    struct Case {
        const char* data;
        std::string prj;
    } cases[] = {{"shp/schools/schools.shp", "shp/schools/schools.prj"},
                 {"shp/NY8_utm18/NY8_utm18.shp", "shp/NY8_utm18/NY8_utm18.prj"},
                 {"shp/ogr_point.shp", Utm33N}};
    for (const Case& c : cases) {
        const long l = openWithPrj(c.data, c.prj);
        if (std::string(c.data) == "shp/ogr_point.shp") {
            // The point of the report: easting 500000, northing 5500000.
            model::LayerTable[l].Shape.Features[1].Parts[0].Points[0] = {500000, 5500000};
            model::RecalcFeatureExtent(l, 1);
            model::RecalcLayerExtent(l);
        }
        const std::string prj = model::ChangeFileExt(model::LayerTable[l].Path, "prj");
        std::vector<XY> expected = gdalLonLat(prj, layerVertices(l), dir.file("points.txt"));
        ASSERT_EQ(expected.size(), layerVertices(l).size());
        std::sort(expected.begin(), expected.end(), lessXY);
        for (bool kml : {true, false}) {
            SCOPED_TRACE(std::string(c.data) + (kml ? " KML" : " web map"));
            view::ClearMessageLog();
            std::vector<XY> written = writtenLonLat(write(l, kml, dir.file(kml ? "out.kml" : "out.js")), kml);
            // KML groups a polygon's rings by outer ring: the same vertices, perhaps in another order.
            std::sort(written.begin(), written.end(), lessXY);
            ASSERT_EQ(written.size(), expected.size()) << view::MessageLogText();
            double worst = 0;
            for (std::size_t i = 0; i < written.size(); ++i)
                worst = std::max({worst, std::fabs(written[i].x - expected[i].x),
                                  std::fabs(written[i].y - expected[i].y)});
            // The series agree with PROJ to well under a millimetre near the central meridian.
            EXPECT_LT(worst, 1e-8);
        }
        EXPECT_EQ(model::SpheroidTable.size(), 24u) << "the .prj system is not left in the table";
    }
}

// A .prj whose system the program cannot convert is refused by both writers with its reason, and no
// file is written: a Lambert conformal State Plane in feet, longitudes from Paris, and WKT2.
TEST_F(LonLatPlacementTest, SystemsThatCannotBeConvertedAreRefusedWithTheReason) {
    ASSERT_TRUE(testing_support::haveTool("projinfo"));
    int rc = 0;
    const std::string lambert = testing_support::runCommand("projinfo -q -o WKT1_ESRI EPSG:2229", &rc);
    ASSERT_EQ(rc, 0);
    const std::string wkt2 = testing_support::runCommand("projinfo -q -o WKT2_2019 EPSG:2223", &rc);
    ASSERT_EQ(rc, 0);
    std::string paris = Utm33N;
    paris.replace(paris.find("PRIMEM[\"Greenwich\",0.0]"), 23, "PRIMEM[\"Paris\",2.33722917]");
    struct Case {
        std::string prj, reason;
    } cases[] = {{lambert, "the projection of its .prj file cannot be converted to longitude and latitude"},
                 {paris, "its .prj file counts longitudes from the prime meridian Paris, not from Greenwich"},
                 {wkt2,
                  "its .prj file is written in the later form of well-known text (WKT2), which this program "
                  "does not read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const long l = openWithPrj("shp/schools/schools.shp", "shp/schools/schools.prj");
        testing_support::writeFileText(model::ChangeFileExt(model::LayerTable[l].Path, "prj"), c.prj);
        for (bool kml : {true, false}) {
            view::ClearMessageLog();
            const std::string out = dir.file(kml ? "refused.kml" : "refused.js");
            EXPECT_EQ(write(l, kml, out), "");
            EXPECT_TRUE(logHas(" *** Layer schools.shp can not be written to " +
                               std::string(kml ? "Google KML File " : "Google Map Api File ") + out + ": " +
                               c.reason + " *** "))
                << view::MessageLogText();
        }
    }
}

// A layer converted and not yet saved is placed by the .prj it owes, not by the stale one beside it.
TEST_F(LonLatPlacementTest, AConvertedLayerIsPlacedByTheSystemItOwes) {
    const long l = openWithPrj("shp/naturalearth_cities/naturalearth_cities.shp",
                               "shp/naturalearth_cities/naturalearth_cities.prj");
    // The capitals near zone 33's meridian, which the zone holds to well under a millimetre.
    for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
        if (std::fabs(model::LayerTable[l].Shape.Features[f].Parts[0].Points[0].X - 15) > 6)
            model::LayerTable[l].Shape.Features[f].ShapeType = 0;
    const std::vector<XY> before = layerVertices(l);
    // What the coordinate conversion does to the layer: its vertices in UTM 33 N metres, the .prj of
    // that system owed to its next save.
    for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
        model::FeatureLatLongToUTM(l, f, 33, false, model::WGS84System);
    model::RecalcLayerExtent(l);
    model::SetPendingPrj(l, model::UtmPrjText(model::WGS84System, 33, false));
    for (bool kml : {true, false}) {
        SCOPED_TRACE(kml ? "KML" : "web map");
        std::vector<XY> written = writtenLonLat(write(l, kml, dir.file(kml ? "owed.kml" : "owed.js")), kml);
        ASSERT_EQ(written.size(), before.size()) << view::MessageLogText();
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_NEAR(written[i].x, before[i].x, 1e-8);
            EXPECT_NEAR(written[i].y, before[i].y, 1e-8);
        }
    }
}

// A .prj on a datum other than WGS 84 that states no shift: both writers place the systems whose
// datum the table knows where GDAL puts them (the real British National Grid of rgdal, once 129 m
// off; geographic OSGB 1936 and CH1903; Hong Kong and the Greek grid, 300 m; NAD83 and RGF93, whose
// transformation to WGS 84 GDAL takes as the identity),
// and refuse the real North Carolina counties on NAD27 (34 m off) and a UTM zone on NAD27 by the
// datum's name, without a file.
TEST_F(LonLatPlacementTest, OtherDatumsArePlacedWithTheirShiftOrRefusedByName) {
    ASSERT_TRUE(testing_support::haveTool("gdaltransform"));
    ASSERT_TRUE(testing_support::haveTool("projinfo"));
    auto wkt = [](int epsg, const char* form) {
        int rc = 0;
        const std::string text = testing_support::runCommand(
            std::string("projinfo -q -o ") + form + " EPSG:" + std::to_string(epsg), &rc);
        EXPECT_EQ(rc, 0);
        return text;
    };
    auto esri = [&](int epsg) { return wkt(epsg, "WKT1_ESRI"); };
    struct Case {
        const char* name;
        std::string prj;
        std::vector<XY> lonLat; // WGS 84 points in the system's area
        std::string datum;      // the refused datum's name; "" when placed
    } cases[] = {
        {"bng",
         testing_support::readFileText(testing_support::testDataDir() / "prj/rgdal-scot_BNG-scot_BNG.prj"),
         {{-4.25, 55.86}, {-1.5, 52.5}, {-3.0, 58.6}},
         ""},
        {"osgb36", esri(4277), {{-3.2, 55.95}, {0.1, 51.5}}, ""},
        {"hongkong", esri(2326), {{114.17, 22.3}, {113.95, 22.45}}, ""},
        {"greece", esri(2100), {{23.73, 37.98}, {22.9, 40.6}}, ""},
        {"ch1903", esri(4149), {{7.44, 46.95}, {8.54, 47.37}}, ""},
        {"nad83", esri(26918), {{-75.5, 42.5}, {-73.9, 40.7}}, ""},
        {"utm17nad27", esri(26717), {{-81, 36}}, "North American 1927"},
        // Datums on the ellipsoid of WGS 84 that lie metres to hundreds of metres from it: refused by
        // their name, whatever the ellipsoid.
        {"vn2000", esri(3405), {{105.8, 21.0}}, "Vietnam 2000"},
        {"kuwait", esri(4318), {{47.98, 29.37}}, "NGN"},
        // A null transformation to WGS 84 is published for POSGAR 2007, but GDAL takes its other one,
        // a shift of 60 cm.
        {"posgar2007", esri(5343), {{-71.5, -38.9}}, "POSGAR 2007"},
        // Datums whose one transformation to WGS 84 is the identity: placed as GDAL places them, in
        // ESRI's words and in GDAL's own WKT1.
        {"rgf93", wkt(4171, "WKT1_GDAL"), {{2.35, 48.85}, {-1.55, 47.22}}, ""},
        // NAD83 (HARN) has shifts by region besides its null one: GDAL moves California 1.2 m.
        {"harn", esri(3740), {{-122.4, 37.8}}, "North American 1983 HARN"},
        // A datum the file leaves unnamed on GRS 1980: placed as GDAL places it, with no shift.
        {"unnamed",
         "GEOGCS[\"GCS_unknown\",DATUM[\"D_unknown\",SPHEROID[\"GRS80\",6378137.0,298.257222101]],"
         "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
         {{-34.9, -8.0}, {-35.2, -7.1}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long l = typedLayer(T::Point, std::string(c.name) + ".shp");
        const std::string prj = dir.file(std::string(c.name) + ".prj");
        testing_support::writeFileText(prj, c.prj);
        // The layer's points in the system, as GDAL takes the WGS 84 ones there.
        std::ostringstream in;
        in.precision(17);
        for (const XY& p : c.lonLat)
            in << p.x << ' ' << p.y << '\n';
        testing_support::writeFileText(dir.file("in.txt"), in.str());
        std::istringstream out(testing_support::runCommand(
            "gdaltransform -output_xy -s_srs EPSG:4326 -t_srs '" + prj + "' < '" + dir.file("in.txt") + "'"));
        for (XY p; out >> p.x >> p.y;)
            addFeature(l, {{p.x, p.y}});
        ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, static_cast<long>(c.lonLat.size()));
        for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
            model::RecalcFeatureExtent(l, f);
        model::RecalcLayerExtent(l);
        for (bool kml : {true, false}) {
            SCOPED_TRACE(kml ? "KML" : "web map");
            view::ClearMessageLog();
            const std::string file = dir.file(std::string(c.name) + (kml ? ".kml" : ".js"));
            const std::vector<XY> written = writtenLonLat(write(l, kml, file), kml);
            if (!c.datum.empty()) {
                EXPECT_TRUE(written.empty());
                EXPECT_TRUE(logHas(
                    " *** Layer " + std::string(c.name) + ".shp can not be written to " +
                    (kml ? "Google KML File " : "Google Map Api File ") + file + ": the datum " + c.datum +
                    " of its .prj is not WGS 84, and this program knows no shift from it to WGS 84 *** "))
                    << view::MessageLogText();
                continue;
            }
            ASSERT_EQ(written.size(), c.lonLat.size()) << view::MessageLogText();
            for (std::size_t i = 0; i < written.size(); ++i) {
                // The table's seven parameters are the ones GDAL applies here (no grid is installed
                // for these datums): the placements agree to a millimetre or two, 3e-8 degree.
                EXPECT_NEAR(written[i].x, c.lonLat[i].x, 3e-8);
                EXPECT_NEAR(written[i].y, c.lonLat[i].y, 3e-8);
            }
        }
    }
    // The real counties: longitude and latitude on NAD27.
    const long nc = openWithPrj("shp/nc/nc.shp", "shp/nc/nc.prj");
    for (bool kml : {true, false}) {
        view::ClearMessageLog();
        const std::string file = dir.file(kml ? "nc.kml" : "nc.js");
        EXPECT_EQ(write(nc, kml, file), "");
        EXPECT_TRUE(
            logHas(" *** Layer nc.shp can not be written to " +
                   std::string(kml ? "Google KML File " : "Google Map Api File ") + file +
                   ": the datum North American 1927 of its .prj is not WGS 84, and this program knows no "
                   "shift from it to WGS 84 *** "))
            << view::MessageLogText();
    }
}

// UTM points far from the zone's meridian, where the series place them metres to kilometres from
// GDAL (15° off 1.3 m, 30° off 1.1 km at latitude 45): both writers refuse the layer with the count of
// the points the zone's round trip does not bring back, and write the rest, selected, within 1e-6
// degree of GDAL.
TEST_F(LonLatPlacementTest, PointsFarFromTheZonesMeridianAreCountedAndRefused) {
    ASSERT_TRUE(testing_support::haveTool("gdaltransform"));
    const std::vector<XY> lonLat = {{15, 45}, {18, 45}, {21, 45}, {30, 45}, {35, 45}, {45, 45}};
    const long l = typedLayer(T::Point, "far.shp");
    const std::string prj = dir.file("far.prj");
    testing_support::writeFileText(prj, Utm33N);
    std::ostringstream in;
    in.precision(17);
    for (const XY& p : lonLat)
        in << p.x << ' ' << p.y << '\n';
    testing_support::writeFileText(dir.file("in.txt"), in.str());
    std::istringstream out(testing_support::runCommand("gdaltransform -output_xy -s_srs EPSG:4326 -t_srs '" +
                                                       prj + "' < '" + dir.file("in.txt") + "'"));
    for (XY p; out >> p.x >> p.y;)
        model::RecalcFeatureExtent(l, addFeature(l, {{p.x, p.y}}));
    ASSERT_EQ(model::LayerTable[l].Shape.FeatureCount, 6);
    model::RecalcLayerExtent(l);
    for (long f = 1; f <= 3; ++f)
        model::SelectFeature(l, f);
    for (bool kml : {true, false}) {
        SCOPED_TRACE(kml ? "KML" : "web map");
        view::ClearMessageLog();
        const std::string file = dir.file(kml ? "far.kml" : "far.js");
        EXPECT_EQ(write(l, kml, file), "");
        EXPECT_TRUE(
            logHas(" *** Layer far.shp can not be written to " +
                   std::string(kml ? "Google KML File " : "Google Map Api File ") + file +
                   ": 3 point(s) lie too far from the central meridian of its coordinate system to be "
                   "placed: converted and back they would not come within a millimetre of where they "
                   "started *** "))
            << view::MessageLogText();
        // The selected points, up to 6° from the meridian, are written.
        if (kml)
            exchange::ExportLayerToKml(l, 2, file, &panel);
        else
            exchange::WriteGmapLayerJs(l, 2, file, false, false, &panel);
        const std::vector<XY> written =
            writtenLonLat(std::filesystem::exists(file) ? testing_support::readFileText(file) : "", kml);
        ASSERT_EQ(written.size(), 3u) << view::MessageLogText();
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_NEAR(written[i].x, lonLat[i].x, 1e-6);
            EXPECT_NEAR(written[i].y, lonLat[i].y, 1e-6);
        }
    }
}

} // namespace
} // namespace exchange_test
