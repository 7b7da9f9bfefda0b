// The layer list as the window shows it: legend icons drawn from the class-0 symbology, marks and
// colours that follow the layer's modified flags, moved items, and the check box of a busy layer.
#include "main_window_fixture.h"

#include "mainwindow/tool_window_registry.h"
#include "model/busy_stop.h"
#include "model/model_host.h"
#include "platform/controls/list_view.h"
#include "view/layer_list.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;

namespace {

class LayerListTest : public MainWindowFixture {
protected:
    QImage icon(int k) { return form->LayerList->Item(k)->icon(0).pixmap(16, 16).toImage(); }
    long addLayer(const std::string& fixture) {
        form->AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / fixture), false);
        return model::LayerCount;
    }
    void setClass0(long k, long pen, long fill, int fillStyle, int width) {
        model::LayerRecord& r = LayerTable[k];
        r.ClassPenColor = {pen};
        r.ClassFillColor = {fill};
        r.ClassFillStyle = {fillStyle};
        r.ClassPenWidth = {width};
        r.ClassPenStyle = {0};
        r.ClassDrawMode = {13};
    }
};

constexpr long Red = 0x0000ff, Blue = 0xff0000, Green = 0x00ff00;

TEST_F(LayerListTest, LegendIconsFollowTheClassZeroSymbologyAndKeepTheirNumbering) {
    start();
    const long multipatch = addLayer("ogr_multipatch.shp");
    const long polygon = addLayer("ogr_polygon.shp");
    const long point = addLayer("ogr_point.shp");
    const long line = addLayer("ogr_polyline.shp");
    setClass0(polygon, Red, Red, 0, 1);
    setClass0(point, Blue, Green, 0, 5); // the point square is drawn at width 1 whatever the pen
    setClass0(line, Blue, Green, 1, 1);
    view::DrawLayerLegendIcons();
    ASSERT_EQ(form->LayerList->ItemCount(), 4);

    const QColor white(Qt::white), red(Qt::red), blue(Qt::blue), green(Qt::green);
    struct Probe {
        long item;
        int x, y;
        QColor expected;
    };
    const Probe probes[] = {
        {multipatch, 0, 0, white}, {multipatch, 8, 8, white}, {multipatch, 15, 15, white},
        {polygon, 0, 0, red},      {polygon, 15, 15, red},    {polygon, 8, 8, red},
        {point, 5, 5, blue},       {point, 8, 5, blue},       {point, 8, 8, green},
        {point, 3, 8, white},      {point, 13, 13, white},    {line, 6, 4, blue},
        {line, 2, 12, blue},       {line, 8, 12, white},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE("item " + std::to_string(p.item) + " at " + std::to_string(p.x) + "," +
                     std::to_string(p.y));
        EXPECT_EQ(icon(static_cast<int>(p.item)).pixelColor(p.x, p.y).rgb(), p.expected.rgb());
    }
}

TEST_F(LayerListTest, MarksAndColourFollowTheModifiedFlags) {
    start();
    addLayer("ogr_polygon.shp");
    addLayer("ogr_point.shp");
    platform::ListView& list = *form->LayerList;
    EXPECT_EQ(list.Text(2), "ogr_point.shp");
    EXPECT_EQ(list.Tag(2).toStdString(), LayerTable[2].Path);
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::black));

    // An edit: red text, "*" in the shapes column.
    LayerTable[1].Shape.ShapesModified = true;
    model::layerListMarks().MarkLayerModified(1);
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::red));
    EXPECT_EQ(list.SubItem(1, 1), "*");
    EXPECT_EQ(list.SubItem(1, 2), " ");
    EXPECT_EQ(list.ForeColor(2), QColor(Qt::black));

    // The table edited and then saved alone: its mark comes and the shapes' "*" stays.
    LayerTable[1].Table.TableModified = true;
    model::layerListMarks().MarkLayerModified(1);
    EXPECT_EQ(list.SubItem(1, 2), "*");
    LayerTable[1].Table.TableModified = false;
    model::layerListMarks().MarkLayerModified(1);
    EXPECT_EQ(list.SubItem(1, 1), "*");
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::red));

    // Everything saved: black, no marks; an index outside the list changes nothing.
    LayerTable[1].Shape.ShapesModified = false;
    model::layerListMarks().MarkLayerModified(1);
    model::layerListMarks().MarkLayerModified(7);
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::black));
    EXPECT_EQ(list.SubItem(1, 1), " ");

    // A layer that did not load is grey.
    LayerTable[2].LoadState = model::LayerNotLoaded;
    model::layerListMarks().DrawLayerLegendIcons(2);
    EXPECT_EQ(list.ForeColor(2), QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

TEST_F(LayerListTest, MovedItemsAndRemovedItemsKeepTheListInLayerOrder) {
    start();
    for (const char* f : {"ogr_point.shp", "ogr_polyline.shp", "ogr_polygon.shp"})
        addLayer(f);
    platform::ListView& list = *form->LayerList;
    list.SetChecked(1, false);
    view::MoveLayerListItem(1, 3);
    EXPECT_EQ(list.Text(1), "ogr_polyline.shp");
    EXPECT_EQ(list.Text(2), "ogr_polygon.shp");
    EXPECT_EQ(list.Text(3), "ogr_point.shp");
    // The icons and checks are redrawn from the layers, which were not moved here.
    EXPECT_TRUE(list.Checked(3));

    form->RemoveLayerAt(2, false);
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.Text(2), "ogr_point.shp");
    EXPECT_EQ(model::LayerCount, 2);
}

TEST_F(LayerListTest, BusyLayerCheckBoxSnapsBackWithTheNotice) {
    start();
    addLayer("ogr_polygon.shp");
    platform::ListView& list = *form->LayerList;
    model::SetLayerBusy(1, true, "Find");
    list.Item(1)->setCheckState(0, Qt::Unchecked); // as a click on the box
    EXPECT_TRUE(list.Checked(1));
    EXPECT_TRUE(LayerTable[1].Visible);
    EXPECT_NE(view::MessageLogText().find("Find"), std::string::npos) << view::MessageLogText();

    model::SetLayerBusy(1, false, "");
    model::ProjectModified = false;
    list.Item(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(LayerTable[1].Visible);
    EXPECT_TRUE(model::ProjectModified);
}

} // namespace

namespace {

struct Reorder {
    const char* name;
    std::vector<int> selected; // the last one is the current item
    int dropRow;
    const char* order; // layer names after the drop
    long active;
};

class LayerListReorderTest : public LayerListTest, public ::testing::WithParamInterface<Reorder> {};

std::string layerOrder() {
    std::string order;
    for (long k = 1; k <= model::LayerCount; ++k)
        order += (k > 1 ? " " : "") + LayerTable[k].Name;
    return order;
}

TEST_P(LayerListReorderTest, SelectedLayersMoveOnceAndTheListFollows) {
    const Reorder& c = GetParam();
    start();
    for (const char* name : {"1", "2", "3", "4", "5"})
        addBareLayer(name);
    view::RebuildLayerList();
    platform::ListView& list = *form->LayerList;
    list.clearSelection();
    for (int k : c.selected)
        list.SetSelectedIndex(k);
    model::ActiveLayer = c.selected.back();
    form->LayerList_DropReorder(c.dropRow);
    EXPECT_EQ(layerOrder(), c.order);
    std::string shown;
    for (int k = 1; k <= list.ItemCount(); ++k)
        shown += (k > 1 ? " " : "") + list.Text(k).toStdString();
    EXPECT_EQ(shown, c.order);
    EXPECT_EQ(model::ActiveLayer, c.active);
    EXPECT_EQ(list.SelectedCount(), static_cast<int>(c.selected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Drops, LayerListReorderTest,
    ::testing::Values(Reorder{"fourOntoRowTwo", {4}, 2, "1 2 4 3 5", 3},
                      Reorder{"twoOntoRowFour", {2}, 4, "1 3 4 2 5", 4},
                      Reorder{"belowTheLastTargetsTheLast", {2}, 9, "1 3 4 5 2", 5},
                      Reorder{"bothSidesOfTheDropRowEachMoveOnce", {2, 5}, 3, "1 3 4 2 5", 5},
                      Reorder{"slotBeyondTheEndIsSkipped", {4, 5}, 4, "1 2 3 5 4", 5},
                      Reorder{"topSelectedMovingUp", {1, 3}, 1, "1 2 3 4 5", 3},
                      Reorder{"bottomSelectedMovingDown", {5, 2}, 4, "1 2 3 4 5", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerListTest, ReorderIsRefusedWhileAToolWindowIsOpen) {
    start();
    addBareLayer("1");
    addBareLayer("2");
    view::RebuildLayerList();
    form->LayerList->SetSelectedIndex(2);
    const auto& entry = mainwindow::ToolWindowRegistry().front();
    entry.flag.flag ? (void)(*entry.flag.flag = true) : (void)(*entry.flag.count = 1);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    form->LayerList_DropReorder(1);
    entry.flag.clear();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_NE(dialogs.calls()[0].text.find("menu(s) before changing layers arrangement"), std::string::npos);
    EXPECT_EQ(LayerTable[1].Name, "1");
}

} // namespace
