// Bringing files into the main window: documents opened by their extension (command line, drops,
// Add Layer), layers added from shapefiles and images, command files, other files handed to the
// desktop, projects opened into the window, and a layer taken out of the project.
#include "exchange/google_earth_link.h"
#include "mainwindow/command_language.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/image_placement.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/prj_reader.h"
#include "model/project_file.h"
#include "model/shapefile_reader.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/vb_runtime.h"
#include "platform/visible_text.h"
#include "view/drawing_pass.h"
#include "view/image_codecs.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/progress_panel_qt.h"
#include "view/view_window.h"

#include <QAction>

namespace mainwindow {

namespace {

constexpr int ZoomInTool = 2;

// A path handed over in double quotes loses them; quotes inside a path are part of its names.
std::string withoutQuotes(std::string path) {
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return path;
}

// The zoom-in tool chosen: view action, pressed button and canvas cursor agree.
void chooseZoomIn(frmMap& form) {
    view::MapViewState.ViewRecord.ViewAction = ZoomInTool;
    form.MapToolbarButtons[ZoomInTool]->setChecked(true);
    form.SetEditPicCursor(ZoomInTool);
}

std::string statusAtMapTopLeft() {
    const auto& w = view::MapViewState.MapWindowExtent;
    return view::StatusTextAtPoint(w.Left, w.Top);
}

// Why a file could not be added as a layer, for the log.
std::string AddLayerFailureReason(const std::string& path) {
    const std::string title = model::GetFileTitle(path);
    switch (model::LayerFileKindOf(path)) {
    case model::LayerFileKind::None:
        return title +
               " is no layer file (layers are shapefiles, .shp, and pictures, .jpg, .gif, .bmp, .tif, .png)";
    case model::LayerFileKind::Shape:
        if (!model::ShpOpenFailure.empty()) return title + " : " + model::ShpOpenFailure;
        return title + " : its table (.dbf) could not be read or made";
    case model::LayerFileKind::Image:
        if (!model::ImageOpenFailure.empty()) return title + " : " + model::ImageOpenFailure;
        break;
    }
    return title + " : the picture could not be read";
}

} // namespace

void frmMap::OpenDocument(const std::string& rawPath) {
    if (!rawPath.empty()) {
        const std::string path = withoutQuotes(rawPath);
        const std::string ext = model::GetFileExt(path);
        if (ext == "qvx") {
            if (model::CloseProjectAsk()) OpenProjectInMap(path);
        } else if (ext == "shp" || ext == "jpg" || ext == "gif" || ext == "bmp") {
            AddShape(path, false);
        } else if (ext == "dbf" || ext == "shx") {
            AddShape(model::ChangeFileExt(path, "shp"), false);
        } else if (ext == "tif" || ext == "png") {
            if (view::GdipStarted) AddShape(path, false);
        } else if (ext == "prj") {
            model::LoadPrjProjection(path);
        } else if (ext == "htm" || ext == "html" || ext == "asp" || ext == "jsp" || ext == "vbs" ||
                   ext == "js") {
            model::OpenUrl(path);
        } else if (ext == "lst") {
            RunLstFile(path);
        } else {
            OpenObjectFile(path);
        }
    }
    LayerList->update();
}

void frmMap::OpenObjectFile(const std::string& path) {
    // The desktop's associated program shows the file in a window of its own.
    if (platform::shell().openDocument(path))
        view::LogMessage("Open object " + path);
    else
        view::LogMessage(" *** Open object " + path + " has been canceled *** ");
}

void frmMap::RunLstFile(const std::string& path) {
    mainwindow::RunLstFile(path);
}

void frmMap::AddShape(const std::string& path, bool notEditable) {
    view::LockLayerList();
    try {
        const std::string openWindows = OpenToolWindowNames();
        if (!openWindows.empty()) {
            platform::dialogs().messageBox("Please close " + openWindows + "menu(s) before adding layer",
                                           "Close menu(s) Message Box", platform::MessageButtons::Ok);
        } else {
            model::CurrentDir = model::GetFileDir(path);
            // A save killed on a disk without hard links may have left the old file under its work
            // name only: the journal beside it puts the file back (as OPEN LAYER does) before the
            // layer is missed, whether it is named on the command line, dropped or chosen.
            if (!model::FileExists(path)) model::RecoverInterruptedSaves(path);
            if (model::FileExists(path)) addLayerFile(path, notEditable);
        }
    } catch (...) {
        view::LogMessage(" *** Add Layer " + model::GetFileTitle(path) + " has been canceled *** ");
    }
    view::UnlockLayerList();
}

void frmMap::addLayerFile(const std::string& path, bool notEditable) {
    const std::string title = model::GetFileTitle(path);
    // The same file twice would share its files, and Undo in one copy would act on the other.
    if (model::IsLoadedLayerFile(path)) {
        view::LogMessage(" *** Add Layer " + title + " has been canceled, the file is already loaded *** ");
        return;
    }
    model::AddLayerFromFile(path);
    if (model::LayerLoadResult == 2) {
        view::LogMessage(" *** Add Layer " + title +
                         " has been canceled, Please Open its Raster Image file Instead *** ");
        return;
    }
    if (model::LayerLoadResult != 0) {
        // Every failure says so, and why on a line of its own.
        view::LogMessage(" *** Add Layer " + title + " has been canceled *** ");
        view::LogMessage(" *** " + AddLayerFailureReason(path) + " *** ");
        return;
    }

    view::AddLayerListItem(model::LayerCount);
    if (model::LayerCount == 1) {
        SetLayerToolbarLoaded();
        view::MainForm().MapRefresh();
        chooseZoomIn(*this);
        EditPic->setEnabled(true);
        view::ZoomFullExtent();
        SetStatusBarText(statusAtMapTopLeft());
    } else {
        view::RedrawMap();
    }
    view::LogMessage("Add Layer " + title);
    ReDimTableWindows();
    const int count = LayerList->ItemCount();
    if (count > 0) {
        if (notEditable) model::LayerTable[count].Editable = false;
        LayerList->clearSelection();
        LayerList->SetSelectedIndex(count);
    }
}

void frmMap::OpenProjectInMap(const std::string& path) {
    if (!model::FileExists(path)) return;
    model::CurrentDir = model::GetFileDir(path);
    clearProj();
    SetLayerToolbarLoaded();
    auto& record = view::MapViewState.ViewRecord;
    view::ProgressPanelControls panel(ProgBar, txtFunc);
    model::OpenProject(path, EditPic->ScaleWidth(), EditPic->ScaleHeight(), record.TargetXMin,
                       record.TargetYMax, record.TargetXMax, record.TargetYMin, &panel);
    if (model::LayerLoadResult == 0) view::RebuildLayerList();
    if (LayerList->ItemCount() == 0) {
        // A project that did not load leaves the window as empty as clearProj made it.
        SetLayerToolbarEmpty();
        return;
    }
    view::ApplyViewAction();
    chooseZoomIn(*this);
    EditPic->setEnabled(true);
    const std::string title = model::GetFileTitle(path);
    setWindowTitle(
        QString::fromStdString(std::string(ProgramCaption) + " : " + platform::visibleText(title)));
    view::LogMessage("Open Project  " + title +
                     "   ->    Version : " + platform::FormatNumber(model::ProjectVersion, "0.000"));
    SetStatusBarText(statusAtMapTopLeft());
    EditPicSetFocus();
}

void frmMap::RemoveLayerAt(long layer, bool redraw) {
    if (layer < 1 || layer > model::LayerCount) return;
    const std::string name = model::LayerTable[layer].Name;
    if (model::CheckLayerBusy(layer)) {
        view::LogMessage(" *** Remove Layer " + name + " has been canceled *** ");
        return;
    }
    model::SetLayerStop(layer, false);
    view::LogMessage("Remove Layer " + name);
    if (!model::RemoveLayer(layer)) return;
    view::RefreshLayerListAfterRemove(layer);
    if (redraw) view::RedrawMap();
    if (model::LayerCount == 0) {
        SetStatusBarText(view::StatusTextAtPixel(0, 0));
        MapToolbarButtons[ZoomInTool]->setChecked(false);
        SetEditPicCursor(1);
        EditPic->setEnabled(false);
        setProjectCaption();
        // The GPS window closes here once it exists.
        unloadToolWindow("frmGPS");
        exchange::GESyncOff();
        SetLayerToolbarEmpty();
        LayerListSetFocus();
    }
}

} // namespace mainwindow
