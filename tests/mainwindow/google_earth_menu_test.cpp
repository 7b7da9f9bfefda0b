// The main window's Google Earth commands with a simulated Google Earth: the window from the Tools
// menu and the toolbar, Synchronize on and off (the map drawn over Google Earth's picture), the two
// scale submenus, and the end of synchronisation when the last layer goes. The synchronised map and
// the window are saved for review.
#include "../support/simulated_earth_viewer.h"
#include "canvas_fixture.h"

#include "exchange/frmGE.h"
#include "exchange/google_earth_link.h"
#include "exchange/tool_window_flags.h"
#include "platform/controls/menu_array.h"
#include "platform/earth/earth_link.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>

namespace mainwindow_testing {
namespace {

class GoogleEarthMenuTest : public CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        exchange::ClearGoogleEarthLink();
    }
    void TearDown() override {
        exchange::ClearGoogleEarthLink();
        CanvasFixture::TearDown();
    }
    QWidget* earthWindow() { return form->ToolWindowInstances["frmGE"].data(); }

    testing_support::SimulatedEarthViewer earth;
};

TEST_F(GoogleEarthMenuTest, WindowComesFromTheToolsMenuAndTheToolbar) {
    mainwindow::frmMap& f = start();
    // Made at start-up, not shown.
    ASSERT_NE(earthWindow(), nullptr);
    EXPECT_FALSE(earthWindow()->isVisible());
    f.mnuTools_Click();
    ASSERT_TRUE(f.menuItem("mnuDownloadGE")->isEnabled());
    EXPECT_FALSE(f.menuItem("mnuSynchronizeGEMap")->isEnabled()); // needs layers
    f.menuItem("mnuDownloadGE")->trigger();
    EXPECT_TRUE(earthWindow()->isVisible());
    earthWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(exchange::GEFormOpen);
    EXPECT_TRUE(f.LayerToolbarButtons[19]->isEnabled());
    f.LayerToolbar_ButtonClick("GoogleEarth");
    ASSERT_NE(earthWindow(), nullptr);
    EXPECT_TRUE(earthWindow()->isVisible());
    EXPECT_TRUE(exchange::GEFormOpen);
}

// Synchronize twice: Google Earth connected and its picture under the map, then given back and
// disconnected. The shipped stand-in only says that Google Earth is not available here.
TEST_F(GoogleEarthMenuTest, SynchronizeTwiceConnectsThenDisconnects) {
    mainwindow::frmMap& f = startWithLayer();
    f.mnuTools_Click();
    QAction* sync = f.menuItem("mnuSynchronizeGEMap");
    ASSERT_TRUE(sync->isEnabled());

    sync->trigger();
    EXPECT_FALSE(platform::GEConnected || platform::GESynced);
    EXPECT_FALSE(sync->isChecked());
    EXPECT_NE(view::MessageLogText().find(" *** Google Earth is not available on this system *** "),
              std::string::npos);
    EXPECT_TRUE(earthWindow()->isVisible());

    platform::SetGEApp(&earth);
    sync->trigger();
    EXPECT_TRUE(platform::GEConnected && platform::GESynced);
    EXPECT_TRUE(sync->isChecked());
    EXPECT_GT(earth.RenderCalls, 0);
    EXPECT_TRUE(f.isEnabled());
    auto* window = dynamic_cast<exchange::frmGE*>(earthWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->txtFunc->text(), QString("Google Earth is Connected"));

    sync->trigger();
    EXPECT_FALSE(platform::GEConnected || platform::GESynced);
    EXPECT_FALSE(sync->isChecked());
    EXPECT_FALSE(earth.Connected);
    EXPECT_EQ(window->txtFunc->text(), QString("Google Earth is not Connected"));
}

TEST_F(GoogleEarthMenuTest, ScaleItemsFlyToTheEditedFeatureAndTheActiveLayer) {
    mainwindow::frmMap& f = startWithLayer();
    platform::SetGEApp(&earth);
    exchange::GEConnectToggle();
    ASSERT_TRUE(platform::GEConnected);
    const model::ShpFileHeader& h = model::LayerTable[1].Shape.ShpHeader;
    model::ActiveLayer = 1;
    f.mnuGEZoom->item(520)->trigger();
    EXPECT_DOUBLE_EQ(earth.Camera.Range, 26000 * 3.46);
    EXPECT_DOUBLE_EQ(earth.Camera.FocusPointLongitude, h.Xmin + std::abs(h.Xmax - h.Xmin) / 2);
    EXPECT_DOUBLE_EQ(earth.Camera.FocusPointLatitude, h.Ymin + std::abs(h.Ymax - h.Ymin) / 2);

    // Goto Feature needs a feature picked on the canvas.
    const int flights = earth.SetCameraCalls;
    f.mnuGEScale->item(1)->trigger();
    EXPECT_EQ(earth.SetCameraCalls, flights);
    view::PickHit& target = view::MapViewState.EditTarget;
    target.Kind = 3;
    target.Layer = 1;
    target.Feature = 5;
    view::MapViewState.EditMenuTarget = target;
    earth.Camera.Range = 777.3;
    f.mnuGEScale->item(0)->trigger(); // "No Scale": the range stays
    const model::ShpFeature& feature = model::LayerTable[1].Shape.Features[5];
    EXPECT_DOUBLE_EQ(earth.Camera.FocusPointLongitude,
                     feature.Xmin + std::abs(feature.Xmax - feature.Xmin) / 2);
    EXPECT_DOUBLE_EQ(earth.Camera.FocusPointLatitude,
                     feature.Ymin + std::abs(feature.Ymax - feature.Ymin) / 2);
    EXPECT_DOUBLE_EQ(earth.Camera.Range, 777);
    // The Edit menu's rule offers the submenu over a picked feature.
    emit f.mnuEdit->aboutToShow();
    EXPECT_TRUE(f.menuItem("mnuGotoFeatureinGE")->isEnabled());
}

TEST_F(GoogleEarthMenuTest, RemovingTheLastLayerEndsSynchronisation) {
    mainwindow::frmMap& f = startWithLayer();
    platform::SetGEApp(&earth);
    f.mnuSynchronizeGEMap_Click();
    ASSERT_TRUE(platform::GESynced);
    f.RemoveLayerAt(1, true);
    EXPECT_FALSE(platform::GEConnected || platform::GESynced);
    EXPECT_FALSE(f.menuItem("mnuSynchronizeGEMap")->isChecked());
}

TEST_F(GoogleEarthMenuTest, CanvasScreenshotOfASynchronisedMapAndTheGoogleEarthWindow) {
    mainwindow::frmMap& f = startWithLayer();
    f.show();
    QApplication::processEvents();
    const QRgb background = canvas()->image().pixel(2, 2);
    platform::SetGEApp(&earth);
    f.mnuSynchronizeGEMap_Click();
    ASSERT_TRUE(platform::GESynced);
    QApplication::processEvents();
    // Google Earth's picture lies under the counties: the corner of the map, outside North Carolina,
    // shows it instead of the empty background.
    EXPECT_NE(canvas()->image().pixel(2, 2), background);

    QDir().mkpath("screenshots");
    const bool x11 = QGuiApplication::platformName() == "xcb";
    EXPECT_TRUE(
        f.grab().save(x11 ? "screenshots/google_earth_sync_xvfb.png" : "screenshots/google_earth_sync.png"));
    auto* window = dynamic_cast<exchange::frmGE*>(earthWindow());
    ASSERT_NE(window, nullptr);
    window->cmdHelpDownloadBtn_Click();
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(x11 ? "screenshots/google_earth_window_xvfb.png"
                                        : "screenshots/google_earth_window.png"));
}

} // namespace
} // namespace mainwindow_testing
