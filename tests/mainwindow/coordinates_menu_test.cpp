// The coordinate commands of the Tools menu and layer toolbar button 17: one instance of each window,
// the calculator with no layer open, and the editor refused while a conversion runs.
#include "main_window_fixture.h"

#include "coords/FrmCrdCalc.h"
#include "coords/frmCoords.h"
#include "coords/tool_window_flags.h"
#include "model/spheroid_table.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

using namespace mainwindow_testing;

namespace {

// Both tests drive the coordinate commands through the main window's menu items and toolbar
// button, then read the windows' global open flags. The coordinate system table is global too, so
// the fixture empties it after the base setup and again after the base teardown, and no test sees
// entries left by another.
class CoordinatesMenuTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        model::ClearCoordinateSystems();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        model::ClearCoordinateSystems();
    }
};

TEST_F(CoordinatesMenuTest, CalculatorOpensOnceAlsoWithoutLayersAndFromButton17) {
    mainwindow::frmMap& f = start();
    for (const char* name :
         {"mnuCoordinatesSystem", "mnuCoordinatesSystemCalculator", "mnuAddCoordinatesSystem"})
        EXPECT_TRUE(f.menuItem(name)->isEnabled()) << name;
    EXPECT_TRUE(f.LayerToolbarButtons[17]->isEnabled());
    f.menuItem("mnuCoordinatesSystem")->trigger();
    EXPECT_FALSE(coords::CoordsFormOpen) << "the conversion window needs a layer";
    f.menuItem("mnuCoordinatesSystemCalculator")->trigger();
    QWidget* first = f.ToolWindowInstances["FrmCrdCalc"];
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(coords::CrdCalcFormOpen);
    f.LayerToolbarButtons[17]->trigger();
    EXPECT_EQ(f.ToolWindowInstances["FrmCrdCalc"], first);
    // Equal pointers alone would miss a second calculator that was created but not recorded, so
    // the children of the main window are counted as well.
    EXPECT_EQ(f.findChildren<coords::FrmCrdCalc*>().size(), 1);
}

TEST_F(CoordinatesMenuTest, EditorIsRefusedWhileAConversionRunsAndModalOtherwise) {
    mainwindow::frmMap& f = start();
    addBareLayer("roads");
    f.menuItem("mnuCoordinatesSystem")->trigger();
    auto* conversion = qobject_cast<coords::frmCoords*>(f.ToolWindowInstances["frmCoords"].data());
    ASSERT_NE(conversion, nullptr);
    // The flag is set by hand to stand for a running conversion, and must be reset before the
    // second trigger, which expects the editor to open.
    conversion->FunctionRunning = true;
    f.menuItem("mnuAddCoordinatesSystem")->trigger();
    EXPECT_NE(view::MessageLogText().find(" *** Configure New Projection System has been canceled *** "),
              std::string::npos);
    conversion->FunctionRunning = false;
    bool wasOpen = false;
    // The timer must be queued before the trigger, because the modal editor holds up the test
    // until it closes. The zero timeout fires inside the editor's own event loop, notes the open
    // flag and closes the window, which lets the trigger return.
    QTimer::singleShot(0, [&] {
        wasOpen = coords::DatumFormOpen;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    f.menuItem("mnuAddCoordinatesSystem")->trigger();
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(coords::DatumFormOpen);
}

} // namespace
