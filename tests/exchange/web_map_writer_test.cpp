// The web-map layer script: its exact lines for a small layer, the calls it makes when evaluated in
// node with recording stand-ins (statement numbers, parts, encryption, values that must stay
// inert), coordinates against pyshp, the function name and the image layer.
#include "web_export_fixture.h"

#include "exchange/web_map_writer.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "platform/url_fetch.h"
#include "view/image_codecs.h"
#include "view/view_model_host.h"

#include <gtest/gtest.h>

namespace exchange_test {
namespace {

namespace T = model::ShapeTypeCode;

class WebMapWriterTest : public WebMapFixture {};

class WebMapWriterLocaleTest : public WebMapWriterTest {};

TEST_F(WebMapWriterLocaleTest, MultipointLayerGivesExactlyTheseLines) {
    fetch.documents["file:///webmap/VexilGIS.js"] = "// common\r\n";
    const long l = typedLayer(T::MultiPoint, "My Roads-2.shp");
    addFeature(l, {{1.25, 2.5}});
    addFeature(l, {{-0.5, 1e-7}, {3, 4}});
    model::LayerRecord& r = model::LayerTable[l];
    r.ClassPenColor = {255};
    r.ClassFillColor = {0xFF0000};
    r.ClassPenStyle = {1};
    r.ClassFillStyle = {0};
    r.ClassPenWidth = {3};
    r.SelPenColor = 0x00FF00;
    r.SelFillColor = 0;
    r.SelPenStyle = 2;
    r.SelFillStyle = 4;
    r.SelPenWidth = 2;
    r.ShowLabels = false;
    model::SelectFeature(l, 2);
    exchange::WriteGmapLayerJs(l, 1, dir.file("roads.txt"), false, false, &panel);
    const std::vector<std::string> lines = crlfLines(dir.file("roads.js"));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "/*");
    EXPECT_EQ(lines[3], "*/");
    const std::vector<std::string> body(lines.begin() + 4, lines.end());
    const std::vector<std::string> want = {
        "function SetMyRoads2GLayer(Lyr) {",
        "SetGLayer(Lyr,1);",
        "SetGFeatInfo(Lyr, 1, '', null, '#FF0000', 0.5, 3, '#0000FF', 1, 1.5) ;SetGPoint(Lyr, 1, 2.5,1.25) ;",
        "SetGFeatInfo(Lyr, 2, '', null, '#00FF00', 0.333333333333333, 2, '#000000', 0.2, 1) ;SetGPoint(Lyr, "
        "2, "
        "1E-07,-0.5) ;",
        "SetGFeatInfo(Lyr, 3, '', null, '#00FF00', 0.333333333333333, 2, '#000000', 0.2, 1) ;SetGPoint(Lyr, "
        "3, 4,3) ;",
        "}",
        "// common"};
    EXPECT_EQ(body, want);
    EXPECT_EQ(exchange::GmapWrittenCount, 2);
    EXPECT_EQ(panel.status,
              "2 Shape Feature(s) have been Converted Successfully from My Roads-2.shp to Google Map "
              "Api File roads.js");
    EXPECT_FALSE(panel.visible);
}

TEST_F(WebMapWriterTest, PartsTakeNumbersAndEncryptionMakesTheSameCalls) {
    const long lines = typedLayer(T::PolyLine, "lines.shp");
    // A part of one point writes nothing and takes no number.
    addFeatureParts(lines, {{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}, {{9, 9}}});
    const long gons = typedLayer(T::Polygon, "gons.shp");
    addFeatureParts(gons, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}, {{1, 1}, {2, 1}, {1, 2}, {1, 1}}});
    for (long l : {lines, gons}) {
        SCOPED_TRACE(l);
        exchange::WriteGmapLayerJs(l, 1, dir.file("plain.js"), false, true, nullptr);
        const std::string plain =
            calls(dir.file("plain.js"), l == lines ? "SetlinesGLayer" : "SetgonsGLayer");
        exchange::WriteGmapLayerJs(l, 1, dir.file("coded.js"), true, true, nullptr);
        EXPECT_EQ(calls(dir.file("coded.js"), l == lines ? "SetlinesGLayer" : "SetgonsGLayer"), plain);
        const std::string coded = testing_support::readFileText(dir.file("coded.js"));
        EXPECT_EQ(countOf(coded, "eval(unescape(\""), 1);
        EXPECT_EQ(countOf(coded, "SetG"), 0);
        if (l == lines) {
            EXPECT_EQ(countOf(plain, "[\"SetGPath\",1,1,"), 1);
            EXPECT_EQ(countOf(plain, "\"SetGPath\""), 1);
            EXPECT_EQ(countOf(plain, "[\"SetGPolyline\",1,1,"), 1);
        } else {
            // Both rings: two paths and two polygons at the same label point.
            EXPECT_EQ(countOf(plain, "\"SetGPath\""), 2);
            auto labelPoint = [&](const std::string& head) {
                const std::size_t at = plain.find(head);
                return at == std::string::npos ? std::string("none")
                                               : plain.substr(at + head.size(), plain.find(']', at) - at);
            };
            EXPECT_NE(labelPoint("[\"SetGPolygon\",1,1,"), "none");
            EXPECT_EQ(labelPoint("[\"SetGPolygon\",1,1,"), labelPoint("[\"SetGPolygon\",1,2,"));
        }
        EXPECT_EQ(countOf(plain, "\"SetGInfoWinContent\""), l == lines ? 1 : 2);
    }
}

// A polygon ring held open is written as a closed path: its first point again at its end.
TEST_F(WebMapWriterTest, AnOpenRingIsWrittenClosed) {
    const long gons = typedLayer(T::Polygon, "open.shp");
    addFeatureParts(gons, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}});
    exchange::WriteGmapLayerJs(gons, 1, dir.file("open.js"), false, true, nullptr);
    const std::string js = testing_support::readFileText(dir.file("open.js"));
    const std::size_t at = js.find("SetGPath(");
    ASSERT_NE(at, std::string::npos) << js;
    const std::string path = js.substr(at, js.find('\n', at) - at);
    EXPECT_EQ(countOf(path, "{ lat:"), 5) << path;
    const std::size_t first = path.find("{ lat:"), last = path.rfind("{ lat:");
    EXPECT_EQ(path.substr(first, path.find('}', first) - first),
              path.substr(last, path.find('}', last) - last));
}

// Field values with apostrophes, quotes, line breaks, backslashes, markup, "%" and non-ASCII text
// reach the map functions as the escaped text they are, in both modes.
TEST_F(WebMapWriterTest, ValuesStayInertInBothModes) {
    // The table declares UTF-8, the code page of the value written below.
    testing_support::writeFileText(dir.file("nc.cpg"), "UTF-8");
    const long l = openCopy("shp/nc/nc.shp");
    const int name = model::FindFieldIndex(l, "NAME");
    model::LayerRecord& r = model::LayerTable[l];
    r.ShowLabels = true;
    r.LabelField = name;
    model::ReadDbfRecord(l, 0);
    const std::string value = "O'Ne\"il\r\n<img src=x onerror=f()>\\%41 Caf\xC3\xA9";
    model::SetFieldValue(l, name, value);
    model::WriteDbfRecord(l, 0);
    exchange::WriteGmapLayerJs(l, 2, dir.file("plain.js"), false, true, nullptr);
    model::SelectFeature(l, 1);
    exchange::WriteGmapLayerJs(l, 2, dir.file("plain.js"), false, true, nullptr);
    exchange::WriteGmapLayerJs(l, 2, dir.file("coded.js"), true, true, nullptr);
    const std::string plain = calls(dir.file("plain.js"), "SetncGLayer");
    EXPECT_EQ(calls(dir.file("coded.js"), "SetncGLayer"), plain);
    const std::string shown = "O'Ne\\\"il&lt;img src=x onerror=f()&gt;\\\\%41 Caf\xC3\xA9";
    // The first field is AREA; the label (NAME) carries the value, and so does the window's table.
    EXPECT_NE(plain.find("[\"SetGFeatInfo\",1,1,\"0.114000000000000\",\"" + shown + "\","), std::string::npos)
        << plain;
    EXPECT_NE(plain.find("<td>&nbsp;" + shown + "</td>"), std::string::npos);
    EXPECT_EQ(plain.find("<img"), std::string::npos);
}

// Popups show a table's text in the table's own page, as its labels do: the first field (NAME) and
// the information window of each record read as pyshp reads the three tables.
TEST_F(WebMapWriterTest, PopupsShowTheTablesTextInItsCodePage) {
    const std::vector<std::string> names = {"C\xC3\xB3rdoba",
                                            "S\xC3\xA3o Gon\xC3\xA7"
                                            "alo",
                                            "Z\xC3\xBCrich"};
    for (const char* table : {"cp1252", "cp850", "utf8"}) {
        SCOPED_TRACE(table);
        model::AddLayerFromFile(
            dir.copyIn(testing_support::testDataDir() / "tables" / (std::string(table) + ".shp")));
        ASSERT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        model::LayerRecord& r = model::LayerTable[l];
        r.ShowLabels = true;
        r.LabelField = model::FindFieldIndex(l, "NAME");
        const std::string js = dir.file(std::string(table) + ".js");
        exchange::WriteGmapLayerJs(l, 1, js, false, true, nullptr);
        const std::string got = calls(js, "Set" + exchange::GmapLayerIdentifier(l) + "GLayer");
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_NE(got.find("[\"SetGFeatInfo\",1," + std::to_string(k + 1) + ",\"" + names[k] + "\",\"" +
                               names[k] + "\","),
                      std::string::npos)
                << got;
            EXPECT_NE(got.find("<td>&nbsp;" + names[k] + "</td>"), std::string::npos) << got;
        }
    }
}

TEST_F(WebMapWriterTest, CoordinatesAndNumbersEqualPyshps) {
    for (const char* data : {"shp/nc/nc.shp", "shp/naturalearth_cities/naturalearth_cities.shp",
                             "shp/pyshp_multipoint.shp", "shp/pyshp_polyline.shp"}) {
        SCOPED_TRACE(data);
        const long l = openCopy(data);
        exchange::WriteGmapLayerJs(l, 1, dir.file("layer.js"), false, false, nullptr);
        const std::string out =
            calls(dir.file("layer.js"), "Set" + exchange::GmapLayerIdentifier(l) + "GLayer");
        testing_support::writeFileText(dir.file("calls.txt"), out);
        int code = 0;
        const std::string check = testing_support::runCommand(
            "/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) + "/tests/exchange/webmap_oracle.py " +
                model::LayerTable[l].Path + " " + dir.file("calls.txt") + " 2>&1",
            &code);
        EXPECT_EQ(code, 0) << check;
    }
}

TEST_F(WebMapWriterTest, AnImageLayerWritesItsImageAndCopiesIt) {
    const long l = typedLayer(T::RasterImage, "My Photo.png");
    model::LayerRecord& r = model::LayerTable[l];
    r.LoadState = model::LayerImageLoaded;
    std::filesystem::create_directories(dir.file("images"));
    r.Path = dir.file("images/My Photo.png");
    testing_support::writeFileText(r.Path, "picture bytes");
    r.Shape.ShpHeader.Xmin = 10;
    r.Shape.ShpHeader.Ymin = 20;
    r.Shape.ShpHeader.Xmax = 30.5;
    r.Shape.ShpHeader.Ymax = 40;
    exchange::WriteGmapLayerJs(l, 1, dir.file("photo.js"), false, false, nullptr);
    EXPECT_EQ(calls(dir.file("photo.js"), "SetMyPhotoGLayer"),
              "[\"SetGLayer\",1,4]\n[\"SetGImageFirstPoint\",1,40,10]\n[\"SetGImageSecondPoint\",1,20,30.5]\n"
              "[\"SetGImage\",1,\"MyPhoto.png\"]\n");
    EXPECT_EQ(testing_support::readFileText(dir.file("MyPhoto.png")), "picture bytes");
    EXPECT_EQ(exchange::GmapWrittenCount, 2);
}

// A TIFF, which browsers do not show, goes beside the script as a PNG of its picture, and the script
// names the PNG. A file of that name already in the site's folder (the user's own, or another layer's
// picture) is never replaced: the picture takes the next free name, as a script does.
TEST_F(WebMapWriterTest, AnImageBrowsersDoNotShowIsWrittenAsPng) {
    // Image layers are read and written by the view's decoders and encoders.
    view::GdipStart();
    view::InstallViewModelHost();
    const std::string tif = dir.file("grain.tif");
    std::filesystem::copy_file(testing_support::testDataDir() / "raster" / "spData-grain.tif", tif);
    testing_support::writeFileText(model::GetWorldFilePath(tif), "0.01\n0\n0\n-0.01\n10.0\n50.0\n");
    model::AddLayerFromFile(tif);
    const long l = model::LayerCount;
    ASSERT_EQ(model::LayerTable[l].LoadState, model::LayerImageLoaded);
    std::filesystem::create_directories(dir.file("site"));
    ASSERT_TRUE(exchange::WriteGmapLayerJs(l, 1, dir.file("site/grain.js"), false, false, nullptr));
    EXPECT_NE(calls(dir.file("site/grain.js"), "SetgrainGLayer").find("[\"SetGImage\",1,\"grain.png\"]"),
              std::string::npos);
    EXPECT_EQ(testing_support::readFileText(dir.file("site/grain.png")).substr(0, 4), "\x89PNG");
    EXPECT_FALSE(std::filesystem::exists(dir.file("site/grain.tif")));

    testing_support::writeFileText(dir.file("site/grain.png"), "the user's own grain.png");
    ASSERT_TRUE(exchange::WriteGmapLayerJs(l, 1, dir.file("site/grain.js"), false, false, nullptr));
    EXPECT_NE(calls(dir.file("site/grain.js"), "SetgrainGLayer").find("[\"SetGImage\",1,\"grain_2.png\"]"),
              std::string::npos);
    EXPECT_EQ(testing_support::readFileText(dir.file("site/grain.png")), "the user's own grain.png");
    EXPECT_EQ(testing_support::readFileText(dir.file("site/grain_2.png")).substr(0, 4), "\x89PNG");
    model::InstallModelHostRoles(&editHost);
}

TEST_F(WebMapWriterTest, FailuresAreReported) {
    const long l = typedLayer(T::Point, "p.shp");
    addFeature(l, {{1, 1}});
    const std::string bad = dir.file("no/such/folder/x.js");
    exchange::WriteGmapLayerJs(l, 1, bad, false, false, nullptr);
    EXPECT_TRUE(logHas(" *** Can not open Google Gmap File " + bad + " *** "));
    // Without its common script the layer script is still written, and the failure is told.
    view::ClearMessageLog();
    fetch.documents.clear();
    exchange::WriteGmapLayerJs(l, 1, dir.file("alone.js"), false, false, &panel);
    EXPECT_TRUE(logHas(" *** Can not open Google Gmap File " + dir.file("alone.js") + " *** "));
    EXPECT_EQ(crlfLines(dir.file("alone.js")).back(), "}");
    // A name without any identifier letter still gives a function of its own.
    model::LayerTable[l].Name = "---.shp";
    EXPECT_EQ(exchange::GmapLayerIdentifier(l), "Layer" + std::to_string(l));
}

} // namespace
} // namespace exchange_test
