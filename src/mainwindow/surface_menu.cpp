// The Surface menu: its enabling rule, the 3D view toggle (also the layer toolbar's "D3" button) and
// the TIN, contour, 2D-to-3D and area-and-volume windows.
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "terrain/frm2Dto3D.h"
#include "terrain/frmAreaVol.h"
#include "terrain/frmContour.h"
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
    toolWindowCreators["frmContour"] = [](QWidget* owner) { return new terrain::frmContour(owner); };
    toolWindowCreators["frm2Dto3D"] = [](QWidget* owner) { return new terrain::frm2Dto3D(owner); };
    toolWindowCreators["frmAreaVol"] = [](QWidget* owner) { return new terrain::frmAreaVol(owner); };
    connect(mnuSurface, &QMenu::aboutToShow, this, [this] { mnuSurface_Click(); });
    wireCommand(menuItem("mnu3DToggle"), [this] { mnu3DToggle_Click(); });
    wireCommand(menuItem("mnuTinSurface"), [this] { mnuTinSurface_Click(); });
    wireCommand(menuItem("mnuBuildContour"), [this] { mnuBuildContour_Click(); });
    wireCommand(menuItem("mnu2Dto3D"), [this] { mnu2Dto3D_Click(); });
    wireCommand(menuItem("mnuCalcAreaVol"), [this] { mnuCalcAreaVol_Click(); });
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

void frmMap::mnuBuildContour_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmContour", terrain::SurfaceFormsOpen[1], false);
}

void frmMap::mnu2Dto3D_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frm2Dto3D", terrain::SurfaceFormsOpen[2], false);
}

void frmMap::mnuCalcAreaVol_Click() {
    if (model::LayerCount <= 0) return;
    ShowToolWindow("frmAreaVol", terrain::SurfaceFormsOpen[3], false);
}

} // namespace mainwindow
