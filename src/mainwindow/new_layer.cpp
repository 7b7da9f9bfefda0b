// New empty layers: the New Layer entries of the Layers menu ask for a file name and add the new
// layer; MakeNewShapeFile (also the command MAKE LAYER) writes the empty shapefile of a type word.
#include "mainwindow/command_language.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/save_failure.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_writer.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"
#include "view/save_file_dialog.h"

#include <QAction>
#include <filesystem>
#include <stdexcept>

namespace mainwindow {

namespace {

struct NewLayerEntry {
    const char* item;
    const char* typeName;
};

// The New Layer entries and the type word each hands on.
constexpr NewLayerEntry NewLayerEntries[] = {
    {"mnuNewPointLayer", "Point"},         {"mnuNewPolylineLayer", "Polyline"},
    {"mnuNewPolygonLayer", "Polygon"},     {"mnuNewMultiPointsLayer", "MultiPoints"},
    {"mnuNewPointMLayer", "PointM"},       {"mnuNewPolylineMLayer", "PolylineM"},
    {"mnuNewPolygonMLayer", "PolygonM"},   {"mnuNewMultiPointsMLayer", "MultiPointsM"},
    {"mnuNewPointMZLayer", "PointMZ"},     {"mnuNewPolylineMZLayer", "PolylineMZ"},
    {"mnuNewPolygonMZLayer", "PolygonMZ"}, {"mnuNewMultiPointsMZLayer", "MultiPointsMZ"},
    {"mnuMaskLayerLayout", "MaskLayout"},
};

} // namespace

long NewLayerShapeType(const std::string& keyword) {
    static const std::pair<const char*, long> codes[] = {
        {"POINT", 1},        {"POLYLINE", 3},    {"POLYGON", 5},    {"MULTIPOINTS", 8},
        {"POINTM", 21},      {"POLYLINEM", 23},  {"POLYGONM", 25},  {"MULTIPOINTSM", 28},
        {"POINTMZ", 11},     {"POLYLINEMZ", 13}, {"POLYGONMZ", 15}, {"MULTIPOINTSMZ", 18},
        {"MASKLAYOUT", 100},
    };
    for (const auto& [word, code] : codes)
        if (keyword == word) return code;
    return 0;
}

void frmMap::wireNewLayerMenu() {
    if (QAction* submenu = menuItem("mnuNewLayer")) {
        submenu->setProperty("wired", true);
        setCommandEnabled(submenu, true);
    }
    for (const NewLayerEntry& e : NewLayerEntries)
        if (QAction* a = menuItem(e.item)) {
            wireCommand(a, [this, type = std::string(e.typeName)] { NewLayerDialog(type); });
            setCommandEnabled(a, true);
        }
}

void frmMap::MakeNewShapeFile(const std::string& typeWord, std::string& path) {
    makeNewShapeFile(typeWord, path);
}

bool frmMap::makeNewShapeFile(const std::string& typeWord, std::string& path) {
    const std::string keyword = platform::upperAscii(typeWord);
    const std::string cancelLine = " *** Making New " + keyword + " Layer has been canceled *** ";
    const std::string given = path;
    path = model::ChangeFileExt(path, "shp");
    // A word that names no layer type makes nothing, and must not be reported as made.
    if (NewLayerShapeType(keyword) == 0) {
        view::LogMessage(" *** Making New " + keyword + " Layer has been canceled, " + keyword +
                         " is no layer type *** ");
        return false;
    }
    model::CurrentDir = model::GetFileDir(path);
    // A loaded layer's files stay: replacing them would pull them from under the open layer.
    if (FindLayerByPath(path) >= 0) {
        view::LogMessage(cancelLine);
        return false;
    }
    // A name the user did not choose (the extension changed) is replaced only when confirmed.
    if (model::ChangeFileExt(given, "shp") != given && model::FileExists(path) &&
        platform::dialogs().messageBox("The file " + path + " exists. Do you want to replace it?",
                                       "Make New " + keyword + " Layer", platform::MessageButtons::YesNo,
                                       platform::MessageIcon::Question) != platform::MessageResult::Yes) {
        view::LogMessage(cancelLine);
        return false;
    }
    const long t = model::GetFreeTempLayer();
    if (t == model::NoFreeTempLayer) {
        view::LogMessage(cancelLine);
        return false;
    }
    model::SetLayerBusy(t, true, "Make New Shape File");
    bool ok = true;
    try {
        if (const long code = NewLayerShapeType(keyword)) {
            model::CreateShapeFile(t, path, code);
            if (model::ShpIOError != 0) throw std::runtime_error("cannot write");
        }
    } catch (...) {
        ok = false;
    }
    model::CloseShapeFiles(t);
    // A shapefile needs its index: the empty index is the same 100-byte header (file length 50
    // words) as the header-only .shp. It is written as every file is, a work file renamed into place
    // (never a copy onto the name, which would write through whatever somebody put there meanwhile).
    if (ok && NewLayerShapeType(keyword) != 0) {
        model::BinaryReader shp;
        std::string header;
        if (shp.open(path)) header = shp.bytes(100);
        model::BinaryWriter shx;
        model::ClearSaveFailure();
        ok = header.size() == 100 && shx.open(model::ChangeFileExt(path, "shx"));
        if (ok) {
            shx.write(header.data(), header.size());
            ok = shx.commit();
        }
        if (!ok) {
            if (const std::string why = model::SaveFailureLine(); !why.empty()) view::LogMessage(why);
            // Half a set is not left behind.
            model::DeleteFileIfExists(path);
        }
    }
    // The table belongs to the set as well: other programs meet the layer whole, with its ID field
    // (a mask layout with its layout fields), before this program ever opens it.
    if (ok) {
        if (NewLayerShapeType(keyword) == model::ShapeTypeCode::MaskLayer)
            model::CreateDrawingDbf(t, path);
        else
            model::CreateDefaultDbf(t, path);
        ok = model::DbfError == 0;
        model::CloseDbf(t);
        if (!ok) {
            // Neither half of a set is left behind: the .shp and .shx made above go again.
            model::DeleteFileIfExists(path);
            model::DeleteFileIfExists(model::ChangeFileExt(path, "shx"));
        }
    }
    model::SetLayerBusy(t, false, std::string());
    model::ClearLayerRecord(t);
    if (!ok) {
        view::LogMessage(cancelLine);
        return false;
    }
    view::LogMessage("Make New " + keyword + " Layer " + model::GetFileTitle(path));
    return true;
}

void frmMap::NewLayerDialog(const std::string& typeName) {
    view::LockLayerList();
    try {
        const std::string openWindows = OpenToolWindowNames();
        if (!openWindows.empty()) {
            platform::dialogs().messageBox("Please close " + openWindows + "menu(s) before making New layer",
                                           "Close menu(s) Message Box", platform::MessageButtons::Ok);
        } else {
            const platform::FileDialogResult chosen = platform::dialogs().saveFile(
                view::NewShapeFileRequest("Make New " + typeName + " Layer", "New" + typeName));
            if (!chosen.accepted) throw std::runtime_error("cancelled");
            std::string path = chosen.fileName();
            if (!path.empty()) {
                path = model::ChangeFileExt(path, "shp");
                if (makeNewShapeFile(typeName, path)) AddShape(path, false);
                if (model::LayerCount > 0) EditPicSetFocus();
            }
        }
    } catch (...) {
        view::LogMessage(" *** Making New " + typeName + " Layer has been canceled *** ");
    }
    view::UnlockLayerList();
}

} // namespace mainwindow
