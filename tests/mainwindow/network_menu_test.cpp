// The NetWork menu: its rule with and without layers, the shortest-path guard beside the builder,
// Clear Shortest Path, and a route found on North Carolina's county boundaries through the menu
// windows and two clicks on the canvas, saved for review.
#include "canvas_fixture.h"

#include "model/network_state.h"
#include "terrain/FrmBuildNet.h"
#include "terrain/frmNet.h"
#include "terrain/net_tool_state.h"
#include "terrain/tool_window_flags.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace mainwindow_testing {
namespace {

// Adds the network tool's global state to the canvas fixture. The open flags and the picked route
// points live outside the main window, so they are reset on both sides of a test to keep one
// test's route or open window from reaching the next.
class NetworkMenuTest : public CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        terrain::NetFormOpen = terrain::BuildNetFormOpen = false;
        terrain::ClearNetToolState();
    }
    void TearDown() override {
        // The base fixture goes first, so the resets below have the last word over whatever its
        // teardown does to these flags.
        CanvasFixture::TearDown();
        terrain::NetFormOpen = terrain::BuildNetFormOpen = false;
        terrain::ClearNetToolState();
    }
    // Returns the enabled states in the order of the names, so position 7, the last, is
    // mnuEditNetWork. The expected vectors in the tests depend on this order.
    static std::vector<bool> enabled(mainwindow::frmMap& f) {
        std::vector<bool> out;
        for (const char* name :
             {"mnuSnapVertexes", "mnuDivideLines", "mnuDivideGons", "mnuCombinePartsIntoOnePart",
              "mnuBuildNetWork", "mnuShortestPath", "mnuClearShortestPath", "mnuEditNetWork"})
            out.push_back(f.menuItem(name)->isEnabled());
        return out;
    }
    // North Carolina's county boundaries noded at their junctions, as a polyline layer file.
    std::string boundaryArcs() {
        const std::string arcs = temp.file("nc_arcs.shp");
        const auto script = testing_support::testDataDir().parent_path() / "terrain" / "network_oracle.py";
        int code = 0;
        testing_support::runCommand("/usr/bin/python3 " + script.string() + " nc " +
                                        (testing_support::testDataDir() / "shp" / "nc" / "nc.shp").string() +
                                        " " + arcs,
                                    &code);
        // A non-fatal check, because ASSERT macros need a function that returns void. After a
        // failed script the caller still gets the path and stops at its own layer count.
        EXPECT_EQ(code, 0);
        return arcs;
    }
    // The canvas pixel of the middle of segment 1 of a feature.
    static QPoint pixelOnFeature(long layer, long record) {
        // The feature needs at least two points in its first part, as segment 1 runs from point 0
        // to point 1.
        const auto& pts =
            model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)].Parts[0].Points;
        const double x = (pts[0].X + pts[1].X) / 2, y = (pts[0].Y + pts[1].Y) / 2;
        // Map x grows to the right from the window's left edge, while pixel y grows downwards from
        // its top, hence Top - y. With Left 100, Top 500 and 2 map units per pixel, the point
        // (150, 440) lands on pixel (25, 30).
        return {static_cast<int>(std::lround((x - window().Left) / upp())),
                static_cast<int>(std::lround((window().Top - y) / upp()))};
    }
};

TEST_F(NetworkMenuTest, RuleGuardAndClear) {
    mainwindow::frmMap& f = start();
    f.mnuNetWork_Click();
    EXPECT_EQ(enabled(f), std::vector<bool>(8, false));
    // Called directly, because a disabled action would ignore trigger(). Without a layer neither
    // handler may open the window or write to the log.
    f.mnuShortestPath_Click();
    f.mnuClearShortestPath_Click();
    EXPECT_FALSE(terrain::NetFormOpen);
    EXPECT_EQ(view::MessageLogText().find("Clear Shortest Path"), std::string::npos);

    f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"), false);
    f.mnuNetWork_Click();
    // Every item but the network edit item, which stays hidden and disabled.
    EXPECT_EQ(enabled(f), (std::vector<bool>{true, true, true, true, true, true, true, false}));
    EXPECT_FALSE(f.menuItem("mnuEditNetWork")->isVisible());

    f.menuItem("mnuBuildNetWork")->trigger();
    ASSERT_TRUE(terrain::BuildNetFormOpen);
    // The reply has to be queued before the click, since the message is answered while the click
    // is still being handled.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    // Goes through the toolbar this time, which shows that the guard covers this way in as well as
    // the menu.
    f.LayerToolbar_ButtonClick("ShortestPath");
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text, "Please close Building NetWork menu before Getting Shortest Path ");
    EXPECT_EQ(dialogs.calls()[0].title, "Close menu(s) Message Box");
    EXPECT_FALSE(terrain::NetFormOpen);
    f.ToolWindowInstances["FrmBuildNet"]->close();
    QApplication::processEvents();
    EXPECT_FALSE(terrain::BuildNetFormOpen);

    // A made-up route of one piece, so that Clear Shortest Path has something to remove without a
    // network being built or searched.
    model::LayerTable[1].Net.Pieces.resize(2);
    model::LayerTable[1].Net.PieceCount = 1;
    f.menuItem("mnuClearShortestPath")->trigger();
    EXPECT_EQ(model::LayerTable[1].Net.PieceCount, 0);
    EXPECT_NE(view::MessageLogText().find("Clear Shortest Path"), std::string::npos);
}

TEST_F(NetworkMenuTest, CanvasScreenshotOfARouteOnTheMap) {
    mainwindow::frmMap& f = start();
    f.AddShape(boundaryArcs(), false);
    f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"), false);
    ASSERT_EQ(model::LayerCount, 2) << view::MessageLogText();
    f.show();
    QApplication::processEvents();
    // The arcs were added first and so are layer 1; the counties lie above them as layer 2.
    const long arcs = 1;

    f.menuItem("mnuBuildNetWork")->trigger();
    auto* build = dynamic_cast<terrain::FrmBuildNet*>(f.ToolWindowInstances["FrmBuildNet"].data());
    ASSERT_NE(build, nullptr);
    // Chosen by the layer number stored with the entry, not by its position in the list, which may
    // differ.
    build->FrmcmbLyr->setCurrentIndex(build->FrmcmbLyr->findData(static_cast<qlonglong>(arcs)));
    build->Cmd_Click(1);
    // The builder has to be closed before the next command, or the guard tested above would refuse
    // to open the shortest-path window.
    build->close();
    QApplication::processEvents();

    f.menuItem("mnuShortestPath")->trigger();
    auto* w = dynamic_cast<terrain::frmNet*>(f.ToolWindowInstances["frmNet"].data());
    ASSERT_NE(w, nullptr);
    w->cmbLyr->setCurrentIndex(w->cmbLyr->findData(static_cast<qlonglong>(arcs)));
    // Before From arms the pick a click does what the zoom-in tool does.
    const int tool = view::MapViewState.ToolMode;
    // Arms the pick of the start point: the view action becomes 16 until the tool is put back when
    // the window closes.
    w->cmdptn[1]->click();
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 16);
    EXPECT_EQ(canvas()->property("cursorIndex").toInt(), 10);
    const long from = 40, to = 250;
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, pixelOnFeature(arcs, from));
    EXPECT_EQ(terrain::NetToolState.RoutePoints[1].OtherRecord, from);
    EXPECT_FALSE(w->TxtX[1]->text().isEmpty());
    EXPECT_FALSE(w->TxtY[1]->text().isEmpty());
    // The field shows the picked arc's own attribute, so record 40 must read arc40.
    EXPECT_EQ(w->TxtFld[1]->text(), QString("arc%1").arg(from));
    w->cmdptn[2]->click();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, pixelOnFeature(arcs, to));
    EXPECT_EQ(terrain::NetToolState.RoutePoints[2].OtherRecord, to);
    // Fatal, because click() on a disabled button does nothing and the checks below would then
    // fail for a less clear reason.
    ASSERT_TRUE(w->cmdptn[3]->isEnabled());
    w->cmdptn[3]->click();
    const model::LayerNetState& net = model::LayerTable[arcs].Net;
    ASSERT_GT(net.PieceCount, 1);
    // The list has one line per piece, each ending in a line break: 12 pieces give 12 breaks.
    EXPECT_EQ(w->ListPath->toPlainText().count('\n'), net.PieceCount);
    EXPECT_NE(w->TxtRoute[1]->text(), "0");

    // Under X11 the pictures get names of their own, so runs on different platforms do not
    // overwrite each other's.
    const bool x11 = QGuiApplication::platformName() == "xcb";
    QDir().mkpath("screenshots");
    EXPECT_TRUE(w->grab().save(x11 ? "screenshots/route_window_xvfb.png" : "screenshots/route_window.png"));
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(x11 ? "screenshots/route_on_map_xvfb.png" : "screenshots/route_on_map.png"));

    w->close();
    QApplication::processEvents();
    // Closing the window must give back the tool in use before From was pressed, with its cursor,
    // and release the network's nodes.
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, tool);
    EXPECT_EQ(canvas()->property("cursorIndex").toInt(), tool);
    EXPECT_TRUE(net.Nodes.empty());
}

} // namespace
} // namespace mainwindow_testing
