// Tools menu: the DXF import and export windows, and the KML and web-map export windows.
#include "exchange/FrmDxfShp.h"
#include "exchange/FrmShpDxf.h"
#include "exchange/FrmShpGmap.h"
#include "exchange/FrmShpKml.h"
#include "exchange/tool_window_flags.h"
#include "exchange/web_map_writer.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace mainwindow {

void frmMap::wireExchangeMenu() {
    toolWindowCreators["FrmDxfShp"] = [](QWidget* owner) { return new exchange::FrmDxfShp(owner); };
    toolWindowCreators["FrmShpDxf"] = [](QWidget* owner) { return new exchange::FrmShpDxf(owner); };
    toolWindowCreators["FrmShpKml"] = [](QWidget* owner) { return new exchange::FrmShpKml(owner); };
    toolWindowCreators["FrmShpGmap"] = [](QWidget* owner) { return new exchange::FrmShpGmap(owner); };
    // The web-map templates and Leaflet lie in webmap/ beside the program (a test may have set
    // another folder before).
    if (exchange::WebTemplateBase.empty())
        exchange::WebTemplateBase =
            QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath("webmap") + "/")
                .toString()
                .toStdString();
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
