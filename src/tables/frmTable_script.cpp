// The VB Script menu of the attribute-table window: the layer's scripts run over every record.
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/vbscript/script_control.h"
#include "tables/frmTable.h"
#include "tables/record_script.h"
#include "tables/script_object.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

namespace tables {

void frmTable::mnuRunScript_Click() {
    runScript(false);
}

void frmTable::runScheduledScript() {
    runScript(true);
}

// Serves both the menu and the scheduled run, which differ only in the consent given to
// RunLayerScript: Ask for the menu, Refuse for the schedule. It returns silently when the window's
// layer is gone, not loaded, busy or without records.
void frmTable::runScript(bool scheduled) {
    const long layer = State.LayerNo;
    if (layerGone_ || State.Busy || !model::IsLayerSlot(layer) || layer < 1) return;
    if (model::LayerTable[layer].LoadState == model::LayerNotLoaded ||
        model::LayerTable[layer].Table.RecordCount < 1 || model::CheckLayerBusy(layer))
        return;
    // A stop request left from an earlier command would otherwise still stand when this run
    // begins.
    model::SetLayerStop(layer, false);
    State.Busy = true;
    try {
        // The run sees the user's last edits.
        commitStep();
        if (!CalcScript) CalcScript = std::make_unique<platform::vbscript::ScriptControl>();
        if (!scriptObject_) scriptObject_ = std::make_shared<clsVBS>();
        ScriptHostSettings(*CalcScript, scriptObject_, layer);
        RunLayerScript(layer, *CalcScript, *scriptObject_, progress_.get(), false, 0, 0,
                       scheduled ? StartScriptConsent::Refuse : StartScriptConsent::Ask);
        // The layer can go away while the script runs, so it is tested again before anything is
        // refreshed from it.
        if (!layerGone_ && model::IsLayerSlot(layer)) {
            tblRefresh();
            view::RedrawMap();
            view::MainForm().RefEditFeatureWindow(layer);
            view::MainForm().RefIdentifyIfShown(layer);
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuRunScript_Click *** ");
    }
    // Reached after an exception too, since the handler above swallows it. Left true, State.Busy
    // would make the first test turn away every later run.
    State.Busy = false;
    // Nothing one run defined survives into the next.
    if (CalcScript) CalcScript->Reset();
}

} // namespace tables
