// The operations on the selected features of every visible layer (Selection menu: Delete, Close
// Edges, Invert, Clear; the layer toolbar's Clear Selection), the Layers menu's Remove Deleted
// Features and Validate Layer boundaries over the selected layers, and the Combine Parts window.
#include "editing/combine.h"
#include "editing/frmCombine.h"
#include "editing/selection_operations.h"
#include "editing/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/progress_panel_qt.h"

#include <QAction>

namespace mainwindow {

namespace {

enum Refresh { MapOnly = 1, TablesAndMap = 3 };

} // namespace

void frmMap::wireSelectionMenu() {
    toolWindowCreators["frmCombine"] = [](QWidget* owner) { return new editing::frmCombine(owner); };
    wireCommand(menuItem("mnuDeleteSelectedFeatures"), [this] { mnuDeleteSelectedFeatures_Click(); });
    wireCommand(menuItem("mnuCloseSelectedFeaturesEdges"), [this] { mnuCloseSelectedFeaturesEdges_Click(); });
    wireCommand(menuItem("mnuInvertSelection"), [this] { mnuInvertSelection_Click(); });
    wireCommand(menuItem("mnuClearSelection"), [this] { mnuClearSelection_Click(); });
    wireCommand(menuItem("mnuRemoveDeletedFeatures"), [this] { mnuRemoveDeletedFeatures_Click(); });
    wireCommand(menuItem("mnuValidatLayerboundaries"), [this] { mnuValidatLayerboundaries_Click(); });
    wireCommand(menuItem("mnuCombinePartsIntoOnePart"), [this] { mnuCombinePartsIntoOnePart_Click(); });
}

// The shape the selection commands share: refused while any layer is busy; the operation over every
// visible layer; its line logged (only without a stop request when logAlways is false); the
// refreshes; the canvas focused.
void frmMap::runSelectionOperation(const std::string& text, bool logAlways, int refresh,
                                   const std::function<void(model::ProgressPanel*)>& operation) {
    if (model::LayerCount < 1) return;
    try {
        if (model::AnyLayerBusy()) {
            view::LogMessage(" *** " + text + " has been canceled *** ");
        } else {
            view::ProgressPanelControls panel(ProgBar, txtFunc);
            operation(&panel);
            if (logAlways || !model::AnyLayerStopRequested()) view::LogMessage(text);
            if (refresh & 2) RefAllTableData();
            view::RedrawMap();
        }
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in " + text + " *** ");
    }
}

void frmMap::mnuDeleteSelectedFeatures_Click() {
    runSelectionOperation("Delete Selected Features in all Visible layers", false, TablesAndMap,
                          [](model::ProgressPanel* panel) { editing::DeleteSelectedActive(panel); });
}

void frmMap::mnuCloseSelectedFeaturesEdges_Click() {
    runSelectionOperation("Close Selected Features Edges in all Visible layers", false, MapOnly,
                          [](model::ProgressPanel* panel) { editing::CloseEdgesSelActive(panel); });
}

void frmMap::mnuInvertSelection_Click() {
    runSelectionOperation("Invert Selected Features in all Visible layers", true, MapOnly,
                          [](model::ProgressPanel*) { editing::InvertSelectionActive(); });
}

void frmMap::mnuClearSelection_Click() {
    runSelectionOperation("Clear Selected Features in all Visible layers", true, TablesAndMap,
                          [](model::ProgressPanel*) { editing::ClearSelectionAllLyrs(); });
}

void frmMap::mnuRemoveDeletedFeatures_Click() {
    try {
        bool done = false;
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!LayerListSelected(i) || model::CheckLayerBusy(i)) continue;
            model::SetLayerStop(i, false);
            editing::RemoveDeletedFeatures(i);
            done = true;
        }
        if (done) {
            view::RedrawMap();
            RefAllTableData();
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuRemoveDeletedFeatures_Click *** ");
    }
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::mnuValidatLayerboundaries_Click() {
    try {
        view::ProgressPanelControls panel(ProgBar, txtFunc);
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!LayerListSelected(i)) continue;
            const std::string name = model::LayerTable[i].Name;
            if (model::IsLayerBusy(i)) {
                view::LogMessage(" *** Validate Layer boundaries to " + name + " has been canceled *** ");
                continue;
            }
            model::SetLayerStop(i, false);
            editing::ValidateLayerBounds(i, &panel);
            view::LogMessage("Validate Layer boundaries to " + name);
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuValidatLayerboundaries_Click *** ");
    }
}

void frmMap::mnuCombinePartsIntoOnePart_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmCombine", editing::CombineFormOpen);
}

} // namespace mainwindow
