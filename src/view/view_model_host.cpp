#include "view/view_model_host.h"

#include "model/extents.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"

namespace view {

void ViewModelHost::logMessage(const std::string& message) {
    LogMessage(message);
}

bool ViewModelHost::outputIsScreen() {
    return OutputIsScreen();
}

void ViewModelHost::blockTable(long layer, bool block) {
    if (block)
        MainForm().BlkTable(layer);
    else
        MainForm().UnBlkTable(layer);
}

void ViewModelHost::shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) {
    // The vertex being edited is the first entry of the Edit menu's hit sets.
    PickHit& entry = MapViewState.EditVertexState[0][0];
    long vertex = entry.Vertex;
    model::ApplyEditVertexShift(entry.Kind == 1, entry.Layer, entry.Feature, entry.Part, vertex, layer,
                                feature, part, index, shift);
    entry.Vertex = static_cast<std::int32_t>(vertex);
}

void ViewModelHost::dropLayerUndoSteps(long layer) {
    DropLayerUndoSteps(layer);
}

ViewModelHost& InstallViewModelHost() {
    static ViewModelHost host;
    model::setModelHost(&host);
    return host;
}

} // namespace view
