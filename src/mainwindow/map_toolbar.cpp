// The map toolbar: the canvas tool chosen (its button pressed, the canvas cursor following), full
// extent, and zoom previous and next, which press the chosen tool's button again.
#include "mainwindow/canvas_cursors.h"
#include "mainwindow/canvas_modes.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"
#include "view/view_window.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QToolBar>

namespace mainwindow {

namespace {

constexpr int ButtonFullExtend = 1;
constexpr int ButtonZoomPrevious = 5;
constexpr int ButtonZoomNext = 6;

// The pictures of the buttons: a tool shows its canvas cursor; full extent a framed world, zoom
// previous and next an arrow back and forward.
QPixmap buttonPicture(int index) {
    if (index != ButtonFullExtend && index != ButtonZoomPrevious && index != ButtonZoomNext)
        return canvasCursorPicture(index);
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 2));
    if (index == ButtonFullExtend) {
        p.drawRect(4, 4, 24, 24);
        p.drawEllipse(QPointF(16, 16), 7, 7);
    } else {
        const double s = index == ButtonZoomPrevious ? -1 : 1;
        p.drawLine(QPointF(16 - s * 10, 16), QPointF(16 + s * 10, 16));
        p.drawLine(QPointF(16 + s * 10, 16), QPointF(16 + s * 3, 9));
        p.drawLine(QPointF(16 + s * 10, 16), QPointF(16 + s * 3, 23));
    }
    return picture;
}

} // namespace

void frmMap::wireMapToolbar() {
    MapToolbar->setIconSize(QSize(20, 20));
    for (int n = 1; n <= 12; ++n)
        MapToolbarButtons[n]->setIcon(QIcon(buttonPicture(n)));
    // Identify and Hyper Link: identify_tool.cpp.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12})
        wireCommand(MapToolbarButtons[n], [this, n] { MapToolbar_ButtonClick(n); });
    // Zoom Previous and Zoom Next follow the zoom history.
    for (int n : {1, 2, 3, 4, 7, 10, 11, 12})
        setCommandEnabled(MapToolbarButtons[n], true);
}

void frmMap::chooseTool(int mode) {
    view::MapViewStateRecord& s = view::MapViewState;
    s.ViewRecord.ViewAction = s.PreviousToolMode = s.ToolMode = static_cast<std::uint8_t>(mode);
    SetEditPicCursor(mode);
}

void frmMap::MapToolbar_ButtonClick(int index) {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        // Without an active layer the tool and the view stay; the clicked button may show pressed.
        if (model::ActiveLayer > 0) {
            // An open drawing shows without its rubber vertex while another button is used.
            dropRubberVertex();
            switch (index) {
            case ButtonFullExtend:
                view::ZoomFullExtent();
                break;
            case ButtonZoomPrevious:
            case ButtonZoomNext: {
                if (index == ButtonZoomPrevious)
                    view::ZoomPrevious();
                else
                    view::ZoomNext();
                s.ViewRecord.ViewAction = s.ToolMode;
                if (s.ToolMode >= 2 && s.ToolMode <= 12) MapToolbarButtons[s.ToolMode]->setChecked(true);
                if (s.PanModeOn) s.ViewRecord.ViewAction = ModePan;
                SetEditPicCursor(s.ViewRecord.ViewAction);
                break;
            }
            case 12:
                // Back to an open drawing, the next move brings a new rubber vertex.
                s.MapMouseState.DrawingFinished = -1;
                chooseTool(index);
                break;
            default:
                if (index >= 2 && index <= 11) chooseTool(index);
                break;
            }
        }
        SetStatusBarText(view::StatusTextAtPixel(PointerPixel.x, PointerPixel.y));
        if (model::LayerCount > 0) EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in MapToolbar_ButtonClick *** ");
    }
}

} // namespace mainwindow
