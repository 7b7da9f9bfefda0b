// The selected features of every visible layer written into a new shapefile: the file asked for, made
// empty in a work slot with a table that unites the fields of the layers that have a selection,
// filled by the cut or copy operation, saved and closed again. The new file is not added to the map.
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
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/progress_panel_qt.h"

#include <cctype>
#include <stdexcept>

namespace mainwindow {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Closes the work slot's files, ends its busy mark and empties it.
void releaseWorkSlot(long w) {
    model::CloseShapeFiles(w);
    model::CloseDbf(w);
    model::SetLayerBusy(w, false, std::string());
    model::ClearLayerRecord(w);
}

} // namespace

void frmMap::SelectedToNewLayer(const std::string& typeName, bool cut, const SelectionTransfer& transfer) {
    if (model::LayerCount < 1) return;
    const long shapeType = NewLayerShapeType(upper(typeName));
    view::LockLayerList();
    long w = model::NoFreeTempLayer;
    try {
        platform::FileDialogRequest request;
        request.title = "Make New " + typeName + " Layer";
        request.defaultExt = "shp";
        request.filter = "Layer files (*.shp)|*.shp|All files (*.*)|*.*";
        request.filterIndex = 1;
        request.initialFolder = model::CurrentDir;
        request.fileName = model::MakeUniqueFileName(model::CurrentDir, typeName + "New", "shp");
        request.overwritePrompt = true;
        const platform::FileDialogResult chosen = showFDialog(true, request);
        if (!chosen.accepted) throw std::runtime_error("cancelled");
        if (!chosen.fileName().empty()) {
            const std::string path = model::ChangeFileExt(chosen.fileName(), "shp");
            model::CurrentDir = model::GetFileDir(path);
            // Making the file would replace the files of a loaded layer, the source layers' included.
            if (shapeType == 0 || model::IsLoadedLayerFile(path)) throw std::runtime_error("refused");
            w = model::GetFreeTempLayer();
            if (w == model::NoFreeTempLayer) throw std::runtime_error("no free work slot");
            model::SetLayerBusy(w, true, cut ? "Cut New Shape File" : "Copy New Shape File");
            model::CreateShapeFile(w, path, shapeType);
            if (model::ShpIOError != 0) throw std::runtime_error("shape file not made");
            model::CreateDbfFromStructure(w, path);
            if (model::DbfError != 0) throw std::runtime_error("table not made");
            model::CloseShapeFiles(w);
            model::CloseDbf(w);
            const std::string title = model::GetFileTitle(path);
            view::LogMessage("Make New " + typeName + " Layer " + title);
            model::OpenLayerFile(w, path);
            if (model::LayerLoadResult != 0) throw std::runtime_error("new file not opened");
            {
                view::ProgressPanelControls panel(ProgBar, txtFunc);
                transfer(w, &panel);
            }
            model::SaveShapeLayer(w, path);
            if (model::ShpIOError != 0) throw std::runtime_error("shapes not written");
            model::SaveDbf(w);
            if (model::DbfError != 0) throw std::runtime_error("table not written");
            releaseWorkSlot(w);
            w = model::NoFreeTempLayer;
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
    view::UnlockLayerList();
}

} // namespace mainwindow
