// The File menu: its enabling rule, projects saved, closed and reopened, Open Project's questions
// and refusals, the map saved as georeferenced images (read back by identify and gdalinfo) and
// printed to PDF through the scripted printer (read back by pdfinfo).
#include "main_window_fixture.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/path_services.h"
#include "platform/do_events.h"
#include "platform/printing_qt.h"
#include "platform/shell.h"
#include "view/print_map.h"
#include "view/save_image.h"
#include "view/tool_window_flags.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using mainwindow_testing::MainWindowFixture;

namespace {

// Matches any part of the whole log text, so a hit does not say which step wrote the line, and a
// negative check holds for everything logged so far.
bool logHas(const std::string& line) {
    return view::MessageLogText().find(line) != std::string::npos;
}

// Output of a command line (stderr dropped).
std::string run(const std::string& command) {
    // An empty string comes back when the command cannot be started or prints nothing. The exit
    // status is not looked at, so callers judge a tool by its text alone.
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        // fgets hands over at most 4095 characters at a time and stops after each newline;
        // appending the pieces rejoins a longer line unchanged, newlines included.
        std::array<char, 4096> buffer{};
        while (fgets(buffer.data(), static_cast<int>(buffer.size()), p))
            out += buffer.data();
        pclose(p);
    }
    return out;
}

// Map texts use the repository's font, whatever fonts the machine has.
void pinMapTextFont() {
    // The static makes the font register once per process, however many tests call this.
    // addApplicationFont returns an id from 0 up, or -1 on failure, hence the comparison.
    static const bool loaded = QFontDatabase::addApplicationFont(QString::fromStdString(
                                   (testing_support::testDataDir() / "fonts/DejaVuSans.ttf").string())) >= 0;
    // ASSERT_TRUE leaves only this helper, not the test that called it: after a failure the test
    // is marked failed but runs on without the substitution.
    ASSERT_TRUE(loaded);
    QFont::insertSubstitution(view::MapTextFont, "DejaVu Sans");
}

// Presses OK in the Save Images Setup window as soon as it shows, after setup(window).
void answerSetupWindow(std::function<void(QWidget&)> setup = {}) {
    // The zero timer fires only once an event loop runs, here the one of the modal window. It
    // therefore has to be set before the menu item is triggered, because that call blocks until
    // the window closes. setup is captured by copy, since this function has returned by the time
    // the lambda runs.
    QTimer::singleShot(0, [setup] {
        QWidget* w = QApplication::activeModalWidget();
        // The assertion also stops the lambda before the null pointer is used when no modal window
        // is up.
        ASSERT_TRUE(w && w->objectName() == "frmSavImg");
        if (setup) setup(*w);
        QMetaObject::invokeMethod(w->findChild<QObject*>("cmdOK(0)"), "click");
    });
}

// The two numbers of "label(x,y)" in gdalinfo's report; false when the label is missing.
bool numberPair(const std::string& report, const std::string& label, double& x, double& y) {
    // The label has to include the opening parenthesis, because the first number is read straight
    // after it. With "Pixel Size = (" and the text "Pixel Size = (13.5,-13.5)", x becomes 13.5 and
    // y becomes -13.5.
    const auto at = report.find(label);
    if (at == std::string::npos) return false;
    const char* p = report.c_str() + at + label.size();
    char* end = nullptr;
    x = std::strtod(p, &end);
    // strtod leaves end at the first character it could not use. Anything but a comma there means
    // the text is no number pair, and x may then already be overwritten although the result is
    // false.
    if (*end != ',') return false;
    y = std::strtod(end + 1, &end);
    return *end == ')';
}

// A snapshot of the map view, taken before a command and compared after it. The defaulted
// comparison is exact on all six doubles, with no tolerance, so the command has to put the old
// values back rather than arrive near them.
struct ScreenWindow {
    double left, right, top, bottom, upp, scale;
    bool operator==(const ScreenWindow&) const = default;
};

ScreenWindow screenWindow() {
    const auto& s = view::MapViewState;
    return {s.MapWindowExtent.Left,   s.MapWindowExtent.Right, s.MapWindowExtent.Top,
            s.MapWindowExtent.Bottom, s.UnitsPerPixel,         s.MapScale};
}

// Common ground for the File menu tests. Replies are queued on the fixture's dialogs before a menu
// item is chosen, and afterwards the test reads the recorded calls, the log and the view's global
// state.
class FileMenuTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // These flags are globals that outlive a test, so they are cleared here in case an earlier
        // test in the same process left one set.
        view::PrintDlgOpen = false;
        view::SavImgFormOpen = false;
    }

    // The window with the New York census tracts (UTM metres) added through the window.
    mainwindow::frmMap& startWithLayer() {
        mainwindow::frmMap& f = start();
        f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp/NY8_utm18/NY8_utm18.shp"), false);
        EXPECT_EQ(model::LayerCount, 1);
        // Shown, as the program shows it: its first layout is behind it.
        f.show();
        // show() leaves layout and resize work in the event queue. Running it here keeps a late
        // first resize from changing the map extent between two screenWindow() snapshots.
        QCoreApplication::processEvents();
        return f;
    }
    // Triggers the action without opening the menu, so aboutToShow and the enabling rule tied to
    // it do not run. Replies and timers for any dialog must already be in place, as the handler
    // runs inside this call.
    void choose(mainwindow::frmMap& f, const char* item) { f.menuItem(item)->trigger(); }

    platform::RecordingShell shell;
    // Declared after shell because members are destroyed in reverse order: the guard goes first
    // and never refers to a dead shell.
    platform::ScopedShell shellGuard{shell};
};

TEST_F(FileMenuTest, OpeningTheMenuEnablesItemsByWhetherLayersExist) {
    mainwindow::frmMap& f = start();
    const char* const needLayers[] = {"mnuNew",      "mnuSave",       "mnuSaveAs",
                                      "mnuPrintMap", "mnuSaveImages", "mnuClose"};
    const char* const always[] = {"mnuOpen", "mnuPrintSetup", "mnuExit"};
    // The pass without layers has to come first, since the layer added in the second pass stays
    // for the rest of the test.
    for (bool layers : {false, true}) {
        SCOPED_TRACE(layers);
        if (layers) addBareLayer("a");
        // Emitted by hand to run the enabling rule without showing a popup.
        emit f.mnuFile->aboutToShow();
        for (const char* name : needLayers)
            EXPECT_EQ(f.menuItem(name)->isEnabled(), layers) << name;
        for (const char* name : always)
            EXPECT_TRUE(f.menuItem(name)->isEnabled()) << name;
    }
    // New starts the program again, with nothing on its command line.
    choose(f, "mnuNew");
    ASSERT_EQ(shell.calls().size(), 1u);
    EXPECT_EQ(shell.calls()[0].kind, platform::RecordingShell::Kind::StartProgram);
    EXPECT_EQ(shell.calls()[0].target, QCoreApplication::applicationFilePath().toStdString());
    EXPECT_EQ(shell.calls()[0].argument, "");
}

TEST_F(FileMenuTest, ProjectSavedClosedAndOpenedAgain) {
    mainwindow::frmMap& f = startWithLayer();
    const std::string project = temp.file("x.qvx");
    // The project has no path yet, so the first Save has to ask for one, and the reply must be
    // waiting before the item is chosen.
    dialogs.reply(platform::DialogReply::saveFile(project));
    choose(f, "mnuSave");
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const auto& request = dialogs.calls()[0].file;
    EXPECT_EQ(dialogs.calls()[0].title, "Save Project");
    EXPECT_EQ(request.fileName, "NewProject1.qvx");
    EXPECT_EQ(request.initialFolder, model::CurrentDir);
    EXPECT_EQ(request.filter, "Maps files (*.qvx)|*.qvx|All files (*.*)|*.*");
    EXPECT_TRUE(logHas("Save Project x.qvx"));
    EXPECT_EQ(f.windowTitle(), "Quellorn Vexil GIS : x.qvx");
    const auto saved = view::MapViewState.MapWindowExtent;

    // A second save writes without asking.
    choose(f, "mnuSave");
    // Still one recorded call: the path from the first save is reused.
    EXPECT_EQ(dialogs.calls().size(), 1u);

    choose(f, "mnuClose");
    EXPECT_TRUE(logHas("Close Project x.qvx"));
    EXPECT_EQ(model::LayerCount, 0);

    dialogs.reply(platform::DialogReply::openFiles({project}));
    choose(f, "mnuOpen");
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    // Index 1 being the open dialog also proves that closing just after a save raised no question
    // of its own.
    EXPECT_EQ(dialogs.calls()[1].title, "Open Project");
    EXPECT_EQ(dialogs.calls()[1].file.fileName, "*.qvx");
    EXPECT_EQ(model::LayerCount, 1);
    EXPECT_EQ(f.windowTitle(), "Quellorn Vexil GIS : x.qvx");
    EXPECT_TRUE(logHas("Open Project  x.qvx   ->    Version : 16.007"));
    // The extent has gone through the project file and back, so it is compared with a small
    // tolerance, unlike the exact screenWindow() checks.
    EXPECT_NEAR(view::MapViewState.MapWindowExtent.Left, saved.Left, 1e-6);
    EXPECT_NEAR(view::MapViewState.MapWindowExtent.Top, saved.Top, 1e-6);
}

// A project whose name holds an ESC, a line break and a right-to-left override: the title and the log
// show it on one line, each of them visible, and no line of the log is forged by it.
TEST_F(FileMenuTest, AnEvilProjectNameShowsOnOneLineInTheTitleAndTheLog) {
    mainwindow::frmMap& f = startWithLayer();
    // The text after the line break copies the " *** " that opens the log's own notices, so a raw
    // line break would produce a line looking like one of them.
    const std::string project = temp.file("\x1b[2J\n *** forged\u202e.qvx");
    dialogs.reply(platform::DialogReply::saveFile(project));
    choose(f, "mnuSave");
    choose(f, "mnuClose");
    dialogs.reply(platform::DialogReply::openFiles({project}));
    choose(f, "mnuOpen");
    ASSERT_EQ(model::LayerCount, 1);
    const std::string title = f.windowTitle().toStdString(), log = view::MessageLogText();
    for (const std::string& shown : {title, log}) {
        // The readable part of the name must survive, so dropping the whole name would not pass.
        EXPECT_NE(shown.find("forged"), std::string::npos) << shown;
        EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\u202e"), std::string::npos) << shown;
    }
    EXPECT_EQ(title.find('\n'), std::string::npos) << title;
    // The log has line breaks of its own, so only the sequence from the file name is ruled out
    // here, while the title may hold no line break at all.
    EXPECT_EQ(log.find("\n *** forged"), std::string::npos) << log;
}

TEST_F(FileMenuTest, SaveAsProposesTheProjectsOwnNameAndCancelLogsIt) {
    mainwindow::frmMap& f = startWithLayer();
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    choose(f, "mnuSaveAs");
    // A project never saved is offered under the default name; once it is saved, the third dialog
    // below offers renamed.qvx instead.
    EXPECT_EQ(dialogs.calls().at(0).file.fileName, "NewProject1.qvx");
    EXPECT_TRUE(logHas(" *** Save Project As has been canceled *** "));
    // Cancelling must not leave a half-chosen path behind, or a later Save would write there
    // without asking.
    EXPECT_TRUE(model::GetProjectPath().empty());

    const std::string renamed = temp.file("sub/renamed.qvx");
    std::filesystem::create_directories(temp.path() / "sub");
    dialogs.reply(platform::DialogReply::saveFile(renamed));
    choose(f, "mnuSaveAs");
    EXPECT_TRUE(logHas("Save Project As renamed.qvx"));
    EXPECT_TRUE(std::filesystem::exists(renamed));
    // Saving moves the current folder to the file's own, which is why the next dialog starts
    // there.
    EXPECT_EQ(model::CurrentDir, model::GetFileDir(renamed));

    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    choose(f, "mnuSaveAs");
    EXPECT_EQ(dialogs.calls().at(2).file.fileName, "renamed.qvx");
    EXPECT_EQ(dialogs.calls().at(2).file.initialFolder, model::GetFileDir(renamed));
}

TEST_F(FileMenuTest, OpenProjectOverUnsavedChangesAsksAndCancelKeepsEverything) {
    mainwindow::frmMap& f = startWithLayer();
    // Set by hand so that the question about unsaved changes is certain to come up.
    model::ProjectModified = true;
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Cancel));
    choose(f, "mnuOpen");
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    ASSERT_EQ(dialogs.calls().size(), 1u); // the question, and no open dialog
    EXPECT_EQ(dialogs.calls()[0].kind, platform::DialogKind::MessageBox);
    EXPECT_EQ(model::LayerCount, 1);
    EXPECT_TRUE(model::ProjectModified);
    EXPECT_TRUE(logHas(" *** Open Project has been canceled *** "));
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

TEST_F(FileMenuTest, OpenProjectWithABusyLayerLogsItsCancelLineWithoutADialog) {
    mainwindow::frmMap& f = startWithLayer();
    // Layers are numbered from 1, so this marks the only layer busy. No reply is queued, because
    // the refusal has to come before any dialog.
    model::SetLayerBusy(1, true, "Testing");
    choose(f, "mnuOpen");
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(logHas(" *** Open Project has been canceled *** "));
    EXPECT_EQ(model::LayerCount, 1);
    model::SetLayerBusy(1, false, "");

    // Cancelling the open dialog with an empty list leaves the layer toolbar empty.
    model::ProjectModified = false; // nothing to offer for saving: the project closes at once
    choose(f, "mnuClose");
    ASSERT_EQ(model::LayerCount, 0);
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::OpenFile));
    choose(f, "mnuOpen");
    EXPECT_FALSE(f.LayerToolbarButtons[3]->isEnabled()); // Save Map
}

// A project open in the window shows "Open Project" in its progress panel while it reads the layers,
// and Terminate All Running Functions (Ctrl+Q, answered Yes) ends it after the layer being read: the
// layers not reached are listed, unread, and the panel is hidden again.
TEST_F(FileMenuTest, TerminateDuringAProjectOpenLeavesTheLayersNotReachedUnread) {
    mainwindow::frmMap& f = start();
    for (const char* set :
         {"NY8_utm18/NY8_utm18.shp", "naturalearth_cities/naturalearth_cities.shp", "nc/nc.shp"})
        f.AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / set), false);
    ASSERT_EQ(model::LayerCount, 3);
    const std::string project = temp.file("three.qvx");
    // Saved and closed without dialogs, so the one reply queued below is left for the question
    // that Terminate asks.
    model::SaveProject(project);
    model::ProjectModified = false;
    choose(f, "mnuClose");
    ASSERT_EQ(model::LayerCount, 0);

    // The first yield of the open itself (closing the project before it yields too).
    bool asked = false;
    bool panelShown = false;
    QString panelText;
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    // The hook runs at each yield and waits until a layer is listed and layer 1 is busy, which
    // skips the yields made while the list is still empty. Setting asked before the trigger keeps
    // it from firing again when handling Terminate yields in turn.
    const auto previous = platform::setDoEventsHook([&] {
        if (asked || model::LayerCount < 1 || !model::IsLayerBusy(1)) return;
        asked = true;
        // The panel's state is copied here and checked after the open, because by then the panel
        // is hidden again.
        panelShown = !f.ProgBar->isHidden();
        panelText = f.txtFunc->text();
        f.menuItem("mnuTerminate")->trigger();
    });
    f.OpenProjectInMap(project);
    // The hook refers to local variables of this test, so it must be replaced before they go out
    // of scope.
    platform::setDoEventsHook(previous);

    EXPECT_TRUE(panelShown);
    EXPECT_EQ(panelText, "Open Project");
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    ASSERT_EQ(model::LayerCount, 3);
    // Terminate came while layer 1 was being read, and that layer is still finished; the stop
    // takes effect before layer 2. That gives the "2 of its 3 layers" in the log line.
    EXPECT_EQ(model::LayerTable[1].LoadState, model::LayerShapeLoaded);
    EXPECT_EQ(model::LayerTable[2].LoadState, model::LayerNotLoaded);
    EXPECT_EQ(model::LayerTable[3].LoadState, model::LayerNotLoaded);
    EXPECT_EQ(f.LayerList->ItemCount(), 3);
    EXPECT_TRUE(
        logHas(" *** Open Project three.qvx has been stopped: 2 of its 3 layers are left in it without "
               "their files read *** "));
    EXPECT_TRUE(f.ProgBar->isHidden());
    for (long k = 1; k <= 3; ++k)
        EXPECT_FALSE(model::IsLayerBusy(k));
}

// Adds the pinned font, so the text drawn into the images does not depend on the machine.
class SaveImageTest : public FileMenuTest {
protected:
    void SetUp() override {
        FileMenuTest::SetUp();
        pinMapTextFont();
    }
    // Save Image with the setup window answered OK at scale and the save dialog answered with path.
    void saveImage(mainwindow::frmMap& f, const std::string& path, double scale) {
        // The setup window comes before the file dialog, and both answers are prepared before the
        // item is chosen. QString::number keeps six significant digits: 50000 is typed as "50000",
        // but 1000000 would be typed as "1e+06".
        answerSetupWindow([scale](QWidget& w) {
            w.findChild<QLineEdit*>("SavImgScaleText")->setText(QString::number(scale));
        });
        dialogs.reply(platform::DialogReply::saveFile(path));
        choose(f, "mnuSaveImages");
    }
};

TEST_F(SaveImageTest, EachFormatIsReadBackAtA4AndPlacedByItsWorldFile) {
    mainwindow::frmMap& f = startWithLayer();
    const ScreenWindow before = screenWindow();
    // The image keeps the centre of the screen's map window, so the expected corners are worked
    // out from this point.
    const double cx = (before.left + before.right) / 2, cy = (before.top + before.bottom) / 2;
    const double scale = 50000;
    // Metres per pixel: a pixel is 15 twips at 96 dots per inch, and the map's scale counts 567
    // twips to the centimetre.
    const double upp = scale * 15 / 56700;
    struct Case {
        const char* ext;
        const char* identifyFormat;
    };
    const Case cases[] = {{"png", "PNG"}, {"jpg", "JPEG"}, {"tif", "TIFF"}, {"gif", "GIF"}, {"bmp", "BMP3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string path = temp.file(std::string("map.") + c.ext);
        saveImage(f, path, scale);
        EXPECT_TRUE(logHas("Save Image " + path));
        // A4 is 210 by 297 mm, which at 96 dots per inch is 793.7 by 1122.5 pixels, rounded to 794
        // by 1123.
        EXPECT_EQ(run("identify -format '%m %w %h' '" + path + "'"),
                  std::string(c.identifyFormat) + " 794 1123");
        const std::string info = run("gdalinfo '" + path + "'");
        double x = 0, y = 0;
        ASSERT_TRUE(numberPair(info, "Origin = (", x, y)) << info;
        // gdalinfo reports the outer corner of the top left pixel, so the origin lies half the
        // image away from the centre: 397 pixels, or about 5251 metres, to the left, and 561.5
        // pixels up.
        EXPECT_NEAR(x, cx - 794 * upp / 2, 1e-3);
        EXPECT_NEAR(y, cy + 1123 * upp / 2, 1e-3);
        ASSERT_TRUE(numberPair(info, "Pixel Size = (", x, y)) << info;
        EXPECT_NEAR(x, upp, 1e-9);
        // Negative because rows run downwards while northings grow upwards.
        EXPECT_NEAR(y, -upp, 1e-9);
        // Checked after every format, since each image is drawn at its own scale and extent and
        // the screen must get its own back each time.
        EXPECT_EQ(screenWindow(), before);
        EXPECT_EQ(view::MapViewState.ViewRecord.OutputTarget, view::OutputScreen);
    }
    EXPECT_EQ(dialogs.calls().at(0).title, "Save Image");
    EXPECT_EQ(dialogs.calls().at(0).file.fileName, "NewImage1");
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    QDir().mkpath("screenshots");
    // QFile::copy refuses to overwrite, so a picture from an earlier run would make the copy fail.
    QFile::remove("screenshots/save_image_A4.png");
    EXPECT_TRUE(QFile::copy(QString::fromStdString(temp.file("map.png")), "screenshots/save_image_A4.png"));
}

TEST_F(SaveImageTest, AnUnknownExtensionSavesABitmapAndAsksBeforeReplacingOne) {
    mainwindow::frmMap& f = startWithLayer();
    // The list of formats knows "jpg" but not "jpeg", so the extension is replaced: x.jpeg becomes
    // x.bmp, with x.bpw as its world file.
    saveImage(f, temp.file("x.jpeg"), 25000);
    EXPECT_TRUE(std::filesystem::exists(temp.file("x.bmp")));
    EXPECT_TRUE(std::filesystem::exists(temp.file("x.bpw")));
    EXPECT_FALSE(std::filesystem::exists(temp.file("x.jpeg")));
    EXPECT_TRUE(logHas("Save Image " + temp.file("x.bmp")));
    EXPECT_EQ(run("identify -format '%m %w %h' '" + temp.file("x.bmp") + "'"), "BMP3 794 1123");

    // The bitmap now exists: "No" keeps it as it was.
    const auto bytes = testing_support::readFileBytes(temp.file("x.bmp"));
    answerSetupWindow([](QWidget& w) {
        auto* size = w.findChild<QComboBox*>("cmdSize");
        size->setCurrentIndex(5);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit size->activated(5);
    });
    // x.raw also turns into x.bmp and so meets the file saved above. The replies are used in
    // order, first the file name, then No to replacing it.
    dialogs.reply(platform::DialogReply::saveFile(temp.file("x.raw")));
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    choose(f, "mnuSaveImages");
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    EXPECT_EQ(dialogs.calls().back().title, "Save Image Message Box ");
    EXPECT_EQ(testing_support::readFileBytes(temp.file("x.bmp")), bytes);
    EXPECT_TRUE(logHas(" *** Save Image has been canceled *** "));
}

TEST_F(SaveImageTest, AFailingSaveOrACancelledSetupLeavesTheScreenAsItWas) {
    mainwindow::frmMap& f = startWithLayer();
    const ScreenWindow before = screenWindow();
    // The folder does not exist, so the file cannot be created although both windows were
    // answered.
    saveImage(f, temp.file("missing/folder/x.png"), 10000);
    EXPECT_TRUE(logHas(" *** Save Image has been canceled *** "));
    // Only the start of the path is given, which rules out a success line for any file in that
    // folder.
    EXPECT_FALSE(logHas("Save Image " + temp.file("missing")));
    EXPECT_EQ(screenWindow(), before);
    EXPECT_EQ(view::MapViewState.ViewRecord.OutputTarget, view::OutputScreen);
    EXPECT_TRUE(view::MapViewState.DropEnabled);

    // Cancel in the setup window: no file dialog.
    const std::size_t asked = dialogs.calls().size();
    // Written out here because answerSetupWindow presses OK, whereas cmdOK(1) is Cancel.
    QTimer::singleShot(0, [] {
        QMetaObject::invokeMethod(QApplication::activeModalWidget()->findChild<QObject*>("cmdOK(1)"),
                                  "click");
    });
    choose(f, "mnuSaveImages");
    EXPECT_EQ(dialogs.calls().size(), asked);
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

class PrintMapTest : public FileMenuTest {
protected:
    void SetUp() override {
        FileMenuTest::SetUp();
        pinMapTextFont();
        // Printer choices outlast a single dialog, as the test of three copies shows, so this runs
        // before each test.
        view::InitPrintDlg();
    }
    // The order of these members matters: the printer is built from the path, and the guard from
    // the printer. temp belongs to the base class and therefore exists already.
    std::string pdf = temp.file("printed.pdf");
    platform::ScriptedPrinting printer{pdf};
    platform::ScopedPrinting printerGuard{printer};
};

TEST_F(PrintMapTest, ThreeCopiesAreThreePagesAndTheNextDialogOpensWithThatChoice) {
    mainwindow::frmMap& f = startWithLayer();
    const ScreenWindow before = screenWindow();
    platform::PrinterSettings chosen;
    chosen.deviceName = "Map Printer";
    chosen.copies = 3;
    printer.reply(chosen);
    // The print job takes the project's name; the window's caption stays its own.
    f.setWindowTitle("Quellorn Vexil GIS : map.qvx");
    choose(f, "mnuPrintMap");
    EXPECT_TRUE(printer.errors().empty());
    ASSERT_EQ(printer.calls().size(), 1u);
    EXPECT_EQ(printer.calls()[0].flags, 12);
    EXPECT_TRUE(logHas("Print Project "));
    EXPECT_EQ(screenWindow(), before);
    EXPECT_EQ(f.windowTitle(), "Quellorn Vexil GIS : map.qvx");
    const std::string info = run("pdfinfo '" + pdf + "'");
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // The 6 is the length of "Pages:"; atoi then skips the padding in front of the number. Three
    // copies appear as three pages of one PDF.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 3) << info;
    // The run of spaces is pdfinfo's column padding and part of the match.
    EXPECT_NE(info.find("Title:           Quellorn Vexil GIS"), std::string::npos) << info;

    QDir().mkpath("screenshots");
    // With -singlefile, pdftoppm adds no page number and only appends .png, giving the name
    // checked next.
    run("pdftoppm -png -r 48 -f 1 -l 1 -singlefile '" + pdf + "' screenshots/print_map_page1");
    EXPECT_TRUE(std::filesystem::exists("screenshots/print_map_page1.png"));

    // Print Setup opens with the choice of Print Map.
    printer.replyCancel();
    choose(f, "mnuPrintSetup");
    ASSERT_EQ(printer.calls().size(), 2u);
    EXPECT_EQ(printer.calls()[1].flags, 464);
    EXPECT_EQ(printer.calls()[1].offered.deviceName, "Map Printer");
    EXPECT_EQ(printer.calls()[1].offered.copies, 3);
}

TEST_F(PrintMapTest, APrinterThatCannotStartLogsTheCancelAndGivesTheScreenBack) {
    mainwindow::frmMap& f = startWithLayer();
    const ScreenWindow before = screenWindow();
    platform::ScriptedPrinting broken(temp.file("missing/folder/x.pdf"));
    // Installed on top of the fixture's printer for this test alone, and declared after broken so
    // that it is destroyed first.
    platform::ScopedPrinting installed(broken);
    broken.reply(platform::PrinterSettings{"Map Printer", 1});
    choose(f, "mnuPrintMap");
    EXPECT_TRUE(logHas(" *** Print Map has been canceled *** "));
    EXPECT_FALSE(logHas("Print Project"));
    // The failure comes after the dialog was accepted, so the flag has to be cleared on this path
    // too.
    EXPECT_FALSE(view::PrintDlgOpen);
    EXPECT_EQ(screenWindow(), before);
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

TEST_F(PrintMapTest, CancelPrintsNothing) {
    mainwindow::frmMap& f = startWithLayer();
    printer.replyCancel();
    choose(f, "mnuPrintMap");
    EXPECT_EQ(printer.jobsStarted(), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(logHas("Print Project"));
    // Unlike a printer that cannot start, Cancel in the print dialog leaves no line in the log.
    EXPECT_FALSE(logHas("has been canceled"));
    EXPECT_FALSE(view::PrintDlgOpen);
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

} // namespace
