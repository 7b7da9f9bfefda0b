// The layer list's events: choosing the active layer, showing or hiding a layer by its box, renaming
// a layer in place, the key and button state of the mouse, the double click, the Layers menu as the
// list's popup, and reordering the selected layers by dragging them within the list.
#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "platform/controls/list_view.h"
#include "platform/dialogs.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QMenu>
#include <algorithm>
#include <vector>

namespace mainwindow {

namespace {

constexpr int RightButton = 2;
constexpr int CtrlKey = 2;

} // namespace

void frmMap::wireLayerList() {
    LayerList->afterLabelEdit = [this](int item, bool& cancel, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        LayerList_AfterLabelEdit(item, cancel, std::string(bytes.constData(), bytes.size()));
    };
    LayerList->mouseDown = [this](int button, int shift, int x, int y) {
        LayerList_MouseDown(button, shift, x, y);
    };
    LayerList->mouseMove = [this](int button, int shift, int x, int y) {
        LayerList_MouseMove(button, shift, x, y);
    };
    LayerList->mouseUp = [this](int button, int shift, int x, int y) {
        LayerList_MouseUp(button, shift, x, y);
    };
    LayerList->dblClick = [this] { LayerList_DblClick(); };
}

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

void frmMap::LayerList_AfterLabelEdit(int item, bool& cancel, const std::string& newString) {
    view::LockLayerList();
    try {
        const std::string openWindows = OpenLayerToolWindowNames();
        if (item < 1 || item > model::LayerCount || model::LayerTable[item].Name == newString) {
            // Nothing to rename (the editor left as it opened): no line, the project stays as it was.
            cancel = true;
        } else if (!openWindows.empty()) {
            view::LogMessage(" *** Please close " + openWindows + "menu(s) before Renaming Layer Name *** ");
            cancel = true;
        } else if (newString.find_first_not_of(" \t") == std::string::npos) {
            // A layer without a name cannot be told apart in the list, nor named in a file or a message.
            view::LogMessage(" *** Rename Layer " + model::LayerTable[item].Name +
                             " has been canceled: a layer name cannot be empty *** ");
            cancel = true;
        } else if (newString.find_first_of("/\\") != std::string::npos) {
            // The name becomes file and script names (web map, KML): it never holds a folder.
            view::LogMessage(" *** Rename Layer " + model::LayerTable[item].Name + "  to  " + newString +
                             " has been canceled: a layer name holds no \"/\" or \"\\\" *** ");
            cancel = true;
        } else {
            // The edited item is the active layer after the click that starts an edit; F2 after
            // moving with the arrow keys edits the current item, so the item's own layer is renamed.
            model::ActiveLayer = item;
            model::LayerRecord& r = model::LayerTable[item];
            view::LogMessage("Rename Layer " + r.Name + "  to  " + newString);
            r.Name = newString;
            model::ProjectModified = true;
            RefEditFeatureWindow(item);
            editing::RefMoveIfOpen();
            editing::RefRotateIfOpen();
            RefAllPro();
            RefAllTableData();
        }
    } catch (...) {
        view::UnlockLayerList();
        view::LogMessage(" *** Error in LayerList_AfterLabelEdit *** ");
        return;
    }
    view::UnlockLayerList();
    LayerList->viewport()->update();
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::LayerList_MouseDown(int, int shift, int, int) {
    view::MapViewState.MapMouseState.KeyState = static_cast<std::uint8_t>(shift);
}

void frmMap::LayerList_MouseMove(int, int shift, int, int) {
    view::MapViewState.MapMouseState.KeyState = static_cast<std::uint8_t>(shift);
}

void frmMap::LayerList_MouseUp(int button, int shift, int, int y) {
    try {
        auto& mouse = view::MapViewState.MapMouseState;
        mouse.MouseButton = static_cast<std::int16_t>(button);
        mouse.KeyState = static_cast<std::uint8_t>(shift);
        if (button != RightButton) return;
        if (LayerList->ItemCount() > 0) {
            const int r = LayerList->RowAt(y);
            // Below the last item the selection and the active layer stay as they are.
            if (r >= 1 && r <= LayerList->ItemCount()) {
                LayerList->SetSelectedIndex(r);
                model::ActiveLayer = r;
                view::UpdateRectifyMenus(r);
            }
        }
        if (popupMenu) popupMenu(mnuLayers);
    } catch (...) {
        view::LogMessage(" *** Error in LayerList_MouseUp *** ");
    }
}

void frmMap::LayerList_DblClick() {
    const bool ctrl = (view::MapViewState.MapMouseState.KeyState & CtrlKey) != 0;
    runCommand(menuItem(ctrl ? "mnuOpenAttributeTable" : "mnuLayerProrperties"));
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::unwireLayerList() {
    LayerList->itemChecked = nullptr;
    LayerList->afterLabelEdit = nullptr;
    LayerList->mouseDown = LayerList->mouseMove = LayerList->mouseUp = nullptr;
    LayerList->dblClick = nullptr;
}

bool frmMap::LayerListSelected(long layer) {
    return LayerList->Selected(static_cast<int>(layer));
}

} // namespace mainwindow

namespace mainwindow {

void frmMap::LayerList_DropReorder(int dropRow) {
    arrangeLayers("LayerList_OLEDragDrop", [&] { reorderSelectedLayers(dropRow); });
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
