// The main window opens the query windows from the Selection menu, the layer toolbar's "Find" and
// its service for other windows; an open window is restored, never opened twice.
#include "main_window_fixture.h"

#include "analysis/frmNestedQuery.h"
#include "analysis/frmQuery.h"
#include "analysis/tool_window_flags.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>

namespace mainwindow_testing {
namespace {

class QueryWindowsMenuTest : public MainWindowFixture {
protected:
    void TearDown() override {
        if (form) form->clearProj();
        MainWindowFixture::TearDown();
    }
    QWidget* instance(const std::string& name) { return form->ToolWindowInstances[name].data(); }
};

TEST_F(QueryWindowsMenuTest, MenusToolbarAndServiceOpenOrRestoreOneWindowEach) {
    mainwindow::frmMap& f = start();
    f.menuItem("mnuQuery")->trigger();
    f.menuItem("mnuNestedQuery")->trigger();
    EXPECT_EQ(instance("frmQuery"), nullptr); // no layers: nothing opens
    EXPECT_FALSE(analysis::QueryFormOpen);

    addShapeLayer("query/query.shp");
    f.SetLayerToolbarLoaded();
    f.menuItem("mnuQuery")->trigger();
    auto* query = qobject_cast<analysis::frmQuery*>(instance("frmQuery"));
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->isVisible());
    EXPECT_EQ(query->parentWidget(), &f);
    EXPECT_TRUE(analysis::QueryFormOpen);
    EXPECT_EQ(query->cmbLyr->itemText(1), "query.shp");

    query->showMinimized();
    ASSERT_TRUE(f.LayerToolbarButtons[13]->isEnabled());
    f.LayerToolbarButtons[13]->trigger();
    view::MainForm().mnuQuery_Click();
    EXPECT_EQ(instance("frmQuery"), query);
    EXPECT_FALSE(query->isMinimized());
    EXPECT_EQ(f.findChildren<analysis::frmQuery*>().size(), 1);

    f.menuItem("mnuNestedQuery")->trigger();
    f.menuItem("mnuNestedQuery")->trigger();
    ASSERT_NE(qobject_cast<analysis::frmNestedQuery*>(instance("frmNestedQuery")), nullptr);
    EXPECT_EQ(f.findChildren<analysis::frmNestedQuery*>().size(), 1);
    EXPECT_TRUE(analysis::NestedQueryFormOpen);
    // While they are open, layer-list changes are refused by name.
    EXPECT_NE(f.OpenLayerToolWindowNames().find("\"Find by Data\", "), std::string::npos);
    EXPECT_NE(f.OpenLayerToolWindowNames().find("\"Nested Find by Data\", "), std::string::npos);

    // Closing the project closes both.
    f.clearProj();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(analysis::QueryFormOpen);
    EXPECT_FALSE(analysis::NestedQueryFormOpen);
    EXPECT_EQ(instance("frmQuery"), nullptr);
}

} // namespace
} // namespace mainwindow_testing
