// The Surface menu: its enabling rule, the 3D view toggle (also the layer toolbar's "D3" button) and
// the TIN window. The contour, 2D-to-3D and area-and-volume items stay present and disabled until
// their windows exist.
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "terrain/frmTinSurf.h"
#include "terrain/tool_window_flags.h"
#include "view/map_view_state.h"
#include "view/view3d.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>

namespace mainwindow {

void frmMap::wireSurfaceMenu() {
    toolWindowCreators["frmTinSurf"] = [](QWidget* owner) { return new terrain::frmTinSurf(owner); };
    connect(mnuSurface, &QMenu::aboutToShow, this, [this] { mnuSurface_Click(); });
    wireCommand(menuItem("mnu3DToggle"), [this] { mnu3DToggle_Click(); });
    wireCommand(menuItem("mnuTinSurface"), [this] { mnuTinSurface_Click(); });
}

void frmMap::mnuSurface_Click() {
    const bool layers = model::LayerCount > 0;
    if (layers) EditPicSetFocus();
    for (const char* name :
         {"mnu3DToggle", "mnuTinSurface", "mnuBuildContour", "mnu2Dto3D", "mnuCalcAreaVol"})
        setCommandEnabled(menuItem(name), layers);
}

void frmMap::mnu3DToggle_Click() {
    QAction* toggle = menuItem("mnu3DToggle");
    const bool wasOn = view::View3DState.View3DOn != 0;
    if (model::LayerCount <= 0) {
        // A click on the checkable item ticks it by itself; nothing changes without layers.
        if (toggle) toggle->setChecked(wasOn);
        return;
    }
    // The angles stay as the scroll bars last set them: switching on again draws with them.
    if (toggle) toggle->setChecked(!wasOn);
    VScroll->setVisible(!wasOn);
    HScroll->setVisible(!wasOn);
    view::View3DState.View3DOn = wasOn ? 0 : -1;
    view::RedrawMap();
    EditPicSetFocus();
}

void frmMap::mnuTinSurface_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmTinSurf", terrain::SurfaceFormsOpen[0], false);
}

} // namespace mainwindow
