// Window-wide state between commands: the per-layer menu arrays, the 3D scroll bars, the scheduled
// layer scripts, closing the tool windows, and closing the project back to a fresh start.
#include "analysis/identify.h"
#include "coords/gps_recorder.h"
#include "coords/gps_settings.h"
#include "exchange/google_earth_link.h"
#include "mainwindow/frmMap.h"
#include "mainwindow/scheduled_script_consent.h"
#include "mainwindow/service_install.h"
#include "mainwindow/tool_window_registry.h"
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "platform/controls/menu_array.h"
#include "platform/controls/picture_box.h"
#include "tables/record_script.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/view3d.h"

#include <QAction>
#include <QScrollBar>
#include <QTreeWidget>

namespace mainwindow {

namespace {

void yieldTimes(int n) {
    for (int k = 0; k < n; ++k)
        model::YieldToEvents();
}

} // namespace

void frmMap::FillLayerMenuArray(platform::MenuArray& menu) {
    // Item 0 stays loaded and visible while the others go: a menu keeps one item.
    QAction* none = menu.item(0);
    none->setEnabled(true);
    none->setVisible(true);
    for (int index : menu.indexes())
        if (index > 0) menu.Unload(index);
    for (long i = 1; i <= model::LayerCount; ++i) {
        QAction* item = menu.Load(static_cast<int>(i), QString::fromStdString(model::LayerTable[i].Name));
        item->setEnabled(model::LayerTable[i].LoadState == model::LayerShapeLoaded);
    }
    const bool onlyNone = menu.Count() == 1;
    none->setEnabled(!onlyNone);
    none->setVisible(onlyNone);
}

void frmMap::scrollBarsChanged() {
    // The bars' values in tenths of a radian: the vertical bar tilts about X, the horizontal about Y.
    view::Set3DAngles(VScroll->value() / 10.0, HScroll->value() / 10.0, 0);
    if (model::LayerCount > 0) EditPicSetFocus();
    view::RedrawToWindowNoHistory();
}

void frmMap::HScroll_Change() {
    scrollBarsChanged();
}

void frmMap::VScroll_Change() {
    scrollBarsChanged();
}

void frmMap::VbScribtTimerM_Timer() {
    try {
        // Schedules that a project file set run only once the user agreed (no question over a modal
        // window: nothing runs then anyway).
        if (view::MapViewState.DropEnabled) ConfirmProjectSchedules();
        view::MapViewState.ScriptTickCount += 1;
        const long tick = view::MapViewState.ScriptTickCount;
        bool ran = false;
        for (long i = 1; i <= model::LayerCount; ++i) {
            const int period = model::LayerTable[i].ScriptPeriod;
            if (period == 0 || tick % period != 0) continue;
            if (!view::MapViewState.DropEnabled) {
                // A modal action or long function runs: the remaining layers wait for their next turn.
                view::LogMessage(
                    " *** Error, Please close last opened window in order to allow running VB Scripts *** ");
                break;
            }
            if (model::CheckLayerBusy(i)) {
                view::LogMessage(" *** Error, Layer " + model::LayerTable[i].Name + " is busy *** ");
                continue;
            }
            const bool wasOpen = model::LayerTable[i].TableWindowOpen;
            OpenAttributeTable(i, 1);
            yieldTimes(5);
            if (!wasOpen) unInstFrmTbl(i);
            model::YieldToEvents();
            ran = true;
        }
        yieldTimes(2);
        if (ran) view::RedrawMap();
    } catch (...) {
        view::LogMessage(
            " *** Error, Please close last opened window in order to allow running VB Scripts *** ");
        yieldTimes(2);
    }
}

void frmMap::unloadToolWindow(const std::string& name) {
    auto it = ToolWindowInstances.find(name);
    if (it != ToolWindowInstances.end() && it->second) it->second->close();
}

void frmMap::ClearSoftware() {
    for (const std::string& name : ClearSoftwareWindows())
        unloadToolWindow(name);
}

void frmMap::clearProj() {
    for (const std::string& name : ClearProjWindows())
        unloadToolWindow(name);
    ReDimLyrProWindows();
    ReDimTableWindows();
    yieldTimes(2);
    for (long i = 1; i <= model::LayerCount; ++i) {
        if (QWidget* w = lyrProWindow(i)) w->close();
        if (QWidget* w = tableWindow(i)) w->close();
        yieldTimes(5);
    }
    // The layer list's items and legend icons.
    LayerList->clear();
    view::ClearMapImage();
    // The GPS point file lives in a temporary slot, which closing the layers empties: it is saved
    // first and opened again afterwards, so that the recording goes on appending.
    const bool recording = coords::GpsPointLayerOpen();
    if (recording) coords::CloseGpsPointLayer();
    model::CloseAllLayers();
    analysis::ClearHyperlinkAnswers();
    tables::ClearStartScriptConfirmations();
    exchange::GESyncOff();
    Mapinst();
    MapRefresh();
    EditPic->setEnabled(false);
    SetLayerToolbarEmpty();
    LayerListSetFocus();
    ReleaseDrawingObjects();
    if (recording) coords::OpenGpsPointLayer(coords::GpsSettings.PointFilePath);
}

} // namespace mainwindow
