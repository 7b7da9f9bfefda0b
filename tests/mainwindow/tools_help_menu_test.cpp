// The Tools menu's enabling and its show-or-restore of tool windows, and the Help menu's documents
// and About window.
#include "main_window_fixture.h"

#include "editing/tool_window_flags.h"
#include "mainwindow/frmAbout.h"
#include "platform/shell.h"
#include "view/message_log.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>

using mainwindow_testing::MainWindowFixture;

namespace {

// Replaces the system's way of opening documents with a recorder, so no browser starts and the
// requests can be counted.
class ToolsHelpMenuTest : public MainWindowFixture {
protected:
    void TearDown() override {
        // The restore test sets this program-wide flag by hand, so it is cleared here; left on, it
        // would tell the next test that a window is open.
        editing::ConvertFormOpen = false;
        MainWindowFixture::TearDown();
    }
    // Declared before the guard that refers to it. Members are destroyed in reverse order, so the
    // guard is gone before the recorder.
    platform::RecordingShell shell;
    platform::ScopedShell shellGuard{shell};
};

TEST_F(ToolsHelpMenuTest, OpeningToolsAsksForTheLayerItemsOnlyWithLayers) {
    mainwindow::frmMap& f = start();
    const char* const withLayers[] = {"mnuZoomToGPSPoint",  "mnuConvertShape", "mnuCoordinatesSystem",
                                      "mnuShapetoDXF",      "mnuShapetoKML",   "mnuShapetoGMap",
                                      "mnuSynchronizeGEMap"};
    const char* const always[] = {"mnuGPSSettings", "mnuDownloadGE", "mnuCoordinatesSystemCalculator",
                                  "mnuDXFtoShape", "mnuHGTtoShape"};
    // The pass without layers has to come first, since the layer added for the second pass stays.
    for (bool layers : {false, true}) {
        SCOPED_TRACE(layers);
        if (layers) addBareLayer("a");
        // Sends the signal a menu gives before it opens, which runs the enabling rule without
        // showing the menu.
        emit f.mnuTools->aboutToShow();
        for (const char* name : withLayers)
            EXPECT_EQ(mainwindow::frmMap::commandRequested(f.menuItem(name)), layers) << name;
        for (const char* name : always)
            EXPECT_TRUE(mainwindow::frmMap::commandRequested(f.menuItem(name))) << name;
        // The item without a window, Synchronize and Convert Shape follow the layers.
        EXPECT_EQ(f.menuItem("mnuZoomToGPSPoint")->isEnabled(), layers);
        // The loops above look at what the rule asked for; these look at what the user can really
        // press.
        EXPECT_EQ(f.menuItem("mnuSynchronizeGEMap")->isEnabled(), layers);
        EXPECT_EQ(f.menuItem("mnuConvertShape")->isEnabled(), layers);
    }
}

// A plain window stands in for the real one, and a counter shows how often it is made. Three
// triggers are tried: without layers, with one, and with the window already open.
TEST_F(ToolsHelpMenuTest, AToolWindowIsCreatedOnceAndRestoredWhenOpen) {
    mainwindow::frmMap& f = start();
    int created = 0;
    f.toolWindowCreators["frmConvert"] = [&created](QWidget* owner) {
        ++created;
        auto* w = new QWidget(owner, Qt::Window);
        w->setObjectName("frmConvert");
        return w;
    };
    // Called after the creator is in place, so the item is wired with the counting one available.
    f.wireToolsMenu();
    QAction* item = f.menuItem("mnuConvertShape");
    ASSERT_TRUE(item->property("wired").toBool());

    // Without layers the item does nothing, even when reached.
    f.setCommandEnabled(item, true);
    item->trigger();
    EXPECT_EQ(created, 0);

    addBareLayer("a");
    item->trigger();
    ASSERT_EQ(created, 1);
    QWidget* w = f.ToolWindowInstances["frmConvert"];
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), &f);

    editing::ConvertFormOpen = true; // set by the window's load
    w->showMinimized();
    item->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
}

// The recorder keeps every request, failed ones included: three documents, one refused start, one
// that starts and then fails, and the click in the About window make the six counted near the end.
TEST_F(ToolsHelpMenuTest, HelpOpensTheProgramsOwnDocumentsAndTheAboutWindow) {
    mainwindow::frmMap& f = start();
    for (const char* name : {"mnuHelpQuickStart", "mnuHelpCommandLanguage", "mnuHelpMouseAndKeys"})
        f.menuItem(name)->trigger();
    // The list is kept for later, because opened[0], the quick start, is the path expected in the
    // log texts and after the click in the About window.
    const std::vector<std::string> opened = shell.openedDocuments();
    ASSERT_EQ(opened.size(), 3u);
    const char* const files[] = {"quick-start.html", "command-language.html", "mouse-and-keys.html"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(files[k]);
        const std::filesystem::path p(opened[static_cast<std::size_t>(k)]);
        EXPECT_TRUE(p.is_absolute());
        EXPECT_EQ(p.filename(), files[k]);
        EXPECT_EQ(p.parent_path().filename(), "docs");
        // The documents must really be there, as the recorder would accept any path.
        EXPECT_TRUE(std::filesystem::is_regular_file(p));
    }

    // Without a browser the log says so, naming the document.
    shell.setResult(false);
    view::ClearMessageLog();
    f.menuItem("mnuHelpQuickStart")->trigger();
    EXPECT_NE(view::MessageLogText().find(" *** Open Help " + opened[0] +
                                          " has been canceled: no browser could be started *** "),
              std::string::npos)
        << view::MessageLogText();
    shell.setResult(true);
    // A browser that starts and ends at once with a failure: the log says so too.
    view::ClearMessageLog();
    f.menuItem("mnuHelpQuickStart")->trigger();
    // The start itself succeeded, so nothing may be logged until the failed end is reported on the
    // next line.
    EXPECT_EQ(view::MessageLogText().find("canceled"), std::string::npos);
    shell.endLastAtOnce("it ended with exit code 4");
    EXPECT_NE(view::MessageLogText().find(" *** Open Help " + opened[0] +
                                          " has been canceled: no browser could be started *** "),
              std::string::npos)
        << view::MessageLogText();

    f.menuItem("mnuAbout")->trigger();
    auto* about = qobject_cast<mainwindow::frmAbout*>(f.ToolWindowInstances["frmAbout"].data());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->lblCompanyProduct->text(), "Quellorn Vexil GIS");
    EXPECT_EQ(about->lblVersion->text(), QString("Version ") + mainwindow::ProgramVersion);
    // Clicking the picture opens the same quick start document as the menu.
    QTest::mouseClick(about->ZeloVexil, Qt::LeftButton);
    ASSERT_EQ(shell.openedDocuments().size(), 6u);
    EXPECT_EQ(shell.openedDocuments()[5], opened[0]);

    // A second About brings the same window forward; closing the project closes it.
    f.menuItem("mnuAbout")->trigger();
    EXPECT_EQ(f.ToolWindowInstances["frmAbout"].data(), about);
    f.clearProj();
    QCoreApplication::processEvents();
    // Accepts either outcome of the close, a window already destroyed or one that is merely
    // hidden.
    EXPECT_FALSE(f.ToolWindowInstances["frmAbout"] && f.ToolWindowInstances["frmAbout"]->isVisible());
}

} // namespace
