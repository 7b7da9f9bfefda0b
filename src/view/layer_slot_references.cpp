#include "view/layer_slot_references.h"

#include "view/map_view_state.h"

#include <algorithm>

namespace view {

namespace {

// False when the hit named a layer that is gone (the hit is then cleared).
bool follow(PickHit& hit, const std::function<long(long)>& remap) {
    if (hit.Layer == 0) return true;
    const long to = remap(hit.Layer);
    if (to < 1) {
        hit = PickHit{};
        return false;
    }
    hit.Layer = static_cast<std::int32_t>(to);
    return true;
}

// A list is one gathering: it goes whole when any of its entries lost its layer.
template <class Hits> bool followAll(Hits& hits, const std::function<long(long)>& remap) {
    bool kept = true;
    for (PickHit& hit : hits)
        kept = follow(hit, remap) && kept;
    return kept;
}

// The undo store's lines name their layer by path, but the copies a step keeps (a feature, the
// selections of layers) name it by slot: they move with their layer, and go with a layer that is
// gone, so that an undo never gives one layer's selection or feature to another.
void followUndoCopies(UndoListRecord& undo, const std::function<long(long)>& remap) {
    for (UndoStep& step : undo.Steps) {
        if (step.FeatureSnapshotLayer != 0) {
            const long to = remap(step.FeatureSnapshotLayer);
            step.FeatureSnapshotLayer = to < 1 ? 0 : to;
            if (to < 1) step.FeatureSnapshot = model::ShpFeature{};
        }
        std::vector<UndoLayerSelection> moved;
        for (UndoLayerSelection& copy : step.LayerSelections) {
            const long to = copy.Layer < 1 ? 0 : remap(copy.Layer);
            if (to < 1) continue;
            if (to >= static_cast<long>(moved.size())) moved.resize(static_cast<std::size_t>(to + 1));
            moved[static_cast<std::size_t>(to)] = UndoLayerSelection{to, std::move(copy.SelBits)};
        }
        step.LayerSelections = std::move(moved);
    }
}

} // namespace

void FollowLayerSlots(const std::function<long(long)>& remap) {
    MapViewStateRecord& s = MapViewState;
    for (PickHit* hit : {&s.PickResult, &s.SnapSource, &s.SnapTarget, &s.EditTarget, &s.SnapResult,
                         &s.EditMenuTarget, &s.MoveTarget, &s.RotateTarget})
        follow(*hit, remap);
    followAll(s.DivideHits, remap);
    if (!followAll(s.MoveList, remap)) s.MoveList.clear();
    for (std::vector<PickHit>& list : s.EditList)
        if (!followAll(list, remap)) list.clear();
    for (auto& mode : s.EditVertexState)
        if (!followAll(mode, remap)) std::fill(mode.begin(), mode.end(), PickHit{});
    // The feature being drawn went with its layer: nothing is open any more.
    if (!follow(s.CreateTarget, remap)) {
        s.MapMouseState.DrawingOpen = 0;
        s.MapMouseState.DrawingFinished = 0;
    }
    followUndoCopies(s.UndoList, remap);
}

} // namespace view
