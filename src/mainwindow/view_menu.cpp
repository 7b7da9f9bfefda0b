// The View menu's handlers on the main window: full extent, one zoom step in or out about the
// picture centre or the pressed pixel, centring, the pan mode, the fixed and custom map scales, the
// zoom history, a redraw and the map picture onto the clipboard. The same menu is the canvas popup.
#include "editing/frmScale.h"
#include "mainwindow/canvas_modes.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "platform/controls/menu_array.h"
#include "platform/controls/picture_box.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"
#include "view/view_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace mainwindow {

namespace {

// Every View command but the custom scale and the map properties needs a layer and an active one.
bool viewCommandsAllowed() {
    return model::LayerCount >= 1 && model::ActiveLayer >= 1;
}

constexpr double MapScaleDenominators[] = {1000,  2500,  5000,   10000,  15000,  20000,
                                           25000, 50000, 100000, 250000, 500000, 1000000};

} // namespace

void frmMap::wireViewMenu() {
    connect(mnuView, &QMenu::aboutToShow, this, [this] { mnuView_Click(); });
    wireCommand(menuItem("mnuFullExtend"), [this] { mnuFullExtend_Click(); });
    wireCommand(menuItem("mnuZoomIn"), [this] { mnuZoomIn_Click(); });
    wireCommand(menuItem("mnuZoomOut"), [this] { mnuZoomOut_Click(); });
    wireCommand(menuItem("mnuCenter"), [this] { mnuCenter_Click(); });
    wireCommand(menuItem("mnuStartPanMode"), [this] { mnuStartPanMode_Click(); });
    wireCommand(menuItem("mnuZoomPrevious"), [this] { mnuZoomPrevious_Click(); });
    wireCommand(menuItem("mnuZoomNext"), [this] { mnuZoomNext_Click(); });
    wireCommand(menuItem("mnuRefreshMap"), [this] { mnuRefreshMap_Click(); });
    wireCommand(menuItem("mnuCopyViewerImage"), [this] { mnuCopyViewerImage_Click(); });
    mnuMapScale->onClick = [this](int index) { mnuMapScale_Click(index); };
}

void frmMap::mnuView_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    QAction* startPan = menuItem("mnuStartPanMode");
    if (model::LayerCount < 1) {
        for (const char* name :
             {"mnuFullExtend", "mnuZoomIn", "mnuZoomOut", "mnuCenter", "mnuStartPanMode", "mnuZoomPrevious",
              "mnuZoomNext", "mnuSetScale", "mnuMapProperty", "mnuRefreshMap", "mnuCopyViewerImage"})
            setCommandEnabled(menuItem(name), false);
    } else {
        EditPicSetFocus();
        for (const char* name : {"mnuFullExtend", "mnuZoomIn", "mnuZoomOut"})
            setCommandEnabled(menuItem(name), true);
        // Opened as the canvas popup, the zoom steps and Center act at the pressed pixel.
        const bool fromCanvas = s.MapMouseState.PopupFromCanvas != 0;
        zoomInPoint = zoomOutPoint = fromCanvas ? ZoomPoint::PressedPixel : ZoomPoint::PictureCentre;
        setCommandEnabled(menuItem("mnuCenter"), fromCanvas);
        if (s.PreviousToolMode == ModePan) {
            // Pan is the toolbar's own tool: there is no other tool for the pan mode to return to.
            s.PanModeOn = false;
            startPan->setText("Start Pan Mode");
            setCommandEnabled(startPan, false);
        } else {
            setCommandEnabled(startPan, true);
            if (s.ViewRecord.ViewAction == ModePan) {
                startPan->setText("Stop Pan Mode");
            } else {
                s.PanModeOn = false;
                startPan->setText("Start Pan Mode");
            }
        }
        for (const char* name : {"mnuSetScale", "mnuMapProperty", "mnuRefreshMap", "mnuCopyViewerImage"})
            setCommandEnabled(menuItem(name), true);
    }
    s.MapMouseState.PopupFromCanvas = 0;
}

void frmMap::mnuFullExtend_Click() {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    view::ZoomFullExtent();
    EditPicSetFocus();
}

void frmMap::zoomAboutMark(int action, ZoomPoint mark) {
    view::ViewRecord& rec = view::MapViewState.ViewRecord;
    const std::uint8_t kept = rec.ViewAction;
    rec.ViewAction = static_cast<std::uint8_t>(action);
    // A mark not set yet (F1 or F2 before the View menu ever opened) is the picture centre: the
    // mouse rectangle then holds whatever the last tool left there.
    if (mark == ZoomPoint::PressedPixel) {
        rec.MouseX1 = rec.MouseX2 = PressPixel.x;
        rec.MouseY1 = rec.MouseY2 = PressPixel.y;
    } else {
        rec.MouseX1 = rec.MouseX2 = rec.PixelsWide * 0.5;
        rec.MouseY1 = rec.MouseY2 = rec.PixelsHigh * 0.5;
    }
    view::ApplyViewAction();
    view::MapViewState.ViewRecord.ViewAction = kept;
}

void frmMap::mnuZoomIn_Click() {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    zoomAboutMark(view::ViewZoomIn, zoomInPoint);
    EditPicSetFocus();
}

void frmMap::mnuZoomOut_Click() {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    zoomAboutMark(view::ViewZoomOut, zoomOutPoint);
    EditPicSetFocus();
}

void frmMap::mnuCenter_Click() {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    zoomAboutMark(view::ViewCentre, ZoomPoint::PressedPixel);
    EditPicSetFocus();
}

void frmMap::mnuStartPanMode_Click() {
    if (!viewCommandsAllowed()) return;
    view::MapViewStateRecord& s = view::MapViewState;
    finishDrawing();
    view::RedrawMap();
    QAction* startPan = menuItem("mnuStartPanMode");
    if (s.PanModeOn && s.ViewRecord.ViewAction == ModePan) {
        s.PanModeOn = false;
        s.ViewRecord.ViewAction = s.PreviousToolMode;
        startPan->setText("Start Pan Mode");
    } else {
        // A pan mode whose pan another tool has replaced meanwhile starts afresh.
        s.PanModeOn = false;
        if (s.ViewRecord.ViewAction != ModePan) {
            s.PanModeOn = true;
            s.PreviousToolMode = s.ViewRecord.ViewAction;
            s.ViewRecord.ViewAction = ModePan;
            startPan->setText("Stop Pan Mode");
        }
    }
    SetEditPicCursor(s.ViewRecord.ViewAction);
}

void frmMap::mnuMapScale_Click(int index) {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    if (index >= 1 && index <= 12) view::SetMapScale(MapScaleDenominators[index - 1]);
    view::RedrawToWindow();
}

void frmMap::mnuMapScaleCustom_Click() {
    if (model::LayerCount < 1) return;
    finishDrawing();
    view::LockLayerList();
    {
        editing::frmScale scale(this);
        scale.exec();
    }
    view::UnlockLayerList();
}

void frmMap::mnuZoomPrevious_Click() {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    view::ZoomPrevious();
    EditPicSetFocus();
}

void frmMap::mnuZoomNext_Click() {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    view::ZoomNext();
    EditPicSetFocus();
}

void frmMap::mnuRefreshMap_Click() {
    if (!viewCommandsAllowed()) return;
    finishDrawing();
    view::DrawLayerLegendIcons();
    view::RedrawMap();
    EditPicSetFocus();
}

void frmMap::mnuCopyViewerImage_Click() {
    if (!viewCommandsAllowed()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(LoadPic[0]->image());
    view::LogMessage("Copy Map to Clipboard");
    EditPicSetFocus();
}

} // namespace mainwindow
