// The attribute-table window's Selection menu: the query windows of the main window, the selection
// operations on the window's layer, zoom to its selection and Terminate for its running function.
// Cutting, copying and combining selected features wait for their engines and stay disabled.
#include "editing/selection_operations.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "platform/controls/flex_grid_view.h"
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
    };
    for (const auto& [name, handler] : wired) {
        QAction* a = menuItem(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
    connect(mnuSelection, &QMenu::aboutToShow, this, [this] { mnuSelection_Click(); });
}

void frmTable::mnuSelection_Click() {
    State.Busy = true;
    QAction* terminate = menuItem("mnuTerminate");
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

void frmTable::mnuZoomtoSelected_Click() {
    runSelectionCommand(
        "mnuZoomtoSelected_Click", "Zoom to Selected Features in Layer ",
        [](long l) {
            bool found = false;
            view::ZoomToSelection(l, found);
        },
        true);
}

void frmTable::runSelectionCommand(const char* handler, const std::string& line,
                                   const std::function<void(long layer)>& work, bool zoom) {
    if (!commandGuard(NeedLoaded | NeedRecords | NeedIdle)) return;
    const long layer = State.LayerNo;
    model::SetLayerStop(layer, false);
    State.Busy = true;
    try {
        work(layer);
        if (layerUsable()) {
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
    State.Block.Refreshing = false;
    State.Busy = false;
}

void frmTable::mnuTerminate_Click() {
    if (!layerUsable() || !model::IsLayerBusy(State.LayerNo)) return;
    const model::LayerRecord& r = model::LayerTable[State.LayerNo];
    const std::string name = platform::textFromFileBytes(r.Name);
    if (platform::dialogs().messageBox(" Would you like to Terminate " + r.BusyFunction +
                                           " Function in layer " + name + " ?   \r\n",
                                       name + " : Data Table Message Box ", platform::MessageButtons::YesNo,
                                       platform::MessageIcon::Question) != platform::MessageResult::Yes)
        return;
    if (!layerUsable()) return;
    model::SetLayerStop(State.LayerNo, true);
    platform::DoEvents();
}

} // namespace tables
