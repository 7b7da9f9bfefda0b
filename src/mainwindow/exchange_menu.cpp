// Tools menu: the DXF import and export windows.
#include "exchange/FrmDxfShp.h"
#include "exchange/FrmShpDxf.h"
#include "exchange/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"

namespace mainwindow {

void frmMap::wireExchangeMenu() {
    toolWindowCreators["FrmDxfShp"] = [](QWidget* owner) { return new exchange::FrmDxfShp(owner); };
    toolWindowCreators["FrmShpDxf"] = [](QWidget* owner) { return new exchange::FrmShpDxf(owner); };
    wireToolsMenu();
}

void frmMap::mnuDXFtoShape_Click() {
    ShowToolWindow("FrmDxfShp", exchange::DxfShpFormOpen);
}

void frmMap::mnuShapetoDXF_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("FrmShpDxf", exchange::ShpDxfFormOpen);
}

} // namespace mainwindow
