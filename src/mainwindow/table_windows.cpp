// The attribute-table windows of the layers: created for OpenAttributeTable and opened from the
// Layers menu, the layer toolbar and the layer list.
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "tables/frmTable.h"

namespace mainwindow {

void frmMap::wireTableWindows() {
    createTableWindow = [this](long) -> QWidget* { return new tables::frmTable(this); };
    wireCommand(menuItem("mnuOpenAttributeTable"), [this] { mnuOpenAttributeTable_Click(); });
}

void frmMap::mnuOpenAttributeTable_Click() {
    if (model::ActiveLayer <= 0) return;
    EditPicSetFocus();
    OpenAttributeTable(model::ActiveLayer, 0);
}

} // namespace mainwindow
