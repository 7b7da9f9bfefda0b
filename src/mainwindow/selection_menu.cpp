// The Selection menu as it opens, the operations on the selected features of every visible layer
// (Delete, Close Edges, Invert, Clear; the layer toolbar's Clear Selection), Terminate All Running
// Functions and Zoom to Selected Features; cut and copy into a layer of the list, combine into one
// feature, separate parts and combine parts of the selected features; the Layers menu's Remove
// Deleted Features and Validate Layer boundaries over the selected layers, and the Combine Parts
// window.
#include "editing/combine.h"
#include "editing/frmCombine.h"
#include "editing/selected_features.h"
#include "editing/selection_operations.h"
#include "editing/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/controls/menu_array.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/progress_panel_qt.h"

#include <QAction>
#include <QMenu>

namespace mainwindow {

namespace {

enum Refresh { MapOnly = 1, TablesAndMap = 3 };

// The items that act on the map's features, all off while there are no layers.
constexpr const char* SelectionItems[] = {
    "mnuQuery",
    "mnuNestedQuery",
    "mnuGeoXY",
    "mnuCutSelectedFeaturesTo",
    "mnuCopySelectedFeaturesTo",
    "mnuDeleteSelectedFeatures",
    "mnuCombineSelectedFeaturesIntoParts",
    "mnuSeparateSelectedFeaturesPartsIntoNewFeatures",
    "mnuCombinePartsOfSelectedFeaturesIntoOnePart",
    "mnuCloseSelectedFeaturesEdges",
    "mnuInvertSelection",
    "mnuClearSelection",
    "mnuTerminate",
    "mnuZoomToSelected",
};

} // namespace

void frmMap::wireSelectionMenu() {
    connect(mnuSelection, &QMenu::aboutToShow, this, [this] { mnuSelection_Click(); });
    wireCommand(menuItem("mnuTerminate"), [this] { mnuTerminate_Click(); });
    wireCommand(menuItem("mnuZoomToSelected"), [this] { mnuZoomToSelected_Click(); });
    toolWindowCreators["frmCombine"] = [](QWidget* owner) { return new editing::frmCombine(owner); };
    wireCommand(menuItem("mnuDeleteSelectedFeatures"), [this] { mnuDeleteSelectedFeatures_Click(); });
    wireCommand(menuItem("mnuCloseSelectedFeaturesEdges"), [this] { mnuCloseSelectedFeaturesEdges_Click(); });
    wireCommand(menuItem("mnuInvertSelection"), [this] { mnuInvertSelection_Click(); });
    wireCommand(menuItem("mnuClearSelection"), [this] { mnuClearSelection_Click(); });
    wireCommand(menuItem("mnuRemoveDeletedFeatures"), [this] { mnuRemoveDeletedFeatures_Click(); });
    wireCommand(menuItem("mnuValidatLayerboundaries"), [this] { mnuValidatLayerboundaries_Click(); });
    wireCommand(menuItem("mnuCombinePartsIntoOnePart"), [this] { mnuCombinePartsIntoOnePart_Click(); });
    wireCommand(menuItem("mnuCombineSelectedFeaturesIntoParts"),
                [this] { mnuCombineSelectedFeaturesIntoParts_Click(); });
    wireCommand(menuItem("mnuSeparateSelectedFeaturesPartsIntoNewFeatures"),
                [this] { mnuSeparateSelectedFeaturesPartsIntoNewFeatures_Click(); });
    wireCommand(menuItem("mnuCombinePartsOfSelectedFeaturesIntoOnePart"),
                [this] { mnuCombinePartsOfSelectedFeaturesIntoOnePart_Click(); });
    mnuCutLayerList->onClick = [this](int index) { mnuCutLayerList_Click(index); };
    mnuCopyLayerList->onClick = [this](int index) { mnuCopyLayerList_Click(index); };
    // The submenus open whenever the menu's rule enables them.
    for (const char* submenu : {"mnuCutSelectedFeaturesTo", "mnuCopySelectedFeaturesTo"})
        if (QAction* a = menuItem(submenu)) {
            a->setProperty("wired", true);
            setCommandEnabled(a, commandRequested(a));
        }
    wireSelectionToNewLayer();
}

void frmMap::mnuSelection_Click() {
    if (model::LayerCount < 1) {
        for (const char* name : SelectionItems)
            setCommandEnabled(menuItem(name), false);
    } else {
        EditPicSetFocus();
        for (const char* name : SelectionItems)
            setCommandEnabled(menuItem(name), true);
        // Work slots count too: a function that runs only in one can be waited for, not stopped.
        setCommandEnabled(menuItem("mnuTerminate"), model::AnyLayerBusyQuiet());
        const std::pair<platform::MenuArray*, const char*> lists[] = {
            {mnuCutLayerList.get(), "mnuCutToNewLayer"}, {mnuCopyLayerList.get(), "mnuCopyToNewLayer"}};
        for (const auto& [list, newLayer] : lists) {
            FillLayerMenuArray(*list);
            setCommandEnabled(menuItem(newLayer), list->Count() > 1);
        }
    }
    // A menu opened after a popup on the canvas no longer acts at the pointer.
    view::MapViewState.MapMouseState.PopupFromCanvas = 0;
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

void frmMap::mnuCombineSelectedFeaturesIntoParts_Click() {
    runSelectionOperation("Combine Selected Features into One New Feature as Several Parts", false,
                          TablesAndMap,
                          [](model::ProgressPanel* panel) { editing::CombineSelIntoPartsActive(panel); });
}

void frmMap::mnuSeparateSelectedFeaturesPartsIntoNewFeatures_Click() {
    runSelectionOperation("Separate Selected Features Parts Into New Features", false, TablesAndMap,
                          [](model::ProgressPanel* panel) { editing::SeparatePartsActive(panel); });
}

void frmMap::mnuCombinePartsOfSelectedFeaturesIntoOnePart_Click() {
    runSelectionOperation("Combine Parts of Selected Features into One Part", false, TablesAndMap,
                          [](model::ProgressPanel* panel) { editing::CombinePartsActive(panel); });
}

// Cut or copy into an existing layer: the refusal and the log line name that layer.
void frmMap::mnuCutLayerList_Click(int index) {
    if (index < 1 || index > model::LayerCount) return;
    runSelectionOperation(
        "Cut Selected Features in all Visible layers to layer " + model::LayerTable[index].Name, false,
        TablesAndMap, [index](model::ProgressPanel* panel) { editing::CutSelectedToLayer(index, panel); });
}

void frmMap::mnuCopyLayerList_Click(int index) {
    if (index < 1 || index > model::LayerCount) return;
    runSelectionOperation(
        "Copy Selected Features in all Visible layers to layer " + model::LayerTable[index].Name, false,
        TablesAndMap, [index](model::ProgressPanel* panel) { editing::CopySelectedToLayer(index, panel); });
}

void frmMap::mnuTerminate_Click() {
    if (model::LayerCount < 1 || !model::AnyLayerBusyQuiet()) return;
    try {
        if (platform::dialogs().messageBox(" Would you like to Terminate All Running Functions ?   \r\n",
                                           "Terminate Message Box ", platform::MessageButtons::YesNo,
                                           platform::MessageIcon::Question) != platform::MessageResult::Yes)
            return;
        // Only the user layers are asked: a function that runs in a work slot alone goes on.
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!model::IsLayerBusy(i)) continue;
            model::SetLayerStop(i, true);
            platform::DoEvents();
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuTerminate_Click *** ");
    }
}

void frmMap::mnuZoomToSelected_Click() {
    if (model::LayerCount < 1) return;
    try {
        // With nothing selected the target extent stays as it was, and the window is fitted to it.
        view::ZoomToSelectedCmd();
        view::LogMessage("Zoom to Selected Features in all Visible layers");
        view::RedrawToWindow();
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuZoomToSelected_Click *** ");
    }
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
