/*
 * Checks the main window's menu bar as it stands right after start(): the order of the menus,
 * which commands exist, which are enabled, and a few texts, shortcuts and visibilities. Items are
 * looked up by object name through menuItem(), so a renamed action shows up here as a failure. The
 * other tests trigger a command and look at its effect: Exit on the unloaded flag, the custom
 * scale on the global map view state while its modal window is open. The last one renders the
 * empty window to a picture on disk.
 */
#include "main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>

namespace mainwindow_testing {
namespace {

class MenuBarTest : public MainWindowFixture {};

// Reads the items without opening a menu first, so no menu's own click rule has run. That is why
// mnuBuildNetWork counts as enabled here with no layer loaded, while NetworkMenuTest sees it
// disabled after mnuNetWork_Click().
TEST_F(MenuBarTest, EveryMenuAndItemIsPresentAndOnlyBuiltCommandsAreEnabled) {
    mainwindow::frmMap& f = start();
    const char* const menus[] = {"mnuFile",    "mnuEdit",    "mnuView",  "mnuLayers", "mnuSelection",
                                 "mnuNetWork", "mnuSurface", "mnuTools", "mnuHelp"};
    QList<QAction*> bar = f.menuBar()->actions();
    // Fatal on purpose: the loop below indexes bar[0] to bar[8] and would run past the end of a
    // shorter list.
    ASSERT_EQ(bar.size(), 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(bar[k]->objectName(), QString(menus[k]));

    // Commands that must be present but greyed out. An item that becomes a working command moves
    // from this list to the enabled one below.
    const char* const items[] = {
        // Edit
        "mnuUndo", "mnuRedo", "mnuInsertVertex", "mnuDeleteVertex", "mnuDeletePart", "mnuDeleteFeature",
        "mnuDivideFeature", "mnuCombineFeatures", "mnuEditFeatureData", "mnuMoveDistance", "mnuMoveToXY",
        "mnuSetPivotPoint", "mnuRotateScale", "mnuRotateAngle", "mnuGotoFeatureinGE", "mnuBringParttoFront",
        "mnuSendParttoBack", "mnuInvertPartDirection", "mnuContinueDrawingCurrentPart",
        "mnuContinueDrawingNewPart", "mnuLength", "mnuArea", "mnuStopEdit", "mnuGetVertexProperties",
        // View
        "mnuFinishDrawing", "mnuAddNewCircleActiveLayer", "mnuAddNewVertexEditingPart",
        "mnuAddNewPartEditingFeature", "mnuCenter", "mnuZoomPrevious", "mnuZoomNext",
        // Layers
        "mnuImportStructureBrowse",
        // NetWork and Surface
        "mnuEditNetWork"};
    for (const char* name : items) {
        SCOPED_TRACE(name);
        QAction* a = f.menuItem(name);
        // A missing item ends the test here, before the pointer is used; the trace above adds its
        // name to the failure.
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isEnabled());
    }
    // The commands of these menus that exist today: the File menu, the View menu's map commands with
    // its scales, the new layers, the Layers menu's commands on layer files and images, the Help menu,
    // the query windows, the selection operations, Terminate and Zoom to Selected.
    for (const char* name : {"mnuNew",
                             "mnuOpen",
                             "mnuSave",
                             "mnuSaveAs",
                             "mnuPrintSetup",
                             "mnuPrintMap",
                             "mnuSaveImages",
                             "mnuClose",
                             "mnuExit",
                             "mnuFullExtend",
                             "mnuZoomIn",
                             "mnuZoomOut",
                             "mnuStartPanMode",
                             "mnuSetScale",
                             "mnuMapProperty",
                             "mnuMapScale(1)",
                             "mnuMapScale(12)",
                             "mnuMapScaleCustom",
                             "mnuRefreshMap",
                             "mnuCopyViewerImage",
                             "mnuNewLayer",
                             "mnuNewPointLayer",
                             "mnuNewPolygonMZLayer",
                             "mnuNewMultiPointsMLayer",
                             "mnuMoveUP",
                             "mnuMoveDown",
                             "mnuShowAll",
                             "mnuHideAll",
                             "mnuAddLayer",
                             "mnuSaveLayer",
                             "mnuSaveLayerAs",
                             "mnuRectifyImageLayer",
                             "mnuUnRectifyImageLayer",
                             "mnuAutoBalanceImage",
                             "mnuSaveWorldFile",
                             "mnuRemoveLayer",
                             "mnuReLoadLayer",
                             "mnuSetDataSource",
                             "mnuZoomToLayer",
                             "mnuTerminate",
                             "mnuZoomToSelected",
                             "mnuZoomToGPSPoint",
                             "mnuHelpQuickStart",
                             "mnuAbout",
                             "mnuQuery",
                             "mnuNestedQuery",
                             "mnuGeoXY",
                             "mnuCoordinatesSystem",
                             "mnuCoordinatesSystemCalculator",
                             "mnuGPSSettings",
                             "mnuAddCoordinatesSystem",
                             "mnuOpenAttributeTable",
                             "mnuLayerProrperties",
                             "mnuImportStructure",
                             "mnu3DToggle",
                             "mnuTinSurface",
                             "mnuBuildContour",
                             "mnu2Dto3D",
                             "mnuCalcAreaVol",
                             "mnuRemoveDeletedFeatures",
                             "mnuValidatLayerboundaries",
                             "mnuDeleteSelectedFeatures",
                             "mnuCloseSelectedFeaturesEdges",
                             "mnuInvertSelection",
                             "mnuClearSelection",
                             "mnuCombinePartsIntoOnePart",
                             "mnuCutSelectedFeaturesTo",
                             "mnuCutToNewLayer",
                             "mnuCutToNewLayerPolygonMZ",
                             "mnuCopySelectedFeaturesTo",
                             "mnuCopyToNewLayer",
                             "mnuCopyToNewLayerPoint",
                             "mnuCombineSelectedFeaturesIntoParts",
                             "mnuSeparateSelectedFeaturesPartsIntoNewFeatures",
                             "mnuCombinePartsOfSelectedFeaturesIntoOnePart",
                             "mnuConvertShape",
                             "mnuMoveSettings",
                             "mnuSnapVertexes",
                             "mnuBuildNetWork",
                             "mnuShortestPath",
                             "mnuClearShortestPath",
                             "mnuDivideLines",
                             "mnuDivideGons",
                             "mnuDownloadGE",
                             "mnuSynchronizeGEMap",
                             "mnuGEScale(1040)",
                             "mnuGotoLayerInGE",
                             "mnuGEZoom(0)"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(f.menuItem(name)->isEnabled());
    }
    EXPECT_FALSE(f.menuItem("mnuMaskLayerLayout")->isVisible());
    // The doubled ampersand is Qt's escape for a literal one; a single one would mark the next
    // character as the mnemonic. text() returns the string with the escape still in it.
    EXPECT_EQ(f.menuItem("mnuGeoXY")->text(),
              QString("Find && Data Transfer by Location  (Query Builder)..."));
    EXPECT_EQ(f.menuItem("mnuZoomIn")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(f.menuItem("mnu3DToggle")->isCheckable());
    EXPECT_FALSE(f.menuItem("mnuFinishDrawing")->isVisible());
    // Entry 0 of the layer list holds the word None while there is no layer to cut to.
    EXPECT_EQ(f.menuItem("mnuCutLayerList(0)")->text(), QString("None"));
}

TEST_F(MenuBarTest, ExitClosesTheProgram) {
    mainwindow::frmMap& f = start();
    f.menuItem("mnuExit")->trigger();
    EXPECT_TRUE(f.Unloaded());
}

TEST_F(MenuBarTest, CustomScaleShowsTheScaleWindowWithDropsOffAroundIt) {
    mainwindow::frmMap& f = start();
    addBareLayer("a.shp"); // the command needs a layer
    // Both flags start at the opposite of what is expected, so a timer callback that never runs
    // fails the test instead of passing it.
    bool dropsWhileOpen = true;
    bool windowShown = false;
    // Queued before the trigger because the scale window is modal: trigger() returns only once it
    // is closed, so the checks have to run from inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        // With no modal window the pointer is null and windowShown becomes false; the test then
        // fails on its expectation and not on a null access.
        windowShown = w && w->objectName() == "frmScale";
        dropsWhileOpen = view::MapViewState.DropEnabled;
        // Closing the window lets trigger() return; without it the test would hang here.
        if (w) w->close();
    });
    f.menuItem("mnuMapScaleCustom")->trigger();
    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(dropsWhileOpen);
    // Drops must be on again after the window has gone, even though it was closed without choosing
    // a scale.
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

TEST_F(MenuBarTest, ScreenshotOfTheEmptyWindow) {
    mainwindow::frmMap& f = start();
    f.show();
    const QPixmap shot = f.grab();
    // grab() gives a pixmap measured in device pixels, so this size holds for a device pixel ratio
    // of 1.
    EXPECT_EQ(shot.size(), QSize(1920, 1058));
    // save() does not create folders. The path is relative to the working directory, and mkpath()
    // also succeeds when the folder is already there.
    QDir().mkpath("screenshots");
    EXPECT_TRUE(shot.save("screenshots/frmMap_empty.png"));
}

} // namespace
} // namespace mainwindow_testing
