// The Layers menu's enabling and captions as it opens (one selected layer or several), moving the
// selected layers up or down one place, showing and hiding layers, and Add Layer. The commands on
// the layers' files and on image layers are in layer_files_menu.cpp and image_layers_menu.cpp.
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "platform/controls/list_view.h"
#include "platform/controls/menu_array.h"
#include "platform/dialogs.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QAction>
#include <QMenu>
#include <stdexcept>

namespace mainwindow {

namespace {

// The captions that depend on how many layers are selected: item, one layer, several layers.
struct LayerCaption {
    const char* item;
    const char* single;
    const char* multi;
};

constexpr LayerCaption LayerCaptions[] = {
    {"mnuMoveUP", "Move Up", "Move Selected Layers Up"},
    {"mnuMoveDown", "Move Down", "Move Selected Layers Down"},
    {"mnuShowAll", "Show All", "Show Selected Layers"},
    {"mnuHideAll", "Hide All", "Hide Selected Layers"},
    {"mnuSaveLayer", "Save Layer", "Save Selected Layers"},
    {"mnuSaveLayerAs", "Save Layer As...", "Save Layer As..."},
    {"mnuRectifyImageLayer", "Rectify Image (2 points)", "Rectify Selected Images (2 points)"},
    {"mnuUnRectifyImageLayer", "UnRectify Image", "UnRectify Selected Images"},
    {"mnuAutoBalanceImage", "Auto Balance Image", "Auto Balance Selected Images"},
    {"mnuSaveWorldFile", "Save world File", "Save world File for Selected Images"},
    {"mnuGotoLayerInGE", "Goto Layer in Google Earth", "Goto Layer in Google Earth"},
    {"mnuRemoveLayer", "Remove Layer", "Remove Selected Layers"},
    {"mnuRemoveDeletedFeatures", "Remove Deleted Features", "Remove Deleted Features from Selected Layers"},
    {"mnuValidatLayerboundaries", "Validate Layer boundaries", "Validate Seleted Layers boundaries"},
    {"mnuImportStructure", "Import Structure from", "Import Structure from"},
    {"mnuReLoadLayer", "Reload Layer", "Reload Selected Layers"},
    {"mnuSetDataSource", "Set Layer Data Source...", "Set Selected Layer Data Source..."},
    {"mnuOpenAttributeTable", "Data Table...", "Data Table..."},
    {"mnuLayerProrperties", "Layer Properties...", "Selected Layers Properties..."},
    {"mnuZoomToLayer", "Zoom to Layer", "Zoom to Selected Layers"},
};

// The items that work on layers, all off while there are none.
constexpr const char* LayerItems[] = {
    "mnuMoveUP",
    "mnuMoveDown",
    "mnuShowAll",
    "mnuHideAll",
    "mnuSaveLayer",
    "mnuSaveLayerAs",
    "mnuRectifyImageLayer",
    "mnuUnRectifyImageLayer",
    "mnuAutoBalanceImage",
    "mnuSaveWorldFile",
    "mnuGotoLayerInGE",
    "mnuRemoveLayer",
    "mnuRemoveDeletedFeatures",
    "mnuImportStructure",
    "mnuReLoadLayer",
    "mnuValidatLayerboundaries",
    "mnuSetDataSource",
    "mnuOpenAttributeTable",
    "mnuLayerProrperties",
    "mnuZoomToLayer",
};

// The items enabled for one selected layer only.
constexpr const char* SingleLayerItems[] = {"mnuSaveLayerAs", "mnuGotoLayerInGE", "mnuImportStructure",
                                            "mnuOpenAttributeTable"};

constexpr const char* ImageItems[] = {"mnuRectifyImageLayer", "mnuUnRectifyImageLayer", "mnuAutoBalanceImage",
                                      "mnuSaveWorldFile"};

constexpr const char* AlwaysWithLayers[] = {
    "mnuMoveUP",
    "mnuMoveDown",
    "mnuShowAll",
    "mnuHideAll",
    "mnuNewLayer",
    "mnuAddLayer",
    "mnuSaveLayer",
    "mnuRemoveLayer",
    "mnuRemoveDeletedFeatures",
    "mnuReLoadLayer",
    "mnuValidatLayerboundaries",
    "mnuSetDataSource",
    "mnuLayerProrperties",
    "mnuZoomToLayer",
};

const char* const AddLayerFilter =
    "Layer files (*.shp)|*.shp|Bitmap files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|GIF files (*.gif)|*.gif|"
    "TIFF files (*.tif)|*.tif|PNG files (*.png)|*.png|PRJ files (*.prj)|*.prj|All files (*.*)|*.*";

} // namespace

void frmMap::wireLayersMenu() {
    connect(mnuLayers, &QMenu::aboutToShow, this, [this] { mnuLayers_Click(); });
    const std::pair<const char*, void (frmMap::*)()> items[] = {
        {"mnuMoveUP", &frmMap::mnuMoveUP_Click},     {"mnuMoveDown", &frmMap::mnuMoveDown_Click},
        {"mnuShowAll", &frmMap::mnuShowAll_Click},   {"mnuHideAll", &frmMap::mnuHideAll_Click},
        {"mnuAddLayer", &frmMap::mnuAddLayer_Click},
    };
    for (const auto& [name, handler] : items)
        wireCommand(menuItem(name), [this, h = handler] { (this->*h)(); });
    wireLayerFilesMenu();
    wireImageLayersMenu();
}

void frmMap::mnuLayers_Click() {
    if (model::LayerCount < 1) {
        setCommandEnabled(menuItem("mnuNewLayer"), true);
        setCommandEnabled(menuItem("mnuAddLayer"), true);
        for (const char* name : LayerItems)
            setCommandEnabled(menuItem(name), false);
        return;
    }
    EditPicSetFocus();
    const long selected = view::GetSelectedLayerCount();
    if (selected == 1) {
        SetSingleLayerCaptions();
        for (const char* name : SingleLayerItems)
            setCommandEnabled(menuItem(name), true);
        FillLayerMenuArray(*mnuImportStructureLayerList);
        setCommandEnabled(menuItem("mnuImportStructureBrowse"), true);
        // A layer does not import its own structure.
        if (QAction* own = mnuImportStructureLayerList->item(static_cast<int>(model::ActiveLayer)))
            own->setEnabled(false);
    } else if (selected >= 2) {
        SetMultiLayerCaptions();
        for (const char* name : SingleLayerItems)
            setCommandEnabled(menuItem(name), false);
    }
    for (const char* name : AlwaysWithLayers)
        setCommandEnabled(menuItem(name), true);
    const bool images = view::GetSelectedImageLayerCount() >= 1;
    for (const char* name : ImageItems)
        setCommandEnabled(menuItem(name), images);
}

void frmMap::SetSingleLayerCaptions() {
    for (const LayerCaption& c : LayerCaptions)
        if (QAction* a = menuItem(c.item)) a->setText(QString::fromUtf8(c.single));
}

void frmMap::SetMultiLayerCaptions() {
    for (const LayerCaption& c : LayerCaptions)
        if (QAction* a = menuItem(c.item)) a->setText(QString::fromUtf8(c.multi));
}

void frmMap::mnuMoveUP_Click() {
    moveSelectedLayers(-1, "mnuMoveUP_Click");
}

void frmMap::mnuMoveDown_Click() {
    moveSelectedLayers(1, "mnuMoveDown_Click");
}

// step -1: every selected layer one place up (toward item 1), +1 one place down. Nothing moves when
// the layer at the end they move toward is selected; a busy layer stays and the others still move.
void frmMap::arrangeLayers(const char* handlerName, const std::function<void()>& arrange) {
    view::LockLayerList();
    try {
        const std::string openWindows = OpenToolWindowNames();
        if (!openWindows.empty()) {
            platform::dialogs().messageBox("Please close " + openWindows +
                                               "menu(s) before changing layers arrangement",
                                           "Close menu(s) Message Box", platform::MessageButtons::Ok);
        } else {
            arrange();
        }
    } catch (...) {
        view::LogMessage(std::string(" *** Error in ") + handlerName + " *** ");
    }
    view::UnlockLayerList();
}

void frmMap::moveSelectedLayers(int step, const char* handlerName) {
    arrangeLayers(handlerName, [&] {
        const long count = model::LayerCount;
        const long edge = step < 0 ? 1 : count;
        bool moved = false;
        if (count > 0 && !LayerList->Selected(static_cast<int>(edge))) {
            // Moving up the list is walked from the top, moving down from the bottom, so that a
            // moved layer is not met again.
            for (long i = step < 0 ? 2 : count - 1; i >= 1 && i <= count; i -= step) {
                if (!LayerList->Selected(static_cast<int>(i)) || model::CheckLayerBusy(i)) continue;
                const long j = i + step;
                model::SetLayerStop(i, false);
                if (!model::SwapLayers(i, j)) continue;
                view::MoveLayerListItem(i, j);
                LayerList->SetSelected(static_cast<int>(i), false);
                LayerList->SetSelectedIndex(static_cast<int>(j));
                model::ActiveLayer = j;
                moved = true;
            }
        }
        if (count > 0) EditPicSetFocus();
        if (moved) view::RedrawMap();
    });
}

void frmMap::mnuShowAll_Click() {
    showSelectedLayers(true);
}

void frmMap::mnuHideAll_Click() {
    showSelectedLayers(false);
}

// One selected layer stands for all layers; several selected layers for themselves only. Only the
// visible flags and boxes change: the project is not marked modified.
void frmMap::showSelectedLayers(bool show) {
    const long selected = view::GetSelectedLayerCount();
    if (selected >= 1) {
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (selected > 1 && !LayerList->Selected(static_cast<int>(i))) continue;
            LayerList->SetChecked(static_cast<int>(i), show);
            model::LayerTable[i].Visible = show;
        }
    }
    RefAllPro();
    view::RedrawMap();
}

void frmMap::mnuAddLayer_Click() {
    view::LockLayerList();
    try {
        platform::FileDialogRequest request;
        request.title = "Add Layer";
        request.defaultExt = "shp";
        request.filter = AddLayerFilter;
        request.filterIndex = 1;
        request.initialFolder = model::CurrentDir;
        request.fileName = "*.shp";
        request.multiSelect = true;
        request.fileMustExist = true;
        const platform::FileDialogResult chosen = showFDialog(false, request);
        if (!chosen.accepted) throw std::runtime_error("cancelled");
        const bool wasEmpty = model::LayerCount == 0;
        for (const std::string& path : chosen.fileNames)
            OpenDocument(path);
        view::UnlockLayerList();
        // The window ends at the full extent of every layer chosen, not only the first.
        if (wasEmpty && model::LayerCount > 0) view::ZoomFullExtent();
    } catch (...) {
        view::LogMessage(" *** Add Layer has been canceled *** ");
        view::UnlockLayerList();
    }
}

} // namespace mainwindow
