// The web-map site: the files it writes from the program's templates, the page's placeholders, the
// layers it takes, stopping, missing templates, and the site opened in Chromium with the network off.
#include "web_export_fixture.h"

#include "exchange/web_map_site.h"
#include "exchange/web_map_writer.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/layer_lifecycle.h"
#include "model/path_services.h"
#include "platform/do_events.h"
#include "platform/url_fetch.h"
#include "view/image_codecs.h"
#include "view/view_model_host.h"

#include <gtest/gtest.h>

namespace exchange_test {
namespace {

namespace fs = std::filesystem;
namespace T = model::ShapeTypeCode;

// Exports whole web-map sites into a temporary folder from the program's real templates and checks
// the result twice: as text, and as a page that Chromium opens through a node script. The
// fixture's small fetch service reads the templates from disk, so no network is involved. A test
// builds layers, makes the site folder, calls ExportGmapSite and then compares file names,
// function names and layer numbers between the page and the scripts. These must agree, because the
// page loads each script by file name and calls its function with the layer's number.
class WebMapSiteTest : public WebExportFixture {
protected:
    void SetUp() override {
        WebExportFixture::SetUp();
        // The template folder is an absolute path, so the address gets its third slash from the
        // path itself, and the final slash lets file names be appended directly.
        exchange::WebTemplateBase = "file://" + std::string(VEXIL_WEBMAP_DIR) + "/";
        platform::setUrlFetch(&files);
    }
    void TearDown() override {
        // The service is a member of this fixture, so the global pointer is cleared before the
        // fixture is destroyed.
        platform::setUrlFetch(nullptr);
        exchange::WebTemplateBase.clear();
        WebExportFixture::TearDown();
    }
    // Reads file addresses from the disk (the program's fetch service does the same with Qt).
    class FileFetch : public platform::UrlFetch {
    public:
        platform::UrlFetchResult fetch(const std::string& url, const platform::UrlFetchLimits&) override {
            const std::string path = url.substr(7);
            // A missing file has to come back as a failed result and not as empty text, since the
            // test of missing templates depends on the difference.
            if (!fs::is_regular_file(path)) return {false, {}, "not found"};
            return {true, testing_support::readFileText(path), {}};
        }
    } files;
    std::string site(const std::string& name) { return dir.file("site/" + name); }
    // The folder is made beforehand because a layer script cannot be opened in a folder that does
    // not exist.
    void makeSiteFolder() { fs::create_directories(dir.file("site")); }
};

TEST_F(WebMapSiteTest, VisibleLayersMakeASiteThatChromiumShows) {
    const long nc = openCopy("shp/nc/nc.shp");
    const long cities = openCopy("shp/naturalearth_cities/naturalearth_cities.shp");
    const long hidden = openCopy("shp/pyshp_polyline.shp");
    const long busy = openCopy("shp/pyshp_point.shp");
    // This name shows two rules at once: the file name drops just the blank and becomes
    // MyRoads-2.js, while the function name drops the hyphen too and becomes SetMyRoads2GLayer.
    const long roads = typedLayer(T::PolyLine, "My Roads-2.shp");
    addFeatureParts(roads, {{{-80, 35}, {-79, 35.5}, {-78.5, 36}}});
    // The busy layer stays visible on purpose, so that its absence from the site can be put down
    // to its being busy and not to its visibility.
    for (long l : {nc, cities, hidden, busy, roads})
        model::LayerTable[l].Visible = l != hidden;
    model::SetLayerBusy(busy, true, "Other Work");
    makeSiteFolder();
    exchange::ExportGmapSite(site("index1.html"), false, true, true, &panel);
    // The busy mark spans exactly the export, which carries on with the other layers and leaves
    // this one out.
    model::SetLayerBusy(busy, false, "");

    for (const char* name : {"index1.html", "index1.css", "ReadMe.txt", "leaflet.js", "leaflet.css", "nc.js",
                             "naturalearth_cities.js", "MyRoads-2.js"})
        EXPECT_TRUE(fs::is_regular_file(site(name))) << name;
    EXPECT_FALSE(fs::exists(site("pyshp_polyline.js")));
    EXPECT_FALSE(fs::exists(site("pyshp_point.js")));
    const std::string page = testing_support::readFileText(site("index1.html"));
    // Placeholders in the template begin with this text, so finding none means that each was
    // replaced.
    EXPECT_EQ(page.find("[#Quellorn"), std::string::npos);
    EXPECT_NE(page.find("href=\"index1.css\""), std::string::npos);
    // Numbers 1, 2, 3 over the written layers: the busy one leaves no gap.
    EXPECT_NE(
        page.find("SetncGLayer(1) ; HideGLayerLabel(1); SetGLayerZoom(1, 1, 21); SetGLabelZoom(1, 17, 21); "
                  "Setnaturalearth_citiesGLayer(2) ;"),
        std::string::npos);
    EXPECT_NE(page.find("SetMyRoads2GLayer(3) ;"), std::string::npos);
    EXPECT_NE(page.find("src=\"MyRoads-2.js\""), std::string::npos);
    EXPECT_NE(page.find("<option value=\"3\">MyRoads-2</option>"), std::string::npos);
    // Each listed layer has two checkboxes, so three layers give 6.
    EXPECT_EQ(countOf(page, "type=\"checkbox\""), 6);

    // Each feature statement draws one shape, so their total is what Chromium must report as
    // vectors. Counting them in the text works because the scripts are written plain; encrypted
    // ones do not show these names.
    int statements = 0;
    for (const char* js : {"nc.js", "naturalearth_cities.js", "MyRoads-2.js"})
        statements += countOf(testing_support::readFileText(site(js)), "SetGFeatInfo(Lyr,");
    // Screenshots go under the working directory instead of the temporary folder, and their path
    // is made absolute so that it does not depend on where node runs.
    fs::create_directories("screenshots");
    int code = 0;
    const std::string shot = fs::absolute("screenshots/webmap_site.png").string();
    const std::string out = node("site_check.js", site("index1.html") + " " + shot, code);
    ASSERT_EQ(code, 0) << out;
    // The comma at the end keeps the match exact: without it an expected 12 would also be found in
    // 120.
    EXPECT_NE(out.find("\"rows\":3,\"checkboxes\":6,\"vectors\":" + std::to_string(statements) + ","),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"errors\":[],\"outside\":[]"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_regular_file(shot));
}

// An image layer kept as a TIFF, which browsers do not show: the site holds it as PNG, and Chromium
// shows the picture on the map.
TEST_F(WebMapSiteTest, AnImageLayerShowsInChromium) {
    // Image layers are read and written by the view's decoders and encoders, so these must be in
    // place before the file is loaded.
    view::GdipStart();
    view::InstallViewModelHost();
    const std::string tif = dir.file("grain.tif");
    fs::copy_file(testing_support::testDataDir() / "raster" / "spData-grain.tif", tif);
    // The world file puts the picture at longitude 10 and latitude 50 with 0.01 degree per pixel,
    // the negative step running the rows southward. It is written before the layer is added so
    // that the load finds it.
    testing_support::writeFileText(model::GetWorldFilePath(tif), "0.01\n0\n0\n-0.01\n10.0\n50.0\n");
    model::AddLayerFromFile(tif);
    // A newly added layer takes the last place in the table, so the count is also its index.
    const long l = model::LayerCount;
    ASSERT_EQ(model::LayerTable[l].LoadState, model::LayerImageLoaded);
    model::LayerTable[l].Visible = true;
    // From here on the fixture's editHost holds the model's host roles, during the export too.
    model::InstallModelHostRoles(&editHost);
    makeSiteFolder();
    exchange::ExportGmapSite(site("index1.html"), false, true, true, &panel);
    ASSERT_TRUE(fs::is_regular_file(site("grain.png")));
    int code = 0;
    fs::create_directories("screenshots");
    const std::string shot = fs::absolute("screenshots/webmap_image.png").string();
    const std::string out = node("site_check.js", site("index1.html") + " " + shot, code);
    ASSERT_EQ(code, 0) << out;
    // The picture must have been displayed and not merely named, which is why "shown" is part of
    // the match.
    EXPECT_NE(out.find("\"images\":[{\"src\":\"grain.png\",\"shown\":true}]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"errors\":[],\"outside\":[]"), std::string::npos) << out;
}

// Layers whose names clash (two "places", "mylux" and "my-lux" giving one function name, "leaflet"
// naming the map library's file) each keep a script and a function of their own, and the library
// stays the library: Chromium shows all five layers without an error.
TEST_F(WebMapSiteTest, ClashingLayerNamesGetNamesOfTheirOwn) {
    const char* names[] = {"places.shp", "places.shp", "mylux.shp", "my-lux.shp", "leaflet.shp"};
    double x = -80;
    for (const char* name : names) {
        const long l = typedLayer(T::Point, name);
        addFeature(l, {{x, 35}});
        // Half a degree between neighbours puts the points at -80 to -78, so that no two of the
        // five lie on top of each other.
        x += 0.5;
        model::LayerTable[l].Visible = true;
    }
    makeSiteFolder();
    exchange::ExportGmapSite(site("index1.html"), false, true, true, &panel);

    // File and function names are made unique separately. The two "places" clash in both, so both
    // get _2; "my-lux" keeps its file but loses the hyphen in its function and clashes there;
    // "leaflet" clashes just with the library's file, so its function stays unnumbered.
    const std::pair<const char*, const char*> scripts[] = {{"places.js", "SetplacesGLayer"},
                                                           {"places_2.js", "Setplaces_2GLayer"},
                                                           {"mylux.js", "SetmyluxGLayer"},
                                                           {"my-lux.js", "Setmylux_2GLayer"},
                                                           {"leaflet_2.js", "SetleafletGLayer"}};
    const std::string page = testing_support::readFileText(site("index1.html"));
    for (const auto& [file, function] : scripts) {
        // Names the script in a failure message, as the checks below are the same for all five.
        SCOPED_TRACE(file);
        EXPECT_NE(
            testing_support::readFileText(site(file)).find(std::string("function ") + function + "(Lyr)"),
            std::string::npos);
        EXPECT_NE(page.find(std::string("src=\"") + file + "\""), std::string::npos);
        // The opening bracket makes the name match whole, so a call of Setplaces_2GLayer cannot
        // pass for one of SetplacesGLayer.
        EXPECT_NE(page.find(std::string(function) + "("), std::string::npos);
    }
    EXPECT_EQ(testing_support::readFileText(site("leaflet.js")),
              testing_support::readFileText(std::string(VEXIL_WEBMAP_DIR) + "/leaflet.js"));
    EXPECT_TRUE(logHas("Layer leaflet.shp is written to the web map as leaflet_2.js"));

    int code = 0;
    fs::create_directories("screenshots");
    const std::string shot = fs::absolute("screenshots/webmap_clashes.png").string();
    const std::string out = node("site_check.js", site("index1.html") + " " + shot, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("\"rows\":5,\"checkboxes\":10,\"vectors\":5,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"errors\":[],\"outside\":[]"), std::string::npos) << out;
}

// A layer that cannot be placed in longitude and latitude (metres and no .prj) gets no script; the
// page neither loads nor lists it, and the layers after it keep numbers without a gap.
TEST_F(WebMapSiteTest, ALayerWhoseScriptIsRefusedHasNoPlaceOnThePage) {
    const long a = typedLayer(T::Point, "a.shp");
    addFeature(a, {{1, 1}});
    const long far = typedLayer(T::Point, "far.shp");
    // Half a million and four million lie far outside 180 and 90 degrees, so these can only be
    // projected coordinates. The layer sits between two good ones to show whether its number would
    // be left unused.
    addFeature(far, {{500000, 4000000}});
    const long c = typedLayer(T::Point, "c.shp");
    addFeature(c, {{2, 2}});
    for (long l : {a, far, c}) {
        // The points were added straight to the layers, so the extents are brought up to date
        // before the export judges the coordinates.
        model::RecalcLayerExtent(l);
        model::LayerTable[l].Visible = true;
    }
    makeSiteFolder();
    exchange::ExportGmapSite(site("index1.html"), false, true, true, &panel);

    EXPECT_TRUE(logHas(" *** Layer far.shp can not be written to Google Map Api File " + site("far.js") +
                       ": its coordinates are not longitude and latitude and it has no .prj file *** "));
    EXPECT_FALSE(fs::exists(site("far.js")));
    const std::string page = testing_support::readFileText(site("index1.html"));
    // The search covers the whole page, template text included, so a template that came to contain
    // these three letters would fail here as well.
    EXPECT_EQ(page.find("far"), std::string::npos);
    EXPECT_NE(page.find("SetaGLayer(1) ;"), std::string::npos);
    EXPECT_NE(page.find("SetcGLayer(2) ;"), std::string::npos);
    EXPECT_EQ(countOf(page, "<option value="), 2);
    EXPECT_EQ(countOf(page, "type=\"checkbox\""), 4);
}

TEST_F(WebMapSiteTest, MapOnlyPageStopAndMissingTemplates) {
    const long a = typedLayer(T::Point, "a.shp");
    addFeature(a, {{1, 1}});
    const long b = typedLayer(T::Point, "b b.shp");
    addFeature(b, {{2, 2}});
    for (long l : {a, b})
        model::LayerTable[l].Visible = true;
    makeSiteFolder();

    // Without the menu the map-only page; a stop of the layer being written ends the site after it.
    int yields = 0;
    const auto previous = platform::setDoEventsHook([&] {
        // GmapSiteLayer holds the layer being written, which on the first yield is the first one,
        // so the stop arrives while a.js is under way.
        if (++yields == 1) model::SetLayerStop(exchange::GmapSiteLayer, true);
    });
    exchange::ExportGmapSite(site("map.htm"), true, false, false, &panel);
    // The hook refers to the local counter and would stop layers in the second export too, so the
    // earlier one goes back at once.
    platform::setDoEventsHook(previous);
    const std::string page = testing_support::readFileText(site("map.html"));
    EXPECT_EQ(page.find("VexilGISMenu"), std::string::npos);
    // The stopped layer keeps its place on the page, as its script exists; the one after it was
    // not begun, so the page must not call it.
    EXPECT_NE(page.find("SetaGLayer(1)"), std::string::npos);
    EXPECT_EQ(page.find("SetbbGLayer"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(site("map.css")));
    EXPECT_TRUE(fs::is_regular_file(site("ReadMe.txt")));
    EXPECT_FALSE(fs::exists(site("bb.js")));

    // No answer from the template folder: the scripts only.
    fs::remove_all(dir.file("site"));
    makeSiteFolder();
    exchange::WebTemplateBase = "file:///no/such/folder/";
    exchange::ExportGmapSite(site("index1.html"), false, false, true, &panel);
    EXPECT_TRUE(fs::is_regular_file(site("a.js")));
    // Both scripts are there, so the stop set on the first layer in the earlier run has not
    // carried over into this one.
    EXPECT_TRUE(fs::is_regular_file(site("bb.js")));
    for (const char* name : {"index1.html", "index1.css", "ReadMe.txt", "leaflet.js"})
        EXPECT_FALSE(fs::exists(site(name))) << name;
}

} // namespace
} // namespace exchange_test
