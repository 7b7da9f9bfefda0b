/*
 * Checks that a cleared project leaves nothing behind and that per-layer windows stay with their
 * layers. The first half reads model, map view and window into one comparable value, changes many
 * of its parts, and expects clearProj() to bring back an equal value. The second half replaces the
 * main form's window-creating hooks with ones that make plain widgets, then opens windows and
 * swaps and removes layers to see the window list follow. Both halves work on global state such as
 * LayerTable, whose layers are numbered from 1.
 */
#include "layerprops/tool_window_flags.h"
#include "main_window_fixture.h"
#include "model/busy_stop.h"
#include "platform/controls/picture_box.h"
#include "tables/tool_window_flags.h"
#include "view/drawing_pass.h"
#include "view/undo_store.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <ostream>

namespace mainwindow_testing {
namespace {

// What a fresh start shows, read from the model, the map state and the window.
struct WindowState {
    long layerCount, activeLayer, tableLow, tableHigh;
    bool projectModified;
    std::string projectPath;
    // The four map settings come first, then the four measuring settings in the same order: unit,
    // coordinate system, zone, hemisphere.
    std::array<int, 8> projection;
    double mapScale, unitsPerPixel, targetXMin, targetYMax;
    int viewAction, toolMode, outputTarget;
    long zoomCount, undoCount, undoPos, tick, moveListSize, tableWindows, lyrProWindows;
    int view3DOn, hScrollValue;
    bool hScrollHidden, toggleChecked, editPicEnabled;
    int listItems;
    std::string toolbar, title, status;
    // Compares every member, so a field added to the struct is checked without further work. The
    // doubles must match exactly, which means a reset has to restore the starting values and not
    // merely come close.
    bool operator==(const WindowState&) const = default;
};

// Used by GoogleTest to print both sides of a failed comparison. It covers only some of the
// fields: two states that print alike can still differ, for instance in projection or scroll
// position.
std::ostream& operator<<(std::ostream& os, const WindowState& s) {
    return os << "layers " << s.layerCount << " active " << s.activeLayer << " table " << s.tableLow << ".."
              << s.tableHigh << " action " << s.viewAction << " tool " << s.toolMode << " zoom "
              << s.zoomCount << " undo " << s.undoCount << " 3D " << s.view3DOn << " canvas "
              << s.editPicEnabled << " list " << s.listItems << " toolbar " << s.toolbar << " title "
              << s.title;
}

WindowState stateOf(mainwindow::frmMap& f) {
    const view::MapViewStateRecord& m = view::MapViewState;
    const auto& p = m.MapProjectionSettings;
    std::string toolbar;
    // The toolbar becomes a string of 20 digits, one per button, counted from 1: if only button 3
    // is on, the third digit is 1.
    for (int n = 1; n <= 20; ++n)
        toolbar += mainwindow::frmMap::commandRequested(f.LayerToolbarButtons[n]) ? '1' : '0';
    // The values are matched to the members by position alone. Neighbours often share a type, so
    // swapping two of them, such as ViewAction and ToolMode, would still compile. The casts are
    // needed because braces do not allow a size to narrow to long.
    return {model::LayerCount,
            model::ActiveLayer,
            model::LayerTable.lowerBound(),
            model::LayerTable.upperBound(),
            model::ProjectModified,
            model::ProjectPath,
            {p.MapUnit, p.MapCrs, p.MapZone, p.MapHemisphere, p.MeasureUnit, p.MeasureCrs, p.MeasureZone,
             p.MeasureHemisphere},
            m.MapScale,
            m.ViewRecord.UnitsPerPixel,
            m.ViewRecord.TargetXMin,
            m.ViewRecord.TargetYMax,
            m.ViewRecord.ViewAction,
            m.ToolMode,
            m.ViewRecord.OutputTarget,
            m.ZoomHistory.ZoomCount,
            m.UndoList.UndoCount,
            m.UndoList.UndoPos,
            m.ScriptTickCount,
            static_cast<long>(m.MoveList.size()),
            static_cast<long>(f.TableWindows.size()),
            static_cast<long>(f.LyrProWindows.size()),
            view::View3DState.View3DOn,
            f.HScroll->value(),
            f.HScroll->isHidden(),
            f.menuItem("mnu3DToggle")->isChecked(),
            f.EditPic->isEnabled(),
            f.LayerList->topLevelItemCount(),
            toolbar,
            f.windowTitle().toStdString(),
            f.StatusBar->toPlainText().toStdString()};
}

class ProjectResetTest : public MainWindowFixture {};

TEST_F(ProjectResetTest, ClearProjAfterAThreeLayerProjectGivesAFreshStart) {
    mainwindow::frmMap& f = start();
    // Taken before anything is loaded; this is the reference for the comparison at the end.
    const WindowState fresh = stateOf(f);

    for (const char* fixture : {"ogr_polygon.shp", "ogr_point.shp", "ogr_polyline.shp"}) {
        addShapeLayer(fixture);
        f.LayerList->addTopLevelItem(new QTreeWidgetItem(QStringList(fixture)));
    }
    ASSERT_EQ(model::LayerCount, 3);
    f.SetLayerToolbarLoaded();
    f.EditPic->setEnabled(true);
    view::ApplyViewAction();
    // Set after ApplyViewAction() so that the call cannot change these values again.
    view::MapViewState.ViewRecord.ViewAction = 7;
    view::MapViewState.ToolMode = 7;
    view::MapViewState.MapProjectionSettings.MapUnit = 1;
    view::AddUndoStep("DELETE FEATURE 'a' 1", "UNDELETE FEATURE 'a' 1");
    model::ActiveLayer = 2;
    f.VbScribtTimerM_Timer();
    f.menuItem("mnu3DToggle")->setChecked(true);
    f.HScroll->show();
    f.HScroll->setValue(30);
    f.ReDimTableWindows();
    model::ProjectPath = temp.file("three.qvx");
    // Guards the test itself: if the steps above had changed nothing, the final comparison would
    // pass without clearProj() doing any work.
    ASSERT_NE(stateOf(f), fresh);

    f.clearProj();
    EXPECT_EQ(stateOf(f), fresh);
    EXPECT_FALSE(dialogs.pendingReplies());
    EXPECT_TRUE(dialogs.calls().empty()); // clearProj asks nothing
}

// Tests the main form's lists of per-layer windows without the real table and property windows,
// which keeps the checks to the form's own bookkeeping.
class LayerWindowTest : public MainWindowFixture {
protected:
    // A stand-in for the table window's own load: it marks its layer's window open.
    QWidget* createTable(long layer) {
        // The main form is the parent and so deletes the widget; Qt::Window still makes it a
        // separate top-level window that can be minimized.
        auto* w = new QWidget(form.get(), Qt::Window);
        w->setObjectName(QString("table of %1").arg(layer));
        model::LayerTable[layer].TableWindowOpen = true;
        tables::TableWindowCount += 1;
        created.push_back(w);
        return w;
    }
    // Windows in the order they were made, without owning them. Its size tells how often the hook
    // was called.
    std::vector<QWidget*> created;
};

TEST_F(LayerWindowTest, OpenAttributeTableGuardsCreatesOnceAndBringsForward) {
    mainwindow::frmMap& f = start();
    f.createTableWindow = [this](long layer) { return createTable(layer); };
    // The three layers become numbers 1 to 3: one not loaded, one made busy below, and one that
    // can be opened.
    addBareLayer("lost.shp", model::LayerNotLoaded);
    addBareLayer("busy.shp");
    addBareLayer("roads.shp");
    tables::NextTableLayer = 0;

    f.OpenAttributeTable(1, 0); // not loaded: nothing
    model::SetLayerBusy(2, true, "Sort");
    f.OpenAttributeTable(2, 0);
    EXPECT_NE(view::MessageLogText().find(" *** Sorry Layer busy.shp is busy with Sort function"),
              std::string::npos);
    EXPECT_NE(
        view::MessageLogText().find(" *** Open Attribute Table in Layer busy.shp has been canceled *** "),
        std::string::npos);
    // Still the 0 set above, so neither refused call got as far as choosing a layer for a new
    // window.
    EXPECT_EQ(tables::NextTableLayer, 0);
    EXPECT_TRUE(created.empty());

    // A stop request left over from earlier work has to be cleared by opening the table.
    model::LayerTable[3].StopRequest = true;
    // The second argument 1 asks for a minimized window; the later call with 0 restores it.
    f.OpenAttributeTable(3, 1);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(tables::NextTableLayer, 3);
    EXPECT_FALSE(model::LayerTable[3].StopRequest);
    EXPECT_TRUE(created[0]->windowState() & Qt::WindowMinimized);
    // Three layers need four entries, because the list is indexed by layer number and entry 0
    // belongs to no layer.
    EXPECT_EQ(f.TableWindows.size(), 4u);

    f.OpenAttributeTable(3, 0); // open already: restored, not created again
    EXPECT_EQ(created.size(), 1u);
    EXPECT_FALSE(created[0]->windowState() & Qt::WindowMinimized);

    f.unInstFrmTbl(3);
    EXPECT_FALSE(created[0]->isVisible());
}

TEST_F(LayerWindowTest, LayerProrpertiesRemembersTheTabAndOpensOneWindowPerLayer) {
    mainwindow::frmMap& f = start();
    int createdCount = 0;
    f.createLyrProWindow = [&](long layer) {
        // Marks the layer's window as open, as createTable() does for tables, so the second call
        // can tell that one exists.
        model::LayerTable[layer].PropWindowOpen = true;
        ++createdCount;
        return new QWidget(&f, Qt::Window);
    };
    addBareLayer("a.shp");
    addBareLayer("b.shp");
    f.LayerProrperties(2, 6, true);
    // The window is already open, yet the remembered tab must go from 6 to 10 and PropMulti from
    // true to false.
    f.LayerProrperties(2, 10, false);
    EXPECT_EQ(createdCount, 1);
    EXPECT_EQ(layerprops::NextLyrProLayer, 2);
    EXPECT_EQ(model::LayerTable[2].LastPropTab, 10);
    EXPECT_FALSE(model::LayerTable[2].PropMulti);
    EXPECT_EQ(f.LyrProWindows.size(), 3u);
}

TEST_F(LayerWindowTest, WindowsFollowMovedLayersAndCloseWithARemovedOne) {
    mainwindow::frmMap& f = start();
    f.createTableWindow = [this](long layer) { return createTable(layer); };
    for (const char* name : {"a.shp", "b.shp", "c.shp", "d.shp"})
        addBareLayer(name);
    // created[0] is now b's window at layer 2 and created[1] is d's at layer 4. After the swap the
    // order is a, c, b, d, so b's window belongs at 3 and entry 2 is empty.
    f.OpenAttributeTable(2, 0);
    f.OpenAttributeTable(4, 0);
    ASSERT_EQ(created.size(), 2u);

    ASSERT_TRUE(model::SwapLayers(2, 3)); // b moves to 3, c to 2
    EXPECT_EQ(f.TableWindows[3].data(), created[0]);
    EXPECT_EQ(f.TableWindows[2].data(), nullptr);
    EXPECT_TRUE(model::LayerTable[3].TableWindowOpen);

    ASSERT_TRUE(model::RemoveLayer(3)); // b goes: its window closes, d's moves down to 3
    EXPECT_FALSE(created[0]->isVisible());
    // d has moved from 4 to 3, so its window must have taken the entry that b's window held.
    EXPECT_EQ(f.TableWindows[3].data(), created[1]);
    EXPECT_EQ(model::LayerTable[3].Name, "d.shp");
    EXPECT_GE(tables::TableWindowCount, 0);
}

} // namespace
} // namespace mainwindow_testing
