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
    wireCommand(menuItem("mnuCoordinatesSystem"), [this] { mnuCoordinatesSystem_Click(); });
    wireCommand(menuItem("mnuCoordinatesSystemCalculator"),
                [this] { mnuCoordinatesSystemCalculator_Click(); });
    wireCommand(menuItem("mnuAddCoordinatesSystem"), [this] { mnuAddCoordinatesSystem_Click(); });
    wireCommand(LayerToolbarButtons[17], [this] { mnuCoordinatesSystemCalculator_Click(); });
}

// An open window is restored and focused instead of being opened twice; a new one is shown modeless,
// owned by this window.
void frmMap::showToolWindow(const std::string& name, bool open, const std::function<QWidget*()>& create) {
    QPointer<QWidget>& slot = ToolWindowInstances[name];
    if (open && slot) {
        slot->setWindowState(slot->windowState() & ~Qt::WindowMinimized);
        slot->show();
        slot->raise();
        slot->activateWindow();
    } else {
        slot = create();
        slot->show();
    }
}

void frmMap::mnuCoordinatesSystem_Click() {
    if (model::LayerCount <= 0) return;
    showToolWindow("frmCoords", coords::CoordsFormOpen, [this] { return new coords::frmCoords(this); });
    EditPicSetFocus();
}

void frmMap::mnuCoordinatesSystemCalculator_Click() {
    showToolWindow("FrmCrdCalc", coords::CrdCalcFormOpen, [this] { return new coords::FrmCrdCalc(this); });
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::mnuAddCoordinatesSystem_Click() {
    auto* conversion = qobject_cast<coords::frmCoords*>(ToolWindowInstances["frmCoords"].data());
    if (coords::CoordsFormOpen && conversion && conversion->CoordsBusy()) {
        view::LogMessage(" *** Configure New Projection System has been canceled *** ");
        return;
    }
    view::LockLayerList();
    {
        coords::frmDatum editor(this);
        ToolWindowInstances["frmDatum"] = &editor;
        editor.exec();
    }
    view::UnlockLayerList();
}

} // namespace mainwindow
