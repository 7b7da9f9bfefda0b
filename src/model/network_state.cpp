#include "model/network_state.h"

#include "model/layer_table.h"

namespace model {

void ClearShortestPath(long i) {
    if (!IsLayerSlot(i)) return;
    LayerNetState& n = LayerTable[i].Net;
    n.PieceCount = 0;
    n.RouteLength = 0;
    n.Pieces.clear();
}

void CloseNetwork(long i) {
    if (!IsLayerSlot(i)) return;
    LayerNetState& n = LayerTable[i].Net;
    n.PieceCount = 0;
    // The network loader reads both files whole and closes them at once; only the numbers remain.
    n.NetFileNum = 0;
    n.NtxFileNum = 0;
}

} // namespace model
