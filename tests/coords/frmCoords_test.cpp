// The layer conversion window: zones of a geographic layer, ">>" then "<<" on nc with the choice
// carried over, the zone check, the busy and failure lines, and a close during a conversion.
#include "coords_fixture.h"

#include "coords/frmCoords.h"
#include "coords/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/feature_access.h"
#include "model/path_services.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

using namespace coords_testing;

namespace {

class FrmCoordsTest : public CoordsFixture {
protected:
    void SetUp() override {
        CoordsFixture::SetUp();
        view::MapViewState.MapProjectionSettings.MeasureCrs = 23;
        view::MapViewState.MapProjectionSettings.MeasureZone = 1;
    }
    void TearDown() override {
        delete window.data();
        CoordsFixture::TearDown();
    }
    coords::frmCoords& open() {
        window = new coords::frmCoords(nullptr);
        return *window;
    }
    long geographicLayer(const std::string& name) {
        const long layer = addBareLayer(name);
        model::ShpFileHeader& h = model::LayerTable[layer].Shape.ShpHeader;
        h.Xmin = 34.2, h.Xmax = 35.9, h.Ymin = 29.5, h.Ymax = 31.7;
        return layer;
    }
    void choose(long layer) { window->cmbLyr->setCurrentIndex(window->cmbLyr->findData(qlonglong(layer))); }
    bool logged(const std::string& line) { return log().find(line) != std::string::npos; }

    QPointer<coords::frmCoords> window;
};

TEST_F(FrmCoordsTest, AGeographicLayerShowsItsZonesAndOffersOnlyToUtm) {
    view::MapViewState.MapProjectionSettings.MeasureCrs = 0;
    const long layer = geographicLayer("sinai");
    coords::frmCoords& w = open();
    EXPECT_TRUE(coords::CoordsFormOpen);
    EXPECT_EQ(w.Coordcmb->currentData().toLongLong(), 23) << "WGS 84 when no measuring system is set";
    EXPECT_FALSE(w.Cmd[0]->isEnabled());
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    choose(layer);
    EXPECT_EQ(w.ZoneLbl[0]->text(), "36 North");
    EXPECT_EQ(w.ZoneLbl[1]->text(), "36 North");
    EXPECT_FALSE(w.Cmd[0]->isEnabled());
    EXPECT_TRUE(w.Cmd[1]->isEnabled());
    EXPECT_TRUE(w.Hemisphere[2]->isChecked());
    screenshot(w, "frmCoords_geographic_layer");
    // Beyond ±360 the layer counts as projected.
    model::LayerTable[layer].Shape.ShpHeader.Xmax = 361;
    w.cmbLyr_Click();
    EXPECT_TRUE(w.Cmd[0]->isEnabled());
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    EXPECT_EQ(w.ZoneLbl[0]->text(), "");
}

// A projected layer's .prj that states a UTM zone gives the zone and hemisphere to convert from;
// another projection (British National Grid) gets no zone, and the window says at once why the
// conversion cannot take it. The window opens on the layer selected in the layer list.
TEST_F(FrmCoordsTest, AProjectedLayerProposesTheZoneItsPrjStates) {
    const std::filesystem::path shp = testing_support::testDataDir() / "shp";
    const std::string south =
        "PROJCS[\"WGS_1984_UTM_Zone_21S\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID["
        "\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
        "0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
        "PARAMETER[\"False_Northing\",10000000.0],PARAMETER[\"Central_Meridian\",-57.0],PARAMETER["
        "\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
    const struct Case {
        const char* name;
        std::filesystem::path layer;
        std::string prj; // written over the layer's own when not empty
        const char* zone;
        bool south;
    } cases[] = {
        {"kiritimati, zone 4 North", shp / "kiritimati/kiritimati_primary_roads.shp", "", "4", false},
        {"NY8, zone 18 North", shp / "NY8_utm18/NY8_utm18.shp", "", "18", false},
        {"zone 21 South", shp / "NY8_utm18/NY8_utm18.shp", south, "21", true},
        {"British National Grid", shp / "NY8_utm18/NY8_utm18.shp",
         testing_support::readFileText(testing_support::testDataDir() / "prj/rgdal-scot_BNG-scot_BNG.prj"),
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long layer = addFileLayer(c.layer);
        if (!c.prj.empty()) {
            std::filesystem::path prj(model::LayerTable[layer].Path);
            testing_support::writeFileText(prj.replace_extension(".prj"), c.prj);
        }
        model::ActiveLayer = layer;
        coords::frmCoords& w = open();
        EXPECT_EQ(w.cmbLyr->currentData().toLongLong(), layer);
        EXPECT_TRUE(w.Cmd[0]->isEnabled());
        EXPECT_EQ(w.ZoneTxt[0]->text().toStdString(), c.zone);
        EXPECT_EQ(w.Hemisphere[1]->isChecked(), c.south);
        EXPECT_EQ(w.txtFunc->text().contains("The .prj of Layer NY8_utm18.shp states"), *c.zone == 0)
            << w.txtFunc->text().toStdString();
        delete window.data();
    }
}

// The system of the table a layer's .prj states is proposed: North Carolina's NAD 1927 lon/lat go to
// the UTM zones of Clarke 1866, NY8's UTM zone 18 on WGS 84 comes from WGS 84, zone 18.
// A conversion the layer's .prj contradicts (NY8's WGS 84 UTM 18 taken as Clarke 1866) is refused
// in two lines, the reason and the cancel, with no third naming the chosen system as the layer's;
// the refusal shown leaves with the layer when another is chosen.
TEST_F(FrmCoordsTest, ARefusalIsSaidOnceAndLeavesWithItsLayer) {
    const long ny8 = addFileLayer(testing_support::testDataDir() / "shp/NY8_utm18/NY8_utm18.shp");
    const long other = geographicLayer("sinai");
    coords::frmCoords& w = open();
    choose(ny8);
    w.Coordcmb->setCurrentIndex(w.Coordcmb->findData(qlonglong(5)));
    w.ZoneTxt[0]->setText("18");
    w.Cmd_Click(0);
    EXPECT_TRUE(logged("; nothing was converted *** ")) << log();
    EXPECT_TRUE(logged(" *** Coordinates System Converting has been canceled *** ")) << log();
    EXPECT_FALSE(logged("Converting Coordinates System in Layer NY8_utm18.shp")) << log();
    EXPECT_FALSE(w.txtFunc->text().isEmpty());
    choose(other);
    EXPECT_TRUE(w.txtFunc->text().isEmpty());
}

// Longitudes and latitudes in grads cannot be converted: the window says so as soon as the layer is
// chosen, before any run.
TEST_F(FrmCoordsTest, ALayerInGradsIsNamedAtOnce) {
    const long nc = addFileLayer(testing_support::testDataDir() / "shp/nc/nc.shp");
    testing_support::writeFileText(
        model::ChangeFileExt(model::LayerTable[nc].Path, "prj"),
        "GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID["
        "\"Clarke_1866\",6378206.4,294.9786982]],PRIMEM[\"Greenwich\",0],UNIT[\"Grad\","
        "0.015707963267948967]]");
    coords::frmCoords& w = open();
    choose(nc);
    EXPECT_TRUE(w.txtFunc->text().contains("not in degrees")) << w.txtFunc->text().toStdString();
    EXPECT_FALSE(logged("Converting Coordinates System")) << log();
}

TEST_F(FrmCoordsTest, TheSystemThePrjStatesIsProposed) {
    const struct Case {
        const char* name;
        const char* file;
        const char* system;
        int button; // the one enabled
    } cases[] = {
        {"nc", "shp/nc/nc.shp", "Clarke 1866 (NAD 1927)", 1},
        {"NY8", "shp/NY8_utm18/NY8_utm18.shp", "World Geodetic System 1984 (WGS 84)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long layer = addFileLayer(testing_support::testDataDir() / c.file);
        model::ActiveLayer = layer;
        coords::frmCoords& w = open();
        EXPECT_EQ(w.Coordcmb->currentText().toStdString(), c.system);
        EXPECT_TRUE(w.Cmd[c.button]->isEnabled());
        delete window.data();
    }
}

TEST_F(FrmCoordsTest, ConvertToUtmAndBackCarriesTheChoice) {
    const long layer = addLayerStatingNoSystem(testing_support::testDataDir() / "shp/nc/nc.shp");
    const model::ShpPoint before = model::CountedFeature(layer, 1)->Parts[0].Points[0];
    coords::frmCoords& w = open();
    choose(layer);
    w.ZoneTxt[1]->setText("17");
    QTest::mouseClick(w.Cmd[1], Qt::LeftButton);
    EXPECT_TRUE(
        logged("Converting Coordinates System in Layer nc.shp from Geographic to World Geodetic System "
               "1984 (WGS 84)"));
    EXPECT_GT(model::CountedFeature(layer, 1)->Parts[0].Points[0].X, 100000);
    EXPECT_EQ(w.ZoneTxt[0]->text(), "17");
    EXPECT_TRUE(w.Hemisphere[0]->isChecked());
    EXPECT_TRUE(w.Cmd[0]->isEnabled());
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    EXPECT_FALSE(w.Cmd[2]->isEnabled());
    QTest::mouseClick(w.Cmd[0], Qt::LeftButton);
    EXPECT_TRUE(
        logged("Converting Coordinates System in Layer nc.shp from World Geodetic System 1984 (WGS 84) "
               "to Geographic \r\n"));
    const model::ShpPoint after = model::CountedFeature(layer, 1)->Parts[0].Points[0];
    EXPECT_NEAR(after.X, before.X, 2e-9);
    EXPECT_NEAR(after.Y, before.Y, 2e-9);
    EXPECT_TRUE(w.Cmd[1]->isEnabled());
}

TEST_F(FrmCoordsTest, ZonesAreRoundedFirstThenChecked) {
    const long layer = geographicLayer("grid");
    coords::frmCoords& w = open();
    choose(layer);
    const std::pair<const char*, bool> cases[] = {{"60", true},   {"36.5", true}, {"60.6", false},
                                                  {"0.4", false}, {"61", false},  {"", false}};
    for (const auto& [zone, valid] : cases) {
        SCOPED_TRACE(zone);
        view::ClearMessageLog();
        w.zoneErr[1]->setVisible(false);
        w.ZoneTxt[1]->setText(zone);
        w.Cmd_Click(1);
        EXPECT_EQ(w.zoneErr[1]->isVisibleTo(&w), !valid);
        // A valid zone is tried: converted, or refused by the engine (zone 60 cannot hold Sinai).
        EXPECT_EQ(logged("Converting Coordinates System in Layer grid") ||
                      logged(" *** Coordinates System Converting has been canceled *** "),
                  valid);
    }
}

TEST_F(FrmCoordsTest, BusyAndFailureLines) {
    const long busy = geographicLayer("busy");
    const long broken = geographicLayer("broken");
    // An image layer without a picture ends the conversion with a run-time error.
    model::LayerTable[broken].LoadState = model::LayerImageLoaded;
    coords::frmCoords& w = open();
    model::SetLayerBusy(busy, true, "Other Work");
    choose(busy);
    w.ZoneTxt[1]->setText("36");
    w.Cmd_Click(1);
    EXPECT_TRUE(
        logged(" *** Sorry Layer busy is busy with Other Work function, Please terminate it first, or "
               "Please wait *** \r\n"));
    EXPECT_TRUE(logged(" *** Converting Coordinates System in Layer busy from Geographic to World Geodetic "
                       "System 1984 (WGS 84) has been canceled *** "));
    choose(broken);
    w.ZoneTxt[1]->setText("36");
    w.ZoneTxt[0]->setText("5");
    w.Cmd_Click(1);
    EXPECT_TRUE(logged(" *** Coordinates System Converting has been canceled *** "));
    EXPECT_TRUE(logged(" *** Converting Coordinates System in Layer broken from Geographic to World Geodetic "
                       "System 1984 (WGS 84) has been canceled *** "));
    EXPECT_EQ(w.ZoneTxt[0]->text(), "5") << "nothing carried over after a failure";
    EXPECT_FALSE(model::IsLayerBusy(broken));
}

TEST_F(FrmCoordsTest, ClosingMidConversionHidesTheWindowWhichUnloadsAfter) {
    const long layer = addLayerStatingNoSystem(testing_support::testDataDir() / "shp/nc/nc.shp");
    coords::frmCoords& w = open();
    w.show();
    choose(layer);
    w.ZoneTxt[1]->setText("17");
    int yields = 0;
    bool hiddenWhileRunning = false;
    platform::setDoEventsHook([&] {
        if (++yields == 3) {
            w.close();
            hiddenWhileRunning = !w.isVisible() && coords::CoordsFormOpen;
        }
    });
    w.Cmd_Click(1);
    platform::setDoEventsHook({});
    EXPECT_TRUE(hiddenWhileRunning);
    // The close stopped the conversion at once, without a question.
    EXPECT_TRUE(
        logged(" *** Function Coordinates System Converting in Layer nc.shp has been terminated *** "));
    // Reported as stopped, never as done.
    EXPECT_TRUE(logged(" *** Converting Coordinates System in Layer nc.shp from Geographic to World Geodetic "
                       "System 1984 (WGS 84) has been terminated *** "));
    EXPECT_FALSE(
        logged("Converting Coordinates System in Layer nc.shp from Geographic to World Geodetic System "
               "1984 (WGS 84)\r\n"));
    EXPECT_LT(model::CountedFeature(layer, 1)->Parts[0].Points[0].X, 0) << "still in degrees";
    EXPECT_TRUE(coords::CoordsFormOpen);
    for (int i = 0; i < 20 && window; ++i)
        QTest::qWait(50);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(coords::CoordsFormOpen);
}

} // namespace
