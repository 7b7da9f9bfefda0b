/*
 * Starts the main window afresh and checks the state it comes up in, then the ways it closes.
 * Startup covers the log, toolbar, layout, scale menus, command line and dropped files, with a
 * recording window standing in where documents would be opened. A close goes through the question
 * about a changed project, and when a layer is marked busy it is left to the unload timer to
 * finish. Layers, the argument list and the changed mark are program-wide state that the tests set
 * directly. Dialog answers must be queued before the call that asks for them.
 */
#include "main_window_fixture.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "platform/controls/menu_array.h"
#include "platform/controls/picture_box.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

namespace mainwindow_testing {
namespace {

using platform::DialogReply;
using platform::MessageResult;

class StartupTest : public MainWindowFixture {};

TEST_F(StartupTest, StartWithoutArgumentsLogsTheStartupLineAndLeavesTheToolbarEmpty) {
    mainwindow::frmMap& f = start();
    EXPECT_EQ(view::MessageLogText(), " >>  " + mainwindow::StartupLine() + "\r\n >>  ");
    EXPECT_FALSE(f.Unloaded());
    EXPECT_TRUE(dialogs.calls().empty());
    // Empty state: Open, Add, Coordinates, GPS Settings and Google Earth asked for, the rest off; no
    // button is enabled while its command is not built.
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const bool wanted = n == 2 || n == 5 || n == 17 || n == 18 || n == 19;
        // The request and the enabled state are checked apart, since a command can be asked for
        // and still stay disabled.
        EXPECT_EQ(mainwindow::frmMap::commandRequested(f.LayerToolbarButtons[n]), wanted);
        EXPECT_EQ(f.LayerToolbarButtons[n]->isEnabled(), wanted);
    }
    EXPECT_EQ(view::MapViewState.ViewRecord.PixelsWide, 1363);
    EXPECT_EQ(view::MapViewState.ViewRecord.PixelsHigh, 724);
    EXPECT_EQ(f.EditPic->size(), QSize(1363, 724));
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 1);
    EXPECT_EQ(view::MapViewState.ToolMode, 2);
    EXPECT_TRUE(view::MapViewState.DropEnabled);
    EXPECT_EQ(f.windowTitle(), QString("Quellorn Vexil GIS : "));
    EXPECT_TRUE(f.VbScribtTimerM->isActive());
    // The unload timer runs only once a close has had to wait, as the shutdown tests show.
    EXPECT_FALSE(f.UnloadTimer->isActive());
}

// The first file dialog opens where the user started the program, not in the program's folder.
TEST_F(StartupTest, TheWorkingFolderIsTheFolderTheProgramWasStartedIn) {
    // The working folder belongs to the whole process. It is put back straight after the start,
    // which also shows that CurrentDir was taken during the start and does not follow later
    // changes.
    const QString kept = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(temp.path().string())));
    start();
    QDir::setCurrent(kept);
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link. CurrentDir also ends in a slash.
    EXPECT_EQ(model::CurrentDir,
              QDir(QString::fromStdString(temp.path().string())).canonicalPath().toStdString() + "/");
    // Cancelling ends the command without a layer, but the call is still recorded together with
    // the folder it would have opened in.
    dialogs.reply(DialogReply::cancelled(platform::DialogKind::OpenFile));
    form->mnuAddLayer_Click();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].file.initialFolder, model::CurrentDir);
}

TEST_F(StartupTest, LayoutSettlesOnTheSecondMapRefresh) {
    mainwindow::frmMap& f = start(); // the load handler ran the first MapRefresh
    f.MapRefresh();
    struct Case {
        QWidget* control;
        QRect expected;
    };
    // Positions are relative to each control's parent, so EditPic sits at 0, 0 inside Frame while
    // LoadPic[0] repeats Frame's own rectangle. The scroll bars touch the map: 437 + 1363 = 1800
    // is the left edge of VScroll, and 76 + 724 = 800 is the top of HScroll. ProgBar ends at 478 +
    // 641 = 1119, where txtFunc begins.
    const Case cases[] = {
        {f.LayerFrame, {0, 0, 1920, 76}},    {f.LayerList, {0, 76, 403, 594}},
        {f.MapFrame, {405, 76, 31, 368}},    {f.Frame, {437, 76, 1363, 724}},
        {f.EditPic, {0, 0, 1363, 724}},      {f.LoadPic[0], {437, 76, 1363, 724}},
        {f.HScroll, {437, 800, 1363, 17}},   {f.ProgBar, {478, 801, 641, 17}},
        {f.txtFunc, {1119, 801, 641, 17}},   {f.VScroll, {1800, 76, 17, 724}},
        {f.ZeloADFrame, {0, 680, 403, 130}}, {f.ZeloADImage, {0, 0, 442, 140}},
        {f.StatusBar, {0, 821, 403, 119}},   {f.CommandBar, {437, 821, 1390, 119}},
    };
    // The first pass sees the layout after two refreshes and the second after three.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.control->objectName().toStdString());
            EXPECT_EQ(c.control->geometry(), c.expected);
        }
        f.MapRefresh(); // a third call keeps it
    }
    EXPECT_EQ(f.size(), QSize(1920, 1058));
}

TEST_F(StartupTest, ScaleMenusAreFilledAtStartUp) {
    mainwindow::frmMap& f = start();
    EXPECT_EQ(f.mnuMapScale->Count(), 12);
    EXPECT_EQ(f.mnuMapScale->item(12)->text(), QString("1 : 1,000,000"));
    for (platform::MenuArray* ge : {f.mnuGEScale.get(), f.mnuGEZoom.get()}) {
        // These menus are indexed by scale value and not by position, with gaps between the
        // values. item(520) is therefore the eleventh entry, and its object name carries 520 as
        // well.
        EXPECT_EQ(ge->indexes(), (std::vector<int>{0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 520, 1040}));
        EXPECT_EQ(ge->item(0)->text(), QString("No Scale"));
        EXPECT_EQ(ge->item(520)->text(), QString("Scale 26,000 m"));
        EXPECT_EQ(ge->item(520)->objectName(), ge->name() + "(520)");
    }
}

// Records the documents the command line and drops hand over, and can leave a command file's
// last line in ArgList.
class DocumentRecordingMap : public mainwindow::frmMap {
public:
    // Paths in the order they were handed over. Nothing is loaded, so the tests can pass paths
    // that do not exist.
    std::vector<std::string> opened;
    std::vector<std::string> argListAfterOpen; // what a command file would leave
    // With argListAfterOpen empty the argument list is left as it was, which is how a plain
    // document behaves here.
    void OpenDocument(const std::string& path) override {
        opened.push_back(path);
        if (!argListAfterOpen.empty()) model::ArgList = argListAfterOpen;
    }
};

// A first word that names an existing file is opened, and a closing exit in either letter case
// shuts the program. Words that form a command open no document through this path, even when the
// last of them is an existing file, as in OPEN LAYER.
TEST_F(StartupTest, CommandLineOpensOnlyAnExistingFileAndClosesOnItsOwnExit) {
    const std::string file = temp.file("roads.qvx");
    testing_support::writeFileText(file, "x");
    const std::string relativeDir = std::filesystem::relative(temp.path()).generic_string();
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> opened;
        bool closed;
    };
    const Case cases[] = {
        {{}, {}, false},
        {{file}, {file}, false},
        {{file, "exit"}, {file}, true},
        {{"OPEN", "LAYER", file}, {}, false},
        {{relativeDir + "/roads.qvx"}, {file}, false}, // made absolute against the working folder
        {{"DELETE", "FEATURE", "'x.shp'", "3", "EXIT"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? std::string("(none)") : c.words.front());
        // Each case starts a window of its own, so a close in one case does not show in the next.
        auto& f = start<DocumentRecordingMap>(c.words);
        EXPECT_EQ(f.opened, c.opened);
        EXPECT_EQ(f.Unloaded(), c.closed);
    }
}

TEST_F(StartupTest, DroppedFilesCloseOnlyWhenTheirOwnCommandEndsInExit) {
    auto& f = start<DocumentRecordingMap>();
    // Ends in EXIT on purpose: a drop that leaves no command of its own must not close the program
    // because of these old words.
    model::ArgList = {"MOVE", "EXIT"}; // left over from an earlier command
    f.DropFiles({"/a.shp", "/b.shp"}, "Form_OLEDragDrop");
    EXPECT_EQ(f.opened, (std::vector<std::string>{"/a.shp", "/b.shp"}));
    EXPECT_FALSE(f.Unloaded());

    // From here each opened document leaves a line ending in exit, so the first dropped file
    // closes the program and the second path is not reached.
    f.argListAfterOpen = {"REMOVE", "LAYER", "'/a.shp'", "exit"};
    f.DropFiles({"/run.lst", "/never.shp"}, "Form_OLEDragDrop");
    EXPECT_EQ(f.opened.back(), "/run.lst"); // the program closed after the command file
    EXPECT_TRUE(f.Unloaded());
}

class ShutdownTest : public MainWindowFixture {};

// Three closes need three answers: Cancel, Cancel, then No. A cancelled close must leave no trace,
// or the later ones would not ask again.
TEST_F(ShutdownTest, CancelInTheCloseQuestionKeepsTheProgramAndTheNextCloseAsksAgain) {
    mainwindow::frmMap& f = start();
    addBareLayer("a.shp");
    model::ProjectModified = true;
    dialogs.reply(DialogReply::button(MessageResult::Cancel));
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.Unloaded());
    EXPECT_FALSE(f.CloseConfirmed());
    EXPECT_FALSE(f.UnloadTimer->isActive());
    EXPECT_EQ(model::LayerCount, 1);

    dialogs.reply(DialogReply::button(MessageResult::Cancel));
    f.close();
    dialogs.reply(DialogReply::button(MessageResult::No));
    f.close();
    ASSERT_EQ(dialogs.calls().size(), 3u);
    EXPECT_EQ(dialogs.calls()[2].title, " Close Project Message Box ");
    EXPECT_EQ(dialogs.calls()[2].buttons, platform::MessageButtons::YesNoCancel);
    EXPECT_TRUE(f.Unloaded());
    EXPECT_EQ(model::LayerCount, 0);
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

// The close arrives from inside a running function, at its first yield. It may ask and request a
// stop, but the layers must outlive the function, so the unloading is left to the timer.
TEST_F(ShutdownTest, CloseWaitsForARunningFunctionAndTheNextTimerTickCloses) {
    mainwindow::frmMap& f = start();
    const long layer = addBareLayer("roads.shp");
    model::ProjectModified = true;
    dialogs.reply(DialogReply::button(MessageResult::No));

    bool closeAsked = false;
    bool busyAfterClose = false;
    bool unloadedWhileRunning = true;
    platform::setDoEventsHook([&] {
        // Later yields return here, so the window is closed once.
        if (closeAsked) return;
        closeAsked = true;
        f.close(); // the user closes the window while the function yields
        // Both values are taken inside the hook, while the function still holds the layer. After
        // the block the busy mark would already be released.
        busyAfterClose = model::LayerTable[layer].Busy;
        unloadedWhileRunning = f.Unloaded();
    });
    {
        // The guard keeps the layer busy until the end of this block, and its text is the function
        // name in the termination message.
        model::LayerBusyGuard guard(layer, "Long Test");
        // The limit ends the loop even if the stop is never noticed, so a failure shows in the
        // checks below and not as a hang.
        for (int k = 0; k < 100; ++k) {
            model::YieldToEvents();
            if (model::CheckLayerStop(layer)) break;
        }
    }
    EXPECT_TRUE(closeAsked);
    EXPECT_TRUE(busyAfterClose);
    EXPECT_FALSE(unloadedWhileRunning);
    EXPECT_NE(
        view::MessageLogText().find(" *** Function Long Test in Layer roads.shp has been terminated *** "),
        std::string::npos);
    EXPECT_TRUE(f.CloseConfirmed());
    EXPECT_TRUE(f.UnloadTimer->isActive());
    // The function has ended, yet the layer is still there: the timer tick does the removing.
    EXPECT_EQ(model::LayerCount, 1);

    // Calls the handler directly so that the test does not depend on real time.
    f.UnloadTimer_Timer();
    EXPECT_TRUE(f.Unloaded());
    EXPECT_EQ(model::LayerCount, 0);
    EXPECT_EQ(dialogs.calls().size(), 1u); // asked once
}

TEST_F(ShutdownTest, AStaleBusyMarkIsClearedAndTheTimerCloses) {
    mainwindow::frmMap& f = start();
    const long layer = addBareLayer("roads.shp");
    // Set without a guard, so nothing will ever release it and a close that waited for the release
    // would wait for good.
    model::SetLayerBusy(layer, true, "Forgotten"); // no function holds it
    f.close();
    // Clearing the mark does not finish the close in the same call. The window unloads at the next
    // tick, as it does after a real function.
    EXPECT_FALSE(f.Unloaded());
    EXPECT_FALSE(model::LayerTable[layer].Busy);
    f.UnloadTimer_Timer();
    EXPECT_TRUE(f.Unloaded());
}

} // namespace
} // namespace mainwindow_testing
