// Tools menu: the DXF import and export windows.
#include "exchange/FrmDxfShp.h"
#include "exchange/FrmShpDxf.h"
#include "mainwindow/frmMap.h"

namespace mainwindow {

namespace {

// The named tool window, made when it is not open, brought forward (restored when minimised).
template <typename Window> void showToolWindow(frmMap& map, const std::string& name) {
    QPointer<QWidget>& w = map.ToolWindowInstances[name];
    if (!w) w = new Window(&map);
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void frmMap::mnuDXFtoShape_Click() {
    showToolWindow<exchange::FrmDxfShp>(*this, "FrmDxfShp");
}

void frmMap::mnuShapetoDXF_Click() {
    showToolWindow<exchange::FrmShpDxf>(*this, "FrmShpDxf");
}

} // namespace mainwindow
