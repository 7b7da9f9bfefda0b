// The Edit menu commands on the edited part and feature: the part order and direction (recorded
// for undo and redo), drawing resumed on the feature, its length, perimeter and area, Stop Edit and
// the properties line of the picked vertex.
#include "editing/move_engine.h"
#include "mainwindow/canvas_modes.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/edit_menu_state.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/part_operations.h"
#include "model/shape_store.h"
#include "platform/controls/list_view.h"
#include "platform/vb_runtime.h"
#include "view/map_navigation.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/picking.h"
#include "view/undo_store.h"

#include <QAction>

namespace mainwindow {

namespace {

// Serves both for display and for rounding before comparison. It groups thousands and shows up to
// nine decimals without padding zeros, so 1234.5 becomes 1,234.5.
constexpr const char* MeasurePicture = "###,###,###,##0.#########";

// The layer guards of the part commands, the measures, Stop Edit and Properties: false when they
// must not run. Past the layer guards a missing edit target still sends the focus to the canvas.
bool partCommandMayRun(frmMap& form) {
    // Without a layer the command ends silently and the focus stays where it is.
    if (model::LayerCount < 1 || model::ActiveLayer < 1) return false;
    if (view::MapViewState.EditTarget.Kind != view::HitNone) return true;
    form.EditPicSetFocus();
    return false;
}

// The drawing commands need a live edit target.
bool drawingMayResume() {
    // Reads the live EditTarget, not the copy made when the menu opened. The feature's existence
    // is tested before its deleted mark, so IsFeatureDeleted is not asked about a number that has
    // no feature.
    const view::PickHit& t = view::MapViewState.EditTarget;
    return t.Kind != view::HitNone && model::ActiveLayer >= 1 && model::CountedFeature(t.Layer, t.Feature) &&
           !model::IsFeatureDeleted(t.Layer, t.Feature);
}

std::string partLine(const char* words, long layer, long feature, long part) {
    return FeatureLine(words, layer, feature) + " " + std::to_string(part);
}

std::string measureText(double value) {
    return platform::FormatNumber(value, MeasurePicture);
}

} // namespace

// Moves the part one place in the feature's part order: a positive step swaps it with the next
// part, a negative one with the previous. Despite the wording of the log text, it does not go all
// the way to the front or back in one call.
void frmMap::sendPart(int step) {
    const view::PickHit t = view::MapViewState.EditMenuTarget;
    const long L = t.Layer, f = t.Feature, p = t.Part;
    const model::ShpFeature* feature = model::CountedFeature(L, f);
    // A missing feature counts as 0 parts, which makes the position test below refuse the move in
    // both directions.
    const long parts = feature ? feature->NumParts : 0;
    const std::string what = (step > 0 ? "Bring Part " : "Send Part ") + std::to_string(p) +
                             (step > 0 ? " to front in Feature " : " to back in Feature ") +
                             std::to_string(f) + " in layer " + EditLayerName(L);
    // With 3 parts, parts 0 and 1 can go forward and parts 1 and 2 can go back. Since this is
    // tested first, an impossible move is cancelled without the busy check and its notice.
    const bool noPartThere = step > 0 ? p >= parts - 1 : p < 1 || p >= parts;
    if (noPartThere || model::CheckLayerBusy(L)) {
        view::LogMessage(" *** " + what + " has been canceled *** ");
        EditPicSetFocus();
        return;
    }
    model::SetLayerStop(L, false);
    // Down means towards higher part numbers. Bringing part 1 forward makes it part 2, so the undo
    // line sends part 2 back; sending part 2 back makes it part 1, and the undo brings part 1
    // forward.
    if (step > 0)
        model::MovePartDown(L, f, p);
    else
        model::MovePartUp(L, f, p);
    view::LogMessage(what);
    // The undo swaps the same two parts back, named from the one now holding the moved part.
    if (step > 0)
        view::AddUndoStep(partLine("SendPart Front", L, f, p), partLine("SendPart Back", L, f, p + 1));
    else
        view::AddUndoStep(partLine("SendPart Back", L, f, p), partLine("SendPart Front", L, f, p - 1));
    view::RedrawMap();
    Show();
    EditPicSetFocus();
}

void frmMap::mnuBringParttoFront_Click() {
    try {
        if (partCommandMayRun(*this)) sendPart(+1);
    } catch (...) {
        view::LogMessage(" *** Error in mnuBringParttoFront_Click *** ");
    }
}

void frmMap::mnuSendParttoBack_Click() {
    try {
        if (partCommandMayRun(*this)) sendPart(-1);
    } catch (...) {
        view::LogMessage(" *** Error in mnuSendParttoBack_Click *** ");
    }
}

void frmMap::mnuInvertPartDirection_Click() {
    try {
        if (!partCommandMayRun(*this)) return;
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        const std::string what = "Invert Part " + std::to_string(t.Part) + " Direction in Feature " +
                                 std::to_string(t.Feature) + " in layer " + EditLayerName(t.Layer);
        // Checked before the stop mark is reset and the points are touched, so a busy layer is
        // left as it was.
        if (model::CheckLayerBusy(t.Layer)) {
            view::LogMessage(" *** " + what + " has been canceled *** ");
            EditPicSetFocus();
            return;
        }
        model::SetLayerStop(t.Layer, false);
        model::ReversePartDirection(t.Layer, t.Feature, t.Part);
        view::LogMessage(what);
        // Reversing twice restores the original order, so the same line serves as redo and as
        // undo.
        const std::string line = InvertPartLine(t.Layer, t.Feature, t.Part);
        view::AddUndoStep(line, line);
        view::RedrawMap();
        Show();
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuInvertPartDirection_Click *** ");
    }
}

namespace {

// The create tool takes over on CreateTarget: its button pressed, the drawing open with the
// vertex that follows the pointer in place, and the target's layer the one active layer.
void resumeDrawing(frmMap& form) {
    // Callers first set CreateTarget and append the vertex that follows the pointer, because the
    // create mode switched on here works on them at once.
    view::MapViewStateRecord& s = view::MapViewState;
    form.MapToolbarButtons[ModeCreateFeature]->setChecked(true);
    // Together with the create mode, this open mark makes mnuEdit_Click keep the target items
    // disabled until the drawing ends.
    s.MapMouseState.DrawingOpen = -1;
    s.MapMouseState.DrawingFinished = 0;
    s.ViewRecord.ViewAction = s.ToolMode = ModeCreateFeature;
    form.SetEditPicCursor(ModeCreateFeature);
    platform::ListView* list = form.LayerList;
    // List items count from 1, like the layers. The whole selection is cleared first, so that the
    // target's layer ends up as the only one selected.
    for (int k = 1; k <= list->ItemCount(); ++k)
        list->SetSelected(k, false);
    model::ActiveLayer = s.EditTarget.Layer;
    list->SetSelectedIndex(static_cast<int>(s.EditTarget.Layer));
}

} // namespace

void frmMap::mnuContinueDrawingCurrentPart_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        if (!drawingMayResume()) return;
        const view::PickHit t = s.EditTarget;
        model::ShpFeature* f = model::CountedFeature(t.Layer, t.Feature);
        model::ShpPart* p = f ? model::CountedPart(*f, t.Part) : nullptr;
        // An empty part has no last vertex to copy, and the index below would fall before the
        // first point.
        if (!p || model::LiveVertexCount(*p) == 0) return;
        // Taken by value, so the point does not depend on the part's storage while AppendVertex
        // adds to it.
        const model::ShpPoint last = p->Points[model::LiveVertexCount(*p) - 1];
        s.CreateTarget = t;
        // Read before the append, so the count is the index of the vertex about to be added: a
        // part with points 0 to 4 gives 5.
        s.CreateTarget.Vertex = p->NumPoints;
        s.CreateTarget.X = last.X;
        s.CreateTarget.Y = last.Y;
        // A copy of the last vertex: the one that follows the pointer from now on.
        model::AppendVertex(t.Layer, t.Feature, t.Part, last.X, last.Y, 0, 0);
        resumeDrawing(*this);
    } catch (...) {
        view::LogMessage(" *** Error in mnuContinueDrawingCurrentPart_Click *** ");
    }
}

void frmMap::mnuContinueDrawingNewPart_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        if (!drawingMayResume()) return;
        const view::PickHit t = s.EditTarget;
        // The part count before AddPart is the index of the new part, so a feature with parts 0 to
        // 2 gives 3. The pointer needs no test here, as drawingMayResume has already found the
        // feature.
        const long newPart = model::CountedFeature(t.Layer, t.Feature)->NumParts;
        s.CreateTarget = t;
        s.CreateTarget.Part = static_cast<std::int32_t>(newPart);
        s.CreateTarget.Vertex = 0;
        // The part must exist before AppendVertex can address it by number.
        model::AddPart(t.Layer, t.Feature);
        // The new part starts at the clicked point.
        model::AppendVertex(t.Layer, t.Feature, newPart, t.X, t.Y, 0, 0);
        resumeDrawing(*this);
    } catch (...) {
        view::LogMessage(" *** Error in mnuContinueDrawingNewPart_Click *** ");
    }
}

void frmMap::mnuLength_Click() {
    try {
        if (!partCommandMayRun(*this)) return;
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        // The type selects the wording, Length or Perimeter. For other shapes nothing is measured
        // or logged, and the canvas just gets the focus.
        const bool line = model::IsPolyLineShapeType(t.ShapeType);
        if (line || model::IsPolygonShapeType(t.ShapeType)) {
            const model::MeasureSettings m = view::MapMeasureSettings();
            // An empty reason means the feature can be measured. Otherwise the reason is logged
            // and no figure is shown.
            if (const std::string why = model::MeasureRefusal(t.Layer, t.Feature, m); !why.empty()) {
                view::LogMessage(" *** The " + std::string(line ? "Length" : "Perimeter") + " of feature '" +
                                 std::to_string(t.Feature) + "' is not measured: " + why + " *** ");
                EditPicSetFocus();
                return;
            }
            // Both values are rounded to what the picture displays before they are compared.
            // Totals of 12.5 and 12.50000000004 both read back as 12.5, so the message does not
            // list the same figure twice.
            const double total =
                platform::FormatReadBack(model::FeatureLength(t.Layer, t.Feature, m), MeasurePicture);
            const double part =
                platform::FormatReadBack(model::PartLength(t.Layer, t.Feature, t.Part, m), MeasurePicture);
            const std::string word = line ? "Length" : "Perimeter";
            std::string text = "The Total " + word + " of feature '" + std::to_string(t.Feature) +
                               "' =   " + measureText(total) + "  Meter(s)";
            // The part's figure is added only when it differs from the total. For a feature with a
            // single part the two agree, and the text ends after the total.
            if (total != part)
                text += "       ,The " + word + " of Part '" + std::to_string(t.Part) +
                        "' =   " + measureText(part) + "  Meter(s)";
            view::LogMessage(text);
        }
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuLength_Click *** ");
    }
}

// Follows the steps of mnuLength_Click but does not test the shape type. It relies on
// mnuEdit_Click, which enables the item for polygons only.
void frmMap::mnuArea_Click() {
    try {
        if (!partCommandMayRun(*this)) return;
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        const model::MeasureSettings m = view::MapMeasureSettings();
        if (const std::string why = model::MeasureRefusal(t.Layer, t.Feature, m); !why.empty()) {
            view::LogMessage(" *** The Area of feature '" + std::to_string(t.Feature) +
                             "' is not measured: " + why + " *** ");
            EditPicSetFocus();
            return;
        }
        // Rounded to the displayed digits for the same reason as the lengths: the comparison below
        // must agree with what the user reads.
        const double total =
            platform::FormatReadBack(model::FeatureArea(t.Layer, t.Feature, m), MeasurePicture);
        const double part =
            platform::FormatReadBack(model::PartArea(t.Layer, t.Feature, t.Part, m), MeasurePicture);
        std::string text = "The Total Area of feature '" + std::to_string(t.Feature) +
                           "' =   " + measureText(total) + "  Square Meter(s)";
        if (total != part)
            text += "      ,The Area of Part '" + std::to_string(t.Part) + "' =   " + measureText(part) +
                    "  Square Meter(s)";
        view::LogMessage(text);
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuArea_Click *** ");
    }
}

void frmMap::mnuStopEdit_Click() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        if (!partCommandMayRun(*this)) return;
        LeaveDrawing();
        // Read after LeaveDrawing, so this is the mode that call left behind. The three pointer
        // modes return to the plain edit tool, while a different tool keeps its mode and cursor.
        const int mode = s.ViewRecord.ViewAction;
        if (mode == ModeInsideFeature || mode == ModeOnSegment || mode == ModeOnVertex) {
            s.ViewRecord.ViewAction = ModeEditFeature;
            SetEditPicCursor(ModeEditFeature);
        }
        // Kind is what the command guards and syncEditFeatureWindow test, so from here until a new
        // pick the target commands refuse to run. It is cleared before the redraw, which then
        // shows the map without an edit target.
        s.EditTarget.Kind = view::HitNone;
        s.EditTarget.Layer = 0;
        s.EditTarget.Feature = 0;
        BlkEditFeature();
        if (editing::MoveFormOpen) unloadToolWindow("frmMove");
        // The tools are stopped without asking whether they are armed, since stopTool only clears
        // the flag and hides the line. This comes before the redraw so that no tool line is left
        // active.
        StopDividePolygon();
        StopCombinePolygon();
        StopRotateScale();
        view::RedrawMap();
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuStopEdit_Click *** ");
    }
}

void frmMap::mnuGetVertexProperties_Click() {
    try {
        if (!partCommandMayRun(*this)) return;
        const view::PickHit t = view::MapViewState.EditMenuTarget;
        // Unlike MeasurePicture, this picture pads to nine decimals, so 12.5 is shown as
        // 12.500000000. The coordinates come from the hit, not from the stored vertex.
        constexpr const char* picture = "###,###,###,##0.000000000";
        view::LogMessage("Properties of Layer " + EditLayerName(t.Layer) + " , Feature No " +
                         std::to_string(t.Feature) + " , Part No " + std::to_string(t.Part) +
                         " , Vertex No " + std::to_string(t.Vertex) +
                         " , Lon or X = " + platform::FormatNumber(t.X, picture) +
                         " , Lat or Y = " + platform::FormatNumber(t.Y, picture));
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in mnuGetVertexProperties_Click *** ");
    }
}

} // namespace mainwindow
