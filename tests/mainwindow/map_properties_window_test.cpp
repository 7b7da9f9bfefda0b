// View > Map Projection and Units...: one map projection window, only while layers are loaded.
#include "main_window_fixture.h"

#include "layerprops/frmMapPro.h"
#include "layerprops/tool_window_flags.h"

#include <QAction>

using namespace mainwindow_testing;

namespace {

// The fixture adds nothing of its own; the name only groups the test.
class MapPropertiesWindowTest : public MainWindowFixture {};

TEST_F(MapPropertiesWindowTest, OpensOnceWhileLayersAreLoaded) {
    mainwindow::frmMap& f = start();
    f.menuItem("mnuMapProperty")->trigger();
    EXPECT_FALSE(layerprops::MapProFormOpen) << "the window needs a layer";
    // Only the layer differs between the first two triggers, so the flag going from false to true
    // shows the command's layer check at work.
    addBareLayer("roads");
    f.menuItem("mnuMapProperty")->trigger();
    QWidget* first = f.ToolWindowInstances["frmMapPro"];
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(layerprops::MapProFormOpen);
    EXPECT_TRUE(first->isVisible());
    // Minimized on purpose: the next trigger has to find the open window and restore it, not just
    // leave it alone.
    first->showMinimized();
    f.menuItem("mnuMapProperty")->trigger();
    EXPECT_EQ(f.ToolWindowInstances["frmMapPro"], first);
    EXPECT_FALSE(first->isMinimized());
    // A second window made beside the registered one would pass the pointer check; counting the
    // main window's children catches it.
    EXPECT_EQ(f.findChildren<layerprops::frmMapPro*>().size(), 1);
}

} // namespace
