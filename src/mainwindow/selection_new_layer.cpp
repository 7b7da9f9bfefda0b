// The selected features of every visible layer written into a new shapefile: the file asked for, made
// empty in a work slot with a table that unites the fields of the layers that have a selection,
// filled by the cut or copy operation, saved and closed again. The new file is not added to the map.
#include "editing/selected_features.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_writer.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/progress_panel_qt.h"
#include "view/save_file_dialog.h"

#include <QAction>

#include <stdexcept>

namespace mainwindow {

namespace {

// The New Layer items of the cut and copy submenus: item suffix, the type word handed on, and the
// word of the busy refusal.
struct NewLayerTarget {
    const char* suffix;
    const char* typeName;
    const char* refusal;
};

// In each row the suffix and the type word are the same, while the refusal word is a separate
// spelling for the busy message. For PolygonM the cut item is looked up as
// mnuCutToNewLayerPolygonM, the shape type is found from POLYGONM, and a busy refusal reads "New
// Polygone M Layer".
constexpr NewLayerTarget NewLayerTargets[] = {
    {"Point", "Point", "Point"},
    {"Polyline", "Polyline", "Polyline"},
    {"Polygon", "Polygon", "Polygone"},
    {"MultiPoints", "MultiPoints", "MultiPoints"},
    {"PointM", "PointM", "Point M"},
    {"PolylineM", "PolylineM", "Polyline M"},
    {"PolygonM", "PolygonM", "Polygone M"},
    {"MultiPointsM", "MultiPointsM", "MultiPoints M"},
    {"PointMZ", "PointMZ", "Point M Z"},
    {"PolylineMZ", "PolylineMZ", "Polyline M Z"},
    {"PolygonMZ", "PolygonMZ", "Polygone M Z"},
    {"MultiPointsMZ", "MultiPointsMZ", "MultiPoints M Z"},
};

// Closes the work slot's files, ends its busy mark and empties it.
void releaseWorkSlot(long w) {
    // Reached both after a finished save and from the catch block, where the files may already be
    // closed or may not have been made. The record is cleared last, once the files and the busy
    // mark are done with.
    model::CloseShapeFiles(w);
    model::CloseDbf(w);
    model::SetLayerBusy(w, false, std::string());
    model::ClearLayerRecord(w);
}

} // namespace

void frmMap::wireSelectionToNewLayer() {
    for (const bool cut : {true, false}) {
        const std::string prefix = cut ? "mnuCutToNewLayer" : "mnuCopyToNewLayer";
        // The submenu runs no command of its own, so it does not go through wireCommand: it is
        // marked as wired here and takes the enabled state already requested for it.
        if (QAction* submenu = menuItem(QString::fromStdString(prefix))) {
            submenu->setProperty("wired", true);
            setCommandEnabled(submenu, commandRequested(submenu));
        }
        for (const NewLayerTarget& t : NewLayerTargets) {
            QAction* item = menuItem(QString::fromStdString(prefix + t.suffix));
            if (!item) continue;
            // The lambda runs long after both loops have ended, so it holds its own copies of cut
            // and t.
            wireCommand(item, [this, cut, t] {
                // The busy test stands here and not in SelectedToNewLayer, so a direct call to the
                // cut or copy method runs without it.
                if (model::AnyLayerBusy()) {
                    view::LogMessage(std::string(" *** ") + (cut ? "Cutting" : "Copying") +
                                     " Selected Features to New " + t.refusal +
                                     " Layer has been canceled *** ");
                    return;
                }
                if (cut)
                    CutSelectedToNewLayer(t.typeName);
                else
                    CopySelectedToNewLayer(t.typeName);
            });
        }
    }
}

void frmMap::CutSelectedToNewLayer(const std::string& typeName) {
    SelectedToNewLayer(typeName, true,
                       [](long w, model::ProgressPanel* panel) { editing::CutSelectedToLayer(w, panel); });
}

void frmMap::CopySelectedToNewLayer(const std::string& typeName) {
    SelectedToNewLayer(typeName, false,
                       [](long w, model::ProgressPanel* panel) { editing::CopySelectedToLayer(w, panel); });
}

// Cut and copy share this whole sequence and differ only in the transfer callback and the wording.
// Each failure after the lock is thrown, so that the one catch block logs the cancellation and
// releases the slot; the thrown texts themselves are not shown.
void frmMap::SelectedToNewLayer(const std::string& typeName, bool cut, const SelectionTransfer& transfer) {
    if (model::LayerCount < 1) return;
    const long shapeType = NewLayerShapeType(platform::upperAscii(typeName));
    view::LockLayerList();
    // Also tells the catch block whether a slot is held: this value means there is nothing to
    // release.
    long w = model::NoFreeTempLayer;
    try {
        const platform::FileDialogResult chosen =
            showFDialog(true, view::NewShapeFileRequest("Make New " + typeName + " Layer", typeName + "New"));
        if (!chosen.accepted) throw std::runtime_error("cancelled");
        // An accepted dialog with an empty name does nothing and logs nothing; a cancelled one
        // logs the cancellation.
        if (!chosen.fileName().empty()) {
            const std::string path = model::ChangeFileExt(chosen.fileName(), "shp");
            model::CurrentDir = model::GetFileDir(path);
            // Making the file would replace the files of a loaded layer, the source layers' included.
            if (shapeType == 0 || model::IsLoadedLayerFile(path)) throw std::runtime_error("refused");
            w = model::GetFreeTempLayer();
            if (w == model::NoFreeTempLayer) throw std::runtime_error("no free work slot");
            model::SetLayerBusy(w, true, cut ? "Cut New Shape File" : "Copy New Shape File");
            model::CreateShapeFile(w, path, shapeType);
            // The file calls report failure through global results, so each one is tested before a
            // later call can overwrite it.
            if (model::ShpIOError != 0) throw std::runtime_error("shape file not made");
            model::CreateDbfFromStructure(w, path);
            if (model::DbfError != 0) throw std::runtime_error("table not made");
            // The empty files are closed and then opened again as a layer in the same slot, which
            // is what the transfer fills.
            model::CloseShapeFiles(w);
            model::CloseDbf(w);
            const std::string title = model::GetFileTitle(path);
            view::LogMessage("Make New " + typeName + " Layer " + title);
            model::OpenLayerFile(w, path);
            if (model::LayerLoadResult != 0) throw std::runtime_error("new file not opened");
            {
                // The inner block ends the panel's life before saving starts.
                view::ProgressPanelControls panel(ProgBar, txtFunc);
                transfer(w, &panel);
            }
            model::SaveShapeLayer(w, path);
            if (model::ShpIOError != 0) throw std::runtime_error("shapes not written");
            model::SaveDbf(w);
            if (model::DbfError != 0) throw std::runtime_error("table not written");
            releaseWorkSlot(w);
            // The slot is already given back, so an exception from the refresh below must not
            // release it a second time.
            w = model::NoFreeTempLayer;
            // The file is saved and closed by now; a stop request only withholds the success
            // message.
            if (!model::AnyLayerStopRequested())
                view::LogMessage(std::string(cut ? "Cut" : "Copy") +
                                 " Selected Features in all Visible layers to New " + typeName + " Layer " +
                                 title);
            RefAllTableData();
            view::RedrawMap();
            EditPicSetFocus();
        }
    } catch (...) {
        view::LogMessage(std::string(" *** ") + (cut ? "Cutting" : "Copying") + " Selected Features to New " +
                         typeName + " Layer has been canceled *** ");
        if (w != model::NoFreeTempLayer) releaseWorkSlot(w);
    }
    // Reached after success and failure alike, since the catch block swallows the exception; the
    // early return above comes before the lock.
    view::UnlockLayerList();
}

} // namespace mainwindow
