// The Edit menu commands that take two steps or hand the edited feature to a tool window: Divide
// Feature, Combine Features, Start/Complete Rotate-Scale, Move Distance, Move To X,Y, Set Pivot Point, the
// Rotate-Scale window and the Move Settings window.
#include "editing/combine.h"
#include "editing/feature_split.h"
#include "editing/frmMove.h"
#include "editing/frmRotateAngle.h"
#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/edit_menu_state.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/pivot_angle.h"
#include "model/shape_types.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/picking.h"
#include "view/snapping.h"
#include "view/undo_store.h"

#include <QWidget>

namespace mainwindow {

namespace {

// The commands that need a layer, an active layer and an edit target.
bool targetCommandAllowed() {
    // Layer numbers start at 1, so an ActiveLayer of 0 fails here even when layers are loaded. The
    // test only reads state, so callers can leave on false with nothing to undo.
    return model::LayerCount >= 1 && model::ActiveLayer >= 1 &&
           view::MapViewState.EditTarget.Kind != view::HitNone;
}

// A number as the log shows the rotate-scale figures: written as text, read back, then formatted.
std::string rotateFigure(double value) {
    // The picture asks for one whole digit at least and up to nine decimals without trailing
    // zeros, so 45.5 is shown as 45.5 and not 45.500000000. The trip through text drops the digits
    // that the general number text does not carry.
    return platform::FormatNumber(platform::ParseLocaleNumberLenient(platform::GeneralNumberText(value)),
                                  "0.#########");
}

// The number brings its own leading space, so the words can be chained straight after a path or
// another word: numberWord(3) + numberWord(1) gives " 3 1".
std::string numberWord(long value) {
    // Appended, not " " + text: GCC 12 warns falsely (-Wrestrict) on that form in Release.
    std::string word = " ";
    return word += std::to_string(value);
}

} // namespace

// A polyline is divided at once at the clicked vertex. A polygon needs two vertices, so the same
// menu item runs the tool in steps: the first choice arms it, and a later one stops it or
// completes the cut, as ToolMenuState says. Each real divide records its undo step before the
// shape is changed.
void frmMap::mnuDivideFeature_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        if (model::LayerCount <= 0 || s.EditTarget.Kind == view::HitNone) return;
        LeaveDrawing();
        // A copy, so the rest of the command keeps working with the target as it was when the item
        // was chosen, whatever the calls below do to the shared state.
        const view::PickHit t = s.EditMenuTarget;
        if (model::CheckLayerBusy(t.Layer)) {
            view::LogMessage(" *** Divide Feature " + std::to_string(t.Feature) + " in layer " +
                             EditLayerName(t.Layer) + " has been canceled *** ");
            return;
        }
        // Reached only when the layer is not busy; a refused command leaves above without making
        // this call.
        model::SetLayerStop(t.Layer, false);
        // The piece is appended as the next record; the redo line names it, so a replay after an
        // undo lands on the same record.
        const long n = model::LayerTable[t.Layer].Shape.FeatureCount + 1;
        // Both shape branches share this beginning and append their vertices and n. With 10
        // records, dividing feature 3, part 1 of a polyline at vertex 5 ends the redo line in " 3
        // 1 5 0 11". Its undo line ends in " 3 11": the feature that was cut and the new record.
        const std::string head =
            "Divide Feature " + EditLayerPath(t.Layer) + numberWord(t.Feature) + numberWord(t.Part);
        const std::string undo =
            "UnDivide Feature " + EditLayerPath(t.Layer) + numberWord(t.Feature) + numberWord(n);
        if (model::IsPolyLineShapeType(t.ShapeType)) {
            // The 0 fills the place of the second vertex, which a polyline cut does not have, and
            // the same 0 goes to DivideFeatureAtVertex. The feature is saved while it is still
            // whole; saved after the divide, it could not give the undo its old shape.
            view::AddUndoStep(head + numberWord(t.Vertex) + " 0" + numberWord(n), undo);
            view::SaveUndoFeature(t.Layer, t.Feature);
            editing::DivideFeatureAtVertex(t.Layer, t.Feature, t.Part, t.Vertex, 0, n);
        } else if (model::IsPolygonShapeType(t.ShapeType)) {
            // Arming is all this choice does, so it returns before the log line and redraw at the
            // end. The combine tool is stopped first, so that the two polygon tools do not wait
            // for vertices together.
            if (!ToolArmed(DivideTool)) {
                StopCombinePolygon();
                StartDividePolygon();
                return;
            }
            if (ToolMenuState(DivideTool) == ToolStop) {
                StopDividePolygon();
            } else if (ToolMenuState(DivideTool) == ToolComplete) {
                // In the tool's row, slot 1 holds the start hit and slot 2 takes the end hit. Only
                // the vertex is read from the start; layer, feature and part come from the end, so
                // both hits have to lie on the same part of one polygon.
                s.EditVertexState[DivideTool][2] = t;
                const view::PickHit start = s.EditVertexState[DivideTool][1];
                // An empty answer means the cut is allowed. It is asked for before anything is
                // recorded, so a refusal only has to be logged and the tool stopped; there is no
                // undo step to take back.
                if (const std::string refusal =
                        editing::DivideFeatureRefusal(t.Layer, t.Feature, t.Part, start.Vertex, t.Vertex);
                    !refusal.empty()) {
                    view::LogMessage(" *** " + refusal + " *** ");
                    view::LogMessage(" *** Divide Feature " + std::to_string(t.Feature) + " in layer " +
                                     EditLayerName(t.Layer) + " has been canceled *** ");
                    StopDividePolygon();
                    EditPicSetFocus();
                    return;
                }
                // Here both vertex places are filled: a cut of feature 3, part 1 from vertex 2 to
                // vertex 6 with 10 records ends the redo line in " 3 1 2 6 11".
                view::AddUndoStep(head + numberWord(start.Vertex) + numberWord(t.Vertex) + numberWord(n),
                                  undo);
                view::SaveUndoFeature(t.Layer, t.Feature);
                editing::DivideFeatureAtVertex(t.Layer, t.Feature, t.Part, start.Vertex, t.Vertex, n);
                StopDividePolygon();
            }
        }
        view::LogMessage("Divide Feature into " + std::to_string(t.Feature) + " and " +
                         std::to_string(model::LayerTable[t.Layer].Shape.FeatureCount) + " in layer " +
                         EditLayerName(t.Layer));
        RefTableDataNo(t.Layer);
        view::RedrawMap();
        Show();
        EditPicSetFocus();
    } catch (...) {
        // Exceptions end as a log line, because Qt does not support letting them pass out of a
        // handler into its event loop.
        view::LogMessage(" *** Error in mnuDivideFeature_Click *** ");
    }
}

// Two polylines are joined in one choice, the neighbour's end onto the clicked end. Polygons are
// joined along a border, which takes a start and an end vertex on each, so for them the item first
// arms the tool and completes the join on a later choice.
void frmMap::mnuCombineFeatures_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        if (!targetCommandAllowed()) return;
        LeaveDrawing();
        const view::PickHit t = s.EditMenuTarget;
        if (model::CheckLayerBusy(t.Layer)) {
            view::LogMessage(" *** Combine Feature " + std::to_string(t.Feature) + " in layer " +
                             EditLayerName(t.Layer) + " has been canceled *** ");
            return;
        }
        model::SetLayerStop(t.Layer, false);
        // EditList[0] holds the neighbour's hits at the start point. The test for an empty list
        // keeps the index valid, and a default hit stands in when there is no neighbour.
        const view::PickHit a1 = s.EditList[0].empty() ? view::PickHit{} : s.EditList[0][0];
        if (model::IsPolyLineShapeType(t.ShapeType)) {
            // The neighbour's end (A1) joins onto the clicked end of the target.
            if (ToolMenuState(CombineTool) != ToolComplete) return;
            // The words follow the argument order of JoinFeatureParts: neighbour first, then
            // target, each with a 0 for the unused second vertex. The neighbour's layer is written
            // as a path, the target's as a number. Joining feature 4, part 1, vertex 1 to layer 2,
            // feature 3, part 1, vertex 9 ends in " 4 1 1 0 2 3 1 9 0".
            const std::string redo = "Combine Feature " + EditLayerPath(a1.Layer) + numberWord(a1.Feature) +
                                     numberWord(a1.Part) + numberWord(a1.Vertex) + " 0" +
                                     numberWord(t.Layer) + numberWord(t.Feature) + numberWord(t.Part) +
                                     numberWord(t.Vertex) + " 0";
            view::AddUndoStep(redo, "UnCombine Feature " + EditLayerPath(a1.Layer) + numberWord(t.Feature) +
                                        numberWord(a1.Feature));
            view::SaveUndoFeature(t.Layer, t.Feature);
            editing::JoinFeatureParts(a1.Layer, a1.Feature, a1.Part, a1.Vertex, 0, t.Layer, t.Feature, t.Part,
                                      t.Vertex, 0);
        } else if (model::IsPolygonShapeType(t.ShapeType)) {
            // Starting this tool stops both others first. The return leaves the join to a later
            // choice, when the end vertex is known.
            if (!ToolArmed(CombineTool)) {
                StopDividePolygon();
                StopRotateScale();
                StartCombinePolygon();
                EditPicSetFocus();
                return;
            }
            if (ToolMenuState(CombineTool) == ToolStop) {
                StopCombinePolygon();
            } else if (ToolMenuState(CombineTool) == ToolComplete) {
                s.EditVertexState[CombineTool][2] = t;
                const view::PickHit start = s.EditVertexState[CombineTool][1];
                // The neighbour's hit at the end point. With a1 it gives the neighbour's side of
                // the shared border, as start and t give the target's side.
                const view::PickHit a2 = s.EditList[1].empty() ? view::PickHit{} : s.EditList[1][0];
                // The same order as for polylines, with the second vertices in place of the zeros:
                // neighbour vertices 2 and 5 against target vertices 7 and 4 give " 4 1 2 5 2 3 1
                // 7 4" for the features of the polyline example.
                const std::string redo =
                    "Combine Feature " + EditLayerPath(a1.Layer) + numberWord(a1.Feature) +
                    numberWord(a1.Part) + numberWord(a1.Vertex) + numberWord(a2.Vertex) +
                    numberWord(start.Layer) + numberWord(start.Feature) + numberWord(start.Part) +
                    numberWord(start.Vertex) + numberWord(t.Vertex);
                view::AddUndoStep(redo, "UnCombine Feature " + EditLayerPath(a1.Layer) +
                                            numberWord(start.Feature) + numberWord(a1.Feature));
                view::SaveUndoFeature(t.Layer, t.Feature);
                // The join itself answers whether it can be done, unlike the divide, which asks
                // first. The undo step therefore has to be recorded before the outcome is known,
                // and is taken back below on a refusal.
                const std::string refusal =
                    editing::JoinFeatureParts(a1.Layer, a1.Feature, a1.Part, a1.Vertex, a2.Vertex,
                                              start.Layer, start.Feature, start.Part, start.Vertex, t.Vertex);
                StopCombinePolygon();
                if (!refusal.empty()) {
                    // Nothing was joined: the step recorded for it goes, and the log says why.
                    view::DiscardLastUndoStep();
                    view::LogMessage(" *** " + refusal + " *** ");
                    view::LogMessage(" *** Combine Feature " + std::to_string(t.Feature) + " in layer " +
                                     EditLayerName(t.Layer) + " has been canceled *** ");
                    EditPicSetFocus();
                    return;
                }
            }
        }
        if (ToolMenuState(CombineTool) == ToolComplete) {
            view::LogMessage("Combine Features " + std::to_string(t.Feature) + " and " +
                             std::to_string(a1.Feature) + " in layer " + EditLayerName(t.Layer));
            RefTableDataNo(t.Layer);
            view::RedrawMap();
            Show();
        }
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuCombineFeatures_Click *** ");
    }
}

// Works out a turn and a scale from two hits seen from the pivot. With the pivot at 0,0, a start
// at 2,1 and an end at -2,4, the turn is a quarter circle, which brings the start to -1,2; the end
// is twice as far on both axes, so both scales are 2.
void frmMap::mnuRotateScale_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        if (!targetCommandAllowed()) return;
        if (!ToolArmed(RotateScaleTool)) {
            StopCombinePolygon();
            StopDividePolygon();
            StartRotateScale();
            return;
        }
        if (ToolMenuState(RotateScaleTool) == ToolStop) {
            StopRotateScale();
            return;
        }
        if (ToolMenuState(RotateScaleTool) != ToolComplete) return;

        // The returns above lie before the lock, so from here there are two ways out, the normal
        // end and the catch, and both unlock. The lock also covers the question put to the user.
        view::LockLayerList();
        s.EditVertexState[RotateScaleTool][2] = s.EditMenuTarget;
        view::PickHit start = s.EditVertexState[RotateScaleTool][1];
        const view::PickHit end = s.EditVertexState[RotateScaleTool][2];
        editing::RotateScaleStateRecord& r = editing::RotateScaleState;
        // The pivot is copied, so the rotation and the scaling below use the same centre. The
        // angle and scales are read through the reference r instead, to see what the setters have
        // stored.
        const double px = r.PivotX, py = r.PivotY;
        const double angle = model::AngleAtPivot(px, py, start.X, start.Y, end.X, end.Y);
        // Must come before RotatePoint, which takes the stored angle back as r.AngleRadians.
        editing::SetRotateAngle(angle);
        // The start point turned onto the end's direction; what distance is left to cover is scale.
        double sx = start.X, sy = start.Y;
        model::RotatePoint(sx, sy, px, py, r.AngleRadians);
        editing::SetScaleFactors(model::ScaleRatio(px, sx, end.X), model::ScaleRatio(py, sy, end.Y));
        // The cast gives null when the entry holds no such window, so the figures are shown only
        // if the flag and the pointer agree that it is there.
        auto* window = qobject_cast<editing::frmRotateAngle*>(ToolWindowInstances["frmRotateAngle"].data());
        if (editing::RotateFormOpen && window) {
            window->SetAngleText(r.AngleDegrees);
            window->SetScaleTexts(r.ScaleX, r.ScaleY);
        }
        // The turn is applied before the question, so answering No keeps it and leaves out only
        // the scaling. Scaling has to come second, because its factors were measured from the
        // start point after the turn.
        editing::RotateBySettings(start.Layer, start.Feature, start.Part, px, py, r.AngleRadians);
        // The log shows percent: 100 stands for unscaled when the answer is No, and a factor of 2
        // becomes 200.
        double xFactor = 100, yFactor = 100;
        if (platform::dialogs().messageBox("  Would you like to Scale With Rotate  ?   \r\n",
                                           " Scale with Rotate Message Box ", platform::MessageButtons::YesNo,
                                           platform::MessageIcon::Question) == platform::MessageResult::Yes) {
            editing::ScaleBySettings(start.Layer, start.Feature, start.Part, px, py, r.ScaleX, r.ScaleY);
            xFactor = r.ScaleX * 100;
            yFactor = r.ScaleY * 100;
        }
        view::LogMessage("Rotate-Scale Feature " + std::to_string(start.Feature) + " in " +
                         EditLayerName(start.Layer) + "   Angle = " + rotateFigure(r.AngleDegrees) +
                         "   ScaleX = " + rotateFigure(xFactor) + " %   ScaleY = " + rotateFigure(yFactor) +
                         " % ");
        StopRotateScale();
        view::UnlockLayerList();
    } catch (...) {
        view::UnlockLayerList();
        view::LogMessage(" *** Error in mnuRotateScale_Click *** ");
    }
}

// Common path of the two move commands, which differ in the mode and the words of the refusal.
// cancelWords must end in a space, since the feature number follows directly. Nothing is caught
// here: the callers log the error and release the lock.
void frmMap::showMoveWindow(int moveMode, const char* cancelWords) {
    const view::PickHit t = view::MapViewState.EditMenuTarget;
    if (!targetCommandAllowed()) return;
    if (model::CheckLayerBusy(t.Layer)) {
        view::LogMessage(std::string(" *** ") + cancelWords + std::to_string(t.Feature) + " in layer " +
                         EditLayerName(t.Layer) + " has been canceled *** ");
        return;
    }
    model::SetLayerStop(t.Layer, false);
    view::LockLayerList();
    // Set before the window is shown, so that it finds the right mode when it loads.
    editing::MoveMode = moveMode;
    // Read before ShowToolWindow, which may open the window and so change the flag. Only a window
    // that was already there needs its Form_Load called by hand.
    const bool open = editing::MoveFormOpen;
    ShowToolWindow("frmMove", open, false);
    // An open window takes the new target and mode as a new one would.
    if (auto* window = qobject_cast<editing::frmMove*>(ToolWindowInstances["frmMove"].data()); open && window)
        window->Form_Load();
    view::UnlockLayerList();
}

void frmMap::mnuMoveDistance_Click() {
    try {
        showMoveWindow(1, "Move Distance Feature ");
    } catch (...) {
        // showMoveWindow may throw between its lock and its unlock, so the lock is released here.
        view::UnlockLayerList();
        view::LogMessage(" *** Error in mnuMoveDistance_Click *** ");
    }
}

void frmMap::mnuMoveToXY_Click() {
    try {
        showMoveWindow(2, "Move to XY Feature ");
    } catch (...) {
        view::UnlockLayerList();
        view::LogMessage(" *** Error in mnuMoveToXY_Click *** ");
    }
}

// Takes the coordinates of the clicked hit as the pivot. No feature is changed, so no undo step is
// recorded and the map is not redrawn.
void frmMap::mnuSetPivotPoint_Click() {
    try {
        if (!targetCommandAllowed()) return;
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        if (model::CheckLayerBusy(t.Layer)) {
            view::LogMessage(" *** Set Pivot Point has been canceled *** ");
            return;
        }
        model::SetLayerStop(t.Layer, false);
        editing::SetPivotPoint(t.X, t.Y);
        auto* window = qobject_cast<editing::frmRotateAngle*>(ToolWindowInstances["frmRotateAngle"].data());
        if (editing::RotateFormOpen && window) window->SetPivotTexts(t.X, t.Y);
        // Grouped thousands and a fixed nine decimals, so small differences in degrees stay
        // visible in the log.
        constexpr const char* picture = "###,###,###,##0.000000000";
        view::LogMessage("Set Pivot Point to Lon or X = " + platform::FormatNumber(t.X, picture) +
                         " , Lat or Y = " + platform::FormatNumber(t.Y, picture));
    } catch (...) {
        view::LogMessage(" *** Error in mnuSetPivotPoint_Click *** ");
    }
}

// Needs a layer but no target, so the window can be opened first and a feature picked later. A
// feature still being drawn is finished before that.
void frmMap::mnuRotateAngle_Click() {
    try {
        if (model::LayerCount <= 0) return;
        FinishCreateFeature();
        EditPicSetFocus();
        // A window that is already open is handed the clicked target and refreshed before it is
        // shown again; when it is closed, RotateTarget is left as it is.
        if (editing::RotateFormOpen) {
            view::MapViewState.RotateTarget = view::MapViewState.EditMenuTarget;
            editing::RefRotateIfOpen();
        }
        ShowToolWindow("frmRotateAngle", editing::RotateFormOpen, false);
    } catch (...) {
        view::LogMessage(" *** Error in mnuRotateAngle_Click *** ");
    }
}

// Settings do not depend on a layer or a target, so there is no check and no lock here.
void frmMap::mnuMoveSettings_Click() {
    try {
        ShowToolWindow("frmMoveSettings", view::MoveSettingsOpen, false);
    } catch (...) {
        view::LogMessage(" *** Error in mnuMoveSettings_Click *** ");
    }
}

} // namespace mainwindow
