// The Layers menu's commands on the selected image layers: Rectify and UnRectify Image, Auto Balance
// Image and Save World File. Every other selected layer is passed over.
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/image_placement.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "view/image_layers.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QAction>

namespace mainwindow {

namespace {

using model::LayerTable;

} // namespace

void frmMap::wireImageLayersMenu() {
    const std::pair<const char*, void (frmMap::*)()> items[] = {
        {"mnuRectifyImageLayer", &frmMap::mnuRectifyImageLayer_Click},
        {"mnuUnRectifyImageLayer", &frmMap::mnuUnRectifyImageLayer_Click},
        {"mnuAutoBalanceImage", &frmMap::mnuAutoBalanceImage_Click},
        {"mnuSaveWorldFile", &frmMap::mnuSaveWorldFile_Click},
    };
    // A structured binding can't be captured by name before C++20, so the handler is copied into
    // h. The copy also outlives items, which is gone once this method returns, while the command
    // can run much later.
    for (const auto& [name, handler] : items)
        wireCommand(menuItem(name), [this, h = handler] { (this->*h)(); });
}

// LayerListSelected is asked first, so the load state is read only for a selected layer; i is a
// layer number counted from 1.
bool frmMap::selectedImageLayer(long i) {
    return LayerListSelected(i) && LayerTable[i].LoadState == model::LayerImageLoaded;
}

// Shared body of the two placement commands; rectify picks both the model call and the wording of
// the log.
void frmMap::placeSelectedImages(bool rectify) {
    const std::string verb = rectify ? "Rectify" : "UnRectify";
    // Becomes true once one layer has been placed. It outlives the try block, so if layer 3 throws
    // after layer 1 was placed, the map is still redrawn for layer 1.
    bool done = false;
    try {
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!selectedImageLayer(i)) continue;
            const std::string name = LayerTable[i].Name;
            // A busy layer is logged and passed over, and the loop goes on with the next one. Its
            // stop flag stays untouched, because the flag is cleared only after this check.
            if (model::CheckLayerBusy(i)) {
                view::LogMessage(" *** " + verb + " Image Layer " + name + " has been canceled *** ");
                continue;
            }
            model::SetLayerStop(i, false);
            if (rectify) {
                model::RectifyImageLayer(i);
                view::LogMessage("Rectify Image Layer " + name + " ");
            } else {
                model::UnRectifyImageLayer(i);
                view::LogMessage("UnRectify Selected Image Layer(s) " + name + " ");
            }
            done = true;
        }
    } catch (...) {
        // An exception ends the whole loop, so later layers are not tried. With rectify true the
        // text names mnuRectifyImageLayer_Click.
        view::LogMessage(" *** Error in mnu" + verb + "ImageLayer_Click *** ");
    }
    if (done) view::RedrawMap();
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::mnuRectifyImageLayer_Click() {
    placeSelectedImages(true);
}

void frmMap::mnuUnRectifyImageLayer_Click() {
    placeSelectedImages(false);
}

void frmMap::mnuAutoBalanceImage_Click() {
    try {
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!selectedImageLayer(i)) continue;
            view::AutoBalanceImage(i);
            view::LogMessage("Auto Balance Image Layer " + LayerTable[i].Name + " ");
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuAutoBalanceImage_Click *** ");
    }
    // Runs whatever happened above, even when no layer qualified or an exception cut the loop
    // short.
    view::RedrawMap();
    if (model::LayerCount > 0) EditPicSetFocus();
}

// Writes files only, so no redraw follows; a failed write is logged and the next layer still gets
// its turn.
void frmMap::mnuSaveWorldFile_Click() {
    try {
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!selectedImageLayer(i)) continue;
            const std::string name = LayerTable[i].Name;
            // A world file that could not be written is reported as such, not as saved.
            if (model::SaveImageWorldFile(i, model::GetWorldFilePath(LayerTable[i].Path)))
                view::LogMessage("Save World File of Image Layer(s) " + name + " ");
            else
                view::LogMessage(" *** Save World File of Image Layer(s) " + name +
                                 " has been canceled *** ");
        }
    } catch (...) {
        view::LogMessage(" *** Error in mnuSaveWorldFile_Click *** ");
    }
    if (model::LayerCount > 0) EditPicSetFocus();
}

} // namespace mainwindow
