/*
 * Checks state around the main window: which tool windows count as open, how layer types are named
 * and classed, how a layer menu is filled, when scheduled scripts run and how the 3D bars turn the
 * view. Much of that state is global, such as the open flags, LayerTable, MapViewState and the
 * installed map redraw, so what one step sets is still there for the next. Tests that use the form
 * call start() first and add layers after it. The shape type test has no form and fills and clears
 * the table itself.
 */
#include "analysis/tool_window_flags.h"
#include "editing/tool_window_flags.h"
#include "main_window_fixture.h"
#include "mainwindow/tool_window_registry.h"
#include "platform/controls/menu_array.h"
#include "platform/controls/picture_box.h"
#include "tables/tool_window_flags.h"
#include "view/drawing_pass.h"
#include "view/tool_window_flags.h"

#include "model/busy_stop.h"
#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>

namespace mainwindow_testing {
namespace {

class RegistryTest : public MainWindowFixture {};

TEST_F(RegistryTest, OpenToolWindowNamesListsEachOpenKindOnce) {
    start();
    // One row per situation: open sets the flags as the windows would, all is the text expected
    // for every open window, and layerHolders the text for those that hold a layer. Each name is
    // quoted and followed by a comma and a space, the last one too. Two table windows still give
    // "Data Table" once, because the list names kinds of window, not single windows.
    struct Case {
        const char* what;
        std::function<void()> open;
        std::string all;
        std::string layerHolders;
    };
    const Case cases[] = {
        {"none", [] {}, "", ""},
        {"print setup only", [] { view::PrintDlgOpen = true; }, "\"Print Setup\", ", ""},
        {"two table windows", [] { tables::TableWindowCount = 2; }, "\"Data Table\", ", ""},
        {"snap and move", [] { editing::SnapFormOpen = editing::MoveFormOpen = true; },
         "\"Move Feature\", \"Snap Vertexes To\", ", "\"Snap Vertexes To\", "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are globals, so without this reset the print setup flag of the second row
        // would add its name to the third.
        mainwindow::ResetToolWindowFlags();
        c.open();
        EXPECT_EQ(form->OpenToolWindowNames(), c.all);
        EXPECT_EQ(form->OpenLayerToolWindowNames(), c.layerHolders);
    }
    // Every map-state initialisation clears them all again.
    form->Mapinst();
    // The last row left the snap and move flags set, so the empty text shows that Mapinst cleared
    // them.
    EXPECT_EQ(mainwindow::OpenToolWindowNames(), "");
}

TEST_F(RegistryTest, TheRegistryListsTwentyEightWindowsTwentyOfThemHoldingALayer) {
    int listed = 0, holders = 0;
    for (const mainwindow::ToolWindowEntry& e : mainwindow::ToolWindowRegistry()) {
        // Adds 1 for an entry with a caption and 0 for one without, so an entry whose caption is
        // null counts neither here nor among the holders.
        listed += e.caption != nullptr;
        holders += e.caption != nullptr && e.holdsLayer;
    }
    EXPECT_EQ(listed, 28);
    EXPECT_EQ(holders, 20);
    EXPECT_EQ(mainwindow::ClearProjWindows().size(), 28u);
    EXPECT_EQ(mainwindow::ClearProjWindows().front(), "frm2Dto3D");
    EXPECT_EQ(mainwindow::ClearSoftwareWindows(),
              (std::vector<std::string>{"FrmCrdCalc", "frmDatum", "FrmDxfShp", "frmGE", "FrmHGT",
                                        "frmMoveSettings"}));
}

TEST(ShapeTypeTablesTest, NameAndGeometryClassOfEveryCode) {
    struct Case {
        long code;
        const char* name;
        int geometryClass;
    };
    // Measure and Z variants share the class of their plain shape: 5, 15 and 25 all give 3. Class
    // 0 does not mean that the code is unknown, since 0 and 100 have names; 2 and -1 stand for
    // unknown codes, which give an empty name and class 0.
    const Case cases[] = {
        {0, "Null Shape", 0},
        {1, "Point", 1},
        {2, "", 0},
        {3, "PolyLine", 2},
        {5, "Polygon", 3},
        {8, "MultiPoint", 1},
        {11, "Point + Measure + Z", 1},
        {13, "PolyLine + Measure + Z", 2},
        {15, "Polygon + Measure + Z", 3},
        {18, "MultiPoint + Measure + Z", 1},
        {21, "Point + Measure", 1},
        {23, "PolyLine + Measure", 2},
        {25, "Polygon + Measure", 3},
        {28, "MultiPoint + Measure", 1},
        {31, "MultiPatch", 2},
        {99, "Raster Image", 4},
        {100, "Mask Layer", 0},
        {-1, "", 0},
    };
    model::ClearLayerTable();
    // ResizeLayerTable takes no size, so the count is set before the call. The one slot is then
    // reused for every row, with only the type code in its header changing.
    model::LayerCount = 1;
    model::ResizeLayerTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        model::LayerTable[1].Shape.ShpHeader.ShapeType = static_cast<std::int32_t>(c.code);
        EXPECT_EQ(mainwindow::ShapeTypeName(1), c.name);
        EXPECT_EQ(mainwindow::LayerGeometryClass(1), c.geometryClass);
    }
    model::ClearLayerTable();
}

class LayerMenuArrayTest : public MainWindowFixture {};

TEST_F(LayerMenuArrayTest, NoLayersShowOneGreyedNoneAndImageLayersAreListedGreyed) {
    mainwindow::frmMap& f = start();
    platform::MenuArray& menu = *f.mnuCutLayerList;
    f.FillLayerMenuArray(menu);
    // Index 0 belongs to the "None" entry and layer n gets index n. Once there are layers, entry 0
    // stays in the array but is hidden, so the indexes still match the layer numbers.
    ASSERT_EQ(menu.indexes(), std::vector<int>{0});
    EXPECT_EQ(menu.item(0)->text(), QString("None"));
    EXPECT_FALSE(menu.item(0)->isEnabled());
    EXPECT_TRUE(menu.item(0)->isVisible());

    addBareLayer("roads.shp");
    addBareLayer("photo.jpg", model::LayerImageLoaded);
    addBareLayer("lost.shp", model::LayerNotLoaded);
    f.FillLayerMenuArray(menu);
    f.FillLayerMenuArray(menu); // refilled each time the menu opens: no item twice
    ASSERT_EQ(menu.indexes(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(menu.item(2)->text(), QString("photo.jpg"));
    EXPECT_EQ(menu.item(2)->objectName(), QString("mnuCutLayerList(2)"));
    EXPECT_TRUE(menu.item(1)->isEnabled());
    // Both the image layer and the layer that is not loaded are listed but greyed; only the loaded
    // shape layer can be chosen.
    EXPECT_FALSE(menu.item(2)->isEnabled());
    EXPECT_FALSE(menu.item(3)->isEnabled());
    EXPECT_FALSE(menu.item(0)->isVisible()); // (a hidden action reports itself disabled)
    // The items stand in index order in the menu, before anything that follows the array.
    QList<QAction*> actions = menu.menu()->actions();
    EXPECT_EQ(actions.indexOf(menu.item(1)) + 1, actions.indexOf(menu.item(2)));
}

// Records the scheduled runs: the tick at which each layer's table was opened with mode 1.
class ScriptRecordingMap : public mainwindow::frmMap {
public:
    std::vector<std::pair<long, long>> runs; // (tick, layer)
    // Replaces the real method without calling it, so a scheduled run is only noted and no table
    // is opened. Calls with another mode are not counted as runs.
    void OpenAttributeTable(long layer, int mode) override {
        if (mode == 1) runs.emplace_back(view::MapViewState.ScriptTickCount, layer);
    }
};

class ScheduledScriptTest : public MainWindowFixture {};

// The timer handler is called directly, so the test waits for no real time. Each call is one tick,
// counted before the layers are looked at: the first call is tick 1, and period 5 comes due on
// calls 5 and 10. The second layer keeps the period it was created with and never runs.
TEST_F(ScheduledScriptTest, APeriodFiveLayerRunsAtTicksFiveAndTen) {
    auto& f = start<ScriptRecordingMap>();
    addBareLayer("every5.shp");
    addBareLayer("never.shp");
    model::LayerTable[1].ScriptPeriod = 5;
    for (int tick = 1; tick <= 10; ++tick)
        f.VbScribtTimerM_Timer();
    EXPECT_EQ(f.runs, (std::vector<std::pair<long, long>>{{5, 1}, {10, 1}}));
}

TEST_F(ScheduledScriptTest, WithDropOffOneNoticeAndNothingRuns) {
    auto& f = start<ScriptRecordingMap>();
    addBareLayer("a.shp");
    addBareLayer("b.shp");
    model::LayerTable[1].ScriptPeriod = 1;
    model::LayerTable[2].ScriptPeriod = 1;
    // Both layers have period 1 and would run on this tick. With the list locked neither does, and
    // the notice comes once for the tick, not once per layer.
    view::LockLayerList();
    f.VbScribtTimerM_Timer();
    EXPECT_TRUE(f.runs.empty());
    const std::string notice =
        " *** Error, Please close last opened window in order to allow running VB Scripts *** ";
    const std::string& log = view::MessageLogText();
    EXPECT_NE(log.find(notice), std::string::npos);
    // The first and the last occurrence are at the same place, so the notice is in the log exactly
    // once.
    EXPECT_EQ(log.find(notice), log.rfind(notice));
}

TEST_F(ScheduledScriptTest, ABusyLayerIsSkippedWithItsNotice) {
    auto& f = start<ScriptRecordingMap>();
    addBareLayer("busy.shp");
    addBareLayer("free.shp");
    model::LayerTable[1].ScriptPeriod = model::LayerTable[2].ScriptPeriod = 1;
    // The layer has to exist by now, since marking an index beyond LayerCount does nothing. The
    // busy layer does not end the tick: layer 2 still runs, giving the single pair (1, 2).
    model::SetLayerBusy(1, true, "Sort");
    f.VbScribtTimerM_Timer();
    EXPECT_EQ(f.runs, (std::vector<std::pair<long, long>>{{1, 2}}));
    EXPECT_NE(view::MessageLogText().find(" *** Error, Layer busy.shp is busy *** "), std::string::npos);
}

class ScrollBar3DTest : public MainWindowFixture {};

TEST_F(ScrollBar3DTest, BarsSetTheAnglesAndRedrawWithoutAZoomHistoryEntry) {
    mainwindow::frmMap& f = start();
    addShapeLayer("ogr_polygon.shp");
    // Comes before the history count is read, so an entry made by this first drawing cannot be
    // taken for one made by the bars.
    view::ApplyViewAction();
    const long zoomCount = view::MapViewState.ZoomHistory.ZoomCount;
    // Counts the redraws and passes each on to the installed drawing pass.
    struct CountingRedraw final : view::MapRedraw {
        view::MapRedraw* pass = nullptr;
        int redraws = 0;
        // Passed on without counting, so a bar that redrew this way would leave the count below 2.
        void RedrawMap() override { pass->RedrawMap(); }
        void RedrawToWindowNoHistory() override {
            ++redraws;
            pass->RedrawToWindowNoHistory();
        }
    } counting;
    // setMapRedraw returns the pass installed before. It is kept so that the counter can forward
    // to it, and it must be stored before a bar moves, because the counter calls through this
    // pointer.
    counting.pass = view::setMapRedraw(&counting);
    int& redraws = counting.redraws;
    // A bar step is a tenth of an angle unit: 5 gives 0.5 and 12 gives 1.2. Qt signals a value
    // only when it changes, so these two calls make two redraws.
    f.VScroll->setValue(5);
    f.HScroll->setValue(12);
    EXPECT_FLOAT_EQ(view::View3DState.AngleX, 0.5f);
    EXPECT_FLOAT_EQ(view::View3DState.AngleY, 1.2f);
    EXPECT_FLOAT_EQ(view::View3DState.AngleZ, 0.0f);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(view::MapViewState.ZoomHistory.ZoomCount, zoomCount);
    // The counter is a local object, so the former pass must go back before it is destroyed, or
    // the global would point to a dead object. The checks above are EXPECTs, which do not leave
    // the test early, so this line is reached even when one fails.
    view::setMapRedraw(counting.pass);
}

TEST_F(ScrollBar3DTest, MapinstHidesTheBarsAndFlattensTheView) {
    mainwindow::frmMap& f = start();
    f.VScroll->show();
    f.VScroll->setValue(40);
    f.Mapinst();
    EXPECT_EQ(f.VScroll->value(), 0);
    // isHidden asks about the bar itself; isVisible would also be false whenever the window around
    // it is not shown.
    EXPECT_TRUE(f.VScroll->isHidden());
    EXPECT_EQ(view::View3DState.View3DOn, 0);
    EXPECT_FLOAT_EQ(view::View3DState.AngleX, 0.0f);
}

} // namespace
} // namespace mainwindow_testing
