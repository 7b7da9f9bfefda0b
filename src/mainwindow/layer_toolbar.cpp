// The layer toolbar: twenty plain buttons, each running the command of a menu item (Undo and Redo
// run the Edit menu's Undo and Redo). A button is wired as soon as its menu item is, so a command
// that does not exist yet leaves its button disabled in both toolbar states.
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "view/message_log.h"

#include <QAction>
#include <algorithm>

namespace mainwindow {

namespace {

struct LayerButton {
    const char* key;
    const char* command; // the menu item whose handler the button runs; nullptr: its own handler
};

// Buttons 1..20 in toolbar order.
constexpr LayerButton LayerButtons[] = {
    {"New", "mnuNew"},
    {"Open", "mnuOpen"},
    {"Save", "mnuSave"},
    {"Delete", "mnuRemoveLayer"},
    {"Add", "mnuAddLayer"},
    {"Up", "mnuMoveUP"},
    {"Down", "mnuMoveDown"},
    {"LayerProperties", "mnuLayerProrperties"},
    {"ViewSelection", "mnuOpenAttributeTable"},
    {"Undo", nullptr},
    {"Redo", nullptr},
    {"ClearSelection", "mnuClearSelection"},
    {"Find", "mnuQuery"},
    {"PrintImage", "mnuPrintMap"},
    {"SaveImage", "mnuSaveImages"},
    {"ShortestPath", "mnuShortestPath"},
    {"Coordinates", "mnuCoordinatesSystemCalculator"},
    {"GPSSettings", "mnuGPSSettings"},
    {"GoogleEarth", "mnuDownloadGE"},
    {"D3", "mnu3DToggle"},
};
constexpr int ButtonCount = 20;

int buttonOfKey(const std::string& key) {
    for (int n = 1; n <= ButtonCount; ++n)
        if (key == LayerButtons[n - 1].key) return n;
    return 0;
}

} // namespace

void frmMap::wireLayerToolbar() {
    for (int n = 1; n <= ButtonCount; ++n) {
        QAction* button = LayerToolbarButtons[n];
        connect(button, &QAction::triggered, this,
                [this, key = std::string(LayerButtons[n - 1].key)] { LayerToolbar_ButtonClick(key); });
    }
    // Undo and Redo follow the undo store once layers are loaded; they take the Edit menu's path, which
    // ends an open drawing before the store replays a step.
    wireCommand(LayerToolbarButtons[10], [this] { mnuUndo_Click(); });
    wireCommand(LayerToolbarButtons[11], [this] { mnuRedo_Click(); });
}

bool frmMap::isLayerToolbarButton(const QAction* action) const {
    return action && std::find(LayerToolbarButtons.begin(), LayerToolbarButtons.end(), action) !=
                         LayerToolbarButtons.end();
}

void frmMap::linkLayerToolbarButton(QAction* action) {
    if (isLayerToolbarButton(action)) return;
    const QByteArray name = action->objectName().toUtf8();
    for (int n = 1; n <= ButtonCount; ++n) {
        const char* command = LayerButtons[n - 1].command;
        if (!command || name != command) continue;
        QAction* button = LayerToolbarButtons[n];
        button->setProperty("wired", true);
        setCommandEnabled(button, commandRequested(button));
    }
}

bool frmMap::runCommand(const QAction* action) {
    if (!action || !action->property("wired").toBool()) return false;
    const auto handler = commandHandlers_.find(action);
    if (handler == commandHandlers_.end() || !handler->second) return false;
    // A copy: the command may wire (and so replace) handlers while it runs.
    const std::function<void()> run = handler->second;
    run();
    return true;
}

void frmMap::LayerToolbar_ButtonClick(const std::string& key) {
    try {
        // An open drawing of the create tool gives up its rubber vertex, so that no button leaves a
        // stray vertex in the layer; the drawing stays open.
        dropRubberVertex();
        if (const int n = buttonOfKey(key)) {
            const char* command = LayerButtons[n - 1].command;
            if (!runCommand(LayerToolbarButtons[n]) && command) runCommand(menuItem(command));
        }
        if (model::LayerCount > 0) EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in LayerToolbar_ButtonClick *** ");
    }
}

} // namespace mainwindow
