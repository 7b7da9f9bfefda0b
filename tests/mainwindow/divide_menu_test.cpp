// The NetWork menu's two divide items open their windows once (a second click brings the open one
// back), and each window's screenshot is saved for review.
#include "canvas_fixture.h"

#include "editing/frmDivideGon.h"
#include "editing/frmDivideLine.h"
#include "editing/tool_window_flags.h"

#include <QComboBox>
#include <filesystem>

namespace mainwindow_testing {
namespace {

using DivideMenuTest = CanvasFixture;

TEST_F(DivideMenuTest, DivideWindowsCanvasScreenshot) {
    mainwindow::frmMap& f = startWithLayer();
    model::LayerTable[addBareLayer("roads.shp")].Shape.WorkShapeType = 3;
    f.show();
    std::filesystem::create_directories("screenshots");
    struct Item {
        const char* menu;
        const char* window;
        bool& open;
    } items[] = {{"mnuDivideLines", "frmDivideLine", editing::DivideFormsOpen[0]},
                 {"mnuDivideGons", "frmDivideGon", editing::DivideFormsOpen[1]}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.menu);
        ASSERT_TRUE(f.menuItem(item.menu)->isEnabled());
        f.menuItem(item.menu)->trigger();
        QWidget* w = f.ToolWindowInstances[item.window].data();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(item.open);
        f.menuItem(item.menu)->trigger();
        EXPECT_EQ(f.ToolWindowInstances[item.window].data(), w);
        // The first combo offers the layer of its kind only: nc.shp polygons, roads.shp lines.
        EXPECT_EQ(w->findChild<QComboBox*>("FrmcmbLyr")->count(), 2);
        EXPECT_TRUE(w->grab().save(QString("screenshots/%1.png").arg(item.window)));
        w->close();
    }
}

} // namespace
} // namespace mainwindow_testing
