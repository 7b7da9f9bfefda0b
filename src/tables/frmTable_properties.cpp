// The attribute-table window's two ways into the layer's properties window: "Modify Table
// Structure..." opens it on its Fields page, "Edit VB Script..." on its VB Script page.
#include "tables/frmTable.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"

#include <QAction>

namespace tables {

namespace {
// Pages of the properties window.
constexpr int FieldsPage = 6;
constexpr int ScriptPage = 10;
} // namespace

void frmTable::wirePropertiesCommands() {
    const std::pair<const char*, void (frmTable::*)()> wired[] = {
        {"mnuLayerProrperties", &frmTable::mnuLayerProrperties_Click},
        {"mnuEditScript", &frmTable::mnuEditScript_Click},
    };
    for (const auto& [name, handler] : wired) {
        QAction* a = menuItem(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
}

void frmTable::mnuLayerProrperties_Click() {
    view::MainForm().LayerProrperties(State.LayerNo, FieldsPage, false);
}

void frmTable::mnuEditScript_Click() {
    view::MainForm().LayerProrperties(State.LayerNo, ScriptPage, false);
}

} // namespace tables
