// The map canvas EditPic: the frame every mouse event runs through (pixel fields, mouse state,
// popups, the middle-button pan, the status text) and the navigation and query tools: zoom in and
// out, pan, box selection and measuring. The editing tools run in the same frame.
#include "mainwindow/canvas_modes.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "platform/controls/picture_box.h"
#include "view/drawing_pass.h"
#include "view/map_navigation.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/rubber_band.h"
#include "view/view3d.h"
#include "view/view_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace mainwindow {

namespace {

// The codes are single bits, so the buttons held during a move add up to one number: left and
// right together give 3. The handlers compare for equality, so 3 is neither a left nor a right
// drag.
constexpr int LeftButton = 1;
constexpr int RightButton = 2;
constexpr int MiddleButton = 4;

// The modes whose left drag spans the rubber rectangle.
bool dragsRectangle(int mode) {
    switch (mode) {
    case ModeZoomIn:
    case ModeSelectBox:
    case ModeIdentify:
    case ModeHyperLink:
    case ModeEditFeature:
    case ModeNetworkPick:
        return true;
    default:
        return false;
    }
}

// Takes the one button of a press or release, or the whole held set of a move. A button outside
// the three gives 0, which a press ignores and a move treats as hovering.
int buttonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= LeftButton;
    if (buttons & Qt::RightButton) code |= RightButton;
    if (buttons & Qt::MiddleButton) code |= MiddleButton;
    return code;
}

// The same bits are tested by ctrlHeld and altHeld in the editing tools, so the values 2 and 4
// must stay in step with them; Ctrl with Alt gives 6.
int shiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

// 0 stands for a key that is no arrow; canvasEvent then leaves the event unhandled.
int arrowKeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left:
        return view::KeyLeftArrow;
    case Qt::Key_Up:
        return view::KeyUpArrow;
    case Qt::Key_Right:
        return view::KeyRightArrow;
    case Qt::Key_Down:
        return view::KeyDownArrow;
    default:
        return 0;
    }
}

// Rounds to the nearest pixel; in the default rounding mode a half goes to the even neighbour, so
// 2.5 gives 2 and 3.5 gives 4. Whole pixels let the editing tools compare press and release
// positions exactly.
std::int32_t whole(double v) {
    return static_cast<std::int32_t>(std::nearbyint(v));
}

// Makes entry 0 on first use, so it can be asked for before anything was drawn. pickEditTarget
// indexes entry 0 directly and relies on the press having come through here.
view::RubberRectRecord& rubberRect() {
    if (view::RubberStyles.RubberRects.empty()) view::InitRubberRect(0, 0, 0xFFFFFF);
    return view::RubberStyles.RubberRects[0];
}

// Entry 0 belongs to the measure tool; the guide lines that editToolHover draws for the armed Edit
// menu modes use entries 1 to 3.
view::RubberLineRecord& rubberLine() {
    if (view::RubberStyles.RubberLines.empty()) view::InitRubberLine(0, 0, 0xFFFFFF);
    return view::RubberStyles.RubberLines[0];
}

// The rubber rectangle taken down and handed to the window computation as the mouse rectangle.
void rectangleToMouseRect() {
    view::RubberRectRecord& r = rubberRect();
    // Only the flag changes here: the corners stay in the record and are copied below after the
    // rectangle is gone from the screen.
    r.Active = 0;
    view::RubberRect(0);
    view::ViewRecord& rec = view::MapViewState.ViewRecord;
    rec.MouseX1 = r.X1, rec.MouseY1 = r.Y1, rec.MouseX2 = r.X2, rec.MouseY2 = r.Y2;
}

} // namespace

// True reports the event as handled. A double click reaches the canvas as press, release, second
// press, double click and release. The second press is swallowed, so the create tool adds no extra
// vertex, and the last release finds ButtonHeld at 0 and does nothing.
bool frmMap::canvasEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (secondPressOfDoubleClick(buttonCode(m->button()), m->position().x(), m->position().y(),
                                     m->timestamp()))
            return true;
        EditPic_MouseDown(buttonCode(m->button()), shiftCode(m->modifiers()), m->position().x(),
                          m->position().y());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) EditPic_DblClick();
        return true;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        // A move passes the set of held buttons, because Qt reports no single button for a move;
        // press and release pass the button that changed.
        EditPic_MouseMove(buttonCode(m->buttons()), shiftCode(m->modifiers()), m->position().x(),
                          m->position().y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        EditPic_MouseUp(buttonCode(m->button()), shiftCode(m->modifiers()), m->position().x(),
                        m->position().y());
        return true;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // A key held down sends repeated releases; skipping them pans once, when the key is really
        // let go.
        if (k->isAutoRepeat()) return false;
        const int code = arrowKeyCode(k->key());
        if (code == 0) return false;
        EditPic_KeyUp(code, shiftCode(k->modifiers()));
        return true;
    }
    default:
        return false;
    }
}

// Pairs two presses of the same button that are close in time and, on each axis, in place. With an
// interval of 400 and a distance of 5, presses at time 1000 on 50,50 and at 1300 on 53,52 pair up,
// and a third at 1500 counts as a first press. The times are unsigned, so an earlier time than the
// last wraps to a huge difference and does not pair.
bool frmMap::secondPressOfDoubleClick(int button, double x, double y, unsigned long long timestamp) {
    LastCanvasPress& last = lastCanvasPress_;
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Events made without a time (timestamp 0) never pair up.
    const bool second =
        timestamp != 0 && last.Timestamp != 0 && button == last.Button &&
        timestamp - last.Timestamp < static_cast<unsigned long long>(hints->mouseDoubleClickInterval()) &&
        std::fabs(x - last.X) <= hints->mouseDoubleClickDistance() &&
        std::fabs(y - last.Y) <= hints->mouseDoubleClickDistance();
    // A double click starts over: the press after it is a first press again.
    last = second ? LastCanvasPress{} : LastCanvasPress{timestamp, x, y, button};
    return second;
}

void frmMap::wireCanvasNavigation() {
    // Without tracking, Qt sends moves only while a button is down, and the hover cursor and the
    // rubber vertex would not follow the pointer.
    EditPic->setMouseTracking(true);
    // popup() returns at once instead of waiting for a choice, so the mouse handler ends while the
    // menu is still open.
    popupMenu = [](QMenu* menu) { menu->popup(QCursor::pos()); };
}

void frmMap::EditPic_MouseDown(int button, int shift, double x, double y) {
    view::MapViewStateRecord& s = view::MapViewState;
    view::MapMouseStateRecord& mouse = s.MapMouseState;
    try {
        // Marks a press whose release still has work to do. The right button and a refused create
        // press set it back to 0, and EditPic_MouseUp then ignores the release.
        mouse.ButtonHeld = -1;
        mouse.MouseButton = static_cast<std::int16_t>(button);
        mouse.KeyState = static_cast<std::uint8_t>(shift);
        // The unrotated copy serves picking and drawing; the raw pixel is kept for the pan, which
        // shifts the widget itself on the screen.
        const CanvasPixel raw{whole(x), whole(y)};
        AnchorPixel = raw;
        view::Unrotate3DPoint(AnchorPixel.x, AnchorPixel.y);
        PointerPixel = PressPixel = AnchorPixel;
        // Needs the pixel fields set above and must run before the mode is read, since it may
        // change ViewAction: a press on a vertex in mode 11 goes on as mode 15 even if no move
        // came first.
        EditHitCursor();
        const int mode = s.ViewRecord.ViewAction;

        if (button == RightButton) {
            mouse.ButtonHeld = 0;
            QMenu* menu = nullptr;
            switch (mode) {
            case ModeZoomIn:
            case ModeZoomOut:
            case ModePan:
            case ModeIdentify:
            case ModeHyperLink:
            case ModeMeasure:
            case ModeEditFeature:
            case ModeNetworkPick:
                menu = mnuView;
                break;
            case ModeSelectBox:
                menu = mnuSelection;
                break;
            // 13 to 15 are the edit tool's hover states ModeInsideFeature, ModeOnSegment and
            // ModeOnVertex; 12 below is ModeCreateFeature.
            case 13:
            case 14:
            case 15:
                menu = mnuEdit;
                break;
            case 12: // the drawing popup of the create tool
                mouse.PopupFromCanvas = -1;
                showDrawingPopup();
                break;
            default:
                break;
            }
            if (menu) {
                mouse.PopupFromCanvas = -1;
                if (popupMenu) popupMenu(menu);
            }
            return;
        }

        if (button == MiddleButton) {
            // Saved before the next line overwrites all three mode fields; the release copies it
            // back into them.
            s.MiddlePanReturnTool = static_cast<std::uint8_t>(mode);
            s.ViewRecord.ViewAction = s.PreviousToolMode = s.ToolMode = ModePan;
            SetEditPicCursor(ModePan);
            AnchorPixel = PointerPixel = raw;
            return;
        }

        if (button != LeftButton) return;
        if (dragsRectangle(mode) || mode == ModeZoomOut) {
            view::RubberRectRecord& r = rubberRect();
            // Both corners start at the press pixel, so a click without a move leaves a rectangle
            // of no size.
            r.X1 = AnchorPixel.x, r.Y1 = AnchorPixel.y, r.X2 = PointerPixel.x, r.Y2 = PointerPixel.y;
            // Zoom out only remembers the point.
            r.Active = mode == ModeZoomOut ? 0 : -1;
            if (r.Active) view::RubberRect(0);
        } else if (mode == ModePan) {
            AnchorPixel = PointerPixel = raw;
        } else if (mode == ModeMeasure) {
            // The line is kept in map coordinates, not pixels, so the release can hand its ends
            // straight to the distance text.
            view::RubberLineRecord& line = rubberLine();
            const view::PointXY a = view::MapPointOfPixel(AnchorPixel.x, AnchorPixel.y);
            const view::PointXY b = view::MapPointOfPixel(PointerPixel.x, PointerPixel.y);
            line.X1 = a.X, line.Y1 = a.Y, line.X2 = b.X, line.Y2 = b.Y;
            line.Active = -1;
            view::RubberLine(0);
        } else {
            editToolPress(mode);
        }
    } catch (...) {
        view::LogMessage(" *** Error in EditPic_MouseDown *** ");
    }
}

void frmMap::EditPic_MouseMove(int button, int shift, double x, double y) {
    view::MapViewStateRecord& s = view::MapViewState;
    view::MapMouseStateRecord& mouse = s.MapMouseState;
    try {
        mouse.MouseButton = static_cast<std::int16_t>(button);
        mouse.KeyState = static_cast<std::uint8_t>(shift);
        PointerPixel = {whole(x), whole(y)};
        view::Unrotate3DPoint(PointerPixel.x, PointerPixel.y);
        const int mode = s.ViewRecord.ViewAction;
        // The canvas follows the pointer; the pan keeps raw pixels.
        auto dragCanvas = [&] {
            // Positions are relative to the canvas, which moves along, so the anchor stays fixed
            // and the difference is added to the current place. Grabbed at 100 with the canvas at
            // 0, a pointer at 130 moves it to 30; the same pointer then reads 100 and nothing more
            // is added.
            EditPic->move(EditPic->x() + (whole(x) - AnchorPixel.x),
                          EditPic->y() + (whole(y) - AnchorPixel.y));
        };

        // ButtonHeld keeps a drag from starting when the press was swallowed or refused although
        // the button is physically down.
        if (button == LeftButton && mouse.ButtonHeld) {
            if (dragsRectangle(mode)) {
                view::RubberRectRecord& r = rubberRect();
                // Rebuilt from the fixed anchor so that X1,Y1 stays the smaller corner: a press at
                // 300,200 dragged to 100,250 gives 100,200 to 300,250.
                r.X1 = std::min(AnchorPixel.x, PointerPixel.x),
                r.X2 = std::max(AnchorPixel.x, PointerPixel.x);
                r.Y1 = std::min(AnchorPixel.y, PointerPixel.y),
                r.Y2 = std::max(AnchorPixel.y, PointerPixel.y);
                view::RubberRect(0);
            } else if (mode == ModePan) {
                dragCanvas();
            } else if (mode == ModeMeasure) {
                view::RubberLineRecord& line = rubberLine();
                const view::PointXY b = view::MapPointOfPixel(PointerPixel.x, PointerPixel.y);
                line.X2 = b.X, line.Y2 = b.Y;
                view::RubberLine(0);
            } else {
                editToolDrag(mode);
            }
        } else if (button == MiddleButton && mouse.ButtonHeld) {
            dragCanvas();
        } else if (button == 0 || button == RightButton) {
            // The edit tool's hover cursor, or the create tool's rubber vertex, follows the pointer.
            editToolHover();
        }
        SetStatusBarText(view::StatusTextAtPixel(PointerPixel.x, PointerPixel.y));
    } catch (...) {
        view::LogMessage(" *** Error in EditPic_MouseMove *** ");
    }
}

void frmMap::EditPic_MouseUp(int button, int shift, double x, double y) {
    view::MapViewStateRecord& s = view::MapViewState;
    view::MapMouseStateRecord& mouse = s.MapMouseState;
    try {
        mouse.MouseButton = static_cast<std::int16_t>(button);
        mouse.KeyState = static_cast<std::uint8_t>(shift);
        // Ends releases without a live press, such as the last one of a double click or that of
        // the right button.
        if (!mouse.ButtonHeld) return;
        // Cleared before the work, so an exception in a tool cannot leave the canvas dragging.
        mouse.ButtonHeld = 0;
        PointerPixel = {whole(x), whole(y)};
        view::Unrotate3DPoint(PointerPixel.x, PointerPixel.y);

        if (button == MiddleButton) {
            // Must come before the mode is put back, because ApplyViewAction runs on ViewAction,
            // still ModePan here. It also sets the pan cursor, so the returning tool's cursor
            // follows after it.
            panRelease();
            s.ViewRecord.ViewAction = s.PreviousToolMode = s.ToolMode = s.MiddlePanReturnTool;
            SetEditPicCursor(s.ViewRecord.ViewAction);
            return;
        }
        if (button != LeftButton) return;

        view::ViewRecord& rec = s.ViewRecord;
        switch (rec.ViewAction) {
        case ModeZoomIn:
            rectangleToMouseRect();
            view::ApplyViewAction();
            break;
        case ModeZoomOut: {
            // Only the press point counts: the rectangle never followed the drag.
            const view::RubberRectRecord& r = rubberRect();
            rec.MouseX1 = r.X1, rec.MouseY1 = r.Y1, rec.MouseX2 = r.X2, rec.MouseY2 = r.Y2;
            view::ApplyViewAction();
            break;
        }
        case ModePan:
            panRelease();
            break;
        case ModeSelectBox:
            rectangleToMouseRect();
            view::RenderMapPickAll(ModeSelectBox, view::OutputScreen, rec.UnitsPerPixel, rec.PixelsWide,
                                   rec.PixelsHigh, rec.TargetXMin, rec.TargetYMax, rec.TargetXMax,
                                   rec.TargetYMin, rec.MouseX1, rec.MouseY1, rec.MouseX2, rec.MouseY2);
            view::MainForm().RefAllTableData();
            break;
        case ModeIdentify:
        case ModeHyperLink:
            rectangleToMouseRect();
            identifyRelease(rec.ViewAction);
            break;
        case ModeNetworkPick:
            rectangleToMouseRect();
            networkPickRelease();
            break;
        case ModeMeasure: {
            view::RubberLineRecord& line = rubberLine();
            // The end point is that of the last drag move, not the release position; a click
            // without a move measures between two equal points.
            view::LogMessage(view::FreeDistanceLine(line.X1, line.Y1, line.X2, line.Y2));
            line.Active = 0;
            view::RubberLine(0);
            break;
        }
        default:
            // Mode 11 also lands here although it drags the rectangle: pickEditTarget takes the
            // rectangle down itself. The keys go along because Ctrl and Alt change how an edit
            // drag ends.
            editToolRelease(rec.ViewAction, shift);
            break;
        }
    } catch (...) {
        view::LogMessage(" *** Error in EditPic_MouseUp *** ");
    }
}

// The drag has left its travel in the canvas position. That position and the origin 0,0 are both
// unrotated, so their difference is the travel in the unrotated picture; without a rotation, a
// canvas dragged to 30,-20 hands over 0,0 and 30,-20.
void frmMap::panRelease() {
    std::int32_t originX = 0, originY = 0;
    view::Unrotate3DPoint(originX, originY);
    std::int32_t left = EditPic->x(), top = EditPic->y();
    view::Unrotate3DPoint(left, top);
    view::SetPanMouseRect(originX, originY, left, top, EditPic->width(), EditPic->height());
    view::ApplyViewAction();
    SetEditPicCursor(ModePan);
    // The position is the only record of the travel, so it goes back to 0,0 after it has been
    // read; the next pan starts from there.
    EditPic->move(0, 0);
}

void frmMap::EditPic_KeyUp(int keyCode, int shift) {
    (void)shift;
    if (model::LayerCount <= 0 || model::ActiveLayer <= 0) return;
    // The range test relies on the four arrow codes lying side by side, with left the lowest and
    // down the highest.
    if (keyCode < view::KeyLeftArrow || keyCode > view::KeyDownArrow) return;
    // An open drawing loses its rubber vertex; a new one follows the pointer after the pan.
    FinishCreateFeature();
    view::ViewRecord& rec = view::MapViewState.ViewRecord;
    // ViewAction is lent to the pan for one ApplyViewAction and then put back. ToolMode and
    // PreviousToolMode stay as they are, unlike in the middle-button pan.
    const std::uint8_t kept = rec.ViewAction;
    rec.ViewAction = ModePan;
    view::SetArrowPanMouseRect(keyCode, EditPic->width(), EditPic->height());
    view::ApplyViewAction();
    view::MapViewState.ViewRecord.ViewAction = kept;
    EditPicSetFocus();
}

void frmMap::HookMapWheel() {
    // The window watches its own events; a wheel turn that no control over which it happened took
    // (the canvas never takes one) comes up to the window. Every event is passed on.
    if (wheelHooked_) return;
    installEventFilter(this);
    wheelHooked_ = true;
}

// Returns false on each path, so the wheel event travels on even after a zoom. WheelBusy drops a
// turn that arrives while an earlier one is still being worked on.
bool frmMap::mapWheelEvent(QEvent* event) {
    if (view::WheelBusy) return false;
    const view::MapMouseStateRecord& mouse = view::MapViewState.MapMouseState;
    // Nothing during a middle-button drag on the canvas.
    if (mouse.MouseButton == MiddleButton && mouse.ButtonHeld) return false;
    view::WheelBusy = true;
    try {
        // Away from the user zooms in, towards the user out; a sideways turn does neither.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Only the sign counts: a turn of 240 zooms one step, just like one of 120.
        if (delta > 0) {
            zoomInPoint = ZoomPoint::PictureCentre;
            mnuZoomIn_Click();
        } else if (delta < 0) {
            zoomOutPoint = ZoomPoint::PictureCentre;
            mnuZoomOut_Click();
        }
    } catch (...) {
        view::LogMessage(" *** Error in MapWheelProc *** ");
    }
    // Stands after the catch, so the flag is released on the error path too; left set, it would
    // stop wheel zooming for good.
    view::WheelBusy = false;
    return false;
}

void frmMap::finishDrawing() {
    FinishCreateFeature();
}

} // namespace mainwindow
