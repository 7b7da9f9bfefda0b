/*
 * Turns canvas pixels into edits of the shape store for the vertex, part and feature drags, the
 * vertex insert and the drawing of new features, and builds the text lines those edits are
 * recorded as. Control runs from a press, which fills EditTarget and MoveList, through drag steps
 * that move geometry and draw it on the overlay, to a final step that also rebuilds pending layer
 * boxes. All steps share view::MapViewState, so an earlier call's SnapResult or CreateTarget
 * decides what the next one does. A drawing starts with StartDrawFeature, and after that
 * CreateTarget.Vertex has to name the last live vertex of the part, because the next move or
 * delete acts on it.
 */
#include "mainwindow/canvas_tools.h"
#include "mainwindow/canvas_modes.h"

#include "analysis/polygon_rings.h"
#include "editing/move_engine.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/part_operations.h"
#include "model/shape_store.h"
#include "view/map_view_state.h"
#include "view/picking.h"
#include "view/rubber_band.h"
#include "view/snapping.h"
#include "view/undo_store.h"
#include "view/view_window.h"

namespace mainwindow {

namespace {

// Axis flags of every canvas move: X and Y.
constexpr int MoveXY = 3;

// Layers count from 1, and the range is tested before LayerTable is indexed, so a layer number of
// 0 or -1 simply gives false.
bool visibleLoaded(long layer) {
    if (layer < 1 || layer > model::LayerCount) return false;
    const model::LayerRecord& r = model::LayerTable[layer];
    return r.Visible && r.LoadState != model::LayerNotLoaded;
}

bool ctrlHeld() {
    return (view::MapViewState.MapMouseState.KeyState & 2) != 0;
}

// The map point of a canvas pixel in the window shown now (map units).
view::PointXY windowPoint(double x, double y) {
    const view::MapViewStateRecord& s = view::MapViewState;
    // Pixel Y grows downwards while map Y grows upwards, so Y is taken off the top edge. With Left
    // 100, Top 500 and 0.5 units per pixel, pixel (20, 40) is map point (110, 480).
    return {s.MapWindowExtent.Left + x * s.UnitsPerPixel, s.MapWindowExtent.Top - y * s.UnitsPerPixel};
}

// Starts a hit test at the pixel: nothing found yet, the pick box around the pixel.
void startPick(int mode, double x, double y) {
    view::MapViewStateRecord& s = view::MapViewState;
    s.PickResult = {};
    s.LastPickMode = static_cast<std::uint8_t>(mode);
    view::PickBoxFromPixel(x, y);
}

// Called on the last step of a drag only: the steps before it leave ExtentPending set, which
// spares a rebuild of the layer box on each pointer move.
void recalcPendingExtents() {
    for (long i = 1; i <= model::LayerCount; ++i)
        if (model::LayerTable[i].Shape.ExtentPending) model::RecalcLayerExtent(i);
}

// Gives 0 for a feature or part that cannot be found. Callers take 1 off to get the last vertex
// index, so an empty or missing part yields -1, which names no vertex.
long livePoints(long layer, long feature, long part) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    model::ShpPart* p = f ? model::CountedPart(*f, part) : nullptr;
    return p ? p->NumPoints : 0;
}

std::string layerPath(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Path : std::string();
}

// "words 'path' feature": the head every line of a canvas edit starts with. Built by appending
// (g++ 12 misreads " " + std::string&& as an overlapping copy).
std::string lineHead(const char* words, long layer, long feature) {
    std::string s(words);
    s += ' ';
    s += view::UndoQuotedPath(layerPath(layer));
    s += ' ';
    s += std::to_string(feature);
    return s;
}

// An empty word still adds its blank; AddVertexLine relies on that for its double gap.
void appendWord(std::string& line, const std::string& word) {
    line += ' ';
    line += word;
}

} // namespace

void PickTopInLayer(long layer, int action) {
    view::MapViewStateRecord& s = view::MapViewState;
    view::ViewRecord& rec = s.ViewRecord;
    // Only Kind is reset here, so the other fields of PickResult mean something only once Kind has
    // been checked.
    s.PickResult.Kind = view::HitNone;
    view::ComputeMapWindow(action, rec.UnitsPerPixel, rec.PixelsWide, rec.PixelsHigh, rec.TargetXMin,
                           rec.TargetYMax, rec.TargetXMax, rec.TargetYMin, rec.MouseX1, rec.MouseY1,
                           rec.MouseX2, rec.MouseY2);
    if (visibleLoaded(layer)) view::PickTopFeature(layer);
}

void HitTestEditFeature(int mode, long layer, long feature, long part, double x, double y) {
    (void)part;
    view::MapViewStateRecord& s = view::MapViewState;
    startPick(mode, x, y);
    if (layer >= 1 && layer <= model::LayerCount && model::LayerTable[layer].Visible) {
        view::SetPickTolerance(layer, 1, 0);
        if (model::LayerTable[layer].LoadState != model::LayerNotLoaded && feature != 0)
            view::HitTestFeature(layer, feature, 0, 0);
    }
    // A miss leaves EditTarget at the last hit, so callers that need to know about this pixel have
    // to look at PickResult.
    if (s.PickResult.Kind != view::HitNone) s.EditTarget = s.PickResult;
}

void BuildMoveListAtPixel(int mode, long layer, long feature, long part, long vertex, double x, double y,
                          int keySource, int keyBits) {
    view::MapViewStateRecord& s = view::MapViewState;
    startPick(mode, x, y);
    // Without this reset the first DragMoveFeature after the press would send the vertices to the
    // snap point of an earlier drag.
    s.SnapResult = {};
    // Entry 0 is the edited target itself and DragMoveFeature starts at entry 1, so only what
    // CollectMoveVertices finds is moved.
    s.MoveList.assign(1, s.EditTarget);
    for (long i = 1; i <= model::LayerCount; ++i)
        if (visibleLoaded(i)) view::CollectMoveVertices(i, layer, feature, part, vertex, keySource, keyBits);
}

void SnapAtPixel(int mode, long layer, long feature, long part, long vertex, double x, double y) {
    view::MapViewStateRecord& s = view::MapViewState;
    startPick(mode, x, y);
    s.SnapResult = {};
    const int keys = s.MapMouseState.KeyState;
    // Alt is tested before Shift, so with both held (KeyState 5) the angle guide wins and no layer
    // is searched.
    if (keys & 4) {
        view::SnapVertexAngleGuide(layer, feature, part, vertex);
        return;
    }
    if ((keys & 1) == 0 || !visibleLoaded(layer)) return;
    for (long j = 1; j <= model::LayerCount; ++j) {
        if (!visibleLoaded(j)) continue;
        view::FindSnapTarget(mode, j, layer, feature, part, vertex);
        if (s.SnapResult.Kind == view::HitNone) continue;
        // Of an image layer only the frame (feature 0) attracts; its other features are passed over.
        if (model::LayerTable[j].LoadState != model::LayerImageLoaded || s.SnapResult.Feature == 0) return;
        // Both results are cleared before the search goes on; otherwise a rejected image hit would
        // be reported as the snap when no later layer has one.
        s.PickResult = {};
        s.SnapResult = {};
    }
}

void DragMoveFeature(double x, double y, bool final) {
    view::MapViewStateRecord& s = view::MapViewState;
    // Kind stays HitNone while X and Y are filled in, so the next step sees that nothing snapped
    // and works out the point of its own pixel.
    if (s.SnapResult.Kind == view::HitNone) {
        const view::PointXY p = windowPoint(x, y);
        s.SnapResult.X = p.X;
        s.SnapResult.Y = p.Y;
    }
    const double tx = s.SnapResult.X, ty = s.SnapResult.Y;
    const view::PickHit target = s.EditTarget;
    const bool ctrl = ctrlHeld();
    const int scope = view::MoveScopeSetting;
    view::BeginCanvasOverlay();
    bool done = false;
    // The list may not change while its entries move: the entries are copied one by one.
    for (std::size_t k = 1; k < s.MoveList.size(); ++k) {
        const view::PickHit e = s.MoveList[k];
        auto vertexTo = [&] {
            editing::MoveVertexTo(e.Layer, e.Feature, e.Part, e.Vertex, tx, ty, MoveXY, 0, 0);
        };
        // The entry the scope applies to: the first on the edited feature (1, 2), on the edited
        // layer (3, 4) or the first of all (5, 6).
        bool concerned = false;
        // The scope applies once per step. With Ctrl, scope 3 and the target on layer 2, entries
        // on layers 1, 2 and 2 go as a single vertex, by the scope, and as a single vertex again.
        // Scope 0 concerns no entry, so each moves as a vertex.
        if (ctrl && !done) {
            if (scope == 1 || scope == 2)
                concerned = e.Layer == target.Layer && e.Feature == target.Feature;
            else if (scope == 3 || scope == 4)
                concerned = e.Layer == target.Layer;
            else if (scope == 5 || scope == 6)
                concerned = true;
        }
        if (concerned) {
            editing::MoveToByScope(scope, e.Layer, e.Feature, e.Part, e.Vertex, tx, ty, MoveXY, 0, 0);
            done = true;
        } else if (ctrl && scope == 6 && done) {
            // Under scope 6 the entries after the first take their whole features to the point,
            // not just the vertex that was found.
            editing::MoveFeatureTo(e.Layer, e.Feature, e.Part, e.Vertex, tx, ty, MoveXY, 0, 0);
        } else {
            vertexTo();
        }
        view::DrawFeatureOnCanvas(e.Layer, e.Feature);
    }
    if (final) recalcPendingExtents();
    view::EndCanvasOverlay(target.Layer, target.Feature);
}

void DragMoveWithSettings(double x1, double y1, double x2, double y2, bool final) {
    const view::MapViewStateRecord& s = view::MapViewState;
    const view::ViewRecord& rec = s.ViewRecord;
    // Both pixels as map points of the view record's window, then their difference.
    const double dx = (rec.TargetXMin + x2 * rec.UnitsPerPixel) - (rec.TargetXMin + x1 * rec.UnitsPerPixel);
    // A drag upwards gives a positive dy: at 2 units per pixel, from (10, 10) to (15, 4), dx is 10
    // and dy is 12. The window is the view record's, whereas windowPoint uses MapWindowExtent.
    const double dy = (rec.TargetYMax - y2 * rec.UnitsPerPixel) - (rec.TargetYMax - y1 * rec.UnitsPerPixel);
    const view::PickHit t = s.EditTarget;
    if (!ctrlHeld())
        editing::MoveFeatureBy(t.Layer, t.Feature, dx, dy, MoveXY, 0, 0);
    else
        editing::MoveByScope(view::MoveScopeAtLeastPart(), t.Layer, t.Feature, t.Part, dx, dy, MoveXY, 0, 0);
    if (final) recalcPendingExtents();
    view::BeginCanvasOverlay();
    view::DrawFeatureOnCanvas(t.Layer, t.Feature);
    view::EndCanvasOverlay(t.Layer, t.Feature);
}

namespace {
// The edited feature as a part or feature drag found it at the press.
struct DragFeatureCopy {
    bool Kept = false;
    long Layer = 0, Feature = 0;
    model::ShpFeature Copy;
};
// There is one copy for the whole canvas, so a new press overwrites what an earlier drag kept.
// Layer, Feature and Copy count only while Kept is true.
DragFeatureCopy dragCopy;
} // namespace

void KeepFeatureForDrag() {
    const view::PickHit& t = view::MapViewState.EditTarget;
    const model::ShpFeature* f = model::CountedFeature(t.Layer, t.Feature);
    dragCopy.Kept = f != nullptr;
    dragCopy.Layer = t.Layer;
    dragCopy.Feature = t.Feature;
    // When the target names no feature the old copy is emptied too, so a later restore cannot put
    // back the shape of another drag.
    dragCopy.Copy = f ? *f : model::ShpFeature{};
}

void DropFeatureForDrag() {
    dragCopy = DragFeatureCopy{};
}

bool RestoreFeatureForDrag() {
    // The feature is looked up again by its numbers instead of through a pointer kept since the
    // press, so one that has gone in the meantime gives false and nothing is written.
    model::ShpFeature* f = dragCopy.Kept ? model::CountedFeature(dragCopy.Layer, dragCopy.Feature) : nullptr;
    if (f) *f = dragCopy.Copy;
    DropFeatureForDrag();
    return f != nullptr;
}

void InsertEditVertexAtPixel(double x, double y) {
    view::MapViewStateRecord& s = view::MapViewState;
    // A reference, so a snapped position stays in EditTarget after the insert. SnapAtPixel resets
    // PickResult and SnapResult but not this target.
    view::PickHit& t = s.EditTarget;
    SnapAtPixel(14, t.Layer, t.Feature, t.Part, t.Vertex, x, y);
    if (s.SnapResult.Kind != view::HitNone) {
        t.X = s.SnapResult.X;
        t.Y = s.SnapResult.Y;
    }
    model::InsertVertexRefresh(t.Layer, t.Feature, t.Part, t.Vertex, t.X, t.Y, 0, 0);
    // Comes after the insert because the centre has to take the new vertex into account.
    model::CalcFeatureCentre(t.Layer, t.Feature);
}

void StartDrawFeature(long layer) {
    view::PickHit& c = view::MapViewState.CreateTarget;
    c = {};
    c.Kind = 1;
    c.Layer = static_cast<std::int32_t>(layer);
    model::AddNewFeature(layer);
    // The new feature is appended, so the raised count is its number.
    const long feature = model::LayerTable[layer].Shape.FeatureCount;
    c.Feature = static_cast<std::int32_t>(feature);
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    // CreateTarget is left without a usable feature in this case, and DrawingTargetLive then
    // answers false.
    if (!f) return;
    c.ShapeType = static_cast<std::int32_t>(f->ShapeType);
    model::AddPart(layer, feature);
    // Parts count from 0: the first part of the new feature makes NumParts 1 and gets index 0.
    c.Part = static_cast<std::int32_t>(f->NumParts - 1);
    // Table records count from 0 and features from 1, so feature 7 gets its blank row at record 6.
    // The two have to stay in step.
    model::AppendBlankRecord(layer, feature - 1);
}

void LeaveDrawing() {
    view::MapViewStateRecord& s = view::MapViewState;
    // Both the tool and the view action must still be the create mode; if either has changed, the
    // drawing is forgotten. Only the flags are cleared, and the vertices drawn so far stay in the
    // layer.
    if (s.ToolMode == ModeCreateFeature && s.ViewRecord.ViewAction == ModeCreateFeature) return;
    s.MapMouseState.DrawingOpen = 0;
    s.MapMouseState.DrawingFinished = 0;
}

bool DrawingTargetLive() {
    const view::PickHit& c = view::MapViewState.CreateTarget;
    // The layer range is tested first because the conditions after it use the number as an index.
    if (c.Kind == 0 || c.Layer < 1 || c.Layer > model::LayerCount ||
        model::LayerTable[c.Layer].LoadState == model::LayerNotLoaded ||
        model::IsFeatureDeleted(c.Layer, c.Feature))
        return false;
    model::ShpFeature* f = model::CountedFeature(c.Layer, c.Feature);
    return f && model::CountedPart(*f, c.Part) != nullptr;
}

void AppendDrawVertexAtPixel(double x, double y) {
    view::PickHit& c = view::MapViewState.CreateTarget;
    const view::PointXY p = windowPoint(x, y);
    c.X = p.X;
    c.Y = p.Y;
    model::AppendVertex(c.Layer, c.Feature, c.Part, c.X, c.Y, 0, 0);
    // Vertices count from 0, so after the third vertex is added the count is 3 and the rubber
    // vertex is 2.
    c.Vertex = static_cast<std::int32_t>(livePoints(c.Layer, c.Feature, c.Part) - 1);
}

void SnapDrawVertexAtPixel(double x, double y) {
    view::MapViewStateRecord& s = view::MapViewState;
    view::PickHit& c = s.CreateTarget;
    // The snap has to run before the point is chosen, since it clears SnapResult and sets it for
    // this pixel.
    SnapAtPixel(12, c.Layer, c.Feature, c.Part, c.Vertex, x, y);
    const view::PointXY p = s.SnapResult.Kind == view::HitNone
                                ? windowPoint(x, y)
                                : view::PointXY{s.SnapResult.X, s.SnapResult.Y};
    c.X = p.X;
    c.Y = p.Y;
    // The vertex goes where its recorded line puts it, also when the pointer's last move was
    // elsewhere, so a replay of the line gives back this vertex.
    editing::MoveVertexTo(c.Layer, c.Feature, c.Part, c.Vertex, c.X, c.Y, MoveXY, 0, 0);
}

void DragDrawVertex(double x, double y) {
    const view::PickHit& c = view::MapViewState.CreateTarget;
    // The point is not written to CreateTarget, whose X and Y change only when a vertex is
    // appended or fixed.
    const view::PointXY p = windowPoint(x, y);
    view::BeginCanvasOverlay();
    editing::MoveVertexTo(c.Layer, c.Feature, c.Part, c.Vertex, p.X, p.Y, MoveXY, 0, 0);
    view::DrawFeatureOnCanvas(c.Layer, c.Feature);
    view::EndCanvasOverlay(c.Layer, c.Feature);
}

void DeleteDrawVertex() {
    view::PickHit& c = view::MapViewState.CreateTarget;
    model::DeleteVerticesRefresh(c.Layer, c.Feature, c.Part, c.Vertex);
    // With four vertices, index 3 is removed and 2 becomes current. Taking off the only vertex
    // leaves -1.
    c.Vertex = static_cast<std::int32_t>(livePoints(c.Layer, c.Feature, c.Part) - 1);
}

bool FinishCreateFeature() {
    view::MapViewStateRecord& s = view::MapViewState;
    view::MapMouseStateRecord& mouse = s.MapMouseState;
    if (!mouse.DrawingOpen || s.ToolMode != 12 || mouse.DrawingFinished) return false;
    // When an undo or another edit has removed the drawn part there is no rubber vertex to take
    // off, so the drawing is closed instead of deleting from whatever has its numbers now.
    if (!DrawingTargetLive()) {
        mouse.DrawingOpen = 0;
        return false;
    }
    DeleteDrawVertex();
    mouse.DrawingFinished = -1;
    return true;
}

bool OrientDrawnRing(long layer, long feature, long part) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    const model::ShpPart* p = f ? model::CountedPart(*f, part) : nullptr;
    if (!p || !model::IsPolygonShapeType(f->ShapeType)) return false;
    const double area2 = analysis::RingSignedArea2(*p); // positive counterclockwise
    // The ring is right when both sides agree: counterclockwise (positive area) as a hole,
    // clockwise otherwise. A counterclockwise outer ring compares true with false and is reversed;
    // the same ring as a hole compares true with true and stays.
    if (area2 == 0 || (area2 > 0) == analysis::RingPlacedAsHole(*f, part)) return false;
    model::ReversePartDirection(layer, feature, part);
    return true;
}

// The word order is what addVertex in the command language reads by position: verb, object, path,
// feature, part, x, y, seven words in all. Adding or moving a word here breaks the replay.
std::string AddVertexLine(long layer, long feature, long part, double x, double y) {
    std::string line = lineHead("ADD Vertex", layer, feature);
    appendWord(line, std::to_string(part));
    // Two blanks before X: the line keeps the form it always had; the tokeniser reads one gap.
    appendWord(line, "");
    appendWord(line, view::UndoNumberText(x));
    appendWord(line, view::UndoNumberText(y));
    return line;
}

// The index is the vertex's place before the delete; the replay refuses one outside 0 to count -
// 1.
std::string DeleteVertexLine(long layer, long feature, long part, long vertex) {
    std::string line = lineHead("Delete Vertex", layer, feature);
    appendWord(line, std::to_string(part));
    appendWord(line, std::to_string(vertex));
    return line;
}

// On replay an index past the end of a closed polygon ring is pulled back before the closing
// vertex: with 5 live vertices, 5 becomes 4.
std::string InsertVertexLine(long layer, long feature, long part, long vertex, double x, double y) {
    std::string line = lineHead("Insert Vertex", layer, feature);
    appendWord(line, std::to_string(part));
    appendWord(line, std::to_string(vertex));
    appendWord(line, view::UndoNumberText(x));
    appendWord(line, view::UndoNumberText(y));
    return line;
}

// The words must be exactly a verb and an object, because the interpreter takes the third word of
// the line as the layer path.
std::string FeatureLine(const char* words, long layer, long feature) {
    return lineHead(words, layer, feature);
}

std::string InvertPartLine(long layer, long feature, long part) {
    std::string line = lineHead("Invert Part", layer, feature);
    appendWord(line, std::to_string(part));
    return line;
}

} // namespace mainwindow
