// The map projection window, opened from View > Map Projection and Units... while layers are loaded.
#include "layerprops/frmMapPro.h"
#include "layerprops/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"

#include <QAction>

namespace mainwindow {

void frmMap::wireMapPropertiesWindow() {
    toolWindowCreators["frmMapPro"] = [](QWidget* owner) { return new layerprops::frmMapPro(owner); };
    wireCommand(menuItem("mnuMapProperty"), [this] { mnuMapProperty_Click(); });
}

void frmMap::mnuMapProperty_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmMapPro", layerprops::MapProFormOpen);
}

} // namespace mainwindow
