// The Google Earth commands of the main window: the Google Earth window (Tools menu and the layer
// toolbar's "GoogleEarth"), the synchronised map, and the two scale submenus that fly Google Earth to
// the edited feature (Edit menu) and to the active layer (Layers menu). The backdrop that the
// synchronised map draws is installed with the other services (service_install.cpp).
#include "exchange/frmGE.h"
#include "exchange/google_earth_link.h"
#include "exchange/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "platform/controls/menu_array.h"
#include "platform/earth/earth_link.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QAction>
#include <QMenu>

namespace mainwindow {

namespace {

// An item array's submenu counts as wired: its items are.
void wireSubmenu(platform::MenuArray& array) {
    QAction* submenu = array.menu()->menuAction();
    submenu->setProperty("wired", true);
    frmMap::setCommandEnabled(submenu, frmMap::commandRequested(submenu));
}

} // namespace

void frmMap::wireGoogleEarthMenu() {
    toolWindowCreators["frmGE"] = [](QWidget* owner) { return new exchange::frmGE(owner); };
    wireToolsMenu();
    wireCommand(menuItem("mnuSynchronizeGEMap"), [this] { mnuSynchronizeGEMap_Click(); });
    mnuGEScale->onClick = [this](int index) { mnuGEScale_Click(index); };
    mnuGEZoom->onClick = [this](int index) { mnuGEZoom_Click(index); };
    wireSubmenu(*mnuGEScale);
    wireSubmenu(*mnuGEZoom);
}

void frmMap::mnuDownloadGE_Click() {
    ShowToolWindow("frmGE", exchange::GEFormOpen);
}

void frmMap::mnuSynchronizeGEMap_Click() {
    if (model::LayerCount <= 0) return;
    try {
        mnuDownloadGE_Click();
        if (platform::GESynced)
            exchange::GESyncOff();
        else
            exchange::GESyncOn();
    } catch (...) {
        view::LogMessage(" *** Error in mnuSynchronizeGEMap_Click *** ");
    }
}

void frmMap::mnuGEScale_Click(int index) {
    const view::MapViewStateRecord& s = view::MapViewState;
    if (s.EditTarget.Kind == 0 || model::LayerCount < 1) return;
    // The copy of the target the Edit menu took when it opened; the canvas's own target when the
    // command comes without the menu.
    const view::PickHit& target = s.EditMenuTarget.Kind != 0 ? s.EditMenuTarget : s.EditTarget;
    exchange::GEGoToFeature(target.Layer, target.Feature, index * 50.0);
}

void frmMap::mnuGEZoom_Click(int index) {
    GotoActiveLayerInGE(index * 50.0);
}

void frmMap::GotoActiveLayerInGE(double altitude) {
    if (model::LayerCount < 1) return;
    exchange::GEGoToLayer(model::ActiveLayer, altitude);
}

} // namespace mainwindow
