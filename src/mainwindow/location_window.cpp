// The Selection menu's Find && Data Transfer by Location window.
#include "analysis/frmLocation.h"
#include "analysis/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"

#include <QAction>

namespace mainwindow {

// The creator is stored under the same name that mnuGeoXY_Click passes to ShowToolWindow; change
// the two strings together.
void frmMap::wireLocationWindow() {
    toolWindowCreators["frmLocation"] = [](QWidget* owner) { return new analysis::frmLocation(owner); };
    wireCommand(menuItem("mnuGeoXY"), [this] { mnuGeoXY_Click(); });
}

void frmMap::mnuGeoXY_Click() {
    // With no layers loaded the command does nothing, even if its menu item is enabled.
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    ShowToolWindow("frmLocation", analysis::LocationFormOpen, false);
}

} // namespace mainwindow
