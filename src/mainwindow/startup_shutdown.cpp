// Start-up and shut-down of the main window, its resize, the drop of files on it, and the
// shut-down and GPS timers.
#include "coords/gps_link.h"
#include "mainwindow/command_language.h"
#include "mainwindow/command_language_batch.h"
#include "mainwindow/frmMap.h"
#include "mainwindow/service_install.h"
#include "mainwindow/tool_window_registry.h"
#include "model/busy_stop.h"
#include "model/command_tokeniser.h"
#include "model/current_dir.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/project_file.h"
#include "platform/controls/menu_array.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/color_ramps.h"
#include "view/drawing_pass.h"
#include "view/image_codecs.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/print_map.h"
#include "view/save_image.h"
#include "view/screen_metrics.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

namespace mainwindow {

namespace {

bool lastWordIsExit() {
    return !model::ArgList.empty() && platform::upperAscii(model::ArgList.back()) == "EXIT";
}

// A word of the command line that names an existing file or folder relative to the working folder
// becomes its absolute path: the program's own folder, not the shell's, is CurrentDir later on.
std::string absoluteIfExisting(const std::string& word) {
    std::error_code ec;
    const std::filesystem::path p(word);
    if (word.empty() || p.is_absolute() || !std::filesystem::exists(p, ec)) return word;
    return std::filesystem::absolute(p, ec).lexically_normal().generic_string();
}

bool isExistingFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A command file (.lst, any case) that exists: OpenDocument runs it.
bool isCommandFile(const std::string& path) {
    return isExistingFile(path) && model::GetFileExt(path) == "lst";
}

} // namespace

std::string StartupLine() {
    return "Welcome to Quellorn Vexil GIS, ready for your map";
}

void frmMap::InitFormRefs() {
    if (!services_) services_ = InstallMainWindowServices(*this);
    // The eight tool windows that other parts refresh while they are closed or open; a window that
    // is not built yet has no creator and gets no instance.
    static const char* const startupWindows[] = {"frmMoveSettings", "frmEditFeature", "frmGPS",
                                                 "frmDatum",        "frmMove",        "frmRotateAngle",
                                                 "frmGE",           "frmIdentify"};
    for (const char* name : startupWindows) {
        if (ToolWindowInstances[name]) continue;
        auto creator = toolWindowCreators.find(name);
        if (creator != toolWindowCreators.end() && creator->second)
            ToolWindowInstances[name] = creator->second(this);
    }
}

void frmMap::Form_Load() {
    InitFormRefs();
    try {
        FillMapScaleMenu();
        FillGEScaleMenu(*mnuGEScale);
        FillGEScaleMenu(*mnuGEZoom);
        view::InitPrintDlg();
        // The folder the program was started in: the user's files, not the program's.
        model::CurrentDir = QDir::currentPath().toStdString() + "/";
        model::FreeFileRange = 0;
        view::SetMessageLogText(std::string(view::LogPrompt) + StartupLine() + "\r\n" + view::LogPrompt);
        closeConfirmed_ = false;
        InitToolStateFlags();
        view::InitColorRamps();
        Mapinst();
        MapRefresh();
        // The window accepts dropped files as designed (the map now draws for the screen).
        view::UnlockLayerList();
        coords::InitGPSDefaults();
        view::InitSaveImageSettings();
        view::MapViewState.ScreenPixelsPerMetre = view::screenMetrics().PixelsPerMetre();
        SetLayerToolbarEmpty();
        view::GdipStart();

        // Words from the program's command line are whole already: no quote of theirs is the
        // tokeniser's, so none is open and no value is a quoted one.
        model::ClearCommandTokeniser();
        for (const std::string& word : commandLine_)
            model::ArgList.push_back(absoluteIfExisting(word));
        if (model::ArgList.empty()) model::ArgList.push_back(std::string());
        const std::vector<std::string> words = model::ArgList;
        const bool endsWithExit = platform::upperAscii(words.back()) == "EXIT";
        // Until the window shows, nobody reads its log: the command line's log goes to standard error.
        StartBatchLog();
        // A command line that ends with EXIT runs without a person, and so does a command file named
        // on it, wherever its EXIT is written (the window is not shown while it runs): nothing waits
        // for an answer.
        if (endsWithExit || isCommandFile(words.front())) StartBatchQuestions();
        // A command line is a command, or a document to open (a project, a layer, a command file).
        if (IsCommandVerb(words.front())) ArgStrExecute();
        // Only an existing file is a document; "OPEN LAYER x" must not open a document named OPEN,
        // and the word EXIT alone only ends the program.
        const bool exitAlone = words.size() == 1 && endsWithExit;
        // A layer whose save was killed on a disk without hard links may stand under its work name
        // only: its journal puts it back first, as OPEN LAYER's does.
        if (!exitAlone && !words.front().empty() && !IsCommandVerb(words.front()) &&
            !isExistingFile(words.front()))
            model::RecoverInterruptedSaves(words.front());
        if (!exitAlone && isExistingFile(words.front()))
            OpenDocument(words.front());
        else if (!exitAlone && !words.front().empty() && !IsCommandVerb(words.front()))
            view::LogMessage(" *** Open object " + words.front() +
                             " has been canceled, there is no such file *** ");
        // The command line's own last word ends the run, whatever a command file left in ArgList.
        if (endsWithExit || lastWordIsExit()) {
            EndBatchRun();
            return;
        }
        VbScribtTimerM->start();
        HookMapWheel();
    } catch (const std::exception& e) {
        view::LogMessage(std::string(" *** Quellorn Vexil Main System Error : ") + e.what() + " *** ");
    } catch (...) {
        view::LogMessage(" *** Quellorn Vexil Main System Error : unknown failure *** ");
    }
    // The window shows from here on (a batch run has returned above): its log is its own again.
    StopBatchQuestions();
    StopBatchLog();
}

void frmMap::FillMapScaleMenu() {
    static const char* const captions[] = {"1 : 1,000",   "1 : 2,500",   "1 : 5,000",   "1 : 10,000",
                                           "1 : 15,000",  "1 : 20,000",  "1 : 25,000",  "1 : 50,000",
                                           "1 : 100,000", "1 : 250,000", "1 : 500,000", "1 : 1,000,000"};
    for (int i = 1; i <= 12; ++i) {
        QAction* item = mnuMapScale->Load(i, captions[i - 1]);
        item->setProperty("wired", true);
        setCommandEnabled(item, true);
    }
}

void frmMap::FillGEScaleMenu(platform::MenuArray& menu) {
    // The index times 50 is the altitude in metres.
    static const std::pair<int, const char*> items[] = {
        {1, "Scale 50 m"},       {2, "Scale 100 m"},      {4, "Scale 200 m"},       {8, "Scale 400 m"},
        {16, "Scale 800 m"},     {32, "Scale 1,600 m"},   {64, "Scale 3,200 m"},    {128, "Scale 6,400 m"},
        {256, "Scale 12,800 m"}, {520, "Scale 26,000 m"}, {1040, "Scale 52,000 m"},
    };
    for (const auto& [index, caption] : items)
        menu.Load(index, caption);
}

void frmMap::ArgStrExecute() {
    executeArgList();
}

void frmMap::mnuExit_Click() {
    close();
}

// The end of a batch run (the command line, or the command file it ran, ended with EXIT before the
// window was ever shown). Nobody can answer a question, so none is asked: a layer left with unsaved
// changes is named in the log (and so on standard error) and is not saved, so the files on disk hold
// exactly what the commands saved. Then the final shut-down pass releases everything; a busy mark
// left over only makes it clear the marks and go again.
void frmMap::EndBatchRun() {
    for (long i = 1; i <= model::LayerCount; ++i) {
        if (!model::LayerTable.contains(i)) continue;
        const model::LayerRecord& r = model::LayerTable[i];
        if (model::ShapesChanged(r.Shape) || r.Table.TableModified)
            view::LogMessage(" *** Layer " + r.Path +
                             " has unsaved changes; the batch ends without saving them *** ");
    }
    model::StopAllLayerFunctions();
    closeConfirmed_ = true;
    for (int pass = 0; pass < 3 && !unloaded_; ++pass) {
        bool cancel = false;
        Form_Unload(cancel);
    }
    StopBatchQuestions();
    StopBatchLog();
}

void frmMap::Form_Resize() {
    MapRefresh();
    view::RedrawToWindowNoHistory();
}

void frmMap::DropFiles(const std::vector<std::string>& paths, const std::string& handlerName) {
    try {
        for (const std::string& path : paths) {
            // A stale EXIT of an earlier command must not close the program.
            model::ArgList.clear();
            model::ArgQuotedValue.clear();
            model::ArgQuoteOpen = false;
            OpenDocument(path);
            if (lastWordIsExit()) {
                mnuExit_Click();
                break;
            }
        }
    } catch (...) {
        view::LogMessage(" *** Error in " + handlerName + " *** ");
    }
}

void frmMap::Form_Unload(bool& cancel) {
    if (unloaded_) return;
    view::LockLayerList();
    LayerListSetFocus();
    if (!closeConfirmed_) {
        if (askToSaveOnExit()) {
            model::StopAllLayerFunctions();
            UnloadTimer->start();
            closeConfirmed_ = true;
        } else {
            closeConfirmed_ = false;
            UnloadTimer->stop();
            cancel = true;
        }
    }
    if (closeConfirmed_) {
        // The link ends first: its point file is saved and its slot no longer counts as busy.
        GPSTimer->stop();
        coords::GPSDisconnect();
        if (model::LayerBusyGuard::alive() > 0) {
            // A function is still on the stack: it sees its stop request at its next yield, and the
            // timer tries again. Its busy mark stays, and nothing it uses is released under it.
            cancel = true;
        } else if (model::AnyLayerBusyQuiet()) {
            // Marks that no running function holds: cleared, and the timer closes next time.
            for (long i = model::FirstTempLayer; i <= model::LayerCount; ++i)
                if (model::IsLayerBusy(i)) model::SetLayerBusy(i, false, std::string());
            cancel = true;
        } else {
            UnloadTimer->stop();
            VbScribtTimerM->stop();
            GPSTimer->stop();
            view::GdipStop();
            ClearSoftware();
            clearProj();
            model::YieldToEvents();
            unloaded_ = true;
            return;
        }
    }
    model::YieldToEvents();
    view::UnlockLayerList();
}

bool frmMap::askToSaveOnExit() {
    // The drawing in progress keeps the vertices the user clicked, never the one at the pointer.
    dropRubberVertex();
    if (model::LayerCount == 0 || (!model::ProjectModified && !model::AnyLayerModified())) return true;
    const platform::MessageResult answer = platform::dialogs().messageBox(
        "  Would you like to save the changes" + model::SaveChangesPhrase() + " ?   " + "\r\n",
        " Close Project Message Box ", platform::MessageButtons::YesNoCancel,
        platform::MessageIcon::Question);
    if (answer == platform::MessageResult::Cancel) return false;
    if (answer == platform::MessageResult::No) return true;
    // Save Project, which asks for a name when the project has none; a cancelled name saves nothing.
    model::LayerLoadResult = 1;
    mnuSave_Click();
    // The program ends only when the project was written and every layer reached its files.
    return model::LayerLoadResult == 0 && !model::ProjectModified && !model::AnyLayerModified();
}

void frmMap::UnloadTimer_Timer() {
    if (closeConfirmed_) close();
}

void frmMap::GPSTimer_Timer() {
    // A tick that comes while the last one still runs (it yielded to the event loop) does nothing.
    int& busy = coords::GpsSettings.GPSTimerBusy;
    if (busy != 0) return;
    busy = 1;
    try {
        coords::GPSTimerTick();
    } catch (...) {
        view::LogMessage(" *** Error in GPSTimer_Timer *** ");
    }
    busy = 0;
}

} // namespace mainwindow
