#include "model/layer_lifecycle.h"

#include "model/image_placement.h"

#include "model/busy_stop.h"
#include "model/content_witness.h"
#include "model/dbf_deletion_flags.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/layer_set_save.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/network_state.h"
#include "model/path_services.h"
#include "model/prj_writer.h"
#include "model/project_file.h"
#include "model/save_failure.h"
#include "model/selection_bits.h"
#include "model/set_stamps.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_reader.h"
#include "model/table_services.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace model {

namespace {

bool isUserLayer(long i) {
    return i >= 1 && i <= LayerCount && LayerTable.contains(i);
}

// Point and multipoint layers draw their symbols with a wider pen.
bool isPointLayerType(long t) {
    return t == 1 || t == 8 || t == 11 || t == 18 || t == 21 || t == 28;
}

bool layerHasUnsavedChanges(long i) {
    const LayerRecord& r = LayerTable[i];
    return ShapesChanged(r.Shape) || r.Table.TableModified || HasPendingPrj(i);
}

// The question before a layer goes (removed or reloaded). A Yes to saving goes on only when the
// save left nothing unsaved, so a failed save never loses the changes.
bool askBeforeLayerGoes(long i, const std::string& title) {
    if (!isUserLayer(i)) return false;
    const LayerRecord& r = LayerTable[i];
    if (!layerHasUnsavedChanges(i)) return true;
    HostAnswer a = userMessages().ask("  Would you like to save the changes in layer " + r.Name + " to " +
                                          GetFileTitle(r.Path) + " ?   " + "\r\n",
                                      title, HostButtons::YesNoCancel, HostAnswer::Yes);
    if (a == HostAnswer::Cancel) return false;
    if (a == HostAnswer::No) return true;
    SaveLayerIfModified(i);
    return !layerHasUnsavedChanges(i);
}

} // namespace

void closeLayerFiles(long i) {
    CloseShapeFiles(i);
    CloseDbf(i);
    CloseNetwork(i);
}

LayerFileKind LayerFileKindOf(const std::string& path, bool allowTmp) {
    const std::string ext = GetFileExt(path);
    if (ext == "shp" || (allowTmp && ext == "tmp")) return LayerFileKind::Shape;
    if (ext == "jpg" || ext == "gif" || ext == "bmp") return LayerFileKind::Image;
    if ((ext == "tif" || ext == "png") && imagePictures().imageCodecsStarted()) return LayerFileKind::Image;
    return LayerFileKind::None;
}

void AddLayerFromFile(const std::string& path) {
    LayerLoadResult = 0;
    ProjectModified = true;
    const LayerFileKind kind = LayerFileKindOf(path);
    if (kind == LayerFileKind::None) {
        // No layer file: nothing is appended, and the caller learns that nothing was added.
        LayerLoadResult = 1;
        return;
    }
    LayerCount += 1;
    ResizeLayerTable();
    const long n = LayerCount;
    InitLayerDefaults(n);
    // A new slot is no layer any tool has picked: a reference still naming it is stale.
    mapStateHooks().remapLayerReferences([n](long ref) { return ref >= n ? 0 : ref; });

    if (kind == LayerFileKind::Shape) {
        ClearSelectionLyr(n);
        LoadShapeLayer(n, path);
        if (LayerLoadResult == 0) {
            CheckGeographicExtent(n);
            LayerRecord& r = LayerTable[n];
            ActiveLayer = n;
            r.Name = GetFileTitle(path);
            if (isPointLayerType(r.Shape.WorkShapeType)) {
                r.ClassPenWidth[0] = 3;
                r.SelPenWidth = 3;
            }
        }
    } else {
        LoadImageLayer(n, path);
        if (LayerLoadResult == 0) {
            CheckGeographicExtent(n);
            LayerRecord& r = LayerTable[n];
            ActiveLayer = n;
            r.Name = GetFileTitle(path);
            r.ClassPenStyle[0] = 5; // invisible: the picture is drawn, not its footprint
            SetLyrEditForeColor(n, RgbToLong({0, 0, 255}));
            SetLyrEditFillColor(n, RgbToLong({255, 0, 0}));
            r.Selectable = false;
        }
    }

    if (LayerLoadResult != 0) {
        // Drop the slot again; whatever the failed load left open is closed first.
        closeLayerFiles(n);
        LayerCount -= 1;
        ResizeLayerTable();
    }
}

void OpenLayerFile(long i, const std::string& path) {
    LayerLoadResult = 0;
    if (!IsLayerSlot(i)) {
        LayerLoadResult = 1;
        return;
    }
    switch (LayerFileKindOf(path, true)) {
    case LayerFileKind::Shape:
        LoadShapeLayer(i, path);
        CheckGeographicExtent(i);
        break;
    case LayerFileKind::Image:
        LoadImageLayer(i, path);
        break;
    case LayerFileKind::None:
        return;
    }
    if (LayerLoadResult != 0) return;
    LayerTable[i].Name = GetFileTitle(path);
    if (i >= 1) {
        layerListMarks().DrawLayerLegendIcons(i);
        layerListMarks().MarkLayerModified(i);
    }
}

void LoadShapeLayer(long i, const std::string& path) {
    if (!IsLayerSlot(i)) {
        LayerLoadResult = 1;
        return;
    }
    const std::string file = path; // path may be the slot's own Path, which the open rewrites
    // The folder is opened once, here: the recovery, the read and every later save of the layer work in
    // it through this descriptor.
    const std::shared_ptr<const HeldFolder> folder = HeldFolder::OfFile(file);
    const FolderScope inFolder(folder);
    ClearShortestPath(i);
    CloseDbf(i);
    RecoverInterruptedSaves(file);
    // Stamped before the read too: a write another program makes while it runs is seen.
    const std::vector<FileStamp> beforeRead = ShapeSetStamps(file);
    // What proves the files unchanged at a save is taken from the bytes this read takes.
    ReadWitnesses reads;
    OpenShapeLayer(i, file);
    LayerRecord& r = LayerTable[i];
    // The features are now what the files hold, in the system their .prj declares.
    r.PendingPrj.clear();
    if (ShpIOError != 0) {
        r.LoadState = LayerNotLoaded;
        LayerLoadResult = ShpIOError;
        return;
    }
    if (r.Shape.WorkShapeType == ShapeTypeCode::RasterImage) {
        // A footprint file of image layers is no layer of its own.
        r.LoadState = LayerNotLoaded;
        LayerLoadResult = 2;
        return;
    }
    // What the files hold that the layer cannot show is said once, at open.
    if (const std::string unread = UnreadRecordsText(i); !unread.empty())
        LogMessage(" *** Layer " + GetFileTitle(file) + " : " + unread +
                   "; they are kept without shape and with their table rows as they are, and a save of "
                   "its shapes is refused *** ");
    OpenDbf(i, file);
    if (DbfError != 0) {
        if (r.Shape.WorkShapeType == ShapeTypeCode::MaskLayer)
            CreateDrawingDbf(i, file);
        else
            CreateDefaultDbf(i, file);
    } else if (r.Table.RecordCount != r.Shape.FeatureCount) {
        LogMessage(" *** Layer " + GetFileTitle(file) + " : its table has " +
                   std::to_string(r.Table.RecordCount) + " records for " +
                   std::to_string(r.Shape.FeatureCount) + " shapes *** ");
    }
    if (DbfError == 0) {
        if (const long hidden = HideFeaturesDeletedElsewhere(i); hidden > 0)
            LogMessage("Layer " + GetFileTitle(file) + " : " + std::to_string(hidden) +
                       " features whose table rows are marked deleted are held as deleted features");
        r.LoadState = LayerShapeLoaded;
        r.Folder = folder;
        StampLayerFilesReadSince(i, beforeRead, reads);
        InitTableUndo(i);
    } else {
        r.LoadState = LayerNotLoaded;
        LayerLoadResult = DbfError;
    }
}

void LoadImageLayer(long i, const std::string& path) {
    if (!IsLayerSlot(i)) {
        LayerLoadResult = 1;
        return;
    }
    const std::string file = path;
    const std::shared_ptr<const HeldFolder> folder = HeldFolder::OfFile(file);
    const FolderScope inFolder(folder);
    ClearShortestPath(i);
    CloseDbf(i);
    RecoverInterruptedSaves(file);
    LoadImagePicture(i, file);
    if (ImageIOOk == 0) {
        LayerTable[i].Folder = folder;
        StampLayerFiles(i);
    }
    InitTableUndo(i);
    LayerLoadResult = ImageIOOk;
}

void ReloadLayerByExt(long i) {
    if (!IsLayerSlot(i)) return;
    const std::string path = LayerTable[i].Path;
    switch (LayerFileKindOf(path)) {
    case LayerFileKind::Shape:
        LoadShapeLayer(i, path);
        // Projects older than 1.18 carry no coordinate settings worth trusting.
        if (ProjectVersion < 1.18) CheckGeographicExtent(i);
        break;
    case LayerFileKind::Image:
        LoadImageLayer(i, path);
        break;
    case LayerFileKind::None:
        break;
    }
}

void LoadProjectLayer(long i, long width, long height, double left, double top, double right, double bottom) {
    // A project is opened only while the map is drawn on the screen, so the saved picture size and
    // window change nothing of what is loaded.
    (void)width, (void)height, (void)left, (void)top, (void)right, (void)bottom;
    ReloadLayerByExt(i);
}

void CheckGeographicExtent(long i) {
    (void)i; // the extent is always that of the one layer in slot 1
    if (LayerCount != 1 || !LayerTable.contains(1)) return;
    const ShpFileHeader& h = LayerTable[1].Shape.ShpHeader;
    if (h.Xmin < -360 || h.Ymax > 180 || h.Xmax > 360 || h.Ymin < -180) {
        MapProjectionBytes settings = mapStateHooks().mapProjectionSettings();
        settings[0] = 1; // metres
        mapStateHooks().setMapProjectionSettings(settings);
    }
}

bool RemoveLayer(long i) {
    if (!isUserLayer(i)) return false;
    // A long function on this layer or a later one would find another layer under its index.
    for (long k = i; k <= LayerCount; ++k)
        if (CheckLayerBusy(k)) return false;
    ProjectModified = true;
    mapStateHooks().dropLayerUndoSteps(i);
    ClearShortestPath(i);
    closeLayerFiles(i);
    LayerCount -= 1;
    for (long k = i; k <= LayerCount; ++k)
        LayerTable[k] = std::move(LayerTable[k + 1]);
    mapStateHooks().layerRemoved(i);
    if (ActiveLayer == i) ActiveLayer = 0;
    ResizeLayerTable();
    return true;
}

long MovedLayerReference(long ref, long i, long j) {
    if (ref == i || ref == 0) return j;
    if (i < j && ref > i && ref <= j) return ref - 1;
    if (i > j && ref >= j && ref < i) return ref + 1;
    return ref;
}

long RemovedLayerReference(long ref, long i) {
    return ref == i ? 0 : ref > i ? ref - 1 : ref;
}

bool SwapLayers(long i, long j) {
    if (!isUserLayer(i) || !isUserLayer(j)) return false;
    for (long k = std::min(i, j); k <= std::max(i, j); ++k)
        if (CheckLayerBusy(k)) return false;
    try {
        ProjectModified = true;
        const long step = i <= j ? 1 : -1;
        LayerRecord moving = std::move(LayerTable[i]);
        for (long k = i; k != j; k += step)
            LayerTable[k] = std::move(LayerTable[k + step]);
        LayerTable[j] = std::move(moving);
        auto remap = [i, j](long ref) { return MovedLayerReference(ref, i, j); };
        ActiveLayer = remap(ActiveLayer);
        mapStateHooks().remapLayerReferences(remap);
    } catch (...) {
        return false;
    }
    return true;
}

namespace {

// The one save of a layer, for every caller. command: Layers > Save Layer and SAVE LAYER, which
// also write a set that lacks its .shx. Shapes, a table, a picture and a placement that did not
// change are not rewritten; what did change is written whole or not at all (layer_set_save.h),
// together with the image layer's picture and world file. A changed picture that its file cannot
// hold at its depth, colour table or tags is refused with the reason.
LayerSaveResult saveLayer(long i, bool command) {
    ClearSaveFailure();
    if (!isUserLayer(i)) return LayerSaveResult::Unchanged;
    const LayerRecord& r = LayerTable[i];
    // A slot whose files could not be read has nothing that could be written.
    if (r.LoadState == LayerNotLoaded) {
        if (command) NoteSaveFailure("The files of " + r.Name + " could not be read when it was opened");
        return command ? LayerSaveResult::Failed : LayerSaveResult::Unchanged;
    }
    LayerSetParts parts;
    parts.shapes = ShapesChanged(r.Shape) || (command && r.LoadState == LayerShapeLoaded &&
                                              !FileExists(findSiblingFile(r.Path, "shx")));
    parts.table = r.Table.TableModified;
    const bool image = r.Shape.WorkShapeType == ShapeTypeCode::RasterImage;
    parts.picture = image && r.Image.PictureModified;
    parts.worldFile = image && r.Image.HasWorldFile && !ImagePlacementStored(i);
    if (!parts.shapes && !parts.table && !parts.picture && !parts.worldFile && !HasPendingPrj(i))
        return LayerSaveResult::Unchanged;
    if (parts.picture) {
        const std::string refusal = imagePictures().pictureFileRefusesChange(r.Path);
        if (!refusal.empty()) {
            NoteSaveFailure(refusal);
            return LayerSaveResult::Failed;
        }
    }
    SetLayerStop(i, false);
    LayerBusyGuard busy(i, "Save Layer");
    LayerSetWritten written;
    if (!SaveLayerFileSet(i, parts, written)) return LayerSaveResult::Failed;
    // Edits that came back to what the files hold (a move by nothing, a vertex put back) leave every
    // file as it was: that is no save to report.
    if (!written.shapes && !written.table && !written.prj && !written.picture && !written.worldFile)
        return LayerSaveResult::Unchanged;
    return LayerSaveResult::Saved;
}

// Logs that the save of layer i was canceled, and why on a line of its own.
void logSaveCanceled(long i) {
    LogMessage(" *** Save Layer " + LayerTable[i].Name + " has been canceled *** ");
    const std::string reason = SaveFailureLine();
    if (!reason.empty()) LogMessage(reason);
}

} // namespace

LayerSaveResult SaveModifiedLayerFiles(long i) {
    return saveLayer(i, false);
}

bool SaveLayerIfModified(long i) {
    if (!isUserLayer(i)) return true;
    if (CheckLayerBusy(i)) {
        LogMessage(" *** Save Layer " + LayerTable[i].Name + " has been canceled *** ");
        return false;
    }
    switch (SaveModifiedLayerFiles(i)) {
    case LayerSaveResult::Unchanged:
        return true;
    case LayerSaveResult::Saved:
        LogMessage("Save Layer " + LayerTable[i].Name);
        return true;
    case LayerSaveResult::Failed:
        break;
    }
    // A save that did not reach the files is no save; no file changed.
    logSaveCanceled(i);
    return false;
}

void SaveLayerCmd(long i) {
    if (!isUserLayer(i)) return;
    if (CheckLayerBusy(i)) {
        LogMessage(" *** Save Layer " + LayerTable[i].Name + " has been canceled *** ");
        return;
    }
    switch (saveLayer(i, true)) {
    case LayerSaveResult::Unchanged:
        LogMessage(NoChangesToSaveLine(LayerTable[i].Name));
        return;
    case LayerSaveResult::Saved:
        LogMessage("Save Layer " + LayerTable[i].Name);
        return;
    case LayerSaveResult::Failed:
        logSaveCanceled(i);
        return;
    }
}

std::string NoChangesToSaveLine(const std::string& layerName) {
    return "Layer " + layerName + " has no changes to save";
}

bool RemoveLayerAsk(long i) {
    if (!isUserLayer(i)) return false;
    if (!layerHasUnsavedChanges(i)) {
        HostAnswer a = userMessages().ask("  Are you sure you would like to remove layer " +
                                              LayerTable[i].Name + " ?   " + "\r\n",
                                          " Remove layer Message Box ", HostButtons::YesNo, HostAnswer::Yes);
        return a == HostAnswer::Yes;
    }
    return askBeforeLayerGoes(i, " Remove layer Message Box ");
}

bool ReloadLayerAsk(long i) {
    return askBeforeLayerGoes(i, " Reload layer Message Box ");
}

bool AnyLayerModified() {
    for (long i = 1; i <= LayerCount; ++i)
        if (LayerTable.contains(i) && layerHasUnsavedChanges(i)) return true;
    return false;
}

std::string SaveChangesPhrase() {
    std::string layers;
    for (long i = 1; i <= LayerCount; ++i) {
        if (!LayerTable.contains(i) || !layerHasUnsavedChanges(i)) continue;
        const LayerRecord& r = LayerTable[i];
        layers +=
            std::string(layers.empty() ? "" : ",") + " in layer " + r.Name + " to " + GetFileTitle(r.Path);
    }
    const std::string project = ProjectPath.empty() ? "a new project" : ProjectPath;
    return layers + (layers.empty() ? "" : " and") + " to " + project;
}

bool CloseProjectAsk() {
    if (LayerCount == 0) return true;
    if (!ProjectModified && !AnyLayerModified()) return true;
    HostAnswer a =
        userMessages().ask("  Would you like to save the changes" + SaveChangesPhrase() + " ?   " + "\r\n",
                           " Close Project Message Box ", HostButtons::YesNoCancel, HostAnswer::Yes);
    if (a == HostAnswer::Cancel) return false;
    if (a == HostAnswer::No) return true;
    if (!ProjectPath.empty()) {
        SaveProject(ProjectPath);
        if (LayerLoadResult == 0) LogMessage("Save Project " + GetFileTitle(ProjectPath));
    } else {
        // The main window asks for a name; a cancelled dialog saves nothing and must not close.
        LayerLoadResult = 1;
        windowHooks().saveProjectAs();
    }
    // Close only when the project was written and every layer reached its files.
    return LayerLoadResult == 0 && !ProjectModified && !AnyLayerModified();
}

void CloseAllLayers() {
    for (long i = 1; i <= LayerCount; ++i)
        if (LayerTable.contains(i)) closeLayerFiles(i);
    LayerCount = 0;
    mapStateHooks().layersClosed();
    ProjectPath.clear();
    LayerTable.redim(FirstTempLayer, 0);
}

bool IsLoadedLayerFile(const std::string& path) {
    namespace fs = std::filesystem;
    for (long i = 1; i <= LayerCount; ++i) {
        const LayerRecord& r = LayerTable[i];
        if (r.LoadState == LayerNotLoaded || r.Path.empty()) continue;
        std::error_code ec;
        if (fs::equivalent(fs::path(r.Path), fs::path(path), ec) && !ec) return true;
        if (fs::path(r.Path).lexically_normal() == fs::path(path).lexically_normal()) return true;
    }
    return false;
}

} // namespace model
