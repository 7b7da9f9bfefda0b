// Whole-layer conversion between lon/lat and UTM: vector layers against cs2cs vertex by vertex and
// back, a user system with a seven-parameter shift against cs2cs +towgs84, and the forward pixel pass
// of image layers against the same pass computed from cs2cs positions, with its stop, its failure
// path and the save read back by gdalinfo.
#include "coords_fixture.h"

#include "coords/conversion_source.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/path_services.h"
#include "model/prj_writer.h"
#include "model/shape_store.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "view/view_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

using namespace coords_testing;
using testing_support::runCommand;

namespace {

struct XY {
    double x = 0, y = 0;
};

// cs2cs over a batch of points; each result is (x, y) as cs2cs writes them.
std::vector<XY> cs2cs(const std::string& args, const std::vector<XY>& points, const std::string& file) {
    EXPECT_TRUE(testing_support::haveTool("cs2cs"));
    std::ostringstream in;
    in.precision(17);
    for (const XY& p : points)
        in << p.x << ' ' << p.y << '\n';
    testing_support::writeFileText(file, in.str());
    std::istringstream out(runCommand("cs2cs -f %.10f " + args + " '" + file + "'"));
    std::vector<XY> result;
    double x = 0, y = 0, z = 0;
    while (out >> x >> y >> z)
        result.push_back({x, y});
    EXPECT_EQ(result.size(), points.size());
    return result;
}

const char* const LonLatWgs84 = "+proj=longlat +datum=WGS84 +to ";

// Every live vertex of the layer's features, feature by feature.
std::vector<XY> vertices(long layer, const std::vector<long>& features) {
    std::vector<XY> out;
    for (long f : features) {
        const model::ShpFeature* feature = model::CountedFeature(layer, f);
        for (long p = 0; p < feature->NumParts; ++p)
            for (const model::ShpPoint& v : feature->Parts[static_cast<std::size_t>(p)].Points)
                out.push_back({v.X, v.Y});
    }
    return out;
}

class LayerConversionTest : public CoordsFixture {};

TEST_F(LayerConversionTest, NcToUtm17MatchesCs2csAndConvertsBack) {
    const long layer = addLayerStatingNoSystem(testing_support::testDataDir() / "shp/nc/nc.shp");
    const long n = model::LayerTable[layer].Shape.FeatureCount;
    ASSERT_EQ(n, 100);
    model::DeleteFeature(layer, 5, false);
    std::vector<long> live;
    for (long f = 1; f <= n; ++f)
        if (f != 5) live.push_back(f);
    const std::vector<XY> before = vertices(layer, live);
    const std::vector<XY> deletedBefore = vertices(layer, {5});
    const std::vector<XY> expected =
        cs2cs(std::string(LonLatWgs84) + "+proj=utm +zone=17 +datum=WGS84", before, temp.file("in.txt"));

    RecordingPanel panel;
    coords::ConvertLayerCoords(layer, 0, 23, 17, false, &panel);
    EXPECT_FALSE(coords::CoordsConvertFailed);
    const std::vector<XY> after = vertices(layer, live);
    ASSERT_EQ(after.size(), expected.size());
    double worst = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        worst =
            std::max({worst, std::fabs(after[i].x - expected[i].x), std::fabs(after[i].y - expected[i].y)});
    EXPECT_LT(worst, 0.001) << "metres";

    // The deleted feature keeps its lon/lat.
    const std::vector<XY> deletedAfter = vertices(layer, {5});
    for (std::size_t i = 0; i < deletedAfter.size(); ++i) {
        EXPECT_EQ(deletedAfter[i].x, deletedBefore[i].x);
        EXPECT_EQ(deletedAfter[i].y, deletedBefore[i].y);
    }
    // The box is rebuilt from the undeleted features, the map zooms to the full extent, and the
    // layer is free again with its caption left in txtFunc and the bar hidden.
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const XY& p : after) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    const model::ShpFileHeader& box = model::LayerTable[layer].Shape.ShpHeader;
    EXPECT_NEAR(box.Xmin, xmin, 0.5);
    EXPECT_NEAR(box.Xmax, xmax, 0.5);
    EXPECT_NEAR(box.Ymin, ymin, 0.5);
    EXPECT_NEAR(box.Ymax, ymax, 0.5);
    EXPECT_NE(std::find(coordsForm.calls.begin(), coordsForm.calls.end(), "mnuFullExtend_Click()"),
              coordsForm.calls.end());
    EXPECT_FALSE(model::IsLayerBusy(layer));
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(panel.max, n + 1);
    EXPECT_EQ(panel.value, n);
    ASSERT_EQ(panel.texts.size(), 2u);
    EXPECT_EQ(panel.texts[0], "Coordinates System Converting");
    EXPECT_EQ(
        panel.texts[1],
        "Converting Coordinates in Layer nc.shp from Geographic to World Geodetic System 1984 (WGS 84)");

    coords::ConvertLayerCoords(layer, 23, 0, 17, false, &panel);
    EXPECT_FALSE(coords::CoordsConvertFailed);
    EXPECT_EQ(
        panel.texts.back(),
        "Converting Coordinates in Layer nc.shp from World Geodetic System 1984 (WGS 84) to Geographic ");
    const std::vector<XY> back = vertices(layer, live);
    worst = 0;
    for (std::size_t i = 0; i < back.size(); ++i)
        worst = std::max({worst, std::fabs(back[i].x - before[i].x), std::fabs(back[i].y - before[i].y)});
    // The inverse series of the UTM maths returns within about 1.2e-9 degrees (0.13 mm) at 5.5 degrees
    // from the central meridian, the far edge of this layer.
    EXPECT_LT(worst, 2e-9) << "degrees";
}

TEST_F(LayerConversionTest, SevenParameterUserSystemMatchesCs2csTowgs84) {
    const long layer = addLayerStatingNoSystem(testing_support::testDataDir() / "shp/nc/nc.shp");
    // A transverse Mercator system of its own on Clarke 1866 with a full shift to WGS 84.
    model::AddSpheroidRecord("NC test grid", "Clarke 1866", 6378206.4, 6356583.8, 0, 609601.22, 50000, 50000,
                             -79, 0.9999, 33.75, -8.1, 160.2, 176.3, 0.25, -0.5, 0.75, 1.5);
    const long crs = model::spheroidUpperBound();
    std::vector<long> all;
    for (long f = 1; f <= 20; ++f)
        all.push_back(f);
    const std::vector<XY> before = vertices(layer, all);
    const std::vector<XY> expected =
        cs2cs(std::string(LonLatWgs84) +
                  "+proj=tmerc +lat_0=33.75 +lon_0=-79 +k=0.9999 +x_0=609601.22 +y_0=50000 +a=6378206.4 "
                  "+b=6356583.8 +towgs84=-8.1,160.2,176.3,0.25,-0.5,0.75,1.5",
              before, temp.file("in.txt"));
    // The zone plays no part for a system with its own central meridian.
    coords::ConvertLayerCoords(layer, 0, crs, 5, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    const std::vector<XY> after = vertices(layer, all);
    double worst = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        worst =
            std::max({worst, std::fabs(after[i].x - expected[i].x), std::fabs(after[i].y - expected[i].y)});
    // The shift is inverted through geocentric coordinates at height 0 with a closed-form return to
    // geodetic, which stays within about a millimetre of PROJ's exact inverse here.
    EXPECT_LT(worst, 0.002) << "metres";
}

// A line across the equator converted in zone 32 North: the southern vertices keep negative
// northings as cs2cs gives them (not 10,000 km further north), and converting back returns every
// vertex within 1e-8 degrees.
TEST_F(LayerConversionTest, ALineAcrossTheEquatorStaysInOneHemisphereAndComesBack) {
    const long layer = addBareLayer("equator.shp", 3);
    model::AddNewFeature(layer);
    model::AddPart(layer, 1);
    const std::vector<XY> before = {{8.5, -1.5}, {9.0, -0.5}, {9.2, -0.001},
                                    {9.4, 0.0},  {9.6, 0.4},  {10.5, 1.2}};
    for (const XY& v : before)
        model::AppendVertex(layer, 1, 0, v.x, v.y, 0, 0);
    model::RecalcFeatureExtent(layer, 1);
    model::RecalcLayerExtent(layer);
    const std::vector<XY> expected =
        cs2cs(std::string(LonLatWgs84) + "+proj=utm +zone=32 +datum=WGS84", before, temp.file("eq.txt"));

    coords::ConvertLayerCoords(layer, 0, 23, 32, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    const std::vector<XY> after = vertices(layer, {1});
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(after[i].x, expected[i].x, 0.001);
        EXPECT_NEAR(after[i].y, expected[i].y, 0.001);
    }
    EXPECT_LT(after[0].y, -150000);
    EXPECT_LT(model::LayerTable[layer].Shape.ShpHeader.Ymin, 0);

    coords::ConvertLayerCoords(layer, 23, 0, 32, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    const std::vector<XY> back = vertices(layer, {1});
    ASSERT_EQ(back.size(), before.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(back[i].x, before[i].x, 1e-8);
        EXPECT_NEAR(back[i].y, before[i].y, 1e-8);
    }
}

// A line of zone 60 that runs on east of the antimeridian comes back with longitudes within ±180, as
// cs2cs gives them (once stored as 180.5 and 182).
TEST_F(LayerConversionTest, AZone60LineAcrossTheAntimeridianComesBackWithinPlusMinus180) {
    const long layer = addBareLayer("fiji.shp", 3);
    model::AddNewFeature(layer);
    model::AddPart(layer, 1);
    const std::vector<XY> lonLat = {{178.5, -17.5}, {179.9, -17.0}, {-179.5, -16.8}, {-178.0, -16.5}};
    const std::vector<XY> utm = cs2cs(std::string(LonLatWgs84) + "+proj=utm +zone=60 +south +datum=WGS84",
                                      lonLat, temp.file("z60.txt"));
    ASSERT_EQ(utm.size(), lonLat.size());
    for (const XY& v : utm)
        model::AppendVertex(layer, 1, 0, v.x, v.y, 0, 0);
    model::RecalcFeatureExtent(layer, 1);
    model::RecalcLayerExtent(layer);

    coords::ConvertLayerCoords(layer, 23, 0, 60, true, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed) << log();
    const std::vector<XY> back = vertices(layer, {1});
    ASSERT_EQ(back.size(), lonLat.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(back[i].x, lonLat[i].x, 1e-8);
        EXPECT_NEAR(back[i].y, lonLat[i].y, 1e-8);
    }
    EXPECT_LE(model::LayerTable[layer].Shape.ShpHeader.Xmax, 180);
}

// A stop leaves the layer exactly as it was (no mixture of degrees and metres), is reported as a
// stop, and the map keeps its unit; a complete conversion sets the map to metres in its zone.
TEST_F(LayerConversionTest, AStopLeavesTheLayerAsItWasAndTheMapUnitFollowsACompleteRun) {
    const long layer = addLayerStatingNoSystem(testing_support::testDataDir() / "shp/nc/nc.shp");
    std::vector<long> all;
    for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
        all.push_back(f);
    const std::vector<XY> before = vertices(layer, all);
    const model::ShpFileHeader box = model::LayerTable[layer].Shape.ShpHeader;
    int yields = 0;
    platform::setDoEventsHook([&] {
        if (++yields == 40) model::SetLayerStop(layer, true);
    });
    coords::ConvertLayerCoords(layer, 0, 23, 17, false, nullptr);
    platform::setDoEventsHook({});
    model::SetLayerStop(layer, false);
    EXPECT_FALSE(coords::CoordsConvertFailed);
    EXPECT_TRUE(coords::CoordsConvertStopped);
    const std::vector<XY> after = vertices(layer, all);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE(after[i].x == before[i].x && after[i].y == before[i].y) << "vertex " << i;
    EXPECT_EQ(model::LayerTable[layer].Shape.ShpHeader.Xmin, box.Xmin);
    EXPECT_EQ(model::LayerTable[layer].Shape.ShpHeader.Ymax, box.Ymax);
    EXPECT_FALSE(model::IsLayerBusy(layer));
    EXPECT_EQ(view::MapViewState.MapProjectionSettings.MapUnit, 0);

    coords::ConvertLayerCoords(layer, 0, 23, 17, false, nullptr);
    EXPECT_FALSE(coords::CoordsConvertStopped);
    const view::MapProjectionSettingsRecord& p = view::MapViewState.MapProjectionSettings;
    EXPECT_EQ(p.MapUnit, 1);
    EXPECT_EQ(p.MapCrs, 23);
    EXPECT_EQ(p.MapZone, 17);
    EXPECT_EQ(p.MapHemisphere, 0);
    EXPECT_EQ(view::FormatMapUnit(), "Meters 17 North");
    coords::ConvertLayerCoords(layer, 23, 0, 17, false, nullptr);
    EXPECT_EQ(view::MapViewState.MapProjectionSettings.MapUnit, 0);
}

TEST_F(LayerConversionTest, UnknownSystemFailsWithTheCancelNoticeAndFreesTheLayer) {
    const long layer = addLayerStatingNoSystem(testing_support::testDataDir() / "shp/nc/nc.shp");
    RecordingPanel panel;
    coords::ConvertLayerCoords(layer, 0, 999, 17, false, &panel);
    EXPECT_TRUE(coords::CoordsConvertFailed);
    EXPECT_NE(log().find(" *** Coordinates System Converting has been canceled *** "), std::string::npos);
    EXPECT_FALSE(model::IsLayerBusy(layer));
    EXPECT_FALSE(panel.visible);
    // A new conversion clears the flag.
    coords::ConvertLayerCoords(layer, 0, 23, 17, false, &panel);
    EXPECT_FALSE(coords::CoordsConvertFailed);
}

// A conversion the zone cannot hold stores nothing: the capitals of the world put into zone 14 (most
// of them thousands of kilometres from its meridian, where the series diverge) are refused with the
// count of such points; the layer, its box and the map stay as they were. A point whose round trip
// misses by more than a millimetre counts, in either direction; the capitals near zone 33 convert.
TEST_F(LayerConversionTest, PointsTheZoneCannotHoldAreCountedAndNothingIsStored) {
    const long layer =
        addFileLayer(testing_support::testDataDir() / "shp/naturalearth_cities/naturalearth_cities.shp");
    std::vector<long> all;
    for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
        all.push_back(f);
    const std::vector<XY> before = vertices(layer, all);
    const model::ShpFileHeader box = model::LayerTable[layer].Shape.ShpHeader;
    RecordingPanel panel;
    coords::ConvertLayerCoords(layer, 0, 23, 14, false, &panel);
    EXPECT_TRUE(coords::CoordsConvertFailed);
    const std::string text = " point(s) of Layer naturalearth_cities.shp can not be held by zone 14 of ";
    const std::size_t at = log().find(text);
    ASSERT_NE(at, std::string::npos) << log();
    const long counted = std::stol(log().substr(log().rfind(" *** ", at) + 5));
    // Who counts is for the millimetre to say; the cities of the zone itself are held.
    EXPECT_GT(counted, 200);
    EXPECT_LT(counted, static_cast<long>(before.size()));
    EXPECT_NE(panel.status.find(std::to_string(counted) + text), std::string::npos) << panel.status;
    EXPECT_NE(log().find(" *** Coordinates System Converting has been canceled *** "), std::string::npos);
    const std::vector<XY> after = vertices(layer, all);
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE(after[i].x == before[i].x && after[i].y == before[i].y) << "vertex " << i;
    EXPECT_EQ(model::LayerTable[layer].Shape.ShpHeader.Xmin, box.Xmin);
    EXPECT_EQ(view::MapViewState.MapProjectionSettings.MapUnit, 0);
    EXPECT_FALSE(model::HasPendingPrj(layer));
    EXPECT_FALSE(model::IsLayerBusy(layer));

    // Only the capitals within 4 degrees of zone 33's meridian: every one is held, and each comes back.
    std::vector<long> near;
    for (long f : all) {
        const model::ShpPoint& p = model::LayerTable[layer].Shape.Features[f].Parts[0].Points[0];
        if (std::fabs(p.X - 15) > 4)
            model::DeleteFeature(layer, f, false);
        else
            near.push_back(f);
    }
    ASSERT_GT(near.size(), 10u);
    const std::vector<XY> nearBefore = vertices(layer, near);
    coords::ConvertLayerCoords(layer, 0, 23, 33, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed) << log();
    coords::ConvertLayerCoords(layer, 23, 0, 33, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed) << log();
    const std::vector<XY> nearAfter = vertices(layer, near);
    for (std::size_t i = 0; i < nearAfter.size(); ++i) {
        EXPECT_NEAR(nearAfter[i].x, nearBefore[i].x, 1e-8);
        EXPECT_NEAR(nearAfter[i].y, nearBefore[i].y, 1e-8);
    }

    // From UTM: an easting 3000 km from the meridian is refused as well.
    view::ClearMessageLog();
    const long utm = addFileLayer(testing_support::testDataDir() / "shp/NY8_utm18/NY8_utm18.shp");
    model::LayerTable[utm].Shape.Features[1].Parts[0].Points[0].X += 3e6;
    coords::ConvertLayerCoords(utm, 23, 0, 18, false, nullptr);
    EXPECT_TRUE(coords::CoordsConvertFailed);
    EXPECT_NE(log().find(" *** 1 point(s) of Layer NY8_utm18.shp can not be held by zone 18 of "),
              std::string::npos)
        << log();
}

// A .prj that states another system than the one chosen, or a datum the chosen system does not take,
// refuses the conversion with the reason: nothing moves, and no .prj is owed.
TEST_F(LayerConversionTest, ASystemThePrjContradictsIsRefused) {
    const std::string bng =
        testing_support::readFileText(testing_support::testDataDir() / "prj/rgdal-scot_BNG-scot_BNG.prj");
    const struct Case {
        const char* name;
        const char* file;
        std::string prj; // written over the layer's own when not empty
        long source, target, zone;
        const char* reason;
    } cases[] = {
        {"British National Grid as UTM 30 North", "shp/NY8_utm18/NY8_utm18.shp", bng, 23, 0, 30,
         "states OSGB 1936 / British National Grid, not zone 30 North of World Geodetic System 1984 (WGS "
         "84)"},
        {"UTM 18 as UTM 17", "shp/NY8_utm18/NY8_utm18.shp", "", 23, 0, 17,
         "states WGS_1984_UTM_Zone_18N, not zone 17 North of"},
        {"UTM 18 on the wrong ellipsoid", "shp/NY8_utm18/NY8_utm18.shp", "", 5, 0, 18,
         "whose ellipsoid or datum is not the one the conversion on Clarke 1866 (NAD 1927) takes"},
        {"NAD 1927 lon/lat into UTM on WGS 84", "shp/nc/nc.shp", "", 0, 23, 17,
         "states geographic coordinates on North American 1927"},
        {"lon/lat as UTM", "shp/nc/nc.shp", "", 5, 0, 17, "not projected coordinates of Clarke 1866"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view::ClearMessageLog();
        const long layer = addFileLayer(testing_support::testDataDir() / c.file);
        if (!c.prj.empty()) {
            std::filesystem::path prj(model::LayerTable[layer].Path);
            testing_support::writeFileText(prj.replace_extension(".prj"), c.prj);
        }
        const std::vector<XY> before = vertices(layer, {1});
        coords::ConvertLayerCoords(layer, c.source, c.target, c.zone, false, nullptr);
        EXPECT_TRUE(coords::CoordsConvertFailed);
        EXPECT_NE(log().find(c.reason), std::string::npos) << log();
        EXPECT_NE(log().find("; nothing was converted *** "), std::string::npos) << log();
        const std::vector<XY> after = vertices(layer, {1});
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x);
            EXPECT_EQ(after[i].y, before[i].y);
        }
        EXPECT_FALSE(model::HasPendingPrj(layer));
        EXPECT_FALSE(model::IsLayerBusy(layer));
    }
}

// ---- The saved layer's .prj ---------------------------------------------------------------------

// A converted layer saved in place declares the system its coordinates are now in: GDAL, told by the
// saved .prj alone what the coordinates are, takes them back to where they were before the
// conversion (in the system the conversion read them in).
struct SavedPrjCase {
    const char* name;
    const char* file;
    long source, target; // a target of -1 is the user system of the case (a shift to WGS 84)
    long zone;
    bool south;
    const char* before; // the system the coordinates were in; "" for the layer's own .prj
    double tolerance;   // in the unit of before
};

class SavedPrjTest : public CoordsFixture, public ::testing::WithParamInterface<SavedPrjCase> {};

TEST_P(SavedPrjTest, GdalReadsTheSavedCoordinatesBackToTheOriginals) {
    const SavedPrjCase& c = GetParam();
    ASSERT_TRUE(testing_support::haveTool("gdaltransform"));
    // A case whose coordinates it states as WGS 84 takes North Carolina's NAD 1927 .prj away.
    const long layer = std::string(c.before) == "EPSG:4326"
                           ? addLayerStatingNoSystem(testing_support::testDataDir() / c.file)
                           : addFileLayer(testing_support::testDataDir() / c.file);
    const std::string original =
        testing_support::readFileText(model::ChangeFileExt(model::LayerTable[layer].Path, "prj"));
    long target = c.target;
    if (target == -1) {
        model::AddSpheroidRecord("NC test grid", "Clarke 1866", 6378206.4, 6356583.8, 0, 609601.22, 50000,
                                 50000, -79, 0.9999, 33.75, -8.1, 160.2, 176.3, 0.25, -0.5, 0.75, 1.5);
        target = model::spheroidUpperBound();
    }
    const std::vector<long> some{1, 2, 3, 4, 5};
    const std::vector<XY> before = vertices(layer, some);
    coords::ConvertLayerCoords(layer, c.source, target, c.zone, c.south, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    const std::vector<XY> after = vertices(layer, some);
    model::SaveLayerCmd(layer);
    ASSERT_EQ(log().find("has been canceled"), std::string::npos) << log();
    const std::string prj = model::ChangeFileExt(model::LayerTable[layer].Path, "prj");

    std::ostringstream in;
    in.precision(17);
    for (const XY& p : after)
        in << p.x << ' ' << p.y << '\n';
    testing_support::writeFileText(temp.file("points.txt"), in.str());
    std::string wanted = c.before;
    if (wanted.empty()) {
        testing_support::writeFileText(temp.file("original.prj"), original);
        wanted = temp.file("original.prj");
    }
    std::istringstream out(runCommand("gdaltransform -output_xy -s_srs '" + prj + "' -t_srs '" + wanted +
                                      "' < '" + temp.file("points.txt") + "'"));
    std::vector<XY> back;
    for (XY p; out >> p.x >> p.y;)
        back.push_back(p);
    ASSERT_EQ(back.size(), before.size()) << testing_support::readFileText(prj);
    double worst = 0;
    for (std::size_t i = 0; i < back.size(); ++i)
        worst = std::max({worst, std::fabs(back[i].x - before[i].x), std::fabs(back[i].y - before[i].y)});
    EXPECT_LT(worst, c.tolerance) << testing_support::readFileText(prj);
}

// The spellings of one .prj that WKT allows and GDAL reads alike: blanks before a bracket, keywords in
// lower case, round brackets.
std::string respelled(std::string wkt, bool blanks, bool lower, bool round) {
    if (lower)
        for (const std::string keyword :
             {"PROJCS", "GEOGCS", "DATUM", "SPHEROID", "PRIMEM", "UNIT", "PROJECTION", "PARAMETER"})
            for (std::size_t at = 0; (at = wkt.find(keyword + "[", at)) != std::string::npos;
                 at += keyword.size())
                for (std::size_t k = at; k < at + keyword.size(); ++k)
                    wkt[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(wkt[k])));
    std::string out;
    for (char c : wkt) {
        if (c == '[' && blanks) out += ' ';
        if (round && c == '[') c = '(';
        if (round && c == ']') c = ')';
        out += c;
    }
    return out;
}

// A .prj whose GEOGCS counts its angles in grads (as GDAL honours it), in every spelling WKT allows:
// the UTM layer converted to longitude and latitude is saved with a GEOGCS in degrees, which GDAL reads
// back to the original points (the reader and the writer find the GEOGCS's unit alike); the geographic
// layer in grads converted to UTM is refused, and nothing is changed.
TEST_F(LayerConversionTest, AGeogcsInGradsIsReadAsGradsBothWays) {
    ASSERT_TRUE(testing_support::haveTool("gdaltransform"));
    const std::string grads =
        "PROJCS[\"WGS_1984_UTM_Zone_18N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS84\","
        "6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Grad\",0.015707963267948967]],"
        "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
        "PARAMETER[\"central_meridian\",-83.333333333333333],PARAMETER[\"scale_factor\",0.9996],"
        "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"Meter\",1]]";
    const struct {
        const char* name;
        bool blanks, lower, round;
    } spellings[] = {{"as GDAL writes it", false, false, false},
                     {"a blank before each bracket", true, false, false},
                     {"keywords in lower case", false, true, false},
                     {"round brackets", false, false, true},
                     {"all of these", true, true, true}};
    long layer = 0;
    std::string prj;
    const std::vector<long> some{1, 2, 3, 4, 5};
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.name);
        const std::string text = respelled(grads, spelling.blanks, spelling.lower, spelling.round);
        layer = addFileLayer(testing_support::testDataDir() / "shp/NY8_utm18/NY8_utm18.shp");
        prj = model::ChangeFileExt(model::LayerTable[layer].Path, "prj");
        testing_support::writeFileText(prj, text);
        testing_support::writeFileText(temp.file("grads.prj"), text);
        const std::vector<XY> before = vertices(layer, some);
        coords::ConvertLayerCoords(layer, 23, 0, 18, false, nullptr);
        ASSERT_FALSE(coords::CoordsConvertFailed) << log();
        const std::vector<XY> after = vertices(layer, some);
        EXPECT_NEAR(after[0].x, -76, 1) << "degrees, not grads";
        model::SaveLayerCmd(layer);
        const std::string saved = testing_support::readFileText(prj);
        EXPECT_NE(saved.find("UNIT[\"Degree\",0.0174532925199433]]"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Grad"), std::string::npos) << saved;
        std::ostringstream in;
        in.precision(17);
        for (const XY& p : after)
            in << p.x << ' ' << p.y << '\n';
        testing_support::writeFileText(temp.file("points.txt"), in.str());
        std::istringstream out(runCommand("gdaltransform -output_xy -s_srs '" + prj + "' -t_srs '" +
                                          temp.file("grads.prj") + "' < '" + temp.file("points.txt") + "'"));
        std::vector<XY> back;
        for (XY p; out >> p.x >> p.y;)
            back.push_back(p);
        ASSERT_EQ(back.size(), before.size()) << saved;
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i].x, before[i].x, 0.002);
            EXPECT_NEAR(back[i].y, before[i].y, 0.002);
        }
        if (&spelling != &spellings[std::size(spellings) - 1]) model::CloseAllLayers();
    }

    // The same points in grads under a geographic .prj in grads: refused, nothing converted.
    const std::string geographic = model::GeogcsClause(grads);
    testing_support::writeFileText(prj, geographic);
    model::SetPendingPrj(layer, "");
    for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
        for (auto& part : model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(f)].Parts)
            for (auto& point : part.Points)
                point = {point.X / 0.9, point.Y / 0.9};
    const std::vector<XY> inGrads = vertices(layer, some);
    coords::ConvertLayerCoords(layer, 0, 23, 18, false, nullptr);
    EXPECT_TRUE(coords::CoordsConvertRefused);
    EXPECT_NE(log().find("not in degrees"), std::string::npos) << log();
    const std::vector<XY> unchanged = vertices(layer, some);
    for (std::size_t i = 0; i < unchanged.size(); ++i)
        EXPECT_EQ(unchanged[i].x, inGrads[i].x);
}

// Tolerances: the conversion's series against PROJ's, a few tenths of a millimetre (1e-8 degrees);
// a user system's shift is inverted to about a millimetre. North Carolina (84.3 to 75.5 W) lies
// within 5.5 degrees of zone 17's meridian; zone 18 cannot hold its western counties.
const SavedPrjCase SavedPrjCases[] = {
    {"GeographicToUtm17NorthWgs84", "shp/nc/nc.shp", 0, 23, 17, false, "EPSG:4326", 1e-8},
    {"GeographicToUtm17SouthWgs84", "shp/nc/nc.shp", 0, 23, 17, true, "EPSG:4326", 1e-8},
    {"GeographicToUtm17NorthClarke1866", "shp/nc/nc.shp", 0, 5, 17, false, "+proj=longlat +ellps=clrk66",
     1e-8},
    {"GeographicToUserSystemWithShift", "shp/nc/nc.shp", 0, -1, 5, false, "EPSG:4326", 5e-8},
    {"Utm18NorthToGeographic", "shp/NY8_utm18/NY8_utm18.shp", 23, 0, 18, false, "", 0.002},
};

INSTANTIATE_TEST_SUITE_P(LayerConversion, SavedPrjTest, ::testing::ValuesIn(SavedPrjCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Real layers reprojected by ogr2ogr into UTM on datums other than WGS 84, and into State Plane in
// feet, converted to geographic on the system the window proposes for their .prj: either the
// conversion is refused with the stated system named, or the saved .prj is read by GDAL as the
// source's datum (its EPSG code) and the layer lies within 1e-6° of where GDAL places the source on
// that datum (ogr2ogr into the datum's geographic system).
struct DatumCase {
    const char* name;
    const char* source; // under tests/data/shp
    const char* where;  // ogr2ogr -where, or ""
    int projected, geographic;
    const char* refusal; // "" when the conversion is taken
};

const DatumCase DatumCases[] = {
    {"Nad27Utm17", "nc/nc.shp", "", 26717, 4267, ""},
    {"Ed50Utm32", "naturalearth_lowres/naturalearth_lowres.shp", "name = 'Germany'", 23032, 4230, ""},
    {"Vn2000Utm48", "naturalearth_lowres/naturalearth_lowres.shp", "name = 'Vietnam'", 3405, 4756, ""},
    {"StatePlaneFeet", "nc/nc.shp", "", 2264, 4269, "North_Carolina"},
};

class ConvertedDatumTest : public LayerConversionTest, public ::testing::WithParamInterface<DatumCase> {};

TEST_P(ConvertedDatumTest, IsRefusedOrSavedWhereGdalPlacesTheSource) {
    if (!testing_support::haveTool("ogr2ogr") || !testing_support::haveTool("gdalsrsinfo"))
        GTEST_SKIP() << "GDAL's tools are not installed";
    const DatumCase& c = GetParam();
    const std::string source = (testing_support::testDataDir() / "shp" / c.source).string();
    const std::string where = *c.where ? std::string(" -where \"") + c.where + "\"" : "";
    std::filesystem::create_directories(temp.file("made"));
    const std::string made = temp.file("made/projected.shp"), placed = temp.file("made/placed.shp");
    int code = 0;
    runCommand("ogr2ogr -t_srs EPSG:" + std::to_string(c.projected) + where + " '" + made + "' '" + source +
                   "' 2>&1",
               &code);
    ASSERT_EQ(code, 0);
    runCommand("ogr2ogr -t_srs EPSG:" + std::to_string(c.geographic) + " '" + placed + "' '" + made +
                   "' 2>&1",
               &code);
    ASSERT_EQ(code, 0);
    const long gdal = addFileLayer(placed);
    const long layer = addFileLayer(made);
    long zone = 1;
    bool south = false;
    const long system = coords::PrjTableSystem(layer, zone, south);
    const std::string refusal =
        coords::ConversionPrjRefusal(layer, system < 1 ? 23 : system, true, zone, south);
    if (*c.refusal) {
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        return;
    }
    ASSERT_GT(system, 0) << "the window proposes a system for the .prj";
    ASSERT_EQ(refusal, "");
    coords::ConvertLayerCoords(layer, system, 0, zone, south, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed) << log();
    model::SaveLayerCmd(layer);
    ASSERT_EQ(log().find("has been canceled"), std::string::npos) << log();
    const std::string prj = model::ChangeFileExt(model::LayerTable[layer].Path, "prj");
    EXPECT_NE(runCommand("gdalsrsinfo -e '" + prj + "' 2>&1").find("EPSG:" + std::to_string(c.geographic)),
              std::string::npos)
        << testing_support::readFileText(prj);
    std::vector<long> features;
    for (long f = 1; f <= std::min(3L, model::LayerTable[layer].Shape.FeatureCount); ++f)
        features.push_back(f);
    const std::vector<XY> ours = vertices(layer, features), theirs = vertices(gdal, features);
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_FALSE(ours.empty());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].x, theirs[i].x, 1e-6);
        EXPECT_NEAR(ours[i].y, theirs[i].y, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(LayerConversion, ConvertedDatumTest, ::testing::ValuesIn(DatumCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Vietnam in VN-2000 longitude and latitude (ogr2ogr's EPSG:4756) converted to UTM zone 48 on the
// system the window proposes for its .prj: the saved system is named after VN-2000, its own datum,
// and GDAL reads it as VN-2000 / UTM zone 48N.
TEST_F(LayerConversionTest, AVn2000LayerConvertedToUtmIsNamedAfterItsDatum) {
    if (!testing_support::haveTool("ogr2ogr") || !testing_support::haveTool("gdalsrsinfo"))
        GTEST_SKIP() << "GDAL's tools are not installed";
    const std::string source =
        (testing_support::testDataDir() / "shp/naturalearth_lowres/naturalearth_lowres.shp").string();
    std::filesystem::create_directories(temp.file("vn"));
    const std::string made = temp.file("vn/vietnam.shp");
    int code = 0;
    runCommand("ogr2ogr -t_srs EPSG:4756 -where \"name = 'Vietnam'\" '" + made + "' '" + source + "' 2>&1",
               &code);
    ASSERT_EQ(code, 0);
    const long layer = addFileLayer(made);
    long zone = 1;
    bool south = false;
    const long system = coords::PrjTableSystem(layer, zone, south);
    ASSERT_GT(system, 0);
    coords::ConvertLayerCoords(layer, 0, system, 48, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed || coords::CoordsConvertRefused) << log();
    model::SaveLayerCmd(layer);
    const std::string saved = model::ChangeFileExt(model::LayerTable[layer].Path, "prj");
    const std::string prj = testing_support::readFileText(saved);
    EXPECT_EQ(prj.rfind("PROJCS[\"VN_2000_UTM_Zone_48N\",", 0), 0u) << prj;
    EXPECT_NE(runCommand("gdalsrsinfo -e '" + saved + "' 2>&1").find("EPSG:3405"), std::string::npos) << prj;
}

// What a conversion owes belongs to the converted layer, not to its file: a second layer opened from
// the same file neither owes it nor makes the first forget it.
TEST_F(LayerConversionTest, TheOwedPrjStaysWithTheConvertedLayerWhenItsFileIsOpenedAgain) {
    const long converted = addLayerStatingNoSystem(testing_support::testDataDir() / "shp/nc/nc.shp");
    coords::ConvertLayerCoords(converted, 0, 23, 17, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    model::AddLayerFromFile(model::LayerTable[converted].Path);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long again = model::LayerCount;
    EXPECT_FALSE(model::HasPendingPrj(again));
    ASSERT_TRUE(model::HasPendingPrj(converted));
    model::SaveLayerCmd(converted);
    const std::string prj =
        testing_support::readFileText(model::ChangeFileExt(model::LayerTable[converted].Path, "prj"));
    EXPECT_NE(prj.find("UTM_Zone_17N"), std::string::npos) << prj;
    // Plain decimals, as other writers give them: "500000", never "5e+05".
    EXPECT_NE(prj.find("PARAMETER[\"False_Easting\",500000]"), std::string::npos) << prj;
    EXPECT_EQ(prj.find("e+"), std::string::npos) << prj;
    EXPECT_FALSE(model::HasPendingPrj(converted));
}

// ---- Image layers ------------------------------------------------------------------------------

// Every source pixel has its own colour.
Rgb sourceColour(int c, int r) {
    return {10 + 20 * c, 10 + 25 * r, 128};
}

class ImageConversionTest : public CoordsFixture {
protected:
    static constexpr int W = 12, H = 8;
    static constexpr double Left = 34.2, Top = 31.7, Right = 35.9, Bottom = 29.5;
    const std::string toUtm36 = std::string(LonLatWgs84) + "+proj=utm +zone=36 +datum=WGS84";

    // The forward pass over source rows 0..lastRow computed from cs2cs positions: one point per
    // column 0..width-3 carries its pixel and the next two to the rounded target position.
    std::vector<Rgb> referencePass(int width, int height, int lastRow, XY& topLeft, XY& bottomRight) {
        std::vector<XY> points{{Left, Top}, {Right, Bottom}};
        const double sx = (Right - Left) / width, sy = (Top - Bottom) / height;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c <= width - 3; ++c)
                points.push_back({Left + c * sx, Top - r * sy});
        const std::vector<XY> p = cs2cs(toUtm36, points, temp.file("pixels.txt"));
        topLeft = p[0];
        bottomRight = p[1];
        const double tx = (p[1].x - p[0].x) / width, ty = (p[0].y - p[1].y) / height;
        std::vector<Rgb> out(static_cast<std::size_t>(width * height), Rgb{255, 255, 255});
        std::size_t i = 2;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c <= width - 3; ++c, ++i) {
                if (r > lastRow) continue;
                const auto u = static_cast<int>(platform::RoundHalfEven((p[i].x - p[0].x) / tx));
                const auto v = static_cast<int>(platform::RoundHalfEven((p[0].y - p[i].y) / ty));
                for (int k = 0; k < 3; ++k)
                    if (u + k >= 0 && u + k < width && v >= 0 && v < height)
                        out[static_cast<std::size_t>(v * width + u + k)] = sourceColour(c + k, r);
            }
        return out;
    }
};

TEST_F(ImageConversionTest, PixelsLandWhereTheCs2csPassPutsThemAndTheSaveIsPlacedThere) {
    const long layer = addImageLayer("scan.png", W, H, Left, Top, Right, Bottom, sourceColour);
    XY tl, br;
    const std::vector<Rgb> expected = referencePass(W, H, H - 1, tl, br);
    RecordingPanel panel;
    coords::ConvertLayerCoords(layer, 0, 23, 36, false, &panel);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    EXPECT_EQ(panel.max, H);
    const model::LayerImageState& img = model::LayerTable[layer].Image;
    EXPECT_NEAR(img.StoredLeft, tl.x, 0.001);
    EXPECT_NEAR(img.StoredTop, tl.y, 0.001);
    EXPECT_NEAR(img.StoredRight, br.x, 0.001);
    EXPECT_NEAR(img.StoredBottom, br.y, 0.001);
    EXPECT_TRUE(img.PictureModified);
    EXPECT_TRUE(img.Pixels.empty());
    EXPECT_EQ(img.MemDC, 0);
    int w = 0, h = 0;
    const std::vector<Rgb> got = layerPixels(layer, w, h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            SCOPED_TRACE("pixel " + std::to_string(c) + "," + std::to_string(r));
            EXPECT_EQ(got[static_cast<std::size_t>(r * W + c)],
                      expected[static_cast<std::size_t>(r * W + c)]);
        }

    // The layer's save writes the picture and its world file where GDAL finds the new placement.
    model::SaveLayerIfModified(layer);
    const std::string text =
        runCommand("gdalinfo --config GDAL_PAM_ENABLED NO '" + temp.file("scan.png") + "' 2>/dev/null");
    double ox = 0, oy = 0, px = 0, py = 0;
    ASSERT_NE(text.find("Origin = "), std::string::npos) << text;
    std::sscanf(text.c_str() + text.find("Origin = "), "Origin = (%lf,%lf)", &ox, &oy);
    std::sscanf(text.c_str() + text.find("Pixel Size = "), "Pixel Size = (%lf,%lf)", &px, &py);
    EXPECT_NEAR(ox, tl.x, 0.01);
    EXPECT_NEAR(oy, tl.y, 0.01);
    EXPECT_NEAR(px, (br.x - tl.x) / W, 1e-6);
    EXPECT_NEAR(py, -(tl.y - br.y) / H, 1e-6);
    int sw = 0, sh = 0;
    // The saved picture holds the converted pixels.
    model::ReloadLayerByExt(layer);
    EXPECT_EQ(layerPixels(layer, sw, sh), expected);
}

TEST_F(ImageConversionTest, AnImageUnderThreePixelsWideTurnsWhiteAtTheNewExtent) {
    const long layer = addImageLayer("narrow.png", 2, 4, Left, Top, Right, Bottom, sourceColour);
    coords::ConvertLayerCoords(layer, 0, 23, 36, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    int w = 0, h = 0;
    for (const Rgb& p : layerPixels(layer, w, h))
        EXPECT_EQ(p, (Rgb{255, 255, 255}));
    EXPECT_GT(model::LayerTable[layer].Image.StoredLeft, 100000);
}

// A stop after a row leaves the image as it was: its pixels, its placement and its control points.
TEST_F(ImageConversionTest, StopAfterARowLeavesTheImageAsItWas) {
    const long layer = addImageLayer("scan.png", W, H, Left, Top, Right, Bottom, sourceColour);
    model::AddNewFeature(layer);
    model::AddNewFeature(layer);
    int w = 0, h = 0;
    const std::vector<Rgb> before = layerPixels(layer, w, h);
    const double left = model::LayerTable[layer].Image.StoredLeft;
    int yields = 0;
    platform::setDoEventsHook([&] {
        if (++yields == 3) model::SetLayerStop(layer, true);
    });
    coords::ConvertLayerCoords(layer, 0, 23, 36, false, nullptr);
    platform::setDoEventsHook({});
    EXPECT_FALSE(coords::CoordsConvertFailed) << "a stop is not a failure";
    EXPECT_TRUE(coords::CoordsConvertStopped);
    EXPECT_EQ(layerPixels(layer, w, h), before);
    EXPECT_EQ(model::LayerTable[layer].Image.StoredLeft, left);
    EXPECT_EQ(model::LayerTable[layer].Image.MemDC, 0);
    EXPECT_NE(
        log().find(" *** Function Coordinates System Converting in Layer scan.png has been terminated *** "),
        std::string::npos);
    EXPECT_NE(model::CountedFeature(layer, 1)->ShapeType, 0);
    EXPECT_NE(model::CountedFeature(layer, 2)->ShapeType, 0);
}

} // namespace
