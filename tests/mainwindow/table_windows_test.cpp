// The attribute-table windows as the main window keeps them: opened from the Layers menu and the
// layer toolbar, refreshed and blocked through the window services, and following their layers
// when layers move or go.
#include "main_window_fixture.h"
#include "model/busy_stop.h"
#include "model/selection_bits.h"
#include "platform/controls/flex_grid_view.h"
#include "tables/frmAppend.h"
#include "tables/frmTable.h"
#include "tables/tool_window_flags.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QSlider>
#include <QTest>

namespace mainwindow_testing {
namespace {

class TableWindowsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        tables::TableWindowCount = 0;
    }
    tables::frmTable* tableOf(mainwindow::frmMap& f, long layer) {
        if (layer < 1 || static_cast<std::size_t>(layer) >= f.TableWindows.size()) return nullptr;
        return qobject_cast<tables::frmTable*>(f.TableWindows[static_cast<std::size_t>(layer)].data());
    }
};

TEST_F(TableWindowsTest, TheMenuAndTheToolbarOpenTheActiveLayersTableOnce) {
    mainwindow::frmMap& f = start();
    addShapeLayer("nc/nc.shp");
    const long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    f.SetLayerToolbarLoaded();
    model::ActiveLayer = cities;
    ASSERT_TRUE(f.menuItem("mnuOpenAttributeTable")->isEnabled());
    f.menuItem("mnuOpenAttributeTable")->trigger();
    tables::frmTable* table = tableOf(f, cities);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->State.LayerNo, cities);
    EXPECT_EQ(table->windowTitle(), QString("naturalearth_cities.shp : Data Table"));
    EXPECT_EQ(table->parent(), &f);
    f.LayerToolbarButtons[9]->trigger();
    EXPECT_EQ(tableOf(f, cities), table) << "an open window is brought forward";
    EXPECT_EQ(tables::TableWindowCount, 1);

    // Records added from the window show in it through the main window's refresh.
    table->showModal = [](QDialog& d) {
        auto& append = static_cast<tables::frmAppend&>(d);
        append.RecNo->setText("4");
        append.Cmd_Click();
    };
    table->mnuAppendRecords_Click();
    EXPECT_EQ(table->VScroll->maximum(), 243 + 4);

    f.BlkTable(cities);
    EXPECT_FALSE(table->tblpan->isEnabled());
    EXPECT_FALSE(table->VScroll->isEnabled());
    f.UnBlkTable(cities);
    EXPECT_TRUE(table->tblpan->isEnabled());
}

TEST_F(TableWindowsTest, WindowsFollowTheirLayersAndARemovedLayersWindowCloses) {
    mainwindow::frmMap& f = start();
    const long nc = addShapeLayer("nc/nc.shp");
    const long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    f.OpenAttributeTable(nc, 0);
    f.OpenAttributeTable(cities, 0);
    QPointer<tables::frmTable> ncTable = tableOf(f, nc), citiesTable = tableOf(f, cities);
    ASSERT_TRUE(ncTable && citiesTable);
    EXPECT_EQ(tables::TableWindowCount, 2);

    ASSERT_TRUE(model::SwapLayers(nc, cities));
    EXPECT_EQ(ncTable->State.LayerNo, cities);
    EXPECT_EQ(citiesTable->State.LayerNo, nc);
    EXPECT_EQ(tableOf(f, nc), citiesTable.data());

    // The first layer (now the cities) goes: its window closes, nc's window follows nc down to 1.
    ASSERT_TRUE(model::RemoveLayer(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(citiesTable.isNull());
    EXPECT_EQ(tables::TableWindowCount, 1);
    ASSERT_FALSE(ncTable.isNull());
    EXPECT_EQ(ncTable->State.LayerNo, 1);
    EXPECT_TRUE(model::LayerTable[1].TableWindowOpen) << "the closing window left nc's word alone";
    EXPECT_EQ(tableOf(f, 1), ncTable.data());
    ncTable->close();
    EXPECT_FALSE(model::LayerTable[1].TableWindowOpen);
    EXPECT_EQ(tables::TableWindowCount, 0);
}

// The data table of nc with a block of cells marked, saved for review; on an X server (the Xvfb
// run of the canvas screenshots) under its own name.
TEST_F(TableWindowsTest, CanvasScreenshotOfTheDataTableOfNc) {
    mainwindow::frmMap& f = start();
    const long nc = addShapeLayer("nc/nc.shp");
    for (long r : {3, 5, 6})
        model::SetSelectBit(nc, r);
    f.OpenAttributeTable(nc, 0);
    tables::frmTable* table = tableOf(f, nc);
    ASSERT_NE(table, nullptr);
    table->VScroll->setValue(2);
    platform::FlexGrid& g = table->grid();
    g.SetRow(g.FixedRows() + 3);
    g.SetCol(3);
    table->tblpan_KeyDown(16, 1);
    g.SetRowSel(g.FixedRows() + 6);
    g.SetColSel(5);
    QApplication::processEvents();
    EXPECT_EQ(table->Txt1->text(), QString("3"));
    EXPECT_EQ(table->Txt2->text(), QString("6"));
    const QPixmap shot = table->grab();
    QDir().mkpath("screenshots");
    const bool x11 = QGuiApplication::platformName() == "xcb";
    EXPECT_TRUE(shot.save(x11 ? "screenshots/data_table_xvfb.png" : "screenshots/data_table.png"));
}

} // namespace
} // namespace mainwindow_testing
