#include "editing/selection_operations.h"

#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "platform/do_events.h"

namespace editing {

void DeleteFeatureRange(long layer, long first, long last) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    model::LayerBusyGuard busy(layer, "Delete Features");
    const long step = first <= last ? 1 : -1;
    for (long i = first;; i += step) {
        model::DeleteFeature(layer, i, false);
        platform::DoEvents();
        if (model::CheckLayerStop(layer) || i == last) break;
    }
    model::RecalcLayerExtent(layer);
}

} // namespace editing
