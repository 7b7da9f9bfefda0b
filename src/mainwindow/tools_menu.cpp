// The Tools menu's handlers on the main window: its enabling rule, and the items that show a tool
// window or bring an open one back. An item is wired once its window has a creator in
// toolWindowCreators; until then it stays present and disabled.
#include "analysis/tool_window_frame_qt.h"
#include "coords/tool_window_flags.h"
#include "editing/tool_window_flags.h"
#include "exchange/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "terrain/tool_window_flags.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace mainwindow {

namespace {

// The items that show a tool window: the window, its open flag, and whether the item does anything
// without layers.
struct ToolItem {
    const char* item;
    const char* window;
    bool* open;
    bool needsLayers;
};

const ToolItem toolItems[] = {
    {"mnuGPSSettings", "frmGPS", &coords::GPSFormOpen, false},
    {"mnuConvertShape", "frmConvert", &editing::ConvertFormOpen, true},
    {"mnuCoordinatesSystem", "frmCoords", &coords::CoordsFormOpen, true},
    {"mnuCoordinatesSystemCalculator", "FrmCrdCalc", &coords::CrdCalcFormOpen, false},
    {"mnuHGTtoShape", "FrmHGT", &terrain::HGTFormOpen, false},
    {"mnuDXFtoShape", "FrmDxfShp", &exchange::DxfShpFormOpen, false},
    {"mnuShapetoDXF", "FrmShpDxf", &exchange::ShpDxfFormOpen, true},
    {"mnuShapetoKML", "FrmShpKml", &exchange::ShpKmlFormOpen, true},
    {"mnuShapetoGMap", "FrmShpGmap", &exchange::ShpGmapFormOpen, true},
    {"mnuDownloadGE", "frmGE", &exchange::GEFormOpen, false},
};

} // namespace

void frmMap::wireToolsMenu() {
    if (!mnuTools->property("clickWired").toBool()) {
        mnuTools->setProperty("clickWired", true);
        connect(mnuTools, &QMenu::aboutToShow, this, [this] { mnuTools_Click(); });
        // The item exists to be chosen and does nothing.
        wireCommand(menuItem("mnuZoomToGPSPoint"), [] {});
    }
    for (const ToolItem& t : toolItems) {
        QAction* action = menuItem(t.item);
        if (!action || action->property("wired").toBool()) continue;
        const auto creator = toolWindowCreators.find(t.window);
        if (creator == toolWindowCreators.end() || !creator->second) continue;
        wireCommand(action, [this, t] {
            if (t.needsLayers && model::LayerCount <= 0) return;
            ShowToolWindow(t.window, *t.open);
        });
    }
}

void frmMap::mnuTools_Click() {
    const bool layers = model::LayerCount > 0;
    if (layers) EditPicSetFocus();
    for (const char* name : {"mnuZoomToGPSPoint", "mnuConvertShape", "mnuCoordinatesSystem", "mnuShapetoDXF",
                             "mnuShapetoKML", "mnuShapetoGMap", "mnuSynchronizeGEMap"})
        setCommandEnabled(menuItem(name), layers);
    for (const char* name : {"mnuGPSSettings", "mnuDownloadGE", "mnuCoordinatesSystemCalculator",
                             "mnuDXFtoShape", "mnuHGTtoShape"})
        setCommandEnabled(menuItem(name), true);
}

void frmMap::ShowToolWindow(const std::string& window, bool open, bool focusCanvas) {
    QPointer<QWidget>& instance = ToolWindowInstances[window];
    if (auto* frame = qobject_cast<analysis::ToolWindowFrame*>(instance.data());
        frame && frame->UnloadRequested)
        return;
    if (open && instance) {
        instance->setWindowState(instance->windowState() & ~Qt::WindowMinimized);
        instance->show();
        instance->raise();
        instance->activateWindow();
    } else {
        if (!instance) {
            const auto creator = toolWindowCreators.find(window);
            if (creator != toolWindowCreators.end() && creator->second) instance = creator->second(this);
        }
        // Modeless and owned by this window; the window sets its open flag when it loads. The first
        // showing places it; afterwards it stays where the user put it.
        if (instance && !instance->property("placedBesideMap").toBool()) {
            placeBesideMap(*instance);
            instance->setProperty("placedBesideMap", true);
        }
        if (instance) instance->show();
    }
    if (focusCanvas && model::LayerCount > 0) EditPicSetFocus();
}

} // namespace mainwindow
