// The Selection menu's query windows: Find by Data (also the layer toolbar's "Find") and Nested Find
// by Data.
#include "analysis/frmNestedQuery.h"
#include "analysis/frmQuery.h"
#include "analysis/tool_window_flags.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"

#include <QAction>

namespace mainwindow {

void frmMap::wireQueryWindows() {
    toolWindowCreators["frmQuery"] = [](QWidget* owner) { return new analysis::frmQuery(owner); };
    toolWindowCreators["frmNestedQuery"] = [](QWidget* owner) { return new analysis::frmNestedQuery(owner); };
    wireCommand(menuItem("mnuQuery"), [this] { mnuQuery_Click(); });
    wireCommand(menuItem("mnuNestedQuery"), [this] { mnuNestedQuery_Click(); });
}

void frmMap::mnuQuery_Click() {
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    ShowToolWindow("frmQuery", analysis::QueryFormOpen, false);
}

void frmMap::mnuNestedQuery_Click() {
    if (model::LayerCount <= 0) return;
    EditPicSetFocus();
    ShowToolWindow("frmNestedQuery", analysis::NestedQueryFormOpen, false);
}

} // namespace mainwindow
