// The View menu: which items it enables with and without layers, where Zoom In zooms (picture
// centre from the menu bar, the pressed pixel from the canvas popup), the fixed scales, the pan
// mode toggle and Copy Map to Clipboard.
#include "canvas_fixture.h"

#include "platform/controls/menu_array.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace mainwindow_testing {
namespace {

class ViewMenuTest : public CanvasFixture {
protected:
    bool enabled(const char* name) { return form->menuItem(name)->isEnabled(); }
    // The menu opening, as from the menu bar (or, after a canvas press, as the popup).
    void openViewMenu() { form->mnuView_Click(); }
};

TEST_F(ViewMenuTest, EnablingRuleWithAndWithoutLayersAndCommandsNeedAnActiveLayer) {
    const char* const layerItems[] = {"mnuFullExtend",   "mnuZoomIn",         "mnuZoomOut",
                                      "mnuStartPanMode", "mnuSetScale",       "mnuMapProperty",
                                      "mnuRefreshMap",   "mnuCopyViewerImage"};
    start();
    openViewMenu();
    for (const char* name : layerItems)
        EXPECT_FALSE(enabled(name)) << name;
    for (const char* name : {"mnuCenter", "mnuZoomPrevious", "mnuZoomNext"})
        EXPECT_FALSE(enabled(name)) << name;

    form.reset();
    startWithLayer();
    openViewMenu();
    for (const char* name : layerItems)
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_FALSE(enabled("mnuCenter")); // from the menu bar

    // With layers but no active one the commands do nothing.
    model::ActiveLayer = 0;
    const double before = upp();
    for (const char* name : {"mnuZoomIn", "mnuZoomOut", "mnuFullExtend", "mnuRefreshMap"})
        form->menuItem(name)->trigger();
    form->mnuMapScale_Click(7);
    EXPECT_EQ(upp(), before);
}

TEST_F(ViewMenuTest, ZoomInActsAboutTheCentreFromTheMenuBarAndAboutThePressedPixelFromTheCanvas) {
    startWithLayer();
    const view::PointXY middle = centre();
    const double full = upp();
    openViewMenu();
    form->menuItem("mnuZoomIn")->trigger();
    EXPECT_DOUBLE_EQ(upp(), full / 2);
    EXPECT_NEAR(centre().X, middle.X, 1e-9);
    EXPECT_NEAR(centre().Y, middle.Y, 1e-9);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 2); // the tool is kept

    const QPoint pressed(250, 500);
    const view::PointXY under = mapAt(pressed);
    QTest::mouseClick(canvas(), Qt::RightButton, {}, pressed);
    ASSERT_EQ(popups, std::vector<std::string>{"mnuView"});
    openViewMenu(); // the popup opens
    EXPECT_TRUE(enabled("mnuCenter"));
    EXPECT_EQ(view::MapViewState.MapMouseState.PopupFromCanvas, 0);
    form->menuItem("mnuZoomIn")->trigger();
    EXPECT_DOUBLE_EQ(upp(), full / 4);
    EXPECT_NEAR(centre().X, under.X, 1e-9);
    EXPECT_NEAR(centre().Y, under.Y, 1e-9);

    // Center keeps the scale and puts the pressed pixel in the middle.
    const QPoint next(900, 100);
    const view::PointXY nextUnder = mapAt(next);
    QTest::mouseClick(canvas(), Qt::RightButton, {}, next);
    openViewMenu();
    form->menuItem("mnuCenter")->trigger();
    EXPECT_DOUBLE_EQ(upp(), full / 4);
    EXPECT_NEAR(centre().X, nextUnder.X, 1e-9);
    EXPECT_NEAR(centre().Y, nextUnder.Y, 1e-9);
}

// F1 and F2 before the View menu has ever opened: no mark is set yet, and the step is about the
// picture centre, not about whatever point the last tool left in the mouse rectangle.
TEST_F(ViewMenuTest, ZoomKeysBeforeTheMenuEverOpenedActAboutTheCentre) {
    for (const char* item : {"mnuZoomIn", "mnuZoomOut"}) {
        SCOPED_TRACE(item);
        form.reset();
        startWithLayer();
        const view::PointXY middle = centre();
        const double full = upp();
        view::ViewRecord& rec = view::MapViewState.ViewRecord;
        rec.MouseX1 = rec.MouseX2 = 3; // a stale point near the top-left corner
        rec.MouseY1 = rec.MouseY2 = 4;
        form->menuItem(item)->trigger();
        EXPECT_NE(upp(), full);
        EXPECT_NEAR(centre().X, middle.X, 1e-9);
        EXPECT_NEAR(centre().Y, middle.Y, 1e-9);
    }
}

TEST_F(ViewMenuTest, FixedScaleSetsTheScaleAboutTheCentreWithOneHistoryEntry) {
    startWithLayer();
    ASSERT_EQ(form->menuItem("mnuMapScale(7)")->text(), QString("1 : 25,000"));
    const view::PointXY middle = centre();
    const long entries = view::MapViewState.ZoomHistory.ZoomCount;
    form->menuItem("mnuMapScale(7)")->trigger();
    EXPECT_EQ(view::MapViewState.MapScale, 25000);
    EXPECT_EQ(view::MapViewState.ZoomHistory.ZoomCount, entries + 1);
    EXPECT_NEAR(centre().X, middle.X, 1e-9);
    EXPECT_NEAR(centre().Y, middle.Y, 1e-9);
}

TEST_F(ViewMenuTest, StartPanModeTwiceReturnsToTheToolAndIsDisabledAfterTheToolbarsPan) {
    startWithLayer();
    clickToolbar(10);
    QAction* panMode = form->menuItem("mnuStartPanMode");
    openViewMenu();
    ASSERT_TRUE(panMode->isEnabled());
    panMode->trigger();
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 4);
    EXPECT_EQ(panMode->text(), QString("Stop Pan Mode"));
    EXPECT_EQ(canvas()->property("cursorIndex").toInt(), 4);
    openViewMenu();
    EXPECT_EQ(panMode->text(), QString("Stop Pan Mode"));
    panMode->trigger();
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 10);
    EXPECT_EQ(panMode->text(), QString("Start Pan Mode"));
    EXPECT_FALSE(view::MapViewState.PanModeOn);

    clickToolbar(4);
    openViewMenu();
    EXPECT_FALSE(panMode->isEnabled());
    EXPECT_EQ(panMode->text(), QString("Start Pan Mode"));
}

TEST_F(ViewMenuTest, CopyMapPutsTheDrawingPictureOnTheClipboard) {
    startWithLayer();
    form->menuItem("mnuCopyViewerImage")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    const QImage drawn = form->LoadPic[0]->image();
    ASSERT_FALSE(drawn.isNull());
    ASSERT_EQ(copied.size(), drawn.size());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(view::MessageLogText().find("Copy Map to Clipboard"), std::string::npos);
}

} // namespace
} // namespace mainwindow_testing
