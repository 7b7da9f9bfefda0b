/*
 * Does the Move window's work on the shared move state: LoadMoveForm fixes the target and the
 * hover state and prepares the texts, and ExecuteMove turns the four numbers into engine calls and
 * undo lines. MoveMode decides whether the numbers are distances (1) or target coordinates (2),
 * and the hover state whether the vertex or the feature branch runs. LoadMoveForm has to come
 * first, because ExecuteMove relies on the hit and the start M and Z it stores. Once the geometry
 * has changed, FinishEditCommand brings the layer boxes up to date and the map is redrawn.
 */
#include "editing/move_command.h"

#include "editing/move_engine.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/snapping.h"
#include "view/undo_store.h"

namespace editing {

namespace {

// The picture of the M and Z boxes: at least one decimal, "0.0" for 0.
constexpr const char* StartValuePicture = "####################0.0####################";

// Writes, parses and writes again, so the text shown has already passed through the parser that
// reads numbers from text.
std::string roundTripText(double v) {
    return platform::GeneralNumberText(platform::ParseLocaleNumberLenient(platform::GeneralNumberText(v)));
}

// An invalid layer number gives an empty path, and the table is not indexed with it.
std::string layerPath(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Path : std::string();
}

std::string head(const char* words, long layer, long record, long part) {
    return std::string(words) + " " + view::UndoQuotedPath(layerPath(layer)) + " " + std::to_string(record) +
           " " + std::to_string(part);
}

// Both are built by appending: g++ 12 misreads " " + std::string&& as an overlapping copy (-Wrestrict).
std::string num(double v) {
    std::string s(" ");
    s += view::UndoNumberText(v);
    return s;
}

std::string tail(int keys, int scope) {
    std::string s(" ");
    s += std::to_string(keys);
    s += ' ';
    s += std::to_string(scope);
    return s;
}

// Z types carry M values too, so a test for M has to ask isZType or isMType.
bool isZType(long t) {
    return t == 11 || t == 13 || t == 15 || t == 18;
}

bool isMType(long t) {
    return t == 21 || t == 23 || t == 25 || t == 28;
}

} // namespace

MoveFormSetup LoadMoveForm() {
    view::MapViewStateRecord& s = view::MapViewState;
    s.MoveTarget = s.EditMenuTarget;
    MoveHoverState = s.ViewRecord.ViewAction;
    MoveFormOpen = true;
    MoveStartM = 0;
    MoveStartZ = 0;
    const view::PickHit& t = s.MoveTarget;

    MoveFormSetup out;
    out.Texts = {"0", "0", "0", "0"};
    if (MoveMode == 2) {
        out.Texts[0] = roundTripText(t.X);
        out.Texts[1] = roundTripText(t.Y);
    }
    const model::ShpFeature* f = model::CountedFeature(t.Layer, t.Feature);
    // Only a vertex hit (15) on a type with M gets the extra boxes, and the Z box needs a Z type.
    // The start values stay 0 where the vertex has no stored M or Z.
    if (MoveHoverState == 15 && f && (isZType(f->ShapeType) || isMType(f->ShapeType))) {
        out.ShowM = true;
        out.ShowZ = isZType(f->ShapeType);
        model::ShpFeature* mf = model::CountedFeature(t.Layer, t.Feature);
        const model::ShpPart* p = model::CountedPart(*mf, t.Part);
        const auto k = static_cast<std::size_t>(t.Vertex);
        if (p && t.Vertex >= 0) {
            if (k < p->M.size()) MoveStartM = p->M[k];
            if (out.ShowZ && k < p->Z.size()) MoveStartZ = p->Z[k];
        }
        // In distance mode the box opens with 0, as it holds an amount to add; otherwise it opens
        // with the vertex's present value.
        auto shown = [](double start) {
            if (MoveMode == 1) return platform::FormatNumber(0, StartValuePicture);
            return platform::GeneralNumberText(
                platform::ParseLocaleNumberLenient(platform::FormatNumber(start, StartValuePicture)));
        };
        out.Texts[2] = shown(MoveStartM);
        if (out.ShowZ) out.Texts[3] = shown(MoveStartZ);
    }
    // Parsed from the texts and not taken from the doubles, so the numbers match what the boxes
    // show.
    for (std::size_t i = 0; i < 4; ++i)
        MoveOpenValues[i] = platform::ParseLocaleNumberLenient(out.Texts[i]);
    return out;
}

std::string MoveFormCaption() {
    const view::PickHit& t = view::MapViewState.MoveTarget;
    const std::string name = model::IsLayerSlot(t.Layer) ? model::LayerTable[t.Layer].Name : std::string();
    const std::string what = "Feature " + std::to_string(t.Feature) + " in " + name;
    if (MoveMode == 1) return "Move Distance " + what;
    if (MoveMode == 2) return "Move to X,Y " + what;
    return {};
}

std::string MoveToLine(long layer, long record, long part, long vertex, double x, double y, int keys,
                       int scope) {
    return head("MoveTo Vertex", layer, record, part) + " " + std::to_string(vertex) + num(x) + num(y) +
           tail(keys, scope);
}

std::string MoveLenLine(long layer, long record, long part, double x1, double y1, double x2, double y2,
                        int keys, int scope) {
    return head("MoveLen Vertex", layer, record, part) + num(x1) + num(y1) + num(x2) + num(y2) +
           tail(keys, scope);
}

void ExecuteMove(double x, double y, double m, double z, bool applySettings) {
    // A copy of the hit, so the undo line is written with the coordinates from before the move.
    const view::PickHit t = view::MapViewState.MoveTarget;
    const bool onVertex = MoveHoverState == 15;
    const bool onFeature = MoveHoverState == 13 || MoveHoverState == 14;
    const bool known = MoveMode == 1 || MoveMode == 2;
    bool recorded = false;
    if (known && (onVertex || onFeature)) {
        MoveKeyState = applySettings ? 2 : 0;
        // With the vertex at (10, 20), the distances 2 and -3 give the target (12, 17); in mode 2
        // the numbers passed in are already the target.
        if (onVertex) {
            // The To family: the chosen vertex goes to the target, M and Z included.
            const double tx = MoveMode == 1 ? x + t.X : x, ty = MoveMode == 1 ? y + t.Y : y;
            const double tm = MoveMode == 1 ? m + MoveStartM : m, tz = MoveMode == 1 ? z + MoveStartZ : z;
            const int scope = applySettings ? view::MoveScopeSetting : 0;
            // A vertex of a type with M (and Z) whose values change records them in its lines, so
            // Undo gives them back and a move of M or Z alone is a step of its own.
            const model::ShpFeature* f = model::CountedFeature(t.Layer, t.Feature);
            const long type = f ? f->ShapeType : 0;
            const bool valuesMoved =
                ((isZType(type) || isMType(type)) && tm != MoveStartM) || (isZType(type) && tz != MoveStartZ);
            MoveToByScope(scope, t.Layer, t.Feature, t.Part, t.Vertex, tx, ty, 15, tm, tz);
            // A vertex move that changes nothing gets no step. The undo line is the same command
            // aimed at the old position.
            if (tx != t.X || ty != t.Y || valuesMoved) {
                const int s = view::MoveScopeSetting;
                std::string redo = MoveToLine(t.Layer, t.Feature, t.Part, t.Vertex, tx, ty, MoveKeyState, s);
                std::string undo =
                    MoveToLine(t.Layer, t.Feature, t.Part, t.Vertex, t.X, t.Y, MoveKeyState, s);
                if (valuesMoved) {
                    redo += num(tm) + num(tz);
                    undo += num(MoveStartM) + num(MoveStartZ);
                }
                view::AddUndoStep(redo, undo);
                recorded = true;
            }
        } else {
            const double dx = MoveMode == 1 ? x : x - t.X, dy = MoveMode == 1 ? y : y - t.Y;
            // Both calls pass flags 3, so only X and Y move here, while the vertex branch passes
            // 15 to include M and Z.
            if (applySettings)
                MoveByScope(view::MoveScopeAtLeastPart(), t.Layer, t.Feature, t.Part, dx, dy, 3, 0, 0);
            else
                MoveFeatureBy(t.Layer, t.Feature, dx, dy, 3, 0, 0);
            const int s = view::MoveScopeSetting;
            // The two points differ by the offset, and the undo line swaps them. The distances 2
            // and -3 are stored as the points 0 0 and 2 -3, a move from (10, 20) to (12, 17) as 10
            // 20 and 12 17.
            const double x1 = MoveMode == 1 ? 0 : t.X, y1 = MoveMode == 1 ? 0 : t.Y;
            view::AddUndoStep(MoveLenLine(t.Layer, t.Feature, t.Part, x1, y1, x, y, MoveKeyState, s),
                              MoveLenLine(t.Layer, t.Feature, t.Part, x, y, x1, y1, MoveKeyState, s));
            recorded = true;
        }
    }
    // Runs even when no step was recorded, because the engine may have flagged a layer all the
    // same.
    FinishEditCommand(recorded, t.Layer, MoveKeyState, view::MoveScopeSetting);
    view::RedrawMap();
}

} // namespace editing
