// The layer list's events: choosing the active layer and showing or hiding a layer by its box.
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/controls/list_view.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

namespace mainwindow {

void frmMap::LayerList_ItemClick(int item) {
    try {
        if (item < 1 || item > LayerList->ItemCount()) return;
        LayerList->SetSelected(item, true);
        model::ActiveLayer = item;
        view::UpdateRectifyMenus(item);
        if (model::LayerCount > 0) EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in LayerList_ItemClick *** ");
    }
}

void frmMap::LayerList_ItemCheck(int item) {
    try {
        if (item < 1 || item > model::LayerCount) return;
        model::LayerRecord& r = model::LayerTable[item];
        if (model::CheckLayerBusy(item)) {
            // The box goes back to what the layer shows; the busy notice is logged by the check.
            LayerList->SetChecked(item, r.Visible);
        } else {
            r.Visible = LayerList->Checked(item);
            model::ProjectModified = true;
        }
        RefAllPro();
        view::RedrawMap();
        if (model::LayerCount > 0) EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in LayerList_ItemCheck *** ");
    }
}

bool frmMap::LayerListSelected(long layer) {
    return LayerList->Selected(static_cast<int>(layer));
}

} // namespace mainwindow
