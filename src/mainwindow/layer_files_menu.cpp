// The Layers menu's commands on the files of the selected layers: Save Layer, Save Layer As, Remove
// Layer, Reload Layer and Set Layer Data Source, and Zoom To Layer.
#include "mainwindow/frmMap.h"
#include "mainwindow/layer_save_as.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/project_file.h"
#include "platform/dialogs.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QAction>
#include <stdexcept>

namespace mainwindow {

namespace {

using model::LayerTable;

// The layer files and images the Save Layer As and Set Layer Data Source dialogs offer; the filter
// index of a layer's own file is GetLayerFileKind of its extension.
const char* const LayerFileFilter =
    "Layer files (*.shp)|*.shp|Bitmap files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|GIF files (*.gif)|*.gif|"
    "TIFF files (*.tif)|*.tif|PNG files (*.png)|*.png|All files (*.*)|*.*";

} // namespace

// Ties six menu items to member handlers through a name-to-method table, so another command here
// is one more row. Save, Remove, Reload, Set Data Source and Zoom each walk the layers selected in
// the list, while Save Layer As works on the active layer alone. The layer toolbar's Delete button
// looks up the same mnuRemoveLayer item, so it arrives at the same handler.
void frmMap::wireLayerFilesMenu() {
    const std::pair<const char*, void (frmMap::*)()> items[] = {
        {"mnuSaveLayer", &frmMap::mnuSaveLayer_Click},
        {"mnuSaveLayerAs", &frmMap::mnuSaveLayerAs_Click},
        {"mnuRemoveLayer", &frmMap::mnuRemoveLayer_Click},
        {"mnuReLoadLayer", &frmMap::mnuReLoadLayer_Click},
        {"mnuSetDataSource", &frmMap::mnuSetDataSource_Click},
        {"mnuZoomToLayer", &frmMap::mnuZoomToLayer_Click},
    };
    // The closure takes its own copy of the method pointer, because it outlives both the loop
    // variable and the local table.
    for (const auto& [name, handler] : items)
        wireCommand(menuItem(name), [this, h = handler] { (this->*h)(); });
}

// Leaves a name in FDialogFileName whatever the user does: the proposed name goes in first and is
// replaced only by an accepted, non-empty choice. After a cancelled dialog it therefore holds the
// proposal.
platform::FileDialogResult frmMap::showFDialog(bool save, const platform::FileDialogRequest& request) {
    FDialogFileName = request.fileName;
    platform::FileDialogResult result =
        save ? platform::dialogs().saveFile(request) : platform::dialogs().openFile(request);
    if (result.accepted && !result.fileNames.empty()) FDialogFileName = result.fileName();
    return result;
}

void frmMap::SaveLayerAsFile(long layer, const std::string& path) {
    // The namespace qualifier is needed: the bare name would find this member, which takes the
    // same arguments, and the call would recurse without end.
    mainwindow::SaveLayerAsFile(layer, path);
}

void frmMap::mnuSaveLayer_Click() {
    for (long i = 1; i <= model::LayerCount; ++i)
        if (LayerListSelected(i)) model::SaveLayerCmd(i);
}

void frmMap::mnuSaveLayerAs_Click() {
    const long active = model::ActiveLayer;
    if (active < 1 || active > model::LayerCount) return;
    if (model::CheckLayerBusy(active)) {
        view::LogMessage(" *** Save Layer As " + model::GetFileTitle(FDialogFileName) +
                         " has been canceled *** ");
        return;
    }
    model::SetLayerStop(active, false);
    // Locked only after the early returns above. From here both the normal path and the catch run
    // on to the single unlock at the end.
    view::LockLayerList();
    try {
        const std::string path = LayerTable[active].Path;
        platform::FileDialogRequest request;
        request.title = "Save Layer As";
        request.defaultExt = "shp";
        request.filter = LayerFileFilter;
        request.filterIndex = model::GetLayerFileKind(model::GetFileExt(path));
        request.initialFolder = model::GetFileDir(path);
        request.fileName = model::GetFileBaseName(path);
        request.overwritePrompt = true;
        const platform::FileDialogResult chosen = showFDialog(true, request);
        // A cancelled dialog takes the same exit as a failure, so both log the one notice and
        // still release the list.
        if (!chosen.accepted) throw std::runtime_error("cancelled");
        if (!chosen.fileName().empty()) {
            SaveLayerAsFile(active, chosen.fileName());
            model::ProjectModified = true;
        }
    } catch (...) {
        view::LogMessage(" *** Save Layer As has been canceled *** ");
    }
    view::UnlockLayerList();
}

// Removes the selected layers, each after its own question, and then makes sure a layer is active
// again. Nothing is removed while OpenToolWindowNames reports a window; the user is asked to close
// it first.
void frmMap::mnuRemoveLayer_Click() {
    view::LockLayerList();
    try {
        const std::string openWindows = OpenToolWindowNames();
        if (!openWindows.empty()) {
            platform::dialogs().messageBox("Please close " + openWindows + "menu(s) before deleting layer",
                                           "Close menu(s) Message Box", platform::MessageButtons::Ok);
        } else {
            bool removed = false;
            // From the last to the first, so that the indexes still to come do not shift.
            for (long i = model::LayerCount; i >= 1; --i) {
                // The selection is tested first, so the user is not asked about unselected layers.
                if (!LayerListSelected(i) || !model::RemoveLayerAsk(i)) continue;
                const long before = model::LayerCount;
                RemoveLayerAt(i, false);
                // A removal counts only if the number of layers fell, so a call that left the
                // layer in place causes no redraw.
                removed = removed || model::LayerCount < before;
            }
            if (removed) view::RedrawMap();
            if (model::LayerCount > 0) {
                int item = LayerList->SelectedIndex();
                // List rows and layer slots both count from 1. If five layers shrink to three and
                // the list reports row 0 or 5, row 3 is taken.
                if (item < 1 || item > model::LayerCount) item = static_cast<int>(model::LayerCount);
                model::ActiveLayer = item;
                LayerList->SetSelectedIndex(item);
                EditPicSetFocus();
            }
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuRemoveLayer_Click *** ");
    }
    view::UnlockLayerList();
}

void frmMap::mnuReLoadLayer_Click() {
    bool reloaded = false;
    try {
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!LayerListSelected(i)) continue;
            const std::string name = LayerTable[i].Name;
            // The busy test comes before the lock, so this continue leaves no lock behind; each
            // layer that gets past it is locked and unlocked within its own turn.
            if (model::CheckLayerBusy(i)) {
                view::LogMessage(" *** Reload Layer " + name + " has been canceled *** ");
                continue;
            }
            model::SetLayerStop(i, false);
            view::LockLayerList();
            if (model::ReloadLayerAsk(i)) {
                // The path is copied: the open rewrites the slot's own Path.
                const std::string path = LayerTable[i].Path;
                model::OpenLayerFile(i, path);
                ReloadEditFeatureWindow(i);
                RefIdentifyIfShown(i);
                view::LogMessage("Reload Layer " + name);
                reloaded = true;
            } else {
                view::LogMessage(" *** Reload Layer " + name + " has been canceled *** ");
            }
            view::UnlockLayerList();
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuReLoadLayer_Click *** ");
        view::UnlockLayerList();
    }
    // The tables and the map are refreshed once for the whole batch, also when an error ended the
    // loop after some layers had been reloaded.
    if (reloaded) {
        RefAllTableData();
        view::RedrawMap();
    }
    if (model::LayerCount > 0) EditPicSetFocus();
}

// Moves layer i to the file at path and returns true only if it loaded from there. The caller does
// the busy check, the user's confirmation and the list lock beforehand.
bool frmMap::setLayerSource(long i, const std::string& path) {
    const std::string name = LayerTable[i].Name;
    // Copied before the open, which changes the slot's Path; the fallback below needs the old
    // value.
    const std::string oldPath = LayerTable[i].Path;
    // A layer whose file is missing from the chosen folder, or does not load from there, stays on the
    // file it had: the layer would otherwise be left without its data.
    bool loaded = model::FileExists(path);
    if (loaded) {
        model::OpenLayerFile(i, path);
        loaded = model::LayerLoadResult == 0;
        // Reopening the old file does not touch loaded, which keeps the result of the first
        // attempt, so the change is still reported as canceled.
        if (!loaded) model::OpenLayerFile(i, oldPath);
    }
    if (!loaded) {
        view::LogMessage(" *** Set data Source Layer " + name + " has been canceled *** ");
        return false;
    }
    ReloadEditFeatureWindow(i);
    RefIdentifyIfShown(i);
    view::LogMessage("Set data Source Layer " + name);
    model::ProjectModified = true;
    return true;
}

void frmMap::mnuSetDataSource_Click() {
    bool sourceGiven = false;
    bool changed = false;
    try {
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!LayerListSelected(i)) continue;
            const std::string name = LayerTable[i].Name;
            if (model::CheckLayerBusy(i)) {
                view::LogMessage(" *** Set data Source Layer " + name + " has been canceled *** ");
                continue;
            }
            model::SetLayerStop(i, false);
            view::LockLayerList();
            if (!model::ReloadLayerAsk(i)) {
                view::LogMessage(" *** Set data Source Layer " + name + " has been canceled *** ");
            } else if (!sourceGiven) {
                // The first layer's file is chosen; the other layers follow into the same folder under
                // their own file names.
                const std::string path = LayerTable[i].Path;
                platform::FileDialogRequest request;
                request.title = "Set Layer " + model::GetFileTitle(path) +
                                (view::GetSelectedLayerCount() >= 2 ? " and Multi Layers " : "") +
                                " Data Source";
                request.defaultExt = "shp";
                request.filter = LayerFileFilter;
                request.filterIndex = model::GetLayerFileKind(model::GetFileExt(path));
                request.initialFolder = model::GetFileDir(path);
                request.fileName = model::GetFileTitle(path);
                request.fileMustExist = true;
                const platform::FileDialogResult chosen = showFDialog(false, request);
                // The dialog appears only until one file has been accepted, so cancelling here
                // ends the command before any layer has changed.
                if (!chosen.accepted || chosen.fileName().empty()) throw std::runtime_error("cancelled");
                model::CurrentDir = model::GetFileDir(chosen.fileName());
                // Set before the load is tried: even if this layer falls back to its old file, the
                // remaining ones use the chosen folder without another dialog.
                sourceGiven = true;
                changed = setLayerSource(i, chosen.fileName()) || changed;
            } else {
                // With roads.shp chosen in D:/new/, a layer at C:/old/rivers.shp is tried at
                // D:/new/rivers.shp. Nothing is put between the two parts, so CurrentDir must end
                // with its separator.
                const std::string path = model::CurrentDir + model::GetFileTitle(LayerTable[i].Path);
                // The call stands left of the || so that it runs even when an earlier layer has
                // already set changed.
                changed = setLayerSource(i, path) || changed;
            }
            view::UnlockLayerList();
        }
    } catch (...) {
        view::LogMessage(" *** Set Layer Data Source has been canceled *** ");
        view::UnlockLayerList();
    }
    if (changed) {
        RefAllTable();
        view::RedrawMap();
    }
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::mnuZoomToLayer_Click() {
    try {
        // Carried through the calls for all selected layers. Only ZoomToLayer can raise it to 1,
        // and without that the closing step and its redraw are skipped.
        int stage = 0;
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!LayerListSelected(i)) continue;
            view::ZoomToLayer(i, stage);
            view::LogMessage("Zoom to Layer " + LayerTable[i].Name);
        }
        if (stage == 1) {
            stage = 2;
            // Layer 0 is no list row: this one closing call, with stage 2, follows the per-layer
            // calls and comes before the redraw.
            view::ZoomToLayer(0, stage);
            view::RedrawToWindow();
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuZoomToLayer_Click *** ");
    }
    if (model::LayerCount > 0) EditPicSetFocus();
}

} // namespace mainwindow
