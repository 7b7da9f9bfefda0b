/*
 * Moves, copies, merges and splits the selected features of layers. The public functions check
 * their layers and then run a per-record step through progressWalk, and the "ToLayer" and "Active"
 * forms repeat that for the visible layers. Cut and copy share one worker, which flags extents as
 * pending; the "ToLayer" callers rebuild them afterwards. Events run between records, so a layer
 * can be closed during a walk, and the closing steps test the destination again before touching
 * it.
 */
#include "editing/selected_features.h"

#include "analysis/polygon_rings.h"
#include "editing/combine.h"
#include "editing/convert_feature.h"
#include "editing/selection_walks.h"
#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/extents.h"
#include "model/feature_copy.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

#include <string>
#include <vector>

namespace editing {

namespace {

// The family digit of a shape type (1 point, 3 line, 5 polygon, 8 multipoint) for the twelve codes
// that have one; 0 for the others.
long familyDigit(long type) {
    // The last digit is the family: 13 gives 3 and 25 gives 5. Without the test, 99 would give 9
    // and pass for a family.
    return model::IsFamilyShapeType(type) ? type % 10 : 0;
}

const std::string& nameOf(long layer) {
    return model::LayerTable[layer].Name;
}

// Does nothing for a layer closed during the walk or one whose extent was not flagged, so callers
// need not know whether anything was transferred.
void rebuildPendingExtent(long layer) {
    if (model::IsLayerSlot(layer) && model::LayerTable[layer].Shape.ExtentPending)
        model::RecalcLayerExtent(layer);
}

// Cut and copy share everything but the per-feature call and the layers whose extent is pending.
void transferSelected(long src, long dst, model::ProgressPanel* window, bool cut) {
    if (!isLoadedLayer(src) || !isLoadedLayer(dst)) return;
    const std::string sourceName = cut ? "Cut Selected Features" : "Copy Selected Features";
    // Set before the walk puts its own mark on src, so when src is dst the walk's mark ends first
    // and this guard then restores the earlier one.
    model::LayerBusyGuard destinationBusy(dst, "Past Features", model::BusyEnd::Restore);
    model::GrowFeatures(dst, model::CountSelectedFeatures(src));
    bool converted = false;
    std::vector<long> cutAway;
    progressWalk(
        src, window, sourceName, sourceName + " to " + nameOf(dst),
        [&](long i) {
            if (!model::IsFeatureSelected(src, i)) return;
            if (cut) {
                MoveFeatureToLayer(src, i, dst, -1, false, false, ConvertCopyAttributes, false);
                cutAway.push_back(i);
            } else {
                ConvertFeature(src, i, dst, -1, false, false, ConvertCopyAttributes, false);
            }
            converted = true;
        },
        [&] {
            // Runs for a copy too, with an empty list, since a copy leaves the source records as
            // they were.
            model::FeaturesRewrittenOutsideHistory(src, cutAway);
            if (!converted) return;
            // No slot test is needed for src: progressWalk skips this closing step when the source
            // layer is gone.
            if (cut) model::LayerTable[src].Shape.ExtentPending = true;
            if (model::IsLayerSlot(dst)) model::LayerTable[dst].Shape.ExtentPending = true;
        });
}

// A new row for feature f of dst (its last) holding src's row of feature r, copied by field name.
void appendRowLike(long src, long r, long dst, long f) {
    // Features count from 1 and table rows from 0, so feature 8 has row 7.
    model::AppendBlankRecord(dst, f - 1);
    model::CopyRecordByNames(src, r - 1, dst, f - 1, 0);
    model::LayerTable[dst].Shape.ShapesModified = true;
}

} // namespace

bool SameShapeFamily(long layerA, long layerB) {
    if (!model::IsLayerSlot(layerA) || !model::IsLayerSlot(layerB)) return false;
    const long a = model::LayerTable[layerA].Shape.WorkShapeType;
    const long b = model::LayerTable[layerB].Shape.WorkShapeType;
    // Types 5 and 15 match through digit 5. Types 99 and 100 both have digit 0, and the nonzero
    // test keeps them from matching each other.
    return a == b || (familyDigit(a) != 0 && familyDigit(a) == familyDigit(b));
}

void CutSelectedFeatures(long src, long dst, model::ProgressPanel* window) {
    transferSelected(src, dst, window, true);
}

void CopySelectedFeatures(long src, long dst, model::ProgressPanel* window) {
    transferSelected(src, dst, window, false);
}

void CutSelectedToLayer(long dst, model::ProgressPanel* window) {
    forEachVisibleLayer([&](long i) {
        if (i == dst) return;
        CutSelectedFeatures(i, dst, window);
        // Done inside the step, so a source layer gets its extent back even when a stop request
        // ends the walk after it.
        rebuildPendingExtent(i);
    });
    // Once for all sources, because each transfer only flags dst.
    rebuildPendingExtent(dst);
}

void CopySelectedToLayer(long dst, model::ProgressPanel* window) {
    forEachVisibleLayer([&](long i) { CopySelectedFeatures(i, dst, window); });
    rebuildPendingExtent(dst);
}

void CombineFeatureInto(long src, long r, long dst, long t) {
    if (!model::IsLayerSlot(src) || !model::IsLayerSlot(dst)) return;
    model::CopyPartsToFeature(src, r, dst, t);
    const model::LayerRecord& d = model::LayerTable[dst];
    // Tested after the parts are copied, when feature t exists. With 7 features and 7 rows, the
    // first call for t = 8 makes feature 8 and adds its row; the next finds 8 rows and adds none,
    // so the first feature's attributes stay.
    if (d.Table.TableLoaded && d.Table.RecordCount < t && t <= d.Shape.FeatureCount)
        appendRowLike(src, r, dst, t);
}

void CombineSelectedIntoParts(long src, long dst, model::ProgressPanel* window) {
    if (!isLoadedLayer(src) || !isLoadedLayer(dst) || !SameShapeFamily(src, dst)) return;
    const std::string name = "Combine Selected Features";
    model::LayerBusyGuard destinationBusy(dst, name, model::BusyEnd::Restore);
    // The new feature's number is fixed before the walk; the walk does not reach it.
    const long t = model::LayerTable[dst].Shape.FeatureCount + 1;
    bool made = false;
    progressWalk(
        src, window, name, name + " to " + nameOf(dst),
        [&](long i) {
            if (!model::IsFeatureSelected(src, i)) return;
            CombineFeatureInto(src, i, dst, t);
            made = true;
        },
        [&] {
            // The parts of all selected features are in by now, so one box calculation covers
            // them.
            if (made && model::IsLayerSlot(dst)) model::RecalcFeatureExtent(dst, t);
        });
}

void SeparateFeatureParts(long src, long r, long dst) {
    if (!model::IsLayerSlot(src) || !model::IsLayerSlot(dst)) return;
    const model::LayerShpState& s = model::LayerTable[src].Shape;
    if (r < 1 || r > s.FeatureCount) return;
    const model::ShpFeature& f = s.Features[static_cast<std::size_t>(r)];
    // A polygon's holes go along with the outer ring that holds them; every other part is alone.
    std::vector<std::vector<long>> groups;
    if (model::IsPolygonShapeType(f.ShapeType)) {
        // The groups are complete before the first append. When src is dst the appends change the
        // same feature store, and f is not read after this.
        groups = analysis::PolygonPartGroups(f);
    } else {
        for (long p = 0; p < f.NumParts; ++p)
            groups.push_back({p});
    }
    for (const std::vector<long>& group : groups) {
        // Read again for each group, since the previous one may have added a feature. The group's
        // first part makes feature before + 1 and the rest join it.
        const long before = model::LayerTable[dst].Shape.FeatureCount;
        model::CopyPartToFeature(src, r, group[0], dst, before + 1);
        // A row only for a feature that was made, so rows keep following features.
        if (model::LayerTable[dst].Shape.FeatureCount != before + 1) continue;
        for (std::size_t k = 1; k < group.size(); ++k)
            model::CopyPartToFeature(src, r, group[k], dst, before + 1);
        appendRowLike(src, r, dst, before + 1);
    }
}

void SeparateSelectedParts(long src, long dst, model::ProgressPanel* window) {
    if (!isLoadedLayer(src) || !isLoadedLayer(dst) || !SameShapeFamily(src, dst)) return;
    const std::string name = "Separate Selected Features";
    model::LayerBusyGuard destinationBusy(dst, name, model::BusyEnd::Restore);
    progressWalk(
        src, window, name, name,
        [&](long i) {
            // When src is dst, the new features lie past the count the walk took at its start, so
            // they are not split again.
            if (model::IsFeatureSelected(src, i)) SeparateFeatureParts(src, i, dst);
        },
        [] {});
}

void CombinePartsOfSelected(long layer, model::ProgressPanel* window) {
    if (!isLoadedLayer(layer)) return;
    // Built once before the walk and passed to each call, so it serves all the selected features
    // of the layer.
    OtherFeaturesVertices others(layer);
    progressWalk(
        layer, window, "Combine Parts of Selected Features",
        "Combine Parts of Selected Features in " + nameOf(layer),
        [&](long i) {
            if (model::IsFeatureSelected(layer, i)) CombineFeatureParts(layer, i, 0, others);
        },
        [] {});
}

void CombineSelIntoPartsActive(model::ProgressPanel* window) {
    // Source and destination are the same layer, so the merged feature is added after the
    // originals, which stay.
    forEachVisibleLayer([&](long i) { CombineSelectedIntoParts(i, i, window); });
}

void SeparatePartsActive(model::ProgressPanel* window) {
    forEachVisibleLayer([&](long i) { SeparateSelectedParts(i, i, window); });
}

void CombinePartsActive(model::ProgressPanel* window) {
    forEachVisibleLayer([&](long i) { CombinePartsOfSelected(i, window); });
}

} // namespace editing
