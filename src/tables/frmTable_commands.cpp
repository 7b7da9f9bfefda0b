// The attribute-table window's File menu (save the layer, add empty records, remove deleted
// features, print setup, close) and the three view filters of its View menu.
#include "editing/selection_operations.h"
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "tables/add_records.h"
#include "tables/frmAppend.h"
#include "tables/frmTable.h"
#include "tables/save_layer_command.h"
#include "view/message_log.h"
#include "view/print_map.h"
#include "view/tool_window_flags.h"

#include <QAction>
#include <QSignalBlocker>
#include <QSlider>
#include <utility>

namespace tables {

void frmTable::mnuSaveLayer_Click() {
    if (!layerUsable() || model::LayerTable[State.LayerNo].LoadState == model::LayerNotLoaded) return;
    State.Busy = true;
    // An edit refused since the last save calls this save off as well: it does not hold that edit.
    SaveLayerFromWindow(State.LayerNo, [this] {
        // The note of a refused edit is used up by this save, also when the
        // pending edit is refused now.
        const bool stored = commitStep();
        return !std::exchange(editRefused_, false) && stored;
    });
    State.Busy = false;
}

void frmTable::mnuRemoveDeletedFeatures_Click() {
    if (!layerUsable() || model::LayerTable[State.LayerNo].LoadState == model::LayerNotLoaded) return;
    const long layer = State.LayerNo;
    if (model::CheckLayerBusy(layer)) return;
    State.Busy = true;
    model::SetLayerStop(layer, false);
    try {
        commitStep();
        editing::RemoveDeletedFeatures(layer);
        if (layerUsable()) {
            State.Block.Refreshing = true;
            tblRefresh();
            State.Block.Refreshing = false;
        }
    } catch (...) {
        model::LogMessage(" *** Error in mnuRemoveDeletedFeatures_Click *** ");
    }
    State.Block.Refreshing = false;
    State.Busy = false;
}

void frmTable::mnuAppendRecords_Click() {
    if (!layerUsable() || model::LayerTable[State.LayerNo].LoadState == model::LayerNotLoaded) return;
    const long layer = State.LayerNo;
    if (model::CheckLayerBusy(layer)) {
        model::LogMessage(" *** Append Records to layer " + model::LayerTable[layer].Name +
                          " has been canceled *** ");
        return;
    }
    model::SetLayerStop(layer, false);
    State.Busy = true;
    view::LockLayerList();
    AppendLayerNo = layer;
    {
        frmAppend window(this);
        if (showModal)
            showModal(window);
        else
            window.exec();
    }
    view::UnlockLayerList();
    // The layer may have gone while the window was open.
    if (AppendRecordCount >= 1 && layerUsable())
        AddEmptyRecordsProgress(State.LayerNo, AppendRecordCount, progress_.get());
    State.Busy = false;
}

void frmTable::mnuPrintSetup_Click() {
    if (!layerUsable() || model::LayerTable[State.LayerNo].LoadState == model::LayerNotLoaded) return;
    if (model::CheckLayerBusy(State.LayerNo)) return;
    view::LockLayerList();
    try {
        if (!view::PrintDlgOpen) view::ShowPrinterDialog(view::PrintSetupFlags);
    } catch (...) {
    }
    view::UnlockLayerList();
}

void frmTable::mnuClose_Click() {
    close();
}

void frmTable::chooseView(int filter, QAction* item) {
    if (!layerUsable() || model::CheckLayerBusy(State.LayerNo)) {
        // A refused choice leaves the tick where the view is.
        const char* const names[] = {"AllFeatures", "SelectedFeatures", "DeletedFeatures"};
        for (int k = 0; k < 3; ++k)
            menuItem(names[k])->setChecked(k == State.ViewFilter);
        return;
    }
    model::SetLayerStop(State.LayerNo, false);
    State.Busy = true;
    if (filter != ViewAllFeatures) commitStep();
    for (const char* name : {"AllFeatures", "SelectedFeatures", "DeletedFeatures"})
        menuItem(name)->setChecked(menuItem(name) == item);
    {
        // The new view starts at its first record; its page is loaded once, below.
        const QSignalBlocker quiet(VScroll);
        VScroll->setValue(VScroll->minimum());
    }
    State.ViewFilter = filter;
    tblRefresh();
    State.Busy = false;
}

void frmTable::AllFeatures_Click() {
    chooseView(ViewAllFeatures, menuItem("AllFeatures"));
}

void frmTable::SelectedFeatures_Click() {
    chooseView(ViewSelectedFeatures, menuItem("SelectedFeatures"));
}

void frmTable::DeletedFeatures_Click() {
    chooseView(ViewDeletedFeatures, menuItem("DeletedFeatures"));
}

} // namespace tables
