// The File menu's handlers on the main window: its enabling rule, a new program instance, opening,
// saving and closing projects, the print dialog, printing the map and saving it as an image.
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/project_file.h"
#include "platform/controls/list_view.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/visible_text.h"
#include "view/drawing_layer.h"
#include "view/drawing_pass.h"
#include "view/frmSavImg.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/print_map.h"
#include "view/save_image.h"
#include "view/tool_window_flags.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeWidget>
#include <stdexcept>

namespace mainwindow {

namespace {

// Label and pattern alternate, divided by a bar. The filter index counts such pairs from 1, so the
// index of 1 in projectRequest selects the project files.
const char* const ProjectFilter = "Maps files (*.qvx)|*.qvx|All files (*.*)|*.*";
const char* const ImageFilter = "Bitmap files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|GIF files (*.gif)|*.gif|"
                                "TIFF files (*.tif)|*.tif|PNG files (*.png)|*.png|All files (*.*)|*.*";

// A dialog the user cancelled: the command takes its cancel path.
struct Cancelled : std::runtime_error {
    // The text is not shown anywhere: the handlers catch everything alike and log their own words,
    // so a cancelled dialog and a failed command leave the same line.
    Cancelled() : std::runtime_error("cancelled") {}
};

// Strips spaces only, not tabs or line ends. "  a b " has its first other character at 2 and its
// last at 4, so three characters are kept: "a b". Without the early return, a blank text would
// make substr throw. The handlers use the result just to test for a blank path and save under the
// path as given.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Taken from the project path at each call, so it gives the new name only after a save has set the
// path.
std::string projectTitle() {
    return model::GetFileTitle(model::GetProjectPath());
}

// The project dialogs: saving proposes a unique "NewProject" name in the folder; opening shows the
// project files of the folder.
platform::FileDialogRequest projectRequest(const std::string& title, const std::string& folder,
                                           const std::string& fileName) {
    platform::FileDialogRequest r;
    r.title = title;
    // Completes a name typed without an extension.
    r.defaultExt = "qvx";
    r.filter = ProjectFilter;
    r.filterIndex = 1;
    r.initialFolder = folder;
    r.fileName = fileName;
    return r;
}

// Turns a cancelled dialog into an exception, so callers go straight to their catch. An accepted
// dialog may still give an empty name, which the callers test for themselves.
std::string chosenSaveName(const platform::FileDialogRequest& request) {
    const platform::FileDialogResult result = platform::dialogs().saveFile(request);
    if (!result.accepted) throw Cancelled();
    return result.fileName();
}

} // namespace

// The enabling rule hangs on aboutToShow, so it runs just before the menu appears. The commands
// are wired from a table of item names and member functions.
void frmMap::wireFileMenu() {
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { mnuFile_Click(); });
    const std::pair<const char*, void (frmMap::*)()> items[] = {
        {"mnuNew", &frmMap::mnuNew_Click},
        {"mnuOpen", &frmMap::mnuOpen_Click},
        {"mnuSave", &frmMap::mnuSave_Click},
        {"mnuSaveAs", &frmMap::mnuSaveAs_Click},
        {"mnuPrintSetup", &frmMap::mnuPrintSetup_Click},
        {"mnuPrintMap", &frmMap::mnuPrintMap_Click},
        {"mnuSaveImages", &frmMap::mnuSaveImages_Click},
        {"mnuClose", &frmMap::mnuClose_Click},
    };
    // The member pointer is copied into the lambda, because the table is local and gone by the
    // time a command runs.
    for (const auto& [name, handler] : items)
        wireCommand(menuItem(name), [this, h = handler] { (this->*h)(); });
}

// Enabling is brought up to date only when the menu opens, so the handlers that need a layer check
// LayerCount again themselves.
void frmMap::mnuFile_Click() {
    const bool layers = model::LayerCount > 0;
    for (const char* name : {"mnuNew", "mnuSave", "mnuSaveAs", "mnuPrintMap", "mnuSaveImages", "mnuClose"})
        setCommandEnabled(menuItem(name), layers);
    for (const char* name : {"mnuOpen", "mnuPrintSetup", "mnuExit"})
        setCommandEnabled(menuItem(name), true);
    if (layers) EditPicSetFocus();
}

void frmMap::setProjectCaption() {
    // The project's name comes from outside: shown through the one escaping routine, as in the log.
    setWindowTitle(
        QString::fromStdString(std::string(ProgramCaption) + " : " + platform::visibleText(projectTitle())));
}

// Returns true only if the project was written. SaveProject reports through LayerLoadResult, where
// 0 is success. If saving a.qvx as b.qvx fails, the path goes back to a.qvx, so the next plain
// save does not aim at the file that was never written.
bool frmMap::saveProjectKeepingPathOnFailure(const std::string& path) {
    const std::string kept = model::ProjectPath;
    model::SaveProject(path);
    if (model::LayerLoadResult == 0) return true;
    // The save has logged why; the project still is the file it was (or none).
    model::ProjectPath = kept;
    return false;
}

// No busy check and no lock are needed, because nothing in this instance is touched.
void frmMap::mnuNew_Click() {
    if (model::LayerCount <= 0) return;
    // The program itself once more, with an empty command line; this window stays as it is.
    platform::shell().startProgram(QCoreApplication::applicationFilePath().toStdString(), std::string());
}

void frmMap::mnuOpen_Click() {
    // Shared by the busy exit and the catch, so both log, unlock and tidy up alike. With no layers
    // left in the list, the toolbar is put into its empty state to match.
    const auto cancelStep = [this] {
        view::LogMessage(" *** Open Project has been canceled *** ");
        view::UnlockLayerList();
        if (LayerList->ItemCount() == 0) {
            SetLayerToolbarEmpty();
            LayerListSetFocus();
        }
    };
    try {
        if (model::AnyLayerBusy()) {
            cancelStep();
            return;
        }
        // Unsaved changes are offered for saving before another project replaces them (a save that
        // asks for a name runs its own lock around its dialog).
        if (!model::CloseProjectAsk()) throw Cancelled();
        view::LockLayerList();
        platform::FileDialogRequest request = projectRequest("Open Project", model::CurrentDir, "*.qvx");
        request.fileMustExist = true;
        const platform::FileDialogResult chosen = platform::dialogs().openFile(request);
        if (!chosen.accepted) throw Cancelled();
        OpenProjectInMap(chosen.fileName());
        view::UnlockLayerList();
        // Tested after a normal open too, since a project can leave the list without any layer.
        if (LayerList->ItemCount() == 0) {
            SetLayerToolbarEmpty();
            LayerListSetFocus();
        }
        // Brings the main window back to the front with the keyboard focus once the dialog and the
        // load are done.
        raise();
        activateWindow();
    } catch (...) {
        cancelStep();
    }
}

// Saves under the known path without asking. A project that has none is asked for a name, as in
// Save As, and from then on takes the same path through the save.
void frmMap::mnuSave_Click() {
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    if (model::AnyLayerBusy()) return;
    view::LockLayerList();
    try {
        std::string path = model::GetProjectPath();
        if (trimmed(path).empty()) {
            path = chosenSaveName(
                projectRequest("Save Project", model::CurrentDir,
                               model::MakeUniqueFileName(model::CurrentDir, "NewProject", "qvx")));
            // The folder is remembered before the save is tried, so the next dialog starts there
            // even if the save fails.
            if (!path.empty()) model::CurrentDir = model::GetFileDir(path);
        }
        // Still blank when the dialog was accepted without a name; the command then ends quietly
        // with nothing saved.
        if (!trimmed(path).empty()) {
            // The caption and the log line wait for success, because projectTitle reads the path
            // that the save has just set.
            if (saveProjectKeepingPathOnFailure(path)) {
                setProjectCaption();
                view::LogMessage("Save Project " + projectTitle());
            }
            EditPicSetFocus();
        }
        view::UnlockLayerList();
    } catch (...) {
        view::LogMessage(" *** Save Project has been canceled *** ");
        view::UnlockLayerList();
    }
}

void frmMap::mnuSaveAs_Click() {
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    if (model::AnyLayerBusy()) return;
    view::LockLayerList();
    try {
        const std::string current = model::GetProjectPath();
        // A project with a path proposes its own folder and file name. One without gets the
        // current folder and a name not yet used there.
        const bool hasPath = !trimmed(current).empty();
        const std::string folder = hasPath ? model::GetFileDir(current) : model::CurrentDir;
        const std::string name = hasPath ? model::GetFileTitle(current)
                                         : model::MakeUniqueFileName(model::CurrentDir, "NewProject", "qvx");
        const std::string path = chosenSaveName(projectRequest("Save Project As", folder, name));
        if (!path.empty()) {
            model::CurrentDir = model::GetFileDir(path);
            if (saveProjectKeepingPathOnFailure(path)) {
                setProjectCaption();
                view::LogMessage("Save Project As " + projectTitle());
            }
            EditPicSetFocus();
        }
        view::UnlockLayerList();
    } catch (...) {
        view::LogMessage(" *** Save Project As has been canceled *** ");
        view::UnlockLayerList();
    }
}

void frmMap::mnuPrintSetup_Click() {
    if (model::AnyLayerBusy()) return;
    view::LockLayerList();
    if (model::LayerCount > 0) EditPicSetFocus();
    try {
        // The flag keeps a second printer dialog from opening over the first. The unlock stands
        // after the try block, so it runs whether or not the dialog fails.
        if (!view::PrintDlgOpen) view::ShowPrinterDialog(view::PrintSetupFlags);
    } catch (...) {
        view::LogMessage(" *** Print Setup has been canceled *** ");
    }
    view::UnlockLayerList();
}

void frmMap::mnuPrintMap_Click() {
    if (model::LayerCount < 1 || view::PrintDlgOpen || model::AnyLayerBusy()) return;
    view::LockLayerList();
    EditPicSetFocus();
    // The print job is named after the project; the window keeps its own caption.
    const std::string title = projectTitle();
    try {
        view::ShowPrinterDialog(view::PrintMapFlags);
        // Closing the dialog with Cancel leaves without a log line. A false from PrintMapPages is
        // turned into an exception, so that a failed print does reach the log.
        if (!view::PrintDlgResult.Cancelled) {
            if (!view::PrintMapPages(title.empty() ? ProgramCaption : title, ProgramCaption,
                                     view::PrintDlgResult.Copies))
                throw std::runtime_error("not printed");
            view::LogMessage("Print Project " + title);
            EditPicSetFocus();
        }
    } catch (...) {
        view::LogMessage(" *** Print Map has been canceled *** ");
    }
    view::UnlockLayerList();
}

// Asks twice, first for the image settings and then for the file name, and writes only after both.
// The lock is held through both dialogs and the drawing.
void frmMap::mnuSaveImages_Click() {
    if (model::LayerCount < 1 || model::AnyLayerBusy()) return;
    view::LockLayerList();
    EditPicSetFocus();
    try {
        {
            // The inner block ends the settings window's life before the file dialog opens; its
            // answers stay behind in SaveImageSettings.
            view::frmSavImg setup(this);
            setup.exec();
        }
        // This return skips the unlock at the end of the method, so it needs its own.
        if (view::SaveImageSettings.Cancelled) {
            view::UnlockLayerList();
            return;
        }
        platform::FileDialogRequest request;
        request.title = "Save Image";
        request.defaultExt = "bmp";
        request.filter = ImageFilter;
        request.initialFolder = model::CurrentDir;
        request.fileName = model::MakeUniqueFileName(model::CurrentDir, "NewImage", "");
        const std::string chosen = chosenSaveName(request);
        if (chosen.empty()) throw Cancelled();
        // The dialog asked about the chosen name; a name that becomes a bitmap is asked about anew.
        const std::string name = view::SavedImageName(chosen);
        // An existing world file is enough to ask, even when there is no image of that name,
        // because the two belong together.
        if (name != chosen && (model::FileExists(name) || model::FileExists(model::GetWorldFilePath(name)))) {
            const platform::MessageResult answer = platform::dialogs().messageBox(
                name + " already exists.\r\nDo you want to replace it?", "Save Image Message Box ",
                platform::MessageButtons::YesNo, platform::MessageIcon::Question);
            if (answer != platform::MessageResult::Yes) throw Cancelled();
        }
        // Gets the name as chosen and returns the name really written, or an empty one on failure.
        // The log and the remembered folder use the returned name, since it can differ from the
        // choice.
        const std::string written = view::SaveMapImage(chosen, ProgramCaption);
        if (written.empty()) throw std::runtime_error("not saved");
        view::LogMessage("Save Image " + written);
        model::CurrentDir = model::GetFileDir(written);
        EditPicSetFocus();
    } catch (...) {
        // A failure can strike while drawing is aimed at the image, so output is turned back to
        // the screen and the canvas freed; otherwise the next redraw could miss the window. A mere
        // cancel passes through here as well.
        view::SetOutputTarget(view::OutputScreen, view::MapViewState.MapScale, 0, 0);
        view::FreeGrphCanvas();
        view::LogMessage(" *** Save Image has been canceled *** ");
    }
    view::UnlockLayerList();
}

void frmMap::mnuClose_Click() {
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    if (model::AnyLayerBusy()) {
        view::LogMessage(" *** Close Project has been canceled *** ");
        return;
    }
    // If the question about unsaved changes is not settled, the project stays open and nothing is
    // logged.
    if (!model::CloseProjectAsk()) return;
    // Logged before clearProj, while the project's name can still be read.
    view::LogMessage("Close Project " + projectTitle());
    clearProj();
    LayerListSetFocus();
}

} // namespace mainwindow
