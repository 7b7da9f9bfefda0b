// The drawing commands of the create-feature tool, shown only in the canvas's drawing popup (the
// View menu with its drawing items): finish the feature being drawn, the circle mode, and the two
// Continue Drawing commands of the Edit menu.
#include "mainwindow/canvas_tools.h"
#include "mainwindow/frmMap.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/shape_store.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"

#include <QAction>
#include <QMenu>

namespace mainwindow {

namespace {

constexpr const char* StartCircleCaption = "Start Drawing Circle in Active Layer";
constexpr const char* CancelCircleCaption = "Cancel Drawing Circle in Active Layer";

// The View menu's drawing items with their two separators, in menu order.
constexpr const char* DrawingItems[] = {"mnuFinishDrawing",
                                        "VV00",
                                        "mnuAddNewCircleActiveLayer",
                                        "mnuAddNewVertexEditingPart",
                                        "mnuAddNewPartEditingFeature",
                                        "VV01"};

bool isImageOrMask(long shapeType) {
    return shapeType == model::ShapeTypeCode::RasterImage || shapeType == model::ShapeTypeCode::MaskLayer;
}

// A polygon ring ends where it began: the first vertex is appended once more. Its lines join the
// step of the last click, so the first Undo after finishing takes that click away with the closure
// (an undo of the closing vertex alone would show nothing: the ring is drawn closed either way).
void closeDrawnRing(const view::PickHit& c) {
    model::ShpFeature* f = model::CountedFeature(c.Layer, c.Feature);
    const model::ShpPart* p = f ? model::CountedPart(*f, c.Part) : nullptr;
    if (!p || p->NumPoints < 2) return;
    const model::ShpPoint first = p->Points[0];
    const model::ShpPoint last = p->Points[static_cast<std::size_t>(p->NumPoints - 1)];
    if (first.X == last.X && first.Y == last.Y) return;
    const long closing = p->NumPoints;
    model::AppendVertex(c.Layer, c.Feature, c.Part, first.X, first.Y, 0, 0);
    view::ExtendUndoStep(AddVertexLine(c.Layer, c.Feature, c.Part, first.X, first.Y),
                         DeleteVertexLine(c.Layer, c.Feature, c.Part, closing));
}

} // namespace

void frmMap::wireDrawingCommands() {
    wireCommand(menuItem("mnuFinishDrawing"), [this] { mnuFinishDrawing_Click(); });
    wireCommand(menuItem("mnuAddNewCircleActiveLayer"), [this] { mnuAddNewCircleActiveLayer_Click(); });
    wireCommand(menuItem("mnuAddNewVertexEditingPart"), [this] { mnuAddNewVertexEditingPart_Click(); });
    wireCommand(menuItem("mnuAddNewPartEditingFeature"), [this] { mnuAddNewPartEditingFeature_Click(); });
}

void frmMap::dropRubberVertex() {
    if (FinishCreateFeature()) view::RedrawMap();
}

void frmMap::mnuFinishDrawing_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    view::MapMouseStateRecord& mouse = s.MapMouseState;
    const view::PickHit c = s.CreateTarget;
    if (isImageOrMask(c.ShapeType) || !mouse.DrawingOpen) return;
    const bool finished = mouse.DrawingFinished != 0;
    mouse.DrawingOpen = 0;
    mouse.DrawingFinished = 0;
    if (!DrawingTargetLive()) return;
    // The vertex that followed the pointer goes; when a tool change has already taken it off, the
    // last vertex is a placed one and stays.
    if (!finished) model::DeleteVertices(c.Layer, c.Feature, c.Part, c.Vertex, 1);
    if (model::IsPolygonShapeType(c.ShapeType)) {
        closeDrawnRing(c);
        if (OrientDrawnRing(c.Layer, c.Feature, c.Part))
            view::ExtendUndoStep(InvertPartLine(c.Layer, c.Feature, c.Part),
                                 InvertPartLine(c.Layer, c.Feature, c.Part));
    }
    s.EditTarget = c;
    model::RecalcLayerExtent(c.Layer);
    view::RedrawMap();
    view::MainForm().RefTableDataNo(c.Layer);
    syncEditFeatureWindow();
    if (mouse.DrawingCommands) mnuAddNewCircleActiveLayer_Click();
}

void frmMap::mnuAddNewCircleActiveLayer_Click() {
    view::MapMouseStateRecord& mouse = view::MapViewState.MapMouseState;
    mouse.DrawingCommands = mouse.DrawingCommands ? 0 : -1;
    menuItem("mnuAddNewCircleActiveLayer")
        ->setText(mouse.DrawingCommands ? CancelCircleCaption : StartCircleCaption);
}

void frmMap::mnuAddNewVertexEditingPart_Click() {
    mnuContinueDrawingCurrentPart_Click();
}

void frmMap::mnuAddNewPartEditingFeature_Click() {
    mnuContinueDrawingNewPart_Click();
}

void frmMap::showDrawingPopup() {
    const view::MapViewStateRecord& s = view::MapViewState;
    const view::MapMouseStateRecord& mouse = s.MapMouseState;
    QAction* finish = menuItem("mnuFinishDrawing");
    QAction* circle = menuItem("mnuAddNewCircleActiveLayer");
    QAction* vertexes = menuItem("mnuAddNewVertexEditingPart");
    QAction* part = menuItem("mnuAddNewPartEditingFeature");
    if (mouse.DrawingOpen) {
        setCommandEnabled(finish, !isImageOrMask(s.CreateTarget.ShapeType));
        setCommandEnabled(vertexes, false);
        setCommandEnabled(part, false);
        setCommandEnabled(circle, mouse.DrawingCommands != 0);
    } else {
        setCommandEnabled(finish, false);
        const long active = model::ActiveLayer;
        setCommandEnabled(circle,
                          !model::IsLayerSlot(active) ||
                              !model::IsPointShapeType(model::LayerTable[active].Shape.WorkShapeType));
        // Continuing needs a live edited feature whose part holds a vertex.
        const view::PickHit& t = s.EditTarget;
        model::ShpFeature* f = t.Kind != 0 ? model::CountedFeature(t.Layer, t.Feature) : nullptr;
        model::ShpPart* p =
            f && !model::IsFeatureDeleted(t.Layer, t.Feature) ? model::CountedPart(*f, t.Part) : nullptr;
        const bool editable = p && p->NumPoints >= 1;
        setCommandEnabled(vertexes, editable && !model::IsPointShapeType(t.ShapeType));
        setCommandEnabled(part, editable && !model::IsPointShapeType(t.ShapeType) &&
                                    !model::IsMultiPointShapeType(t.ShapeType));
    }
    PopupDrawingMenu();
}

void frmMap::PopupDrawingMenu() {
    auto show = [this](bool visible) {
        for (const char* name : DrawingItems)
            if (QAction* a = menuItem(name)) a->setVisible(visible);
    };
    show(true);
    if (popupMenu) popupMenu(mnuView);
    // The menu bar's View menu never shows them: they go once the popup has closed.
    if (!mnuView->isVisible())
        show(false);
    else
        connect(
            mnuView, &QMenu::aboutToHide, this, [show] { show(false); }, Qt::SingleShotConnection);
}

} // namespace mainwindow
