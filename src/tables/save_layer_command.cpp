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
    if (!commitPending() || model::SaveModifiedLayerFiles(layer) == model::LayerSaveResult::Failed)
        model::LogMessage(canceled);
    else
        model::LogMessage("Save Layer " + name);
}

} // namespace tables
