// The Identify and HyperLink tools of the canvas (map toolbar buttons 8 and 9): a click picks the
// top-most feature (or image layer) under the pointer and shows its attributes in the Identify
// window, or opens its hyperlink.
#include "analysis/frmIdentify.h"
#include "analysis/identify.h"
#include "analysis/tool_window_flags.h"
#include "mainwindow/canvas_modes.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "view/map_view_state.h"
#include "view/picking.h"
#include "view/view_window.h"

#include <QAction>

namespace mainwindow {

namespace {

// The top-most hit under the mouse rectangle of the view record into PickResult, layers in list
// order (1 first), image layers by their extent; nothing is redrawn.
void pickTop(int action) {
    view::MapViewStateRecord& s = view::MapViewState;
    view::ViewRecord& rec = s.ViewRecord;
    s.PickResult.Kind = view::HitNone;
    if (model::LayerCount < 1) return;
    view::ComputeMapWindow(action, rec.UnitsPerPixel, rec.PixelsWide, rec.PixelsHigh, rec.TargetXMin,
                           rec.TargetYMax, rec.TargetXMax, rec.TargetYMin, rec.MouseX1, rec.MouseY1,
                           rec.MouseX2, rec.MouseY2);
    for (long i = 1; i <= model::LayerCount && s.PickResult.Kind == view::HitNone; ++i) {
        const model::LayerRecord& lr = model::LayerTable[i];
        if (!lr.Visible || lr.LoadState == model::LayerNotLoaded) continue;
        if (lr.LoadState == model::LayerImageLoaded)
            view::HitTestLayerBox(i);
        else
            view::PickTopFeature(i);
    }
}

} // namespace

void frmMap::wireIdentifyTools() {
    toolWindowCreators["frmIdentify"] = [](QWidget* owner) { return new analysis::frmIdentify(owner); };
    for (int n : {8, 9}) {
        wireCommand(MapToolbarButtons[n], [this, n] { MapToolbar_ButtonClick(n); });
        setCommandEnabled(MapToolbarButtons[n], true);
    }
}

void frmMap::identifyRelease(int mode) {
    pickTop(mode);
    const view::PickHit hit = view::MapViewState.PickResult;
    if (hit.Kind == view::HitNone || model::CheckLayerBusy(hit.Layer)) return;
    if (mode != ModeIdentify) {
        analysis::OpenFeatureHyperlink();
        return;
    }
    const bool shown = analysis::IdentifyLink.Open;
    QPointer<QWidget>& instance = ToolWindowInstances["frmIdentify"];
    if (!instance) instance = toolWindowCreators["frmIdentify"](this);
    auto* window = qobject_cast<analysis::frmIdentify*>(instance.data());
    if (!window) return;
    window->InstIdentify(hit.Layer, hit.Feature, hit.Kind);
    if (shown) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    } else {
        window->show();
        EditPicSetFocus();
    }
}

void frmMap::RefIdentifyIfShown(long layer) {
    analysis::RefIdentifyIfShown(layer);
}

} // namespace mainwindow
