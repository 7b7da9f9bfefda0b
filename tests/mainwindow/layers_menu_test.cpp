// The Layers menu as it opens with no, one and two selected layers; Move Up and Move Down of the
// selected layers; Show All and Hide All; Add Layer with several files.
#include "main_window_fixture.h"

#include "mainwindow/tool_window_registry.h"
#include "model/busy_stop.h"
#include "model/spheroid_table.h"
#include "platform/controls/list_view.h"
#include "platform/controls/menu_array.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"

#include <QAction>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;

namespace {

// Matches any part of the whole log, so a hit may come from any step since SetUp cleared it, not
// just the last one.
bool logHas(const std::string& line) {
    return view::MessageLogText().find(line) != std::string::npos;
}

// Joins the names in slot order from 1 to LayerCount with single spaces, such as "1 3 2 4 5";
// without layers the result is empty.
std::string layerOrder() {
    std::string order;
    for (long k = 1; k <= model::LayerCount; ++k)
        order += (k > 1 ? " " : "") + LayerTable[k].Name;
    return order;
}

class LayersMenuTest : public MainWindowFixture {
protected:
    // Names each layer after its starting slot, so a later order string shows directly where every
    // layer went. addBareLayer writes only to LayerTable, so the list control has to be rebuilt
    // before items can be selected. The returned list belongs to form and must not be used after
    // TearDown.
    platform::ListView& startWithLayers(int count) {
        start();
        for (int k = 1; k <= count; ++k)
            addBareLayer(std::to_string(k));
        view::RebuildLayerList();
        return *form->LayerList;
    }
    // Adds the items one by one to a cleared selection, then sets ActiveLayer from the list so
    // that the model and the control agree before a menu handler runs.
    void select(const std::vector<int>& items) {
        form->LayerList->clearSelection();
        for (int k : items)
            form->LayerList->SetSelectedIndex(k);
        model::ActiveLayer = form->LayerList->SelectedIndex();
    }
    bool requested(const char* item) { return mainwindow::frmMap::commandRequested(form->menuItem(item)); }
    QString caption(const char* item) { return form->menuItem(item)->text(); }
};

TEST_F(LayersMenuTest, WithoutLayersOnlyNewLayerAndAddLayerAreOffered) {
    start();
    // The handler is called directly in place of opening the menu; it has to run before the item
    // states are read.
    form->mnuLayers_Click();
    EXPECT_TRUE(requested("mnuNewLayer"));
    EXPECT_TRUE(requested("mnuAddLayer"));
    EXPECT_TRUE(form->menuItem("mnuAddLayer")->isEnabled());
    for (const char* item :
         {"mnuMoveUP", "mnuMoveDown", "mnuShowAll", "mnuHideAll", "mnuSaveLayer", "mnuSaveLayerAs",
          "mnuRectifyImageLayer", "mnuGotoLayerInGE", "mnuRemoveLayer", "mnuImportStructure",
          "mnuReLoadLayer", "mnuOpenAttributeTable", "mnuZoomToLayer"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(requested(item));
        EXPECT_FALSE(form->menuItem(item)->isEnabled());
    }
}

TEST_F(LayersMenuTest, CaptionsAndItemsFollowOneOrSeveralSelectedLayers) {
    startWithLayers(3);
    // addBareLayer makes shape layers by default. With slot 3 as an image layer, selecting {2}
    // leaves the image items off and selecting {1, 3} turns them on.
    LayerTable[3].LoadState = model::LayerImageLoaded;

    select({2});
    form->mnuLayers_Click();
    EXPECT_EQ(caption("mnuReLoadLayer"), "Reload Layer");
    EXPECT_EQ(caption("mnuZoomToLayer"), "Zoom to Layer");
    EXPECT_EQ(caption("mnuMoveUP"), "Move Up");
    for (const char* item : {"mnuSaveLayerAs", "mnuOpenAttributeTable", "mnuImportStructure",
                             "mnuGotoLayerInGE", "mnuMoveUP", "mnuShowAll", "mnuReLoadLayer"})
        EXPECT_TRUE(requested(item)) << item;
    EXPECT_FALSE(requested("mnuRectifyImageLayer")); // no image layer among the selected
    // Layer 2 does not import its own structure; the shape layers 1 and 3 are offered.
    EXPECT_EQ(form->mnuImportStructureLayerList->Count(), 4);
    // The item index equals the layer slot, so three layers give four entries, with index 0 ahead
    // of the layers.
    EXPECT_TRUE(form->mnuImportStructureLayerList->item(1)->isEnabled());
    EXPECT_FALSE(form->mnuImportStructureLayerList->item(2)->isEnabled());

    select({1, 3});
    form->mnuLayers_Click();
    EXPECT_EQ(caption("mnuReLoadLayer"), "Reload Selected Layers");
    EXPECT_EQ(caption("mnuZoomToLayer"), "Zoom to Selected Layers");
    EXPECT_EQ(caption("mnuValidatLayerboundaries"), "Validate Seleted Layers boundaries");
    for (const char* item :
         {"mnuSaveLayerAs", "mnuOpenAttributeTable", "mnuImportStructure", "mnuGotoLayerInGE"})
        EXPECT_FALSE(requested(item)) << item;
    // One image layer among the selected is enough for the image items.
    for (const char* item :
         {"mnuRectifyImageLayer", "mnuUnRectifyImageLayer", "mnuAutoBalanceImage", "mnuSaveWorldFile"})
        EXPECT_TRUE(requested(item)) << item;

    // No selected layer: the captions of the last opening stay.
    form->LayerList->clearSelection();
    form->mnuLayers_Click();
    EXPECT_EQ(caption("mnuReLoadLayer"), "Reload Selected Layers");
}

// One row of the move table: the slots selected before the move, the expected names from slot 1
// down, and the slots selected afterwards. selectedAfter must be in ascending order, because the
// test collects the selected items from the top.
struct Move {
    const char* name;
    bool up;
    std::vector<int> selected;
    const char* order;
    std::vector<int> selectedAfter;
};

// Adds the parameter to the menu fixture, so the TEST_P cases share startWithLayers and select
// with the plain TEST_F cases.
class LayersMenuMoveTest : public LayersMenuTest, public ::testing::WithParamInterface<Move> {};

TEST_P(LayersMenuMoveTest, SelectedLayersMoveOnePlaceAndStaySelected) {
    const Move& c = GetParam();
    platform::ListView& list = startWithLayers(5);
    select(c.selected);
    form->menuItem(c.up ? "mnuMoveUP" : "mnuMoveDown")->trigger();
    EXPECT_EQ(layerOrder(), c.order);
    // The list's own texts are read as well as LayerTable, since a move has to change both in the
    // same way.
    std::string shown;
    for (int k = 1; k <= list.ItemCount(); ++k)
        shown += (k > 1 ? " " : "") + list.Text(k).toStdString();
    EXPECT_EQ(shown, c.order);
    std::vector<int> selected;
    for (int k = 1; k <= list.ItemCount(); ++k)
        if (list.Selected(k)) selected.push_back(k);
    EXPECT_EQ(selected, c.selectedAfter);
    // ActiveLayer is compared only when the order changed. The std::string makes this a comparison
    // of text; two char pointers would compare addresses.
    if (c.order != std::string("1 2 3 4 5")) {
        EXPECT_EQ(model::ActiveLayer, list.SelectedIndex());
    }
}

// With {3, 4} moving up, layer 3 passes 2 to give "1 3 2 4 5", then 4 passes 2 to give "1 3 4 2
// 5". If a selected layer is already at the end it would move towards, nothing moves: with {1, 3}
// up, layer 3 stays too. The row names become part of the test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Moves, LayersMenuMoveTest,
    ::testing::Values(Move{"upOne", true, {3}, "1 3 2 4 5", {2}},
                      Move{"upTwo", true, {2, 4}, "2 1 4 3 5", {1, 3}},
                      Move{"upNeighbours", true, {3, 4}, "1 3 4 2 5", {2, 3}},
                      Move{"upWithTheTopSelected", true, {1, 3}, "1 2 3 4 5", {1, 3}},
                      Move{"downTwo", false, {1, 2}, "3 1 2 4 5", {2, 3}},
                      Move{"downWithTheBottomSelected", false, {2, 5}, "1 2 3 4 5", {2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayersMenuTest, MovesSkipABusyLayerAndAreRefusedWhileAToolWindowIsOpen) {
    startWithLayers(4);
    select({2, 3});
    // Only layer 2 moves up, giving "2 1 3 4"; if layer 3 were free the result would be "2 3 1 4".
    // The log must name the task that holds the layer.
    model::SetLayerBusy(3, true, "Find");
    form->mnuMoveUP_Click();
    // Released before the second half, so that the open tool window alone accounts for the refusal
    // there.
    model::SetLayerBusy(3, false, "");
    EXPECT_EQ(layerOrder(), "2 1 3 4");
    EXPECT_TRUE(logHas("Find")) << view::MessageLogText();

    const auto& entry = mainwindow::ToolWindowRegistry().front();
    // A registry entry holds either a bool or a counter, and whichever it has is set to look open.
    // The void casts give both branches of the conditional the same type.
    entry.flag.flag ? (void)(*entry.flag.flag = true) : (void)(*entry.flag.count = 1);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    form->mnuMoveDown_Click();
    // Cleared ahead of the ASSERT, which can leave the test early; the fixture's TearDown does not
    // reset this flag.
    entry.flag.clear();
    // Exactly one call also shows that the move past the busy layer raised no dialog.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, "Close menu(s) Message Box");
    EXPECT_EQ(layerOrder(), "2 1 3 4");
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

// One selected layer stands for all layers, several stand for themselves, and none changes
// nothing. Hence {4} shown turns "10101" into "11111", and {2, 4} hidden turns it back.
TEST_F(LayersMenuTest, ShowAllWithOneSelectedShowsEveryLayerWithThreeOnlyThose) {
    platform::ListView& list = startWithLayers(5);
    // Each reading also checks that the list's check boxes match LayerTable; character k of the
    // result is slot k.
    auto visible = [&] {
        std::string v;
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(list.Checked(k), LayerTable[k].Visible) << k;
            v += LayerTable[k].Visible ? '1' : '0';
        }
        return v;
    };
    // Reset after the setup, so the last check proves that showing and hiding layers does not mark
    // the project as modified.
    model::ProjectModified = false;
    select({2});
    form->mnuHideAll_Click();
    EXPECT_EQ(visible(), "00000");
    select({1, 3, 5});
    form->mnuShowAll_Click();
    EXPECT_EQ(visible(), "10101");
    select({4});
    form->mnuShowAll_Click();
    EXPECT_EQ(visible(), "11111");
    select({2, 4});
    form->mnuHideAll_Click();
    EXPECT_EQ(visible(), "10101");
    list.clearSelection();
    form->mnuShowAll_Click();
    EXPECT_EQ(visible(), "10101");
    EXPECT_FALSE(model::ProjectModified);
}

TEST_F(LayersMenuTest, AddLayerOpensEveryChosenFileAndEndsAtTheirFullExtent) {
    start();
    const auto data = testing_support::testDataDir() / "shp";
    const std::string point = temp.copyIn(data / "ogr_point.shp");
    const std::string nc = temp.copyIn(data / "nc" / "nc.shp");
    const std::string world = temp.copyIn(data / "world" / "world.shp");
    const std::string prj = temp.copyIn(data / "NY8_utm18" / "NY8_utm18.prj");
    // Taken before the dialog as the baseline, because the table's size at the start is not fixed
    // by this test.
    const std::size_t systems = model::SpheroidTable.size();
    dialogs.reply(platform::DialogReply::openFiles({point, nc, world, prj}));
    form->menuItem("mnuAddLayer")->trigger();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, "Add Layer");
    EXPECT_TRUE(dialogs.calls()[0].file.multiSelect);
    EXPECT_EQ(dialogs.calls()[0].file.fileName, "*.shp");
    // The three layer files in the dialog's order; the .prj adds a coordinate system, no layer.
    ASSERT_EQ(model::LayerCount, 3);
    EXPECT_EQ(LayerTable[1].Path, point);
    EXPECT_EQ(LayerTable[2].Path, nc);
    EXPECT_EQ(LayerTable[3].Path, world);
    EXPECT_EQ(model::SpheroidTable.size(), systems + 1);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 2);
    EXPECT_TRUE(form->MapToolbarButtons[2]->isChecked());
    // The window is the full extent of all three layers: zooming there again changes nothing.
    const auto shown = view::MapViewState.MapWindowExtent;
    // shown is a copy, not a reference, so the checks compare the extent before this call with the
    // one after it.
    view::ZoomFullExtent();
    EXPECT_EQ(view::MapViewState.MapWindowExtent.Left, shown.Left);
    EXPECT_EQ(view::MapViewState.MapWindowExtent.Right, shown.Right);
    EXPECT_EQ(view::MapViewState.MapWindowExtent.Top, shown.Top);
    EXPECT_EQ(view::MapViewState.MapWindowExtent.Bottom, shown.Bottom);

    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::OpenFile));
    form->mnuAddLayer_Click();
    EXPECT_TRUE(logHas(" *** Add Layer has been canceled *** "));
    EXPECT_EQ(model::LayerCount, 3);
    // Dropping files must be enabled again on the cancelled path too, not only after layers were
    // added.
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

} // namespace
