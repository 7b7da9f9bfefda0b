// The Edit Feature window from the main window: created at start-up, opened by Edit > Edit Feature
// Data..., moved by the canvas edit tool to every feature it picks, blocked while the edit tool has
// no target or a function runs on its layer, and kept in step with changed records and fields.
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "tables/edit_feature_link.h"
#include "tables/frmEditFeature.h"
#include "view/map_view_state.h"
#include "view/picking.h"

#include <QAction>

namespace mainwindow {

void frmMap::wireEditFeatureWindow() {
    toolWindowCreators["frmEditFeature"] = [](QWidget* owner) {
        return tables::frmEditFeature::instance(owner);
    };
    wireCommand(menuItem("mnuEditFeatureData"), [this] { mnuEditFeatureData_Click(); });
}

void frmMap::mnuEditFeatureData_Click() {
    const view::PickHit t = view::MapViewState.EditTarget;
    EditPicSetFocus();
    if (t.Kind == view::HitNone || t.Layer < 1 || t.Layer > model::LayerCount) return;
    if (model::CheckLayerBusy(t.Layer)) return;
    QPointer<QWidget>& instance = ToolWindowInstances["frmEditFeature"];
    if (!instance) instance = tables::frmEditFeature::instance(this);
    auto* window = qobject_cast<tables::frmEditFeature*>(instance.data());
    if (!window) return;
    if (tables::EditFeatureLink.Open) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    window->InstIdentify(t.Layer, t.Feature, t.Kind);
    window->show();
}

void frmMap::syncEditFeatureWindow() {
    const view::PickHit& t = view::MapViewState.EditTarget;
    if (t.Kind == view::HitNone) {
        BlkEditFeature();
    } else if (tables::EditFeatureLink.Open && tables::EditFeatureLink.Window) {
        tables::EditFeatureLink.Window->InstIdentify(t.Layer, t.Feature, t.Kind);
        UnBlkEditFeature();
    }
}

void frmMap::setEditFeaturePanelEnabled(long layer, bool enabled, bool onlyThatLayer) {
    tables::SetEditFeaturePanelEnabled(onlyThatLayer ? layer : 0, enabled);
}

void frmMap::RefEditFeatureWindow(long layer) {
    tables::RefEditFeatureWindow(layer);
}

void frmMap::ReloadEditFeatureWindow(long layer) {
    tables::ReloadEditFeatureWindow(layer);
}

} // namespace mainwindow
