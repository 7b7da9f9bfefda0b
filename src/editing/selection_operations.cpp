#include "editing/selection_operations.h"
#include "editing/selection_walks.h"

#include "editing/close_edges.h"
#include "model/binary_io.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_deletion_flags.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/save_failure.h"
#include "model/selection_bits.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_reader.h"
#include "platform/do_events.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"

#include <functional>
#include <vector>

namespace editing {

bool isLoadedLayer(long layer) {
    return model::IsLayerSlot(layer) && model::LayerTable[layer].LoadState != model::LayerNotLoaded;
}

void forEachVisibleLayer(const std::function<void(long)>& step) {
    for (long i = 1; i <= model::LayerCount; ++i) {
        if (!model::LayerTable.contains(i)) continue;
        const model::LayerRecord& r = model::LayerTable[i];
        if (!r.Visible || r.LoadState == model::LayerNotLoaded) continue;
        if (model::CheckLayerBusy(i)) continue;
        model::SetLayerStop(i, false);
        step(i);
        if (model::IsLayerStopRequested(i)) break;
    }
}

void progressWalk(long layer, model::ProgressPanel* window, const std::string& busyName,
                  const std::string& text, const std::function<void(long)>& step,
                  const std::function<void()>& closing) {
    model::LayerBusyGuard busy(layer, busyName);
    const long n = model::LayerTable[layer].Shape.FeatureCount;
    if (window) {
        window->setProgressRange(0, static_cast<int>(n + 1));
        window->setProgressValue(0);
        window->setStatusText(text);
        window->setProgressVisible(true);
    }
    long i = 1;
    for (; i <= n; ++i) {
        step(i);
        platform::DoEvents();
        if (model::CheckLayerStop(layer)) break;
        if (window) window->setProgressValue(static_cast<int>(i));
    }
    if (window) window->setProgressValue(static_cast<int>(i));
    // A layer closed meanwhile has nothing left to finish.
    if (model::IsLayerSlot(layer) && layer <= model::LayerCount) closing();
    if (window) window->setProgressVisible(false);
}

namespace {

// A record range walked from first to last, downwards when first > last, with a yield and a stop
// check after each record; the layer extent is rebuilt at the end.
void rangeWalk(long layer, long first, long last, const std::string& busyName,
               const std::function<void(long)>& step) {
    if (!isLoadedLayer(layer)) return;
    model::LayerBusyGuard busy(layer, busyName);
    const long direction = first <= last ? 1 : -1;
    for (long i = first;; i += direction) {
        step(i);
        platform::DoEvents();
        if (model::CheckLayerStop(layer) || i == last) break;
    }
    if (model::IsLayerSlot(layer)) model::RecalcLayerExtent(layer);
}

// ---- RemoveDeletedFeatures -------------------------------------------------------------------------

long undeletedCount(long layer) {
    long n = 0;
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r)
        if (model::IsFeatureKeptByPack(layer, r)) ++n;
    return n;
}

// Writes the .shx of a packed .shp: the .shp is read into a free temporary slot and saved again
// there, which writes both files complete.
bool writePackedIndex(const std::string& shp) {
    const long t = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(t)) return false;
    model::InitLayerDefaults(t);
    model::OpenShapeLayer(t, shp);
    bool ok = model::ShpIOError == 0;
    if (ok) {
        model::LayerTable[t].LoadState = model::LayerShapeLoaded;
        model::SaveShapeLayer(t, shp);
        ok = model::ShpIOError == 0;
    }
    model::ClearLayerRecord(t);
    return ok;
}

// What the packed save changes in memory before the table and index are written: given back when
// a later step fails.
struct LayerStateBeforePacking {
    std::vector<std::uint8_t> selBits;
    bool shapesModified;
    bool geometryEdited;
    long savedCount;
    bool projectModified;

    explicit LayerStateBeforePacking(const model::LayerRecord& r)
        : selBits(r.SelBits), shapesModified(r.Shape.ShapesModified), geometryEdited(r.Shape.GeometryEdited),
          savedCount(r.SavedCount), projectModified(model::ProjectModified) {}
    void restore(model::LayerRecord& r) const {
        r.SelBits = selBits;
        r.Shape.ShapesModified = shapesModified;
        r.Shape.GeometryEdited = geometryEdited;
        r.SavedCount = savedCount;
        model::ProjectModified = projectModified;
    }
};

// The packed set under a reserved name beside the layer's path, checked, then renamed over the
// layer's files. False (temporaries gone, the layer's files untouched) when any step failed.
bool writePackedFiles(long layer, const std::string& path) {
    model::LayerRecord& rec = model::LayerTable[layer];
    // Records the .shp holds that could not be read would be lost in the packed file.
    if (!model::ShapesMayBeWritten(layer)) {
        model::ShpIOError = 1;
        return false;
    }
    const LayerStateBeforePacking before(rec);
    const long count = undeletedCount(layer);
    model::TemporaryFileSet files;
    if (!model::ReserveTemporaryFileSet(model::GetFileDir(path), files)) {
        model::ShpIOError = 1;
        return false;
    }
    const std::string& temporary = files.shp;
    model::SaveShapeLayerPacked(layer, temporary);
    bool ok = model::ShpIOError == 0 && writePackedIndex(temporary);
    // The table is cleaned last: on success it reopens the layer's table from the new file (a
    // failed clean leaves the table as it was).
    bool tableMoved = false;
    if (ok) {
        model::CleanDbfFile(layer, temporary);
        ok = tableMoved = model::DbfError == 0;
    }
    ok = ok && model::FileSetComplete(temporary, count, count) && model::ReplaceLayerFileSet(path, files);
    files.discard();
    if (!ok) {
        // A table reopened from the new file goes back to the layer's own.
        if (tableMoved) {
            model::CloseDbf(layer);
            model::OpenDbf(layer, path);
        }
        before.restore(model::LayerTable[layer]);
        model::ShpIOError = 1;
    }
    return ok;
}

} // namespace

void ClearSelectionAllLyrs() {
    forEachVisibleLayer([](long i) {
        model::ClearSelectionLyr(i);
        model::ProjectModified = true;
    });
}

void InvertSelectionActive() {
    forEachVisibleLayer([](long i) { model::InvertSelectionLyr(i); });
}

void DeleteSelectedActive(model::ProgressPanel* window) {
    forEachVisibleLayer([window](long i) { DeleteSelectedWithProgress(i, window); });
}

void CloseEdgesSelActive(model::ProgressPanel* window) {
    forEachVisibleLayer([window](long i) { CloseEdgesSelected(i, window); });
}

void DeleteSelectedWithProgress(long layer, model::ProgressPanel* window) {
    if (!isLoadedLayer(layer)) return;
    const std::string name = "Delete Features in " + model::LayerTable[layer].Name;
    std::vector<long> deleted;
    progressWalk(
        layer, window, name, name,
        [&](long i) {
            if (!model::IsFeatureSelected(layer, i)) return;
            model::DeleteFeature(layer, i, false);
            deleted.push_back(i);
        },
        [&] {
            if (!deleted.empty()) model::RecalcLayerExtent(layer);
            model::FeaturesRewrittenOutsideHistory(layer, deleted);
        });
}

void CloseEdgesSelected(long layer, model::ProgressPanel* window) {
    if (!isLoadedLayer(layer)) return;
    const std::string name = "Close Edges in " + model::LayerTable[layer].Name;
    bool changed = false;
    std::vector<long> closed;
    progressWalk(
        layer, window, name, name,
        [&](long i) {
            if (!model::IsFeatureSelected(layer, i)) return;
            bool changedHere = false;
            CloseFeatureEdges(layer, i, changedHere);
            if (!changedHere) return;
            changed = true;
            closed.push_back(i);
        },
        [&] {
            model::FeaturesRewrittenOutsideHistory(layer, closed);
            if (!changed) return;
            model::LayerTable[layer].Shape.ShapesModified = true;
            view::MarkLayerModified(layer);
        });
}

void ValidateLayerBounds(long layer, model::ProgressPanel* window) {
    if (!isLoadedLayer(layer)) return;
    progressWalk(
        layer, window, "Validate Layer boundaries",
        "Validate Layer boundaries to " + model::LayerTable[layer].Name,
        [layer](long i) { model::RecalcFeatureExtent(layer, i); },
        [layer] { model::RecalcLayerExtent(layer); });
}

void RemoveDeletedFeatures(long layer) {
    if (!isLoadedLayer(layer)) return;
    model::LayerBusyGuard busy(layer, "Remove Deleted Features");
    // The layer's own path: OpenLayerFile below rewrites the record it lives in.
    const std::string path = model::LayerTable[layer].Path;
    const std::string name = model::LayerTable[layer].Name;
    model::ClearSaveFailure();
    if (writePackedFiles(layer, path)) {
        model::OpenLayerFile(layer, path);
        model::SaveShapeLayer(layer, path);
        model::CurrentDir = model::GetFileDir(path);
        model::LogMessage("Remove Deleted Features in Layer " + name);
        view::MainForm().ReloadEditFeatureWindow(layer);
        view::MainForm().RefIdentifyIfShown(layer);
    } else {
        model::LogMessage(" *** Remove Deleted Features in Layer " + name + " has been canceled *** ");
        // Why, as a save says it (another program's write, a lock, a folder that refuses the file).
        if (const std::string reason = model::SaveFailureLine(); !reason.empty()) model::LogMessage(reason);
        // The edits still pending show as such again (the packed save had marked the layer saved).
        view::MarkLayerModified(layer);
    }
    busy.release();
    view::MapViewState.EditTarget.Kind = 0;
}

void DeleteFeatureRange(long layer, long first, long last) {
    rangeWalk(layer, first, last, "Delete Features",
              [layer](long i) { model::DeleteFeature(layer, i, false); });
}

void DeleteSelectedLyr(long layer, long first, long last) {
    rangeWalk(layer, first, last, "Delete Features", [layer](long i) {
        if (model::IsFeatureSelected(layer, i)) model::DeleteFeature(layer, i, false);
    });
}

void UndeleteSelected(long layer, long first, long last) {
    rangeWalk(layer, first, last, "UnDelete Features", [layer](long i) {
        if (model::IsFeatureDeleted(layer, i)) model::UndeleteFeature(layer, i, false);
    });
}

} // namespace editing
