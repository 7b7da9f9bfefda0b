#pragma once
// The layer numbers the map state keeps (the hits and targets of the canvas tools, the drawing's
// target, the move and edit lists, the Edit menu's two-pick modes, the undo steps' feature and
// selection copies) follow their layers whenever slots move: a layer moved to another slot takes
// its references along, and the references of a layer that is gone are cleared, so that no tool
// later finds another layer's feature under an old number. The layer lifecycle reaches this
// through the model host.
#include <functional>

namespace view {

// remap(layer) is the layer's new slot, 0 when it is gone. A reference that held no layer stays
// empty; a gone hit is cleared whole, a list or an Edit menu mode that named a gone layer is
// dropped, and a drawing in progress on a gone layer ends.
void FollowLayerSlots(const std::function<long(long)>& remap);

} // namespace view
