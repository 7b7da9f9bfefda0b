// Tools > "Convert (ASTER && SRTM) DEM to Point Shape file...": the elevation tile window, also without
// layers, made once and brought back while open.
#include "main_window_fixture.h"

#include "terrain/FrmHGT.h"
#include "terrain/tool_window_flags.h"

#include <QAction>
#include <QMenu>

using namespace mainwindow_testing;

namespace {

class DemMenuTest : public MainWindowFixture {
protected:
    void TearDown() override {
        MainWindowFixture::TearDown();
        terrain::HGTFormOpen = false;
    }
};

TEST_F(DemMenuTest, TileWindowOpensOnceWithoutLayers) {
    mainwindow::frmMap& f = start();
    emit f.mnuTools->aboutToShow();
    QAction* item = f.menuItem("mnuHGTtoShape");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    auto* first = dynamic_cast<terrain::FrmHGT*>(f.ToolWindowInstances["FrmHGT"].data());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(terrain::HGTFormOpen);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &f);
    first->showMinimized();
    item->trigger();
    EXPECT_EQ(f.ToolWindowInstances["FrmHGT"].data(), first);
    EXPECT_FALSE(first->isMinimized());
}

} // namespace
