// The Tools menu's coordinate commands on the main window: the layer conversion window, the
// calculator (also layer toolbar button 17 "Coordinates", and with no layer open) and the modal
// coordinate-system editor.
#include "coords/FrmCrdCalc.h"
#include "coords/frmCoords.h"
#include "coords/frmDatum.h"
#include "coords/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "view/message_log.h"

#include <QAction>

namespace mainwindow {

void frmMap::wireCoordinatesMenu() {
    // The key must equal the name given to ShowToolWindow and used in ToolWindowInstances; the
    // window is built only when its creator is called.
    toolWindowCreators["frmCoords"] = [](QWidget* owner) { return new coords::frmCoords(owner); };
    toolWindowCreators["FrmCrdCalc"] = [](QWidget* owner) { return new coords::FrmCrdCalc(owner); };
    wireCommand(menuItem("mnuCoordinatesSystem"), [this] { mnuCoordinatesSystem_Click(); });
    wireCommand(menuItem("mnuCoordinatesSystemCalculator"),
                [this] { mnuCoordinatesSystemCalculator_Click(); });
    wireCommand(menuItem("mnuAddCoordinatesSystem"), [this] { mnuAddCoordinatesSystem_Click(); });
}

void frmMap::mnuCoordinatesSystem_Click() {
    // Converting needs a layer, so the command does nothing without one; the calculator below has
    // no such test.
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmCoords", coords::CoordsFormOpen);
}

void frmMap::mnuCoordinatesSystemCalculator_Click() {
    ShowToolWindow("FrmCrdCalc", coords::CrdCalcFormOpen);
}

void frmMap::mnuAddCoordinatesSystem_Click() {
    // Gives null when the window does not exist or is of another type, and the editor then opens
    // without asking CoordsBusy.
    auto* conversion = qobject_cast<coords::frmCoords*>(ToolWindowInstances["frmCoords"].data());
    if (coords::CoordsFormOpen && conversion && conversion->CoordsBusy()) {
        view::LogMessage(" *** Configure New Projection System has been canceled *** ");
        return;
    }
    // The layer list stays locked for as long as exec() runs, that is until the editor is closed.
    view::LockLayerList();
    {
        // The inner block destroys the editor before the layer list is unlocked.
        coords::frmDatum editor(this);
        ToolWindowInstances["frmDatum"] = &editor;
        editor.exec();
    }
    view::UnlockLayerList();
}

} // namespace mainwindow
