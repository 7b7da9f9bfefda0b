// The mouse on the map canvas: zoom in and out, pan with the tool and with the middle button,
// popups by mode, the wheel, measuring against PROJ, box selection, the map toolbar, the arrow
// keys, the rubber bands and the GPS box on the canvas overlay, and files dropped on the canvas.
#include "../model/tool_runs.h"
#include "canvas_fixture.h"

#include "mainwindow/canvas_cursors.h"
#include "model/selection_bits.h"
#include "view/gps_state.h"
#include "view/map_navigation.h"
#include "view/rubber_band.h"
#include "view/view3d.h"
#include "view/view_window.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <cmath>
#include <regex>

namespace mainwindow_testing {
namespace {

using platform::DialogReply;
using platform::MessageResult;

// Adds a comparison of map points to the fixture. The tests read the view state, send real events
// to the canvas and compare the state afterwards.
class CanvasTest : public CanvasFixture {
protected:
    // The tolerance is in degrees, the map's unit here. It allows for rounding in the step from
    // pixel to map and back, and is far smaller than a pixel.
    void expectPoint(view::PointXY actual, view::PointXY expected) {
        EXPECT_NEAR(actual.X, expected.X, 1e-9);
        EXPECT_NEAR(actual.Y, expected.Y, 1e-9);
    }
};

TEST_F(CanvasTest, ZoomInClickHalvesAboutThePointAndADragZoomsToTheBox) {
    startWithLayer();
    const QPoint click(300, 200);
    // Must be taken before the click: mapAt reads the window shown now, and after the zoom the
    // same pixel lies over another place.
    const view::PointXY clicked = mapAt(click);
    const double before = upp();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, click);
    EXPECT_DOUBLE_EQ(upp(), before / 2);
    expectPoint(centre(), clicked);

    // The box 400 x 100 is wider than the canvas's shape: its width fills the canvas.
    const QPoint a(500, 300), b(100, 200);
    // The middle of the box: (500 + 100) / 2 = 300 and (300 + 200) / 2 = 250. The drag runs from
    // the lower right to the upper left, so corners given in reverse order are covered too.
    const view::PointXY boxCentre = mapAt(QPoint(300, 250));
    const double u = upp();
    const long wide = view::MapViewState.ViewRecord.PixelsWide;
    drag(Qt::LeftButton, a, b);
    // The box spans 400 * u map units, which must now fill the canvas width. On a canvas 1000
    // pixels wide the new scale would be 0.4 * u.
    EXPECT_NEAR(upp(), u * 400 / wide, 1e-15);
    expectPoint(centre(), boxCentre);
    EXPECT_EQ(view::MapViewState.ZoomHistory.ZoomCount, 3);
    // The box is gone from the canvas once the zoom is done.
    EXPECT_EQ(canvas()->shownImage(), canvas()->image());
}

TEST_F(CanvasTest, ZoomOutIgnoresTheDragAndDoublesAboutThePressPoint) {
    startWithLayer();
    clickToolbar(3);
    const QPoint p(400, 300);
    const view::PointXY pressed = mapAt(p);
    const double before = upp();
    // The release is far from the press, so a zoom that used the box would give another centre and
    // another scale than exactly double.
    drag(Qt::LeftButton, p, QPoint(900, 600));
    EXPECT_DOUBLE_EQ(upp(), before * 2);
    expectPoint(centre(), pressed);
}

TEST_F(CanvasTest, PanToolAndMiddleButtonDragMoveTheMapAndGiveTheToolBack) {
    struct Case {
        int tool;
        // The first case drags with the pan tool itself. In the others the middle button pans
        // while another tool is chosen, and that tool must still be chosen afterwards.
        Qt::MouseButton button;
    } cases[] = {{4, Qt::LeftButton}, {7, Qt::MiddleButton}, {10, Qt::MiddleButton}, {3, Qt::MiddleButton}};
    startWithLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        clickToolbar(c.tool);
        // A copy, not a reference: window() refers to the live extent, which the pan changes.
        const view::MapWindowExtentRecord before = window();
        const QPoint from(500, 400), by(120, -70);
        press(c.button, from);
        moveHeld(c.button, from + by);
        // The canvas follows the pointer; the map is not redrawn during the drag.
        EXPECT_EQ(canvas()->pos(), by);
        EXPECT_EQ(window().Left, before.Left);
        // The canvas has already moved by (120, -70), so a pointer at (620, 330) in the pixels of
        // the press is at (500, 400) in the canvas's own pixels. That is from again.
        release(c.button, from);
        EXPECT_EQ(canvas()->pos(), QPoint(0, 0));
        // The window moves against the drag: 120 pixels to the right shift its left edge 120
        // pixels west, and 70 pixels up lower its top edge by 70 pixels.
        EXPECT_NEAR(window().Left, before.Left - by.x() * upp(), 1e-9);
        EXPECT_NEAR(window().Top, before.Top + by.y() * upp(), 1e-9);
        EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, c.tool);
        EXPECT_EQ(view::MapViewState.ToolMode, c.tool);
    }
}

TEST_F(CanvasTest, RightClickPopsUpTheMenuOfTheMode) {
    startWithLayer();
    struct Case {
        int mode;
        const char* menu; // "" none
    } cases[] = {{2, "mnuView"},      {3, "mnuView"},  {4, "mnuView"},  {8, "mnuView"},
                 {9, "mnuView"},      {10, "mnuView"}, {11, "mnuView"}, {16, "mnuView"},
                 {7, "mnuSelection"}, {13, "mnuEdit"}, {14, "mnuEdit"}, {15, "mnuEdit"},
                 {12, "mnuView"},     {1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        popups.clear();
        // Reset in each case, so that the flag checked after the click cannot be left over from
        // the case before.
        view::MapViewState.MapMouseState.PopupFromCanvas = 0;
        view::MapViewState.ViewRecord.ViewAction = static_cast<std::uint8_t>(c.mode);
        const double before = upp();
        QTest::mouseClick(canvas(), Qt::RightButton, {}, QPoint(200, 100));
        // An empty name stands for no popup at all, so the expected list is empty and does not
        // hold one empty string.
        const std::vector<std::string> expected =
            *c.menu ? std::vector<std::string>{c.menu} : std::vector<std::string>{};
        EXPECT_EQ(popups, expected);
        EXPECT_EQ(view::MapViewState.MapMouseState.PopupFromCanvas != 0, *c.menu != 0);
        // The release must clear the held button whether or not a menu came up, and the right
        // click must not zoom even in a zoom mode.
        EXPECT_EQ(view::MapViewState.MapMouseState.ButtonHeld, 0);
        EXPECT_EQ(upp(), before);
    }
}

TEST_F(CanvasTest, WheelZoomsAboutThePictureCentreButNotDuringAMiddleDragOrARedraw) {
    startWithLayer();
    clickToolbar(10); // whatever the tool
    const view::PointXY middle = centre();
    const double before = upp();
    wheel(120);
    EXPECT_DOUBLE_EQ(upp(), before / 2);
    // The wheel event is sent at (10, 10), far from the middle, so an unchanged centre shows that
    // the pointer's place does not matter.
    expectPoint(centre(), middle);
    wheel(-120);
    EXPECT_DOUBLE_EQ(upp(), before);
    expectPoint(centre(), middle);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 10);

    // No move follows, so the button is merely held. That alone must block the wheel.
    press(Qt::MiddleButton, QPoint(300, 300));
    wheel(120);
    EXPECT_DOUBLE_EQ(upp(), before);
    release(Qt::MiddleButton, QPoint(300, 300));

    // Set by hand to stand for a redraw in progress. The flag is global, so it has to be cleared
    // again or later notches would be ignored too.
    view::WheelBusy = true;
    wheel(120);
    EXPECT_DOUBLE_EQ(upp(), before);
    view::WheelBusy = false;
    wheel(120);
    // One halving, not three: the two notches blocked above were dropped and not kept for later.
    EXPECT_DOUBLE_EQ(upp(), before / 2);
}

TEST_F(CanvasTest, WheelWithoutLayersDoesNothing) {
    start();
    wheel(120);
    wheel(-120);
    EXPECT_EQ(upp(), 0);
    // Halving or doubling a scale of 0 gives 0 again, so the empty history is the stronger sign
    // that no zoom took place.
    EXPECT_EQ(view::MapViewState.ZoomHistory.ZoomCount, 0);
    EXPECT_FALSE(view::WheelBusy);
}

// The inverse of mapAt, rounded to the nearest pixel. mapAt of the result can therefore differ
// from the given point by up to half a pixel each way.
QPoint pixelAt(double lon, double lat) {
    const auto& w = view::MapViewState.MapWindowExtent;
    const double u = view::MapViewState.UnitsPerPixel;
    return {static_cast<int>(std::lround((lon - w.Left) / u)),
            static_cast<int>(std::lround((w.Top - lat) / u))};
}

// The start point's own UTM zone, as PROJ is told it: the counties lie far from zone exceptions.
long utmZone(double lon) {
    // Zones are 6 degrees wide and counted from 180 west: for -82.5, 97.5 / 6 = 16.25, so zone 17.
    // Longitudes from -180 to just below 180 give 1 to 60.
    return static_cast<long>(std::floor((lon + 180) / 6)) + 1;
}

TEST_F(CanvasTest, MeasureLogsTheDistanceOfTheUtmCoordinatesInTheStartsZone) {
    ASSERT_TRUE(testing_support::haveTool("cs2cs")) << "proj-bin is not installed";
    startWithLayer();
    clickToolbar(10);
    // Across the west of the state, within the UTM zone's usual reach of its central meridian.
    const QPoint a = pixelAt(-82.5, 35.4), b = pixelAt(-78.6, 36.1);
    // The expected distance starts from the points under the pixels, not from the longitudes and
    // latitudes above. Rounding to a pixel shifts those by far more than the millimetre allowed
    // below.
    const view::PointXY pa = mapAt(a), pb = mapAt(b);
    press(Qt::LeftButton, a);
    moveHeld(Qt::LeftButton, b);
    EXPECT_NE(canvas()->shownImage(), canvas()->image()); // the measuring line is shown
    release(Qt::LeftButton, b);
    EXPECT_EQ(canvas()->shownImage(), canvas()->image());

    // Takes the first logged distance. Group 1 is the number with its thousands separators, and an
    // empty match means that no such line was logged.
    const std::smatch found = [&] {
        std::smatch m;
        static const std::regex line("Free Distance =   ([0-9,]+\\.[0-9]+)  Meter\\(s\\)");
        const std::string& log = view::MessageLogText();
        std::regex_search(log, m, line);
        return m;
    }();
    ASSERT_FALSE(found.empty()) << view::MessageLogText();
    std::string digits = found[1];
    // std::stod stops at a comma, so "352,123.4" would be read as 352.
    std::erase(digits, ',');

    // Both ends are projected in the zone of the start point, as a distance between coordinates of
    // two different zones would mean nothing.
    const long zone = utmZone(pa.X);
    testing_support::TempDir dir;
    // One input line for each point, longitude first, gives one row of easting and northing. Both
    // sides name the same ellipsoid, so cs2cs projects without a datum shift.
    const auto rows = runTools(
        dir, {{"cs2cs -f %.6f +proj=longlat " + projEllipsoid(23) + " +no_defs +to +proj=utm +zone=" +
                   std::to_string(zone) + " " + projEllipsoid(23) + " +no_defs",
               num(pa.X) + " " + num(pa.Y) + "\n" + num(pb.X) + " " + num(pb.Y) + "\n"}});
    ASSERT_EQ(rows.size(), 2u);
    const double expected = std::hypot(rows[1][0] - rows[0][0], rows[1][1] - rows[0][1]);
    EXPECT_NEAR(std::stod(digits), expected, 0.001);
    // 3.9 degrees of longitude at about 90 km each and 0.7 degrees of latitude make roughly 360
    // km. The bound makes sure that a long line was measured.
    EXPECT_GT(expected, 300000);
    EXPECT_EQ(utmZone(pb.X), zone);
}

// Records the refreshes of the open attribute tables.
class TableRefreshRecordingMap : public mainwindow::frmMap {
public:
    int tableRefreshes = 0;
    // Counts the call without passing it on to frmMap, so no table is refreshed in this test.
    void RefAllTableData() override { ++tableRefreshes; }
};

long selectedCount(long layer) {
    long n = 0;
    // Features are numbered from 1, so the loop includes FeatureCount itself.
    for (long r = 1; r <= model::LayerTable[layer].Shape.FeatureCount; ++r)
        n += model::IsFeatureSelected(layer, r);
    return n;
}

TEST_F(CanvasTest, BoxSelectTogglesTheHitFeaturesOfVisibleLayersAndRefreshesTheTables) {
    auto& f = startWithLayer<TableRefreshRecordingMap>(2);
    // Both layers are copies of the same file, so the box covers the same counties in each. Only
    // visibility can explain why layer 2 stays unselected.
    model::LayerTable[2].Visible = false;
    clickToolbar(7);
    const QPoint a(600, 300), b(700, 380);
    const view::PointXY from = mapAt(a), to = mapAt(b);
    drag(Qt::LeftButton, a, b);
    // One refresh for the whole box, not one for each feature hit.
    EXPECT_EQ(f.tableRefreshes, 1);
    const long hit = selectedCount(1);
    EXPECT_GT(hit, 0);
    EXPECT_EQ(selectedCount(2), 0);
    for (long r = 1; r <= model::LayerTable[1].Shape.FeatureCount; ++r) {
        if (!model::IsFeatureSelected(1, r)) continue;
        const model::ShpFeature& ft = model::LayerTable[1].Shape.Features[static_cast<std::size_t>(r)];
        SCOPED_TRACE(r);
        // The feature's bounding box must overlap the dragged box. Map Y grows upwards, so from,
        // the upper left corner, holds the larger Y.
        EXPECT_TRUE(ft.Xmin <= to.X && ft.Xmax >= from.X && ft.Ymin <= from.Y && ft.Ymax >= to.Y);
    }
    // The same box again toggles every one of them back.
    drag(Qt::LeftButton, a, b);
    EXPECT_EQ(selectedCount(1), 0);
    EXPECT_EQ(f.tableRefreshes, 2);
}

TEST_F(CanvasTest, ToolbarWithoutAnActiveLayerOnlyRefreshesTheStatusText) {
    startWithLayer();
    model::ActiveLayer = 0;
    // A marker that shows whether the text was rewritten. It is put back after each button, or one
    // refresh would satisfy the check for the buttons after it.
    form->StatusBar->setPlainText("old");
    const double before = upp();
    for (int button : {1, 3, 4, 7, 10}) {
        SCOPED_TRACE(button);
        clickToolbar(button);
        EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 2);
        EXPECT_EQ(upp(), before);
        EXPECT_NE(form->StatusBar->toPlainText(), QString("old"));
        form->StatusBar->setPlainText("old");
    }
}

TEST_F(CanvasTest, ToolbarChoosesTheToolAndItsCursorAndZoomPreviousKeepsThePanMode) {
    startWithLayer();
    clickToolbar(10);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 10);
    EXPECT_EQ(view::MapViewState.PreviousToolMode, 10);
    EXPECT_EQ(canvas()->cursor().pixmap().toImage(), mainwindow::canvasCursorPicture(10).toImage());
    // If the pictures were all alike, the comparison above would prove nothing.
    EXPECT_NE(mainwindow::canvasCursorPicture(2).toImage(), mainwindow::canvasCursorPicture(3).toImage());
    // Every tool of the map toolbar is built.
    for (int n : {8, 9, 11, 12})
        EXPECT_TRUE(form->MapToolbarButtons[n]->isEnabled()) << n;

    const double full = upp();
    wheel(120);
    form->menuItem("mnuStartPanMode")->trigger();
    ASSERT_EQ(view::MapViewState.ViewRecord.ViewAction, 4);
    // Triggering a disabled action does nothing, so this has to hold before the click. The wheel
    // notch has supplied the earlier view to return to.
    ASSERT_TRUE(form->MapToolbarButtons[5]->isEnabled());
    clickToolbar(5);
    EXPECT_DOUBLE_EQ(upp(), full);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 4);
    // Pan mode was started from the menu, so the toolbar still marks button 10 although the mode
    // is 4.
    EXPECT_TRUE(form->MapToolbarButtons[10]->isChecked());
    EXPECT_FALSE(form->MapToolbarButtons[5]->isChecked());
    EXPECT_EQ(canvas()->property("cursorIndex").toInt(), 4);

    clickToolbar(1);
    EXPECT_DOUBLE_EQ(upp(), full);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 4); // full extent leaves the tool alone
}

TEST_F(CanvasTest, ArrowKeysPanAQuarterOfTheCanvas) {
    startWithLayer();
    clickToolbar(10);
    // Kept as doubles so that a quarter of the canvas is not cut to whole pixels.
    const double w = canvas()->width(), h = canvas()->height();
    struct Case {
        Qt::Key key;
        double dx, dy; // pixels the window moves by
    } cases[] = {{Qt::Key_Left, -w / 4, 0},
                 {Qt::Key_Up, 0, -h / 4},
                 {Qt::Key_Right, w / 4, 0},
                 {Qt::Key_Down, 0, h / 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const view::MapWindowExtentRecord before = window();
        QTest::keyClick(canvas(), c.key);
        EXPECT_NEAR(window().Left, before.Left + c.dx * upp(), 1e-9);
        // Y runs down in pixels but up on the map: for Up, dy is negative and the top edge moves
        // north.
        EXPECT_NEAR(window().Top, before.Top - c.dy * upp(), 1e-9);
        EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 10);
    }
    const view::MapWindowExtentRecord before = window();
    QTest::keyClick(canvas(), Qt::Key_A);
    model::ActiveLayer = 0;
    QTest::keyClick(canvas(), Qt::Key_Left);
    // One check for two keys: A does not pan, and an arrow key does not pan without an active
    // layer.
    EXPECT_EQ(window().Left, before.Left);
}

TEST_F(CanvasTest, RubberBandsAndTheGpsBoxDrawOnTheOverlayOnly) {
    startWithLayer();
    const QImage map = canvas()->image();
    const view::PointXY middle = centre();
    view::GPSPosition = {middle.X, middle.Y};
    // Red is in the low byte, so 0x0000FF is the colour found below as QColor(255, 0, 0).
    view::GPSTraceStyle = {0x0000FF, 3}; // red
    view::DrawGpsBox();
    const QPoint boxPixel(static_cast<int>(std::lround((middle.X - window().Left) / upp())),
                          static_cast<int>(std::lround((window().Top - middle.Y) / upp())));
    EXPECT_EQ(canvas()->shownImage().pixelColor(boxPixel), QColor(255, 0, 0));
    EXPECT_EQ(canvas()->image(), map);

    // A position just outside the visible extent draws nothing: the last box stays.
    const QImage withBox = canvas()->shownImage();
    // A hundredth of a pixel beyond the edge, too little to show in whole pixels, so the position
    // has to be tested against the extent in map units.
    view::GPSPosition.X = view::MapViewState.VisibleExtent.XMax + upp() / 100;
    view::DrawGpsBox();
    EXPECT_EQ(canvas()->shownImage(), withBox);

    // An inactive line slot only erases the overlay, the GPS box included.
    view::RubberStyles.RubberLines[0].Active = 0;
    view::RubberLine(0);
    EXPECT_EQ(canvas()->shownImage(), map);
    EXPECT_EQ(canvas()->image(), map);
}

TEST_F(CanvasTest, ADraggedFeatureDrawsOnTheOverlayAndTheMapPictureIsTheTargetAgain) {
    startWithLayer();
    const QImage map = canvas()->image();
    const QImage drawing = form->LoadPic[0]->image();
    model::SelectFeature(1, 5); // drawn in the selection colour, unlike the map
    // What is drawn between the begin and end calls goes to the overlay and leaves the map picture
    // as it was.
    view::BeginCanvasOverlay();
    view::DrawFeatureOnCanvas(1, 5);
    view::EndCanvasOverlay(1, 5);
    EXPECT_NE(canvas()->shownImage(), map);
    EXPECT_EQ(canvas()->image(), map);
    EXPECT_EQ(form->LoadPic[0]->image(), drawing);
    // The next redraw draws into the map picture again, with the selection now on it.
    view::RedrawMap();
    // Would fail if drawing were still directed at the overlay after EndCanvasOverlay.
    EXPECT_NE(form->LoadPic[0]->image(), drawing);
    EXPECT_EQ(canvas()->shownImage(), canvas()->image());
}

TEST_F(CanvasTest, MovingThePointerShowsItsMapPositionInTheStatusBar) {
    startWithLayer();
    clickToolbar(7);
    const QPoint p(640, 320);
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(canvas()->mapToGlobal(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &move);
    // The text box returns line breaks without carriage returns, so these are removed from the
    // expected text.
    EXPECT_EQ(form->StatusBar->toPlainText().toStdString(),
              QString::fromStdString(view::StatusTextAtPixel(p.x(), p.y())).remove('\r').toStdString());
    EXPECT_NEAR(view::MapViewState.PointerXY.X, mapAt(p).X, 1e-9);
}

TEST_F(CanvasTest, WithThe3DViewOnTheRubberLinesEndsTurnLikeTheMap) {
    startWithLayer();
    view::Set3DAngles(0.7, 0.5, 0);
    const QPoint a(200, 150), b(1000, 600);
    view::RubberLineRecord& line = view::RubberStyles.RubberLines[0];
    const view::PointXY pa = mapAt(a), pb = mapAt(b);
    line.X1 = pa.X, line.Y1 = pa.Y, line.X2 = pb.X, line.Y2 = pb.Y;
    line.Active = -1;
    view::RubberLine(0);
    // Rotate3DPoint turns the pixel in place, so it is given copies and a and b keep the unturned
    // ends.
    std::int32_t x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    view::Rotate3DPoint(x1, y1);
    view::Rotate3DPoint(x2, y2);
    // Without a visible turn, a line drawn unturned would pass the checks below as well.
    ASSERT_GT(std::hypot(x1 - a.x(), y1 - a.y()), 20); // the turn moves the ends visibly

    // Every pixel the line changed lies on the turned segment, and the segment reaches both ends.
    const QImage shown = canvas()->shownImage(), map = canvas()->image();
    const double len = std::hypot(x2 - x1, y2 - y1);
    double nearA = 1e9, nearB = 1e9;
    long changed = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == map.pixel(x, y)) continue;
            ++changed;
            // The distance of the pixel from the line through both turned ends, a cross product
            // divided by the length. For a line from (0, 0) to (10, 0), pixel (4, 2) gives 20 / 10
            // = 2.
            const double off = std::fabs((x2 - x1) * (y1 - y) - (x1 - x) * (y2 - y1)) / len;
            EXPECT_LE(off, 1.5) << x << "," << y;
            nearA = std::min(nearA, std::hypot(x - x1, y - y1));
            nearB = std::min(nearB, std::hypot(x - x2, y - y2));
        }
    EXPECT_GT(changed, 100);
    EXPECT_LE(nearA, 1.5);
    EXPECT_LE(nearB, 1.5);
}

TEST_F(CanvasTest, DroppedFilesOpenInOrderAndACommandFileEndingInExitCloses) {
    mainwindow::frmMap& f = startWithLayer();
    const std::string first = extra.copyIn(testing_support::testDataDir() / "shp" / "ogr_point.shp");
    const std::string second = extra.copyIn(testing_support::testDataDir() / "shp" / "ogr_polyline.shp");
    auto dropOnCanvas = [&](const std::vector<std::string>& paths) {
        // The events hold just a pointer to the data, so it is deleted after both have been
        // handled.
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        data->setUrls(urls);
        // As from the desktop: the drag enters the canvas, then the files are dropped.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(QPoint(50, 50), offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &enter);
        QDropEvent drop(QPointF(50, 50), offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &drop);
        delete data;
    };
    dropOnCanvas({first, second});
    ASSERT_EQ(model::LayerCount, 3);
    // Layer 1 is the counties layer, so the dropped files become layers 2 and 3 in the order of
    // the list.
    EXPECT_EQ(model::LayerTable[2].Path, first);
    EXPECT_EQ(model::LayerTable[3].Path, second);
    EXPECT_FALSE(f.Unloaded());

    const std::string commands = temp.file("close.lst");
    testing_support::writeFileText(commands, "EXIT\n");
    // Cleared so that the close does not depend on unsaved changes from the layers opened above.
    model::ProjectModified = false;
    dropOnCanvas({commands});
    EXPECT_TRUE(f.Unloaded());
}

// A zoom box being dragged over the sample project, saved for review; on an X server (the
// Xvfb run of this test) under its own name.
TEST_F(CanvasTest, CanvasScreenshotOfAZoomBoxOverTheSample) {
    mainwindow::frmMap& f = start({std::string(VEXIL_SOURCE_DIR) + "/examples/sample.qvx"});
    ASSERT_EQ(model::LayerCount, 2);
    f.show();
    const QPoint a(420, 180), b(760, 420);
    press(Qt::LeftButton, a);
    moveHeld(Qt::LeftButton, b);
    // Lets pending paint events run before the window is grabbed.
    QApplication::processEvents();
    const QPixmap shot = f.grab();
    EXPECT_NE(canvas()->shownImage(), canvas()->image());
    QDir().mkpath("screenshots");
    const bool x11 = QGuiApplication::platformName() == "xcb";
    EXPECT_TRUE(shot.save(x11 ? "screenshots/canvas_zoom_box_xvfb.png" : "screenshots/canvas_zoom_box.png"));
    const double before = upp();
    // Released after the picture is saved, because the release ends the box and zooms. The box is
    // 340 pixels wide, less than the canvas, so the scale must become finer.
    release(Qt::LeftButton, b);
    EXPECT_LT(upp(), before);
}

} // namespace
} // namespace mainwindow_testing
