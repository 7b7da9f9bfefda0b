// The layer properties windows: created for LayerProrperties and opened from the Layers menu, the
// layer toolbar and a double click in the layer list.
#include "layerprops/frmLyrPro.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"

#include <QAction>

namespace mainwindow {

void frmMap::wireLayerPropertiesWindow() {
    createLyrProWindow = [this](long) -> QWidget* { return new layerprops::frmLyrPro(this); };
    wireCommand(menuItem("mnuLayerProrperties"), [this] { mnuLayerProrperties_Click(); });
}

void frmMap::mnuLayerProrperties_Click() {
    if (model::ActiveLayer <= 0 || !model::IsLayerSlot(model::ActiveLayer)) return;
    EditPicSetFocus();
    LayerProrperties(model::ActiveLayer, model::LayerTable[model::ActiveLayer].LastPropTab, true);
}

} // namespace mainwindow
