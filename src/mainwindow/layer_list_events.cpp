// The layer list's events: choosing the active layer, showing or hiding a layer by its box, and
// reordering the selected layers by dragging them within the list.
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "platform/controls/list_view.h"
#include "platform/dialogs.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <algorithm>
#include <vector>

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

namespace mainwindow {

void frmMap::LayerList_DropReorder(int dropRow) {
    view::LockLayerList();
    try {
        const std::string openWindows = OpenToolWindowNames();
        if (!openWindows.empty()) {
            platform::dialogs().messageBox("Please close " + openWindows +
                                               "menu(s) before changing layers arrangement",
                                           "Close menu(s) Message Box", platform::MessageButtons::Ok);
        } else {
            reorderSelectedLayers(dropRow);
        }
    } catch (...) {
        view::LogMessage(" *** Error in LayerList_OLEDragDrop *** ");
    }
    view::UnlockLayerList();
}

void frmMap::reorderSelectedLayers(int dropRow) {
    const long count = model::LayerCount;
    const long s = LayerList->SelectedIndex();
    long t = std::min<long>(dropRow, LayerList->ItemCount());
    t = std::clamp<long>(t, 0, count);
    const bool up = t < s && !LayerList->Selected(1);
    const bool down = t > s && !LayerList->Selected(static_cast<int>(count));
    if (!up && !down) return;

    // The selected layers are listed once before anything moves, so that each moves once; their
    // positions follow the moves of the others.
    std::vector<long> layers;
    for (long i = 1; i <= count; ++i)
        if (LayerList->Selected(static_cast<int>(i))) layers.push_back(i);
    if (down) std::reverse(layers.begin(), layers.end());
    bool moved = false;
    long k = up ? 1 : 0;
    for (std::size_t n = 0; n < layers.size(); ++n) {
        const long i = layers[n];
        if (up && i == 1) continue;
        if (model::CheckLayerBusy(i)) continue;
        const long j = up ? t + k : t - k;
        ++k;
        // A slot beyond the list's ends is no slot: that layer stays.
        if (j < 1 || j > count) continue;
        model::SetLayerStop(i, false);
        if (!model::SwapLayers(i, j)) continue;
        view::MoveLayerListItem(i, j);
        for (long& other : layers)
            other = model::MovedLayerReference(other, i, j);
        LayerList->setCurrentItem(LayerList->Item(static_cast<int>(j)), 0, QItemSelectionModel::NoUpdate);
        model::ActiveLayer = j;
        moved = true;
    }
    LayerList->clearSelection();
    for (long i : layers)
        LayerList->SetSelected(static_cast<int>(i), true);
    if (moved) view::RedrawMap();
}

} // namespace mainwindow
