// The main window opens Find and Data Transfer by Location from the Selection menu and from its
// service for other windows; an open window is restored, never opened twice. The window over the
// map is saved for review (the run under Xvfb takes it too).
#include "main_window_fixture.h"

#include "analysis/frmLocation.h"
#include "analysis/tool_window_flags.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <filesystem>

namespace mainwindow_testing {
namespace {

class LocationWindowMenuTest : public MainWindowFixture {
protected:
    void TearDown() override {
        if (form) form->clearProj();
        MainWindowFixture::TearDown();
    }
    QWidget* instance(const std::string& name) { return form->ToolWindowInstances[name].data(); }
};

TEST_F(LocationWindowMenuTest, MenuAndServiceOpenOrRestoreOneWindowCanvasScreenshot) {
    mainwindow::frmMap& f = start();
    f.menuItem("mnuGeoXY")->trigger();
    EXPECT_EQ(instance("frmLocation"), nullptr); // no layers: nothing opens
    EXPECT_FALSE(analysis::LocationFormOpen);

    addShapeLayer("nc/nc.shp");
    f.menuItem("mnuGeoXY")->trigger();
    auto* w = qobject_cast<analysis::frmLocation*>(instance("frmLocation"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), &f);
    EXPECT_TRUE(analysis::LocationFormOpen);
    EXPECT_EQ(w->windowTitle(), "Find and Data Transfer by Location");
    EXPECT_EQ(w->FrmcmbLyr->itemText(1), "nc.shp");

    w->showMinimized();
    view::MainForm().mnuGeoXY_Click();
    EXPECT_EQ(instance("frmLocation"), w);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(f.findChildren<analysis::frmLocation*>().size(), 1);
    EXPECT_NE(f.OpenLayerToolWindowNames().find("\"Find and Data Transfer by Location\", "),
              std::string::npos);

    w->FrmcmbLyr->setCurrentIndex(1);
    w->tocmbLyr->setCurrentIndex(1);
    w->ApplyDataTrans->click();
    ASSERT_GT(w->FldNames->count(), 2);
    w->FldNames->item(2)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    std::filesystem::create_directories("screenshots");
    w->grab().save("screenshots/frmLocation.png");

    f.clearProj();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(analysis::LocationFormOpen);
    EXPECT_EQ(instance("frmLocation"), nullptr);
}

} // namespace
} // namespace mainwindow_testing
