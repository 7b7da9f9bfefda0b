// The Edit menu on the main window: what it enables and how it captions its items when it opens
// (from the menu bar or as the canvas popup over the edited feature), the two-step tools shared by
// divide, combine and rotate-scale, Undo and Redo, and the deletions and the vertex insert. Every
// change is recorded as a redo and an undo command line that the interpreter replays exactly.
#include "editing/frmMove.h"
#include "editing/frmMoveSettings.h"
#include "editing/frmRotateAngle.h"
#include "mainwindow/canvas_modes.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/edit_menu_state.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/ring_edges.h"
#include "platform/vb_runtime.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/picking.h"
#include "view/rubber_band.h"
#include "view/undo_store.h"

#include <QAction>
#include <QMenu>
#include <cstdlib>

namespace mainwindow {

namespace {

// The items ResetEditMenu disables (Undo and Redo follow the undo store, Move Settings stays on).
constexpr const char* TargetItems[] = {"mnuInsertVertex",
                                       "mnuDeleteVertex",
                                       "mnuDeletePart",
                                       "mnuDeleteFeature",
                                       "mnuDivideFeature",
                                       "mnuCombineFeatures",
                                       "mnuEditFeatureData",
                                       "mnuMoveDistance",
                                       "mnuMoveToXY",
                                       "mnuSetPivotPoint",
                                       "mnuRotateScale",
                                       "mnuRotateAngle",
                                       "mnuGotoFeatureinGE",
                                       "mnuBringParttoFront",
                                       "mnuSendParttoBack",
                                       "mnuInvertPartDirection",
                                       "mnuContinueDrawingCurrentPart",
                                       "mnuContinueDrawingNewPart",
                                       "mnuLength",
                                       "mnuArea",
                                       "mnuStopEdit",
                                       "mnuGetVertexProperties"};

// The number of points of part p of feature f, and of the whole feature; 0 where nothing is.
long partPointCount(long layer, long feature, long part) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    model::ShpPart* p = f ? model::CountedPart(*f, part) : nullptr;
    return p ? p->NumPoints : 0;
}
long featurePointCount(long layer, long feature) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    return f ? f->NumPoints : 0;
}

// Mirrors a tool's armed state on the canvas. Each tool owns the rubber line one slot after its
// own number, so tool 0 uses slot 1 and slot 0 is not used here. A tool without a slot is skipped,
// while its armed flag in EditVertexState still changes in startTool and stopTool.
void showToolLine(int tool, bool active) {
    const std::size_t slot = static_cast<std::size_t>(tool) + 1;
    if (slot >= view::RubberStyles.RubberLines.size()) return;
    view::RubberLineRecord& line = view::RubberStyles.RubberLines[slot];
    // Both ends start at the picked point, so the line has no length at first. Disarming leaves
    // the coordinates alone, as only the Active flag matters then.
    if (active) {
        const view::PickHit& t = view::MapViewState.EditMenuTarget;
        line.X1 = line.X2 = t.X;
        line.Y1 = line.Y2 = t.Y;
    }
    // Active is a flag where -1 means true, as in DrawingOpen. RubberLine is called in both cases,
    // because hiding the line needs the canvas to be updated just as showing it does.
    line.Active = active ? -1 : 0;
    view::RubberLine(static_cast<long>(slot));
}

// Arms the tool at EditMenuTarget; the item now offers to stop it.
void startTool(int tool, QAction* item, const char* stopCaption) {
    // Each tool has two elements in EditVertexState. Element 0 holds its state: Kind is 1 while
    // armed, and TolMode is the next menu step. Element 1 is a full copy of the pick the tool
    // started from, which mnuEdit_Click and stopToolsStartedAt read later.
    view::MapViewStateRecord& s = view::MapViewState;
    s.EditVertexState[static_cast<std::size_t>(tool)][0].Kind = 1;
    s.EditVertexState[static_cast<std::size_t>(tool)][1] = s.EditMenuTarget;
    if (item) item->setText(stopCaption);
    ToolMenuState(tool) = ToolStop;
    showToolLine(tool, true);
}

// Disarms the tool; its menu state stays as it is.
void stopTool(int tool) {
    // Element 1 keeps the old starting pick, so a disarmed tool can still match in
    // stopToolsStartedAt. Stopping it a second time just clears the same flag again.
    view::MapViewState.EditVertexState[static_cast<std::size_t>(tool)][0].Kind = 0;
    showToolLine(tool, false);
}

} // namespace

// A number outside the layer table gives an empty name. The commands rely on this, as they build
// their log text before they check that the edit may run.
std::string EditLayerName(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
}

// The path goes through UndoQuotedPath because it becomes part of a command line that the
// interpreter has to split again. A number outside the table is quoted as an empty path.
std::string EditLayerPath(long layer) {
    return view::UndoQuotedPath(model::IsLayerSlot(layer) ? model::LayerTable[layer].Path : std::string());
}

// Tests element 0 alone. Element 1 says nothing about this, since it keeps its pick after the tool
// has stopped.
bool ToolArmed(int tool) {
    return view::MapViewState.EditVertexState[static_cast<std::size_t>(tool)][0].Kind == 1;
}

// Returns a reference into the view state, so callers assign the next step (ToolStart, ToolStop or
// ToolComplete) through it. The byte sits in the same element as the armed flag, so overwriting
// that whole element would change both.
std::uint8_t& ToolMenuState(int tool) {
    // The second byte of element 0 says what the tool's item does next.
    return view::MapViewState.EditVertexState[static_cast<std::size_t>(tool)][0].TolMode;
}

// Connects the menu once at start-up. The three creators are only stored here; a window is built
// when its creator is called. The Edit Feature Data item is wired by wireEditFeatureWindow and is
// therefore absent from the command table.
void frmMap::wireEditMenu() {
    toolWindowCreators["frmMove"] = [](QWidget* owner) { return new editing::frmMove(owner); };
    toolWindowCreators["frmRotateAngle"] = [](QWidget* owner) { return new editing::frmRotateAngle(owner); };
    toolWindowCreators["frmMoveSettings"] = [](QWidget* owner) {
        return new editing::frmMoveSettings(owner);
    };

    // Qt emits aboutToShow before the menu appears, so captions and enabled states are settled by
    // the time the user sees them.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
    // Pairs each item name with its handler. A new command needs a row here, and also a place in
    // TargetItems if it depends on an edit target.
    const std::pair<const char*, void (frmMap::*)()> commands[] = {
        {"mnuUndo", &frmMap::mnuUndo_Click},
        {"mnuRedo", &frmMap::mnuRedo_Click},
        {"mnuInsertVertex", &frmMap::mnuInsertVertex_Click},
        {"mnuDeleteVertex", &frmMap::mnuDeleteVertex_Click},
        {"mnuDeletePart", &frmMap::mnuDeletePart_Click},
        {"mnuDeleteFeature", &frmMap::mnuDeleteFeature_Click},
        {"mnuDivideFeature", &frmMap::mnuDivideFeature_Click},
        {"mnuCombineFeatures", &frmMap::mnuCombineFeatures_Click},
        {"mnuMoveDistance", &frmMap::mnuMoveDistance_Click},
        {"mnuMoveToXY", &frmMap::mnuMoveToXY_Click},
        {"mnuMoveSettings", &frmMap::mnuMoveSettings_Click},
        {"mnuSetPivotPoint", &frmMap::mnuSetPivotPoint_Click},
        {"mnuRotateScale", &frmMap::mnuRotateScale_Click},
        {"mnuRotateAngle", &frmMap::mnuRotateAngle_Click},
        {"mnuBringParttoFront", &frmMap::mnuBringParttoFront_Click},
        {"mnuSendParttoBack", &frmMap::mnuSendParttoBack_Click},
        {"mnuInvertPartDirection", &frmMap::mnuInvertPartDirection_Click},
        {"mnuContinueDrawingCurrentPart", &frmMap::mnuContinueDrawingCurrentPart_Click},
        {"mnuContinueDrawingNewPart", &frmMap::mnuContinueDrawingNewPart_Click},
        {"mnuLength", &frmMap::mnuLength_Click},
        {"mnuArea", &frmMap::mnuArea_Click},
        {"mnuStopEdit", &frmMap::mnuStopEdit_Click},
        {"mnuGetVertexProperties", &frmMap::mnuGetVertexProperties_Click},
    };
    // The init capture copies the member pointer into the lambda. A reference to the table row
    // would dangle once this function returns, because the table is local.
    for (const auto& [name, handler] : commands)
        wireCommand(menuItem(name), [this, h = handler] { (this->*h)(); });
    ResetEditMenu();
}

// Sets the state from which mnuEdit_Click starts: items that need a target are off, and the four
// captions that vary are back to their plain text. It leaves ToolMenuState and the armed flags
// alone, so opening the menu does not stop a running tool.
void frmMap::ResetEditMenu() {
    for (const char* name : TargetItems)
        setCommandEnabled(menuItem(name), false);
    setCommandEnabled(menuItem("mnuMoveSettings"), true);
    menuItem("mnuDivideFeature")->setText("Divide Feature");
    menuItem("mnuCombineFeatures")->setText("Combine Feature");
    menuItem("mnuRotateScale")->setText("Rotate-Scale");
    menuItem("mnuLength")->setText("Length");
}

// Decides what the menu offers in layers: first everything is reset, then items are switched on by
// shape type, by whether the canvas popup opened the menu, and by what lies under the pointer. It
// also writes ToolMenuState for the two-step tools, so caption and next step must be changed
// together.
void frmMap::mnuEdit_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        ResetEditMenu();
        // While a new feature is being drawn, the block below is skipped and the items stay as
        // ResetEditMenu left them, even if an edit target exists.
        const bool drawingNew = s.ViewRecord.ViewAction == ModeCreateFeature && s.MapMouseState.DrawingOpen;
        if (s.EditTarget.Kind != view::HitNone && !drawingNew) {
            EditPicSetFocus();
            // Freezes the target for the command chosen next. The deletions, part commands and
            // measures read EditMenuTarget, so a later change of EditTarget does not redirect them
            // to another feature.
            s.EditMenuTarget = s.EditTarget;
            const view::PickHit t = s.EditMenuTarget;
            const bool popup = s.MapMouseState.PopupFromCanvas != 0;
            // In edit mode ViewAction tells what the pointer is on (inside a feature, on a segment
            // or on a vertex), and this decides which of the vertex, divide and combine items
            // apply.
            const int hover = s.ViewRecord.ViewAction;
            const bool point = model::IsPointShapeType(t.ShapeType);
            const bool multi = model::IsMultiPointShapeType(t.ShapeType);
            const bool line = model::IsPolyLineShapeType(t.ShapeType);
            const bool gon = model::IsPolygonShapeType(t.ShapeType);
            const bool lineOrGon = line || gon;
            auto on = [this](const char* name, bool enabled) { setCommandEnabled(menuItem(name), enabled); };
            auto caption = [this](const char* name, const char* text) { menuItem(name)->setText(text); };

            for (const char* name : {"mnuDeleteFeature", "mnuEditFeatureData", "mnuGotoFeatureinGE",
                                     "mnuRotateAngle", "mnuStopEdit", "mnuGetVertexProperties"})
                on(name, true);
            for (const char* name : {"mnuRotateScale", "mnuMoveDistance", "mnuMoveToXY", "mnuSetPivotPoint"})
                on(name, popup);
            // An armed tool is offered for completion here, not for stopping. startTool leaves the
            // caption "Stop Rotate-Scale" and the step ToolStop, and the next opening of the menu
            // replaces both with the Complete pair.
            const bool rotating = ToolArmed(RotateScaleTool);
            caption("mnuRotateScale", rotating ? "Complete Rotate-Scale" : "Start Rotate-Scale");
            ToolMenuState(RotateScaleTool) = rotating ? ToolComplete : ToolStart;

            // A multipoint can take more points in its current part but gets no new part, so it is
            // accepted here and left out of the next item.
            on("mnuContinueDrawingCurrentPart", lineOrGon || multi);
            on("mnuContinueDrawingNewPart", lineOrGon);
            on("mnuLength", lineOrGon);
            if (gon) caption("mnuLength", "Perimeter");
            on("mnuArea", gon);
            // A part that is not the only one holding points can be deleted or reordered.
            const bool otherParts =
                featurePointCount(t.Layer, t.Feature) > partPointCount(t.Layer, t.Feature, t.Part);
            // With 12 points in the feature and 5 in the picked part, 12 > 5 enables these items.
            // If the part holds all 12 the test fails, and so it does for a missing feature, where
            // both counts are 0.
            for (const char* name : {"mnuDeletePart", "mnuBringParttoFront", "mnuSendParttoBack"})
                on(name, lineOrGon && popup && otherParts);
            on("mnuInvertPartDirection", lineOrGon && popup);
            // A multipoint has no segments, so its vertex items do not depend on the pointer. For
            // lines and polygons, inserting needs the pointer on a segment and deleting needs it
            // on a vertex.
            on("mnuInsertVertex", multi || (lineOrGon && popup && hover == ModeOnSegment));
            on("mnuDeleteVertex", multi || (lineOrGon && popup && hover == ModeOnVertex));

            QAction* divide = menuItem("mnuDivideFeature");
            QAction* combine = menuItem("mnuCombineFeatures");
            auto set = [](QAction* item, const char* text, bool enabled) {
                item->setText(text);
                setCommandEnabled(item, enabled);
            };
            // The first matching case wins. A line or polygon reached from the menu bar matches
            // none, so divide and combine stay disabled as ResetEditMenu left them.
            if (point) {
                set(divide, "Can not Divide Point", false);
                set(combine, "Can not Combine Point", false);
            } else if (multi) {
                set(divide, "Can not Divide MultiPoints", false);
                set(combine, "Can not Combine MultiPoints", false);
            } else if (lineOrGon && popup && (hover == ModeInsideFeature || hover == ModeOnSegment)) {
                // Away from a vertex neither tool can start or complete. The items are therefore
                // enabled only while their tool is armed, and then only to stop it.
                const bool dividing = ToolArmed(DivideTool);
                set(divide, dividing ? "Stop Dividing Polygon" : "Divide Feature", dividing);
                ToolMenuState(DivideTool) = dividing ? ToolStop : ToolStart;
                const bool combining = ToolArmed(CombineTool);
                set(combine, combining ? "Stop Combining Polygon" : "Combine Feature", combining);
                ToolMenuState(CombineTool) = combining ? ToolStop : ToolStart;
            } else if (lineOrGon && popup && hover == ModeOnVertex) {
                // Refills MoveList from the pointer's pixel. This has to come before the size test
                // below and before the list is copied into EditList, or both would work on the
                // vertices of an earlier gathering.
                BuildMoveListAtPixel(ModeOnVertex, t.Layer, t.Feature, t.Part, t.Vertex, PointerPixel.x,
                                     PointerPixel.y, 2, 1);
                // Entry 0 is the target and the target vertex is gathered too: a third entry is a
                // vertex of another part or feature at the same place.
                const bool shared = s.MoveList.size() >= 3;
                const long count = partPointCount(t.Layer, t.Feature, t.Part);
                if (line) {
                    // A polyline is cut at an inner vertex, as a cut at either end would leave one
                    // side without a segment. With 5 points, vertices 1 to 3 can divide and
                    // vertices 0 and 4 cannot.
                    const bool inside = t.Vertex != 0 && t.Vertex != count - 1;
                    set(divide, inside ? "Divide Polyline" : "Can Not Divide Polyline at Edges", inside);
                    combine->setText("Combine Polyline");
                    // Stored before FindEditListEntry runs, which decides whether the shared place
                    // can be combined. Polylines need no second pick: if an entry is found, the
                    // step is ToolComplete at once.
                    s.EditList[0] = s.MoveList;
                    if (!shared) {
                        setCommandEnabled(combine, false);
                    } else if (!view::FindEditListEntry()) {
                        setCommandEnabled(combine, false);
                        ToolMenuState(CombineTool) = ToolStart;
                    } else {
                        setCommandEnabled(combine, true);
                        ToolMenuState(CombineTool) = ToolComplete;
                    }
                } else {
                    // The first pick may be any vertex of the polygon, because only the second one
                    // can show whether the chord is valid.
                    if (!ToolArmed(DivideTool)) {
                        set(divide, "Start Dividing Polygon", true);
                        ToolMenuState(DivideTool) = ToolStart;
                    } else {
                        // A chord joins two vertices that are not the ends of one edge (the closing
                        // edge included) and not one vertex (a closed ring's copy of vertex 0).
                        model::ShpFeature* g = model::CountedFeature(t.Layer, t.Feature);
                        const model::ShpPart* ring = g ? model::CountedPart(*g, t.Part) : nullptr;
                        // The vertex where the tool was armed. In a closed square with vertices 0
                        // to 4, where 4 repeats 0, and a start at 0: vertex 4 is the same corner,
                        // 1 and 3 end an edge with 0, so all three offer Stop. Vertex 2 lies
                        // opposite and offers Complete.
                        const long from = s.EditVertexState[DivideTool][1].Vertex;
                        const bool completes =
                            ring && model::RingVertex(*ring, t.Vertex) != model::RingVertex(*ring, from) &&
                            !model::RingEdgeEnds(*ring, t.Vertex, from);
                        set(divide, completes ? "Complete Dividing Polygon" : "Stop Dividing Polygon", true);
                        ToolMenuState(DivideTool) = completes ? ToolComplete : ToolStop;
                    }
                    // Combining polygons takes two picks of shared vertices. At an unshared vertex
                    // an armed tool can only be stopped, and an idle one cannot be started.
                    const bool combining = ToolArmed(CombineTool);
                    if (!shared) {
                        set(combine, combining ? "Stop Combining polygon" : "Combine polygon", combining);
                        ToolMenuState(CombineTool) = combining ? ToolStop : ToolStart;
                    } else if (!combining) {
                        // Keeps the neighbours found at the first pick. Once the tool is armed,
                        // this branch is no longer taken, so the list survives until the second
                        // pick is compared with it.
                        s.EditList[0] = s.MoveList;
                        set(combine, "Start Combining Polygon", true);
                        ToolMenuState(CombineTool) = ToolStart;
                    } else {
                        // The second pick goes into slot 1 so that slot 0 keeps the first.
                        // MatchEditRecord must run after this copy, and its answer selects between
                        // completing and stopping.
                        s.EditList[1] = s.MoveList;
                        const bool matched = view::MatchEditRecord();
                        set(combine, matched ? "Complete Combining Polygon" : "Stop Combining Polygon", true);
                        ToolMenuState(CombineTool) = matched ? ToolComplete : ToolStop;
                    }
                }
            }
        }
    } catch (...) {
        // The exception ends here because it must not pass through Qt's signal delivery. Items not
        // reached before the error keep the state given by ResetEditMenu.
        view::LogMessage(" *** Error in mnuEdit_Click *** ");
    }
    // The popup mark counts for one opening. It is cleared outside the try block so that an error
    // cannot leave it set, which would make the next opening from the menu bar look like a canvas
    // popup.
    s.MapMouseState.PopupFromCanvas = 0;
}

// The Start and Stop methods below bind a tool number to its menu item. Starting also changes the
// caption, whereas stopping leaves caption and menu step as they are until mnuEdit_Click works
// them out again.
void frmMap::StartDividePolygon() {
    startTool(DivideTool, menuItem("mnuDivideFeature"), "Stop Dividing Polygon");
}
void frmMap::StopDividePolygon() {
    stopTool(DivideTool);
}
void frmMap::StartCombinePolygon() {
    startTool(CombineTool, menuItem("mnuCombineFeatures"), "Stop Combining Polygon");
}
void frmMap::StopCombinePolygon() {
    stopTool(CombineTool);
}
void frmMap::StartRotateScale() {
    startTool(RotateScaleTool, menuItem("mnuRotateScale"), "Stop Rotate-Scale");
}
void frmMap::StopRotateScale() {
    stopTool(RotateScaleTool);
}

void frmMap::mnuUndo_Click() {
    try {
        // The open drawing is finished and left before the undo store is touched, so the undo does
        // not run while the create tool is halfway through a feature. Redo keeps the same order.
        FinishCreateFeature();
        LeaveDrawing();
        view::UndoEdit();
        // Tested after the undo, so that the layer count is the one the undo has left.
        if (model::LayerCount > 0) EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuUndo_Click *** ");
    }
}

void frmMap::mnuRedo_Click() {
    try {
        FinishCreateFeature();
        LeaveDrawing();
        view::RedoEdit();
        if (model::LayerCount > 0) EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuRedo_Click *** ");
    }
}

void frmMap::mnuInsertVertex_Click() {
    // Uses the canvas double-click handler, so both ways of inserting a vertex share one path. A
    // change to that handler changes this command too.
    EditPic_DblClick();
}

namespace {

// The steps every deletion shares before its edit: false when it must not go on. Without an active
// layer nothing happens; without an edit target, or on a busy layer (after the busy notice and the
// command's cancel line), only the canvas gets the focus.
bool deletionMayRun(frmMap& form, const std::string& cancelLine) {
    // The order matters: the silent refusal comes first, and the busy check, which shows a notice,
    // comes last. The layer is taken from the target frozen at menu opening but Kind from the live
    // target, so an edit stopped in the meantime blocks the deletion.
    if (model::ActiveLayer <= 0) return false;
    const long layer = view::MapViewState.EditMenuTarget.Layer;
    if (view::MapViewState.EditTarget.Kind == view::HitNone) {
        form.EditPicSetFocus();
        return false;
    }
    if (model::CheckLayerBusy(layer)) {
        view::LogMessage(cancelLine);
        form.EditPicSetFocus();
        return false;
    }
    // The layer's stop mark is reset only after the busy check has passed, and before the caller
    // starts its edit.
    model::SetLayerStop(layer, false);
    return true;
}

// A deletion of the number a tool started from (its vertex, part or feature) disarms that tool,
// whether it is armed or not.
template <class Number> void stopToolsStartedAt(frmMap& form, Number view::PickHit::*number, long value) {
    // The member pointer selects which number is compared, so one function serves vertex, part and
    // feature. Callers run it before deleting, because a starting pick that names a deleted item
    // could no longer be completed.
    const view::MapViewStateRecord& s = view::MapViewState;
    if (s.EditVertexState[DivideTool][1].*number == value) form.StopDividePolygon();
    if (s.EditVertexState[CombineTool][1].*number == value) form.StopCombinePolygon();
}

// Ends each deletion. The focus goes to the canvas last, after the form has been shown, so that
// keys reach the canvas again.
void finishDeletion(frmMap& form) {
    view::RedrawMap();
    form.Show();
    form.EditPicSetFocus();
}

} // namespace

void frmMap::mnuDeleteVertex_Click() {
    try {
        // A copy, so the numbers stay the same for the log and the undo lines whatever the steps
        // below do to the view state.
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        // The undo line puts back the vertex as the store holds it, not the hit's rounded point.
        double x = t.X, y = t.Y;
        // This has to happen before the deletion, when the index still names this vertex. If the
        // feature, part or vertex cannot be found, the hit's own point remains as the fallback.
        if (model::ShpFeature* f = model::CountedFeature(t.Layer, t.Feature))
            if (model::ShpPart* p = model::CountedPart(*f, t.Part))
                if (t.Vertex >= 0 && static_cast<std::size_t>(t.Vertex) < model::LiveVertexCount(*p)) {
                    x = p->Points[static_cast<std::size_t>(t.Vertex)].X;
                    y = p->Points[static_cast<std::size_t>(t.Vertex)].Y;
                }
        const std::string what = "Delete Vertex " + platform::GeneralNumberText(t.X) + " , " +
                                 platform::GeneralNumberText(t.Y) + " in layer " + EditLayerName(t.Layer);
        if (!deletionMayRun(*this, " *** " + what + " has been canceled *** ")) return;
        stopToolsStartedAt(*this, &view::PickHit::Vertex, t.Vertex);
        model::DeleteVerticesRefresh(t.Layer, t.Feature, t.Part, t.Vertex);
        view::LogMessage(what);
        // The redo line comes first and the undo line second. The step is added after the
        // deletion, so an exception in the deletion leaves no step behind.
        view::AddUndoStep(DeleteVertexLine(t.Layer, t.Feature, t.Part, t.Vertex),
                          InsertVertexLine(t.Layer, t.Feature, t.Part, t.Vertex, x, y));
        RefAllTableData();
        finishDeletion(*this);
    } catch (...) {
        view::LogMessage(" *** Error in mnuDeleteVertex_Click *** ");
    }
}

void frmMap::mnuDeletePart_Click() {
    try {
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        const std::string what = "Delete Part " + std::to_string(t.Part) + " in Feature " +
                                 std::to_string(t.Feature) + " in layer " + EditLayerName(t.Layer);
        if (!deletionMayRun(*this, " *** " + what + " has been canceled *** ")) return;
        // Compares part numbers, where the vertex command compares vertex numbers, and likewise
        // runs before the part is gone.
        stopToolsStartedAt(*this, &view::PickHit::Part, t.Part);
        model::DeletePart(t.Layer, t.Feature, t.Part, true);
        view::LogMessage(what);
        std::string part = " "; // appended: GCC 12 warns falsely on " " + text in Release
        part += std::to_string(t.Part);
        // Both lines carry only numbers and no points. Undo therefore depends on the deleted
        // part's points still being in the store, under the same part number.
        view::AddUndoStep(FeatureLine("Delete Part", t.Layer, t.Feature) + part,
                          FeatureLine("UnDelete Part", t.Layer, t.Feature) + part);
        RefAllTableData();
        finishDeletion(*this);
    } catch (...) {
        view::LogMessage(" *** Error in mnuDeletePart_Click *** ");
    }
}

void frmMap::mnuDeleteFeature_Click() {
    try {
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        const std::string what =
            "Delete Feature " + std::to_string(t.Feature) + " in layer " + EditLayerName(t.Layer);
        if (!deletionMayRun(*this, " *** " + what + " has been canceled *** ")) return;
        stopToolsStartedAt(*this, &view::PickHit::Feature, t.Feature);
        model::DeleteFeature(t.Layer, t.Feature, true);
        view::LogMessage(what);
        // As with parts, the undo line names the feature without its geometry, so the feature must
        // keep its number and its data after deletion.
        view::AddUndoStep(FeatureLine("Delete Feature", t.Layer, t.Feature),
                          FeatureLine("UNDelete Feature", t.Layer, t.Feature));
        // Refreshes the table of this one layer, while the vertex and part deletions refresh all
        // table data.
        RefTableDataNo(t.Layer);
        finishDeletion(*this);
    } catch (...) {
        view::LogMessage(" *** Error in mnuDeleteFeature_Click *** ");
    }
}

} // namespace mainwindow
