// The NetWork menu: its enabling rule, the network builder window, the shortest-path window (also
// the layer toolbar's "ShortestPath") behind its guard, clearing every route, and the canvas's
// network pick that hands a picked feature to the shortest-path window, the snap window and the two
// divide windows.
#include "editing/frmDivideGon.h"
#include "editing/frmDivideLine.h"
#include "editing/frmSnap.h"
#include "editing/tool_window_flags.h"
#include "mainwindow/canvas_modes.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/dialogs.h"
#include "terrain/FrmBuildNet.h"
#include "terrain/frmNet.h"
#include "terrain/net_tool_state.h"
#include "terrain/network_files.h"
#include "terrain/tool_window_flags.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/picking.h"

#include <QMenu>

namespace mainwindow {

// Each creator is stored under the same string that the click handlers below pass to
// ShowToolWindow, so a window's name has to change in both places together.
void frmMap::wireNetworkMenu() {
    toolWindowCreators["FrmBuildNet"] = [](QWidget* owner) { return new terrain::FrmBuildNet(owner); };
    toolWindowCreators["frmNet"] = [](QWidget* owner) { return new terrain::frmNet(owner); };
    toolWindowCreators["frmSnap"] = [](QWidget* owner) { return new editing::frmSnap(owner); };
    toolWindowCreators["frmDivideLine"] = [](QWidget* owner) { return new editing::frmDivideLine(owner); };
    toolWindowCreators["frmDivideGon"] = [](QWidget* owner) { return new editing::frmDivideGon(owner); };
    wireCommand(menuItem("mnuSnapVertexes"), [this] { mnuSnapVertexes_Click(); });
    // The enabled state is worked out afresh at every opening of the menu, so nothing here has to
    // follow layers being added or removed.
    connect(mnuNetWork, &QMenu::aboutToShow, this, [this] { mnuNetWork_Click(); });
    wireCommand(menuItem("mnuBuildNetWork"), [this] { mnuBuildNetWork_Click(); });
    wireCommand(menuItem("mnuShortestPath"), [this] { mnuShortestPath_Click(); });
    wireCommand(menuItem("mnuClearShortestPath"), [this] { mnuClearShortestPath_Click(); });
    wireCommand(menuItem("mnuDivideLines"), [this] { mnuDivideLines_Click(); });
    wireCommand(menuItem("mnuDivideGons"), [this] { mnuDivideGons_Click(); });
}

// One test of the layer count decides all seven items alike: with 0 layers they all go off and the
// focus stays where it was, with 1 or more they all go on. mnuCombinePartsIntoOnePart is switched
// here although wireSelectionMenu connects its click.
void frmMap::mnuNetWork_Click() {
    const bool layers = model::LayerCount > 0;
    if (layers) EditPicSetFocus();
    for (const char* name :
         {"mnuSnapVertexes", "mnuDivideLines", "mnuDivideGons", "mnuCombinePartsIntoOnePart",
          "mnuBuildNetWork", "mnuShortestPath", "mnuClearShortestPath"})
        setCommandEnabled(menuItem(name), layers);
}

void frmMap::mnuSnapVertexes_Click() {
    // The menu's enabled state is only as fresh as its last opening, so the handler tests the
    // layer count itself.
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmSnap", editing::SnapFormOpen, false);
}

void frmMap::mnuDivideLines_Click() {
    if (model::LayerCount <= 0) return;
    // The two divide windows share one array of open flags: index 0 belongs to frmDivideLine,
    // index 1 to frmDivideGon.
    ShowToolWindow("frmDivideLine", editing::DivideFormsOpen[0], false);
}

void frmMap::mnuDivideGons_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmDivideGon", editing::DivideFormsOpen[1], false);
}

void frmMap::mnuBuildNetWork_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("FrmBuildNet", terrain::BuildNetFormOpen, false);
}

void frmMap::mnuShortestPath_Click() {
    if (model::LayerCount <= 0) return;
    // Both branches below run on to UnlockLayerList; a return added between them would leave the
    // layer list locked.
    view::LockLayerList();
    if (terrain::BuildNetFormOpen)
        platform::dialogs().messageBox("Please close Building NetWork menu before Getting Shortest Path ",
                                       "Close menu(s) Message Box");
    else
        ShowToolWindow("frmNet", terrain::NetFormOpen, false);
    view::UnlockLayerList();
}

void frmMap::mnuClearShortestPath_Click() {
    if (model::LayerCount <= 0) return;
    terrain::ClearAllShortestPath();
    view::LogMessage("Clear Shortest Path");
    // The redraw comes after the clearing, so the map is drawn from the state without routes.
    view::RedrawMap();
    EditPicSetFocus();
}

void frmMap::networkPickRelease() {
    // The pick leaves its result in the shared MapViewState, so PickResult is read only after this
    // call.
    PickTopInLayer(terrain::NetToolState.NetLayer, ModeNetworkPick);
    const view::PickHit hit = view::MapViewState.PickResult;
    // The order matters: a miss ends the test first, so CheckLayerBusy is asked only about the
    // layer of a real hit, and only while frmNet is open.
    if (hit.Kind == view::HitNone || !terrain::NetFormOpen || model::CheckLayerBusy(hit.Layer)) return;
    // InstNet may be unset, in which case the pick ends here without effect.
    if (terrain::NetToolState.InstNet) terrain::NetToolState.InstNet();
}

} // namespace mainwindow
