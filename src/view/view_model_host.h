#pragma once
// The model host of the running program on the view side: model code's log lines go to the message
// log, the busy protocol's table blocking to the main window, and the vertex-index shifts of the
// edit primitives to the vertex being edited on the map; a layer read anew drops its undo steps.
#include "model/model_host.h"

namespace view {

class ViewModelHost : public model::ModelHost {
public:
    void logMessage(const std::string& message) override;
    bool outputIsScreen() override;
    void blockTable(long layer, bool block) override;
    void shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) override;
    void dropLayerUndoSteps(long layer) override;
};

// Installs one ViewModelHost as the model host; returns it.
ViewModelHost& InstallViewModelHost();

} // namespace view
