#include "mainwindow/layer_save_as.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/file_services.h"
#include "model/image_placement.h"
#include "model/layer_lifecycle.h"
#include "model/layer_set_save.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/prj_writer.h"
#include "model/save_failure.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shape_types.h"
#include "platform/vb_runtime.h"
#include "view/image_layers.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <filesystem>
#include <stdexcept>

namespace mainwindow {

namespace {

using model::LayerTable;

// The data set a path belongs to: folder and file name without its extension, in upper case, as
// layers are compared by path. "roads.shp" and "ROADS.dbf" are the same data set.
std::string dataSetKey(const std::string& path) {
    return platform::upperAscii(model::ChangeFileExt(path, ""));
}

// True when the files a and b of two sets are one file on the disk (one reached through a link).
bool sameFileOnDisk(const std::string& a, const std::string& b) {
    std::error_code ec;
    return model::FileExists(a) && model::FileExists(b) && std::filesystem::equivalent(a, b, ec) && !ec;
}

// The loaded layer whose files a save under path would write over: another layer's set by name,
// or any layer's files (layer i's own too) reached under another name, through a link; 0 when none.
long layerWrittenOver(long i, const std::string& path) {
    const std::string key = dataSetKey(path);
    for (long j = 1; j <= model::LayerCount; ++j) {
        if (!LayerTable.contains(j)) continue;
        const model::LayerRecord& r = LayerTable[j];
        if (r.LoadState == model::LayerNotLoaded) continue;
        if (j != i && dataSetKey(r.Path) == key) return j;
        if (j == i && dataSetKey(r.Path) == key) continue; // its own name: its own files, as asked
        for (const char* ext : {"shp", "shx", "dbf"})
            if (sameFileOnDisk(model::findSiblingFile(path, ext), model::findSiblingFile(r.Path, ext)))
                return j;
        if (sameFileOnDisk(path, r.Path)) return j;
    }
    return 0;
}

void logRefusal(const std::string& path) {
    view::LogMessage(" *** Save Layer As " + path + " has been canceled *** ");
}

} // namespace

void SaveLayerAsFile(long i, const std::string& path) {
    if (i < 1 || i > model::LayerCount) return;
    if (model::CheckLayerBusy(i)) {
        logRefusal(path);
        return;
    }
    model::SetLayerStop(i, false);
    if (path.empty()) return;
    if (const long other = layerWrittenOver(i, path)) {
        logRefusal(path);
        view::LogMessage(" *** " + path + " names the files of the loaded layer " + LayerTable[other].Name +
                         " (" + LayerTable[other].Path +
                         "); they are not written over while it is open *** ");
        return;
    }
    model::ClearSaveFailure();
    const std::string name = LayerTable[i].Name;
    {
        model::LayerBusyGuard busy(i, "Save as Layer");
        std::string reopen = path;
        try {
            if (LayerTable[i].Shape.ShpHeader.ShapeType != model::ShapeTypeCode::RasterImage) {
                // The .shp, .shx and .dbf go in place together, never over the layer's own files;
                // reopening from files that were not written would lose the layer's features.
                if (!model::SaveLayerFileSetAs(i, path)) throw std::runtime_error("layer not written");
                // The copy declares what the layer holds: its .prj and .cpg, or the system it was
                // converted into; nothing of a set it replaced stays beside it.
                const std::string written = model::SaveAsTarget(i, path, "shp");
                model::ReplaceSideFiles(LayerTable[i].Path, written);
                if (!model::WritePendingPrj(i, written))
                    view::LogMessage(" *** The coordinate system of Layer " + name +
                                     " could not be written to " +
                                     model::GetFileTitle(model::ChangeFileExt(written, "prj")) + " *** ");
                reopen = written;
            } else {
                reopen = view::SaveImageLayerAs(i, path);
                if (model::ImageIOOk != 0) throw std::runtime_error("image not written");
            }
            model::OpenLayerFile(i, reopen);
            model::CurrentDir = model::GetFileDir(path);
            view::LogMessage("Save Layer " + name + " As " + model::GetFileTitle(path));
        } catch (...) {
            view::LogMessage(" *** Save Layer As has been canceled *** ");
            if (const std::string reason = model::SaveFailureLine(); !reason.empty())
                view::LogMessage(reason);
            return;
        }
    }
    view::MainForm().RefAllPro();
    view::MainForm().RefAllTableData();
    view::RedrawMap();
    if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
}

} // namespace mainwindow
