#include "tables/save_layer_command.h"

#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"

#include <string>

namespace tables {

void SaveLayerFromWindow(long layer, const std::function<bool()>& commitPending) {
    const std::string name = model::LayerTable[layer].Name;
    const std::string canceled = " *** Save layer " + name + " has been canceled *** ";
    if (model::CheckLayerBusy(layer)) {
        model::LogMessage(canceled);
        return;
    }
    model::SetLayerStop(layer, false);
    view::MainForm().DropRubberVertex();
    // A save that did not reach the files, or left the typed edit out, says so; it never reports
    // the layer saved.
    if (!commitPending()) {
        model::LogMessage(canceled);
        return;
    }
    switch (model::SaveModifiedLayerFiles(layer)) {
    case model::LayerSaveResult::Unchanged:
        model::LogMessage(model::NoChangesToSaveLine(name));
        break;
    case model::LayerSaveResult::Saved:
        model::LogMessage("Save Layer " + name);
        break;
    case model::LayerSaveResult::Failed:
        model::LogMessage(canceled);
        break;
    }
}

} // namespace tables
