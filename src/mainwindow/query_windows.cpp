// The Selection menu's query windows: Find by Data (also the layer toolbar's "Find") and Nested Find
// by Data.
#include "analysis/frmNestedQuery.h"
#include "analysis/frmQuery.h"
#include "analysis/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"

#include <QAction>

namespace mainwindow {

namespace {

// Restores the open window, or makes and shows a new one (modeless, owned by the main window).
template <typename Window> void openQueryWindow(frmMap& owner, const std::string& name, bool openFlag) {
    QPointer<QWidget>& slot = owner.ToolWindowInstances[name];
    if (openFlag && slot) {
        // A window closed during its run is only waiting for its engine to return: it goes, and no
        // second window may share its open flag meanwhile.
        if (auto* frame = qobject_cast<analysis::ToolWindowFrame*>(slot.data());
            frame && frame->UnloadRequested)
            return;
        slot->showNormal();
        slot->activateWindow();
        return;
    }
    Window* w = new Window(&owner);
    slot = w;
    w->show();
}

} // namespace

void frmMap::wireQueryWindows() {
    wireCommand(menuItem("mnuQuery"), [this] { mnuQuery_Click(); });
    wireCommand(menuItem("mnuNestedQuery"), [this] { mnuNestedQuery_Click(); });
    wireCommand(LayerToolbarButtons[13], [this] { mnuQuery_Click(); });
}

void frmMap::mnuQuery_Click() {
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    openQueryWindow<analysis::frmQuery>(*this, "frmQuery", analysis::QueryFormOpen);
}

void frmMap::mnuNestedQuery_Click() {
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    openQueryWindow<analysis::frmNestedQuery>(*this, "frmNestedQuery", analysis::NestedQueryFormOpen);
}

} // namespace mainwindow
