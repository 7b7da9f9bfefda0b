#include "analysis/find_by_location.h"

#include "analysis/selection_choices.h"
#include "analysis/spatial_mask.h"
#include "analysis/spatial_relations.h"
#include "analysis/spatial_walk.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "model/table_services.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"

#include <optional>
#include <string>
#include <vector>

namespace analysis {

namespace {

enum class Candidates { None, All, Selected, Unselected };

// Which features of A a run tests, by criteria and method. The pairs that could change nothing
// (inside the selection with add, outside it with clear) and unknown values have none.
Candidates candidatesOf(int criteria, int method) {
    switch (criteria) {
    case CriteriaAll:
        if (method == MethodNew || method == MethodAdd) return Candidates::All;
        if (method == MethodClear) return Candidates::Selected;
        break;
    case CriteriaInside:
        if (method == MethodNew || method == MethodClear) return Candidates::Selected;
        break;
    case CriteriaOutside:
        if (method == MethodNew || method == MethodAdd) return Candidates::Unselected;
        break;
    }
    return Candidates::None;
}

long featureCount(long layer) {
    return model::LayerTable[layer].Shape.FeatureCount;
}

// The relation's test with the feature whose mask is drawn second.
bool relationHolds(int relation, long layerA, long a, long layerB, long b, double tol) {
    switch (relation) {
    case RelIntersect:
    case RelNotIntersect:
        return FeatureIntersects(layerA, a, layerB, b, false, tol);
    case RelCompletelyInside:
        return FeatureCompletelyInside(layerA, a, layerB, b, false, tol);
    case RelCompletelyOutside:
        return FeaturePartlyInsideOrOn(layerA, a, layerB, b, false, tol);
    case RelInsideOrIntersect:
    case RelOutsideOrIntersect:
        return FeatureInsideOrOn(layerA, a, layerB, b, false, tol);
    case RelCompletelyContain:
        return FeatureCompletelyInside(layerB, b, layerA, a, false, tol);
    case RelContainOrIntersect:
        return FeaturePartlyInsideOrOn(layerB, b, layerA, a, false, tol);
    case RelOverlap:
        return FeatureOverlaps(layerA, a, layerB, b, false, tol);
    default:
        return false;
    }
}

bool isComplement(int relation) {
    return relation == RelNotIntersect || relation == RelCompletelyOutside ||
           relation == RelOutsideOrIntersect;
}

bool targetOuter(int relation) {
    return relation == RelCompletelyContain || relation == RelContainOrIntersect;
}

// The features 1..count that take part: all of them, or those whose selection bit is (not) set.
std::vector<long> featuresWhere(long layer, Candidates which) {
    std::vector<long> out;
    const long count = featureCount(layer);
    for (long f = 1; f <= count; ++f) {
        const bool take = which == Candidates::All ||
                          (which == Candidates::Selected && model::IsFeatureSelected(layer, f)) ||
                          (which == Candidates::Unselected && !model::IsFeatureSelected(layer, f));
        if (take) out.push_back(f);
    }
    return out;
}

} // namespace

bool IsDataTransferRelation(int relation) {
    return relation == RelIntersect || relation == RelCompletelyInside || relation == RelInsideOrIntersect ||
           relation == RelCompletelyContain || relation == RelContainOrIntersect || relation == RelOverlap;
}

void FindByLocation(long layerA, long layerB, int criteria, int method, int relation, bool allReference,
                    model::ProgressPanel* panel, double tol, int transfer) {
    if (!model::IsLayerSlot(layerA) || !model::IsLayerSlot(layerB)) return;
    const long A = layerA, B = layerB;
    const std::string nameA = model::LayerTable[A].Name;

    // Both marks end as they were found (free: the caller checked); one mark when A is B.
    model::LayerBusyGuard busyA(A, FindByLocationFunction, model::BusyEnd::Restore);
    std::optional<model::LayerBusyGuard> busyB;
    if (B != A) busyB.emplace(B, FindByLocationFunction, model::BusyEnd::Restore);

    model::ClearMarksLyr(A);
    std::optional<SpatialMaskRun> mask(std::in_place);
    model::ProgressReport progress(panel, false);
    progress.start(0, static_cast<int>(featureCount(B)), model::LayerTable[B].BusyFunction);

    const Candidates which = candidatesOf(criteria, method);
    const bool known = which != Candidates::None && relation >= RelIntersect && relation <= RelOverlap;
    bool transferred = false;
    model::FieldCopyCounts copyCounts;
    if (known) {
        const std::vector<long> candidates = featuresWhere(A, which);
        const std::vector<long> references =
            featuresWhere(B, allReference ? Candidates::All : Candidates::Selected);
        // On one layer a new selection from all features never pairs a feature with itself.
        const bool skipSelf = A == B && criteria == CriteriaAll && method == MethodNew;
        const bool copies = transfer != 0 && IsDataTransferRelation(relation);
        auto hit = [&](long a, long b) {
            model::MarkFeature(A, a);
            if (copies) {
                model::CopyAttrsByFieldName(B, b, A, a, &copyCounts);
                transferred = true;
            }
        };
        // One outer feature against the inner list: the outer feature's mask is drawn at the first
        // pair whose boxes meet (every relation answers False for the others, so an outer feature
        // far from every candidate costs no bitmap). A yield and a stop poll of the inner layer
        // follow every pair. True when the inner loop ended on a stop.
        const bool referenceOuter = !targetOuter(relation);
        const long innerLayer = referenceOuter ? A : B, outerLayer = referenceOuter ? B : A;
        auto against = [&](long outer, const std::vector<long>& inner) {
            bool drawn = false;
            for (const long k : inner) {
                if (skipSelf && k == outer) continue;
                const long a = referenceOuter ? k : outer, b = referenceOuter ? outer : k;
                const model::ShpFeature* fa = detail::storedFeature(A, a);
                const model::ShpFeature* fb = detail::storedFeature(B, b);
                if (fa && fb && detail::boxesMeet(*fa, *fb, tol)) {
                    if (!drawn) DrawSpatialMask(outerLayer, outer, tol);
                    drawn = true;
                    if (relationHolds(relation, A, a, B, b, tol)) hit(a, b);
                }
                platform::DoEvents();
                if (model::CheckLayerStop(innerLayer)) {
                    if (drawn) EndSpatialMask();
                    return true;
                }
            }
            if (drawn) EndSpatialMask();
            return false;
        };
        if (!referenceOuter && panel) panel->setProgressRange(0, static_cast<int>(featureCount(A)) + 1);
        long reached = 0;
        for (const long outer : referenceOuter ? references : candidates) {
            const bool stopped = against(outer, referenceOuter ? candidates : references);
            reached = outer;
            // A stop of the inner layer ends the run as well: every later inner loop would end at
            // its first pair with one more notice.
            if (stopped || model::IsLayerStopRequested(outerLayer)) break;
            progress.step(static_cast<int>(outer));
        }
        if (isComplement(relation)) {
            progress.step(static_cast<int>(reached));
            for (const long a : candidates)
                if (!model::IsFeatureDeleted(A, a)) model::ToggleMarkFeature(A, a);
        }
        // The merge runs after a stop too, with what was found so far.
        const long count = featureCount(A);
        switch (method) {
        case MethodNew:
            model::LayerTable[A].SelBits = model::LayerTable[A].MarkBits;
            model::ProjectModified = true;
            break;
        case MethodAdd:
            for (long a = 1; a <= count; ++a)
                if (model::IsFeatureMarked(A, a)) model::SelectFeature(A, a);
            break;
        case MethodClear:
            for (long a = 1; a <= count; ++a)
                if (model::IsFeatureMarked(A, a)) model::UnselectFeature(A, a);
            break;
        }
    }

    mask.reset();
    model::LogFieldCopyCounts(copyCounts, "Data Transfer", A);
    model::LayerTable[A].MarkBits.assign(1, 0);
    const long selected = model::CountSelectedFeatures(A);
    if (panel)
        panel->setStatusText(std::to_string(selected) +
                             " Features have been Selected Successfully in Layer " + nameA);
    progress.finish();
    busyB.reset();
    busyA.release();
    if (transferred) view::MainForm().RefIdentifyIfShown(A);

    // Printing and image saving switch the output away only within one command; a run meanwhile
    // leaves their view alone.
    if (model::IsLayerStopRequested(A) || !view::OutputIsScreen()) return;
    bool found = false;
    view::ZoomToSelection(A, found);
    view::RedrawToWindow();
}

long FindFeatureByLocation(long layerA, long layerB, long a, long firstB, int relation, bool allB,
                           double tol) {
    if (firstB < 1) firstB = 1;
    if (!model::IsLayerSlot(layerB)) return 0;
    const long A = layerA, B = layerB;
    // Called from a script that may itself hold the layer busy: the mark is put back, not cleared.
    model::LayerBusyGuard busy(B, FindByLocationFunction, model::BusyEnd::Restore);
    SpatialMaskRun mask;
    const long count = featureCount(B);
    auto takes = [&](long b) { return allB || model::IsFeatureSelected(B, b); };

    switch (relation) {
    case RelIntersect:
    case RelCompletelyInside:
    case RelInsideOrIntersect:
    case RelOverlap:
        for (long b = firstB; b <= count; ++b) {
            if (!takes(b)) continue;
            if ((relation == RelInsideOrIntersect || relation == RelOverlap) && A == B && b == a) continue;
            DrawSpatialMask(B, b, tol);
            const bool holds = relationHolds(relation, A, a, B, b, tol);
            platform::DoEvents();
            EndSpatialMask();
            if (holds) return b;
        }
        return 0;
    case RelCompletelyContain:
    case RelContainOrIntersect: {
        long result = 0;
        DrawSpatialMask(A, a, tol);
        for (long b = firstB; b <= count; ++b) {
            if (!takes(b)) continue;
            const bool holds = relationHolds(relation, A, a, B, b, tol);
            platform::DoEvents();
            if (holds) {
                result = b;
                break;
            }
        }
        EndSpatialMask();
        return result;
    }
    default:
        return 0;
    }
}

} // namespace analysis
