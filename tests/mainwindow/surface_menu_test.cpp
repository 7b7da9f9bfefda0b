// The Surface menu: its rule with and without layers, the 3D toggle (menu, Ctrl+K item and the
// layer toolbar's "D3"), each surface window brought up once, and a TIN and contours drawn on a map
// for review.
#include "canvas_fixture.h"

#include "model/path_services.h"
#include "terrain/frmContour.h"
#include "terrain/frmTinSurf.h"
#include "terrain/surface_state.h"
#include "terrain/tin_builder.h"
#include "terrain/tool_window_flags.h"
#include "view/view3d.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

namespace mainwindow_testing {
namespace {

// The surface state and the open-window flags outlive a main window, so they are reset on both
// sides of each test.
class SurfaceMenuTest : public CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        terrain::ClearSurfaceState();
        terrain::SurfaceFormsOpen = {};
    }
    void TearDown() override {
        // The base class goes first, so whatever the closing windows still write is cleared
        // afterwards and does not reach the next test.
        CanvasFixture::TearDown();
        terrain::ClearSurfaceState();
        terrain::SurfaceFormsOpen = {};
    }
    // Gives the states in the order of the names below, so an expected list such as true, true,
    // true, true, true reads from the 3D toggle to the area and volume item.
    static std::vector<bool> enabled(mainwindow::frmMap& f) {
        std::vector<bool> out;
        for (const char* name :
             {"mnu3DToggle", "mnuTinSurface", "mnuBuildContour", "mnu2Dto3D", "mnuCalcAreaVol"})
            out.push_back(f.menuItem(name)->isEnabled());
        return out;
    }
};

TEST_F(SurfaceMenuTest, RuleEnablesTheWiredItemsOnlyWithLayers) {
    mainwindow::frmMap& f = start();
    // Runs the menu's enabling rule directly, without popping the menu up.
    f.mnuSurface_Click();
    EXPECT_EQ(enabled(f), (std::vector<bool>{false, false, false, false, false}));
    // Called without layers (as from the toolbar) the handlers do nothing.
    f.mnu3DToggle_Click();
    f.mnuTinSurface_Click();
    EXPECT_EQ(view::View3DState.View3DOn, 0);
    EXPECT_FALSE(f.menuItem("mnu3DToggle")->isChecked());
    // Flag 0 belongs to the TIN window; the table in EachItemOpensOneWindowAndBringsItBack pairs
    // each flag with its window.
    EXPECT_FALSE(terrain::SurfaceFormsOpen[0]);

    f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"), false);
    f.mnuSurface_Click();
    EXPECT_EQ(enabled(f), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(f.menuItem("mnu3DToggle")->shortcut(), QKeySequence("Ctrl+K"));
}

// The menu item and the toolbar button drive one shared state, so switching on by one and off by
// the other must keep the tick, the scroll bars and View3DOn in step.
TEST_F(SurfaceMenuTest, ToggleTicksShowsTheScrollBarsAndKeepsTheAngles) {
    mainwindow::frmMap& f = startWithLayer();
    f.show();
    QAction* item = f.menuItem("mnu3DToggle");
    f.mnuSurface_Click();
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_NE(view::View3DState.View3DOn, 0);
    EXPECT_TRUE(f.HScroll->isVisible());
    EXPECT_TRUE(f.VScroll->isVisible());
    // Each step of the vertical bar is a tenth in AngleX, so 5 gives the 0.5 checked below.
    f.VScroll->setValue(5);
    f.HScroll->setValue(3);
    const float ax = view::View3DState.AngleX, ay = view::View3DState.AngleY;
    EXPECT_FLOAT_EQ(ax, 0.5f);

    // The toolbar's "D3" switches it off: unticked, bars hidden, angles kept.
    f.LayerToolbarButtons[20]->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(view::View3DState.View3DOn, 0);
    EXPECT_FALSE(f.HScroll->isVisible());
    EXPECT_FALSE(f.VScroll->isVisible());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_NE(view::View3DState.View3DOn, 0);
    // Compared exactly, not nearly: the angles must come through the switch untouched. The bar
    // must agree with them too, or its next move would make the view jump.
    EXPECT_EQ(view::View3DState.AngleX, ax);
    EXPECT_EQ(view::View3DState.AngleY, ay);
    EXPECT_EQ(f.VScroll->value(), 5);
}

// Every item goes through the same round: open, minimize, ask again, close. The second request has
// to find the window by its flag and restore it.
TEST_F(SurfaceMenuTest, EachItemOpensOneWindowAndBringsItBack) {
    mainwindow::frmMap& f = startWithLayer();
    const struct {
        const char* item;
        const char* window;
        std::size_t flag;
        const char* caption;
    } cases[] = {{"mnuTinSurface", "frmTinSurf", 0, "Build Tin Surface(s)"},
                 {"mnuBuildContour", "frmContour", 1, "Contour Surface(s) Analysis"},
                 {"mnu2Dto3D", "frm2Dto3D", 2, "Convert 2D to 3D Surface(s) Analysis"},
                 {"mnuCalcAreaVol", "frmAreaVol", 3, "Calculate Area and Volume of Surface(s)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        f.menuItem(c.item)->trigger();
        ASSERT_TRUE(terrain::SurfaceFormsOpen[c.flag]);
        QWidget* w = f.ToolWindowInstances[c.window];
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), c.caption);
        // Minimized so that the second trigger has something visible to undo.
        w->showMinimized();
        f.menuItem(c.item)->trigger();
        // The same pointer shows that no second window was made.
        EXPECT_EQ(f.ToolWindowInstances[c.window], w);
        EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
        w->close();
        // Lets anything posted by the close run before the flag is read and the next case begins.
        QApplication::processEvents();
        EXPECT_FALSE(terrain::SurfaceFormsOpen[c.flag]);
    }
}

TEST_F(SurfaceMenuTest, CanvasScreenshotOfATinOnTheMap) {
    // The world's countries with a TIN of the populated places over them, built in the window.
    mainwindow::frmMap& f = start();
    f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / "naturalearth_lowres" /
                           "naturalearth_lowres.shp"),
               false);
    f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / "naturalearth_cities" /
                           "naturalearth_cities.shp"),
               false);
    // The log is added to the failure text because a layer that could not be loaded shows here
    // only as a wrong count.
    ASSERT_EQ(model::LayerCount, 2) << view::MessageLogText();
    f.show();
    f.mnuTinSurface_Click();
    auto* w = dynamic_cast<terrain::frmTinSurf*>(f.ToolWindowInstances["frmTinSurf"].data());
    ASSERT_NE(w, nullptr);
    // Layers are numbered in the order they were added, so 2 is the cities; the countries are
    // layer 1.
    w->HcmbLyr->setCurrentIndex(w->HcmbLyr->findData(2LL));
    w->HeightField->setCurrentIndex(1);
    const std::string out = temp.file("cities_tin.shp");
    w->ToShpLyr->setText(QString::fromStdString(out));
    // The build runs inside this call, so the result text can be read at once.
    w->Cmd_Click(1);
    ASSERT_NE(w->txtFunc->text().indexOf("Tin Surface(s) have been Built Successfully"), -1);
    // The message begins with the number built. A leading "0 " would mean a run that reported
    // success but made nothing, while a count such as 10 passes.
    EXPECT_FALSE(w->txtFunc->text().startsWith("0 "));
    // On an X server the pictures get names of their own, so the two kinds of run do not overwrite
    // each other's.
    const bool x11 = QGuiApplication::platformName() == "xcb";
    QDir().mkpath("screenshots");
    EXPECT_TRUE(w->grab().save(x11 ? "screenshots/tin_window_xvfb.png" : "screenshots/tin_window.png"));
    // Layers are added with the tool windows closed.
    w->close();
    QApplication::processEvents();
    // Loads the file the window has just written, which also shows that the result can be read
    // back as a layer.
    f.AddShape(out, false);
    ASSERT_EQ(model::LayerCount, 3) << view::MessageLogText();
    // Pending paint and layout events are handled before the map is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(x11 ? "screenshots/tin_on_map_xvfb.png" : "screenshots/tin_on_map.png"));
}

// Follows the same path as the TIN test: fill in the window, build to a file, close the window,
// then add the file as a layer.
TEST_F(SurfaceMenuTest, CanvasScreenshotOfContoursOnTheMap) {
    // North Carolina's counties with contours of a surface over their centroid points: the height is
    // the county's area field, traced every 0.05 from the window.
    mainwindow::frmMap& f = start();
    f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"), false);
    ASSERT_EQ(model::LayerCount, 1) << view::MessageLogText();
    f.show();
    f.mnuBuildContour_Click();
    auto* w = dynamic_cast<terrain::frmContour*>(f.ToolWindowInstances["frmContour"].data());
    ASSERT_NE(w, nullptr);
    w->FrmcmbLyr->setCurrentIndex(w->FrmcmbLyr->findData(1LL));
    // Chosen by field name, so the test does not depend on the order of the fields in the table.
    w->HeightField->setCurrentIndex(w->HeightField->findText("AREA"));
    w->ContInterval->setText("0.05");
    const std::string out = temp.file("nc_contours.shp");
    w->ToShpLyr->setText(QString::fromStdString(out));
    // Cmd_Click is called directly below and would not be held back by a disabled button, so this
    // checks that the choices made are enough for a user to press it.
    ASSERT_TRUE(w->Cmd[1]->isEnabled());
    w->Cmd_Click(1);
    // The message names the output file without its folder.
    ASSERT_NE(w->txtFunc->text().indexOf("Countours have been Built Successfully to Layer nc_contours.shp"),
              -1);
    EXPECT_FALSE(w->txtFunc->text().startsWith("0 "));
    const bool x11 = QGuiApplication::platformName() == "xcb";
    QDir().mkpath("screenshots");
    EXPECT_TRUE(
        w->grab().save(x11 ? "screenshots/contour_window_xvfb.png" : "screenshots/contour_window.png"));
    w->close();
    QApplication::processEvents();
    f.AddShape(out, false);
    // The counties are layer 1 and the contours come in as layer 2.
    ASSERT_EQ(model::LayerCount, 2) << view::MessageLogText();
    QApplication::processEvents();
    EXPECT_TRUE(
        f.grab().save(x11 ? "screenshots/contours_on_map_xvfb.png" : "screenshots/contours_on_map.png"));
}

} // namespace
} // namespace mainwindow_testing
