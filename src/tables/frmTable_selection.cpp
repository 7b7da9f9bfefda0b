// The attribute-table window's Selection menu: the query windows of the main window, the selection
// operations on the window's layer, zoom to its selection and Terminate for its running function.
// Cutting or copying the selected features into a layer of the two layer lists, and combining them.
#include "editing/selected_features.h"
#include "editing/selection_operations.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/controls/menu_array.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "tables/frmTable.h"
#include "view/drawing_pass.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QAction>
#include <QMenu>

namespace tables {

// Binds each listed menu entry, found by its object name, to its handler, then builds the two
// layer lists and hooks the menu's opening.
void frmTable::wireSelectionCommands() {
    const std::pair<const char*, void (frmTable::*)()> wired[] = {
        {"mnuQuery", &frmTable::mnuQuery_Click},
        {"mnuGeo", &frmTable::mnuGeo_Click},
        {"mnuDeleteSelection", &frmTable::mnuDeleteSelection_Click},
        {"mnuCloseSelectedFeauresEdges", &frmTable::mnuCloseSelectedFeauresEdges_Click},
        {"mnuInvertSelection", &frmTable::mnuInvertSelection_Click},
        {"mnuClearSelection", &frmTable::mnuClearSelection_Click},
        {"mnuTerminate", &frmTable::mnuTerminate_Click},
        {"mnuZoomtoSelected", &frmTable::mnuZoomtoSelected_Click},
        {"mnuCombineSelectedFeatures", &frmTable::mnuCombineSelectedFeatures_Click},
        {"mnuCombinePartsOfSelectedFeaturesIntoOnePart",
         &frmTable::mnuCombinePartsOfSelectedFeaturesIntoOnePart_Click},
    };
    for (const auto& [name, handler] : wired) {
        QAction* a = menuItem(name);
        a->setEnabled(true);
        // The lambda keeps its own copy of the member pointer, because handler refers into the
        // local array, which is gone by the time the action fires.
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
    // Entry 0 is a disabled "None" that stays loaded as the placeholder. Entries from 1 up come
    // from fillLayerList, and a click hands the entry's index to the handler as the target layer.
    auto makeList = [this](const char* submenu, const char* name, void (frmTable::*handler)(int)) {
        auto list = std::make_unique<platform::MenuArray>(
            mnuSelection->findChild<QMenu*>(QString::fromUtf8(submenu)), QString::fromUtf8(name));
        list->Load(0, "None")->setEnabled(false);
        list->onClick = [this, handler](int k) { (this->*handler)(k); };
        return list;
    };
    cutLayerList_ = makeList("mnuCutSelectedFeaturesTo", "mnuCutLayerList", &frmTable::mnuCutLayerList_Click);
    copyLayerList_ =
        makeList("mnuCopySelectedFeaturesTo", "mnuCopyLayerList", &frmTable::mnuCopyLayerList_Click);
    // Layers may have been loaded or become busy since the last time, so the lists and the
    // Terminate caption are rebuilt at each opening of the menu.
    connect(mnuSelection, &QMenu::aboutToShow, this, [this] { mnuSelection_Click(); });
}

// Rebuilds the list so that entry k stands for layer slot k; toLayerCommand relies on that match
// when it takes the clicked index as a layer number.
void frmTable::fillLayerList(platform::MenuArray& list) {
    QAction* none = list.item(0);
    none->setEnabled(true);
    none->setVisible(true);
    // Entry 0 is kept, and the test at the end counts on it: with three layers Count() is 4 and
    // "None" is hidden, with no layers it is 1.
    for (int k : list.indexes())
        if (k > 0) list.Unload(k);
    for (long k = 1; k <= model::LayerCount; ++k) {
        QAction* item =
            list.Load(static_cast<int>(k),
                      QString::fromStdString(platform::textFromFileBytes(model::LayerTable[k].Name)));
        // A layer in another load state still gets its entry, which keeps indexes and slots equal,
        // but it cannot be clicked.
        item->setEnabled(model::LayerTable[k].LoadState == model::LayerShapeLoaded);
    }
    // With layers listed "None" is hidden; without, it stays shown and disabled.
    if (list.Count() == 1)
        none->setEnabled(false);
    else
        none->setVisible(false);
}

// Prepares the menu just before it shows. State.Busy is raised while the entries are replaced and
// lowered at the end.
void frmTable::mnuSelection_Click() {
    State.Busy = true;
    fillLayerList(*copyLayerList_);
    fillLayerList(*cutLayerList_);
    QAction* terminate = menuItem("mnuTerminate");
    // The caption names the function running on this window's layer as it was when the menu
    // opened; mnuTerminate_Click tests again, since that function may have ended by then.
    if (layerUsable() && model::IsLayerBusy(State.LayerNo)) {
        terminate->setEnabled(true);
        terminate->setText(QString::fromStdString(
            "Terminate " + model::LayerTable[State.LayerNo].BusyFunction + " function"));
    } else {
        terminate->setEnabled(false);
        terminate->setText("Terminate Nothing");
    }
    State.Busy = false;
}

void frmTable::mnuQuery_Click() {
    view::MainForm().mnuQuery_Click();
}

void frmTable::mnuGeo_Click() {
    view::MainForm().mnuGeoXY_Click();
}

void frmTable::mnuDeleteSelection_Click() {
    runSelectionCommand(
        "mnuDeleteSelection_Click", "Delete Selected Features in Layer ",
        [this](long l) { editing::DeleteSelectedWithProgress(l, progress_.get()); }, false);
}

void frmTable::mnuCloseSelectedFeauresEdges_Click() {
    runSelectionCommand(
        "mnuCloseSelectedFeauresEdges_Click", "Close Selected Features Edges in Layer ",
        [this](long l) { editing::CloseEdgesSelected(l, progress_.get()); }, false);
}

void frmTable::mnuInvertSelection_Click() {
    runSelectionCommand(
        "mnuInvertSelection_Click", "Invert Selection in Layer ",
        [](long l) { model::InvertSelectionLyr(l); }, false);
}

void frmTable::mnuClearSelection_Click() {
    runSelectionCommand(
        "mnuClearSelection_Click", "Clear Selection in Layer ", [](long l) { model::ClearSelectionLyr(l); },
        false);
}

// The result in found is not used. The final true makes runSelectionCommand redraw with
// RedrawToWindow instead of refreshing the table, as zooming changes no record.
void frmTable::mnuZoomtoSelected_Click() {
    runSelectionCommand(
        "mnuZoomtoSelected_Click", "Zoom to Selected Features in Layer ",
        [](long l) {
            bool found = false;
            view::ZoomToSelection(l, found);
        },
        true);
}

void frmTable::mnuCombineSelectedFeatures_Click() {
    runSelectionCommand(
        "mnuCombineSelectedFeatures_Click",
        "Combine Selected Features into One New Feature as Several Parts in Layer ",
        [this](long l) { editing::CombineSelectedIntoParts(l, l, progress_.get()); }, false);
}

void frmTable::mnuCombinePartsOfSelectedFeaturesIntoOnePart_Click() {
    runSelectionCommand(
        "mnuCombinePartsOfSelectedFeaturesIntoOnePart_Click",
        "Combine Parts of Selected Features into One Parts in Layer ",
        [this](long l) { editing::CombinePartsOfSelected(l, progress_.get()); }, false);
}

void frmTable::mnuCutLayerList_Click(int k) {
    toLayerCommand(k, true);
}

void frmTable::mnuCopyLayerList_Click(int k) {
    toLayerCommand(k, false);
}

// Carries out a cut or copy from the window's layer into layer k. Both variants share the checks,
// the busy mark, the log line and the refresh; only the editing call and the words in the log
// differ.
void frmTable::toLayerCommand(int k, bool cut) {
    if (!commandGuard(NeedLoaded | NeedRecords | NeedIdle)) return;
    // The index comes from the clicked list entry, so 0 would be "None". A busy target layer is
    // refused as well, because the transfer works on both layers.
    if (!model::IsLayerSlot(k) || k < 1 || k > model::LayerCount || model::CheckLayerBusy(k)) return;
    const long layer = State.LayerNo;
    // Old stop requests are cleared on both layers. The flag of the source layer is read again
    // after the work to tell a finished transfer from a stopped one.
    model::SetLayerStop(layer, false);
    model::SetLayerStop(k, false);
    State.Busy = true;
    bool unload = false;
    try {
        if (cut)
            editing::CutSelectedFeatures(layer, k, progress_.get());
        else
            editing::CopySelectedFeatures(layer, k, progress_.get());
        // A stopped transfer writes no log line, yet the tables and the map are still refreshed
        // below, because part of the features may already have been moved.
        if (model::IsLayerSlot(layer) && !model::IsLayerStopRequested(layer))
            model::LogMessage(std::string(cut ? "Cut" : "Copy") + " Selected Features in layer " +
                              model::LayerTable[layer].Name + " to layer : " + model::LayerTable[k].Name);
        view::MainForm().RefAllTableData();
        view::RedrawMap();
        view::MainForm().EditPicSetFocus();
        // The window's layer may have closed its table window meanwhile.
        unload = !layerUsable() || !model::LayerTable[layer].TableWindowOpen;
    } catch (...) {
        model::LogMessage(std::string(" *** Error in ") +
                          (cut ? "mnuCutLayerList_Click" : "mnuCopyLayerList_Click") + " *** ");
    }
    State.Busy = false;
    // Closing waits until State.Busy is lowered and the try block is left. If anything above
    // threw, unload is still false and the window stays open.
    if (unload) close();
}

// Common frame of the selection commands: guard, clear the stop flag, mark busy, run work, log,
// refresh. The layer's name is appended to line for the log, while handler appears only in the
// error message. Exceptions from work end here and do not reach the menu's signal.
void frmTable::runSelectionCommand(const char* handler, const std::string& line,
                                   const std::function<void(long layer)>& work, bool zoom) {
    if (!commandGuard(NeedLoaded | NeedRecords | NeedIdle)) return;
    const long layer = State.LayerNo;
    model::SetLayerStop(layer, false);
    State.Busy = true;
    try {
        work(layer);
        // The layer may no longer be usable once work has returned; then there is no name to log
        // and no table to refresh.
        if (layerUsable()) {
            // A command stopped by the user leaves no line, but the refresh below still runs to
            // show what was done up to the stop.
            if (!model::IsLayerStopRequested(layer)) model::LogMessage(line + model::LayerTable[layer].Name);
            if (zoom) {
                view::RedrawToWindow();
            } else {
                State.Block.Refreshing = true;
                tblRefresh();
                State.Block.Refreshing = false;
                view::RedrawMap();
            }
        }
    } catch (...) {
        model::LogMessage(std::string(" *** Error in ") + handler + " *** ");
    }
    // Repeated outside the try block because an exception from tblRefresh skips the reset above,
    // and the flag would stay raised.
    State.Block.Refreshing = false;
    State.Busy = false;
}

// Ends nothing itself: it raises the layer's stop flag, which the running function has to test. It
// does not use commandGuard with NeedIdle as the other commands do, since a busy layer is the very
// case it serves.
void frmTable::mnuTerminate_Click() {
    if (!layerUsable() || !model::IsLayerBusy(State.LayerNo)) return;
    const model::LayerRecord& r = model::LayerTable[State.LayerNo];
    const std::string name = platform::textFromFileBytes(r.Name);
    if (platform::dialogs().messageBox(" Would you like to Terminate " + r.BusyFunction +
                                           " Function in layer " + name + " ?   \r\n",
                                       name + " : Data Table Message Box ", platform::MessageButtons::YesNo,
                                       platform::MessageIcon::Question) != platform::MessageResult::Yes)
        return;
    // The layer may have gone while the question stood open. If only the function has ended
    // meanwhile, the flag stays raised until the next command clears it at its start.
    if (!layerUsable()) return;
    model::SetLayerStop(State.LayerNo, true);
    platform::DoEvents();
}

} // namespace tables
