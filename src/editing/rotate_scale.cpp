/*
 * Turns or scales vertices in place about a pivot, from a single part up to every visible loaded
 * layer. The window and settings entry points check their input and hand over to one routine,
 * which applies the change by scope, records a line with its inverse, finishes the edit and
 * redraws. The plain Rotate and Scale functions stop after changing coordinates and flagging the
 * layer. The window functions read the pivot from RotateScaleState and the feature from the map's
 * RotateTarget, so both must be set before they are called.
 */
#include "editing/rotate_scale.h"

#include "editing/move_engine.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/pivot_angle.h"
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/snapping.h"
#include "view/undo_store.h"

#include <cmath>

namespace editing {

namespace {

// The value of pi the angle conversion uses.
constexpr double Pi = 3.14159265358979;

// Applies transform(x, y) to the live vertices of one part (or of every part when part < 0) of an
// existing feature that is no image footprint, then flags the layer and renews the feature box.
template <typename Transform> void transformFeature(long layer, long record, long part, Transform transform) {
    // X and Y are changed through references into the stored points; M and Z are left alone.
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || f->ShapeType == model::ShapeTypeCode::RasterImage) return;
    // With three parts and part -1 the loop runs 0 to 2; a feature without parts gives last = -1
    // and the loop is skipped.
    const long first = part < 0 ? 0 : part, last = part < 0 ? f->NumParts - 1 : part;
    for (long k = first; k <= last; ++k) {
        model::ShpPart* p = model::CountedPart(*f, k);
        if (!p) continue;
        const std::size_t n = model::LiveVertexCount(*p);
        for (std::size_t i = 0; i < n; ++i)
            transform(p->Points[i].X, p->Points[i].Y);
    }
    model::LayerShpState& s = model::LayerTable[layer].Shape;
    s.ShapesModified = true;
    // Only the feature box is renewed below. The layer box waits for FinishEditCommand, so a
    // command over many features rebuilds it once.
    s.ExtentPending = true;
    model::RecalcFeatureExtent(layer, record);
}

// The edited feature goes along even when it is not selected, but only in its own layer; one test
// covers both cases, so a feature that is selected and edited is transformed once.
template <typename Transform>
void transformSelected(long layer, long editLayer, long editRecord, Transform transform) {
    if (!model::IsLayerSlot(layer) || !model::IsLayerSlot(editLayer)) return;
    // Checked against the editing layer, whichever layer is being transformed: a record past its
    // end stops the whole call. Zero or less passes and adds no feature, because r starts at 1.
    if (editRecord > model::LayerTable[editLayer].Shape.FeatureCount) return;
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r)
        if (model::IsFeatureSelected(layer, r) || (layer == editLayer && r == editRecord))
            transformFeature(layer, r, -1, transform);
}

template <typename Transform> void transformAll(long layer, Transform transform) {
    if (!model::IsLayerSlot(layer)) return;
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r)
        transformFeature(layer, r, -1, transform);
}

auto rotation(double bx, double by, double angle) {
    // The cosine and sine once per command, not per vertex.
    const double c = std::cos(angle), s = std::sin(angle);
    // Everything is captured by value, so the returned function stays usable after this call has
    // ended.
    return [=](double& x, double& y) { model::RotatePointCosSin(x, y, bx, by, c, s); };
}

auto scaling(double bx, double by, double sX, double sY) {
    return [=](double& x, double& y) { model::ScalePoint(x, y, bx, by, sX, sY); };
}

// Indexes the table without a check, so the caller must pass a valid layer.
bool isVisibleLoaded(long layer) {
    const model::LayerRecord& r = model::LayerTable[layer];
    return r.Visible && r.LoadState != model::LayerNotLoaded;
}

// Scope 1 takes one part, 2 the feature, 3 the selected and 4 all features of the layer, 5 and 6
// the same over the visible loaded layers; other values, 0 included, do nothing. The pivot is a
// fixed point, not a vertex that moves along, so the layers can go in list order without the
// edited one being held back to the end.
template <typename Transform>
void transformByScope(int scope, long layer, long record, long part, Transform transform,
                      SelectionSource source) {
    // The second swap undoes the first, so both must stay around the transform; without it the
    // layer would be left with the undo step's selection.
    auto selected = [&](long i) {
        SwapSelectionFor(source, i);
        transformSelected(i, layer, record, transform);
        SwapSelectionFor(source, i);
    };
    switch (scope) {
    case 1:
        // A negative part means every part to transformFeature, so it is turned into part 0 here
        // to keep to a single part.
        transformFeature(layer, record, part < 0 ? 0 : part, transform);
        break;
    case 2:
        transformFeature(layer, record, -1, transform);
        break;
    case 3:
        selected(layer);
        break;
    case 4:
        transformAll(layer, transform);
        break;
    case 5:
    case 6:
        for (long i = 1; i <= model::LayerCount; ++i) {
            if (!isVisibleLoaded(i)) continue;
            if (scope == 5)
                selected(i);
            else
                transformAll(i, transform);
        }
        break;
    default:
        break;
    }
}

// Common start of both lines: the words, the quoted layer path, record, part, a fixed 0 and the
// pivot. Record 3 and part 1 give "3 1 0" after the path. An invalid layer contributes an empty
// path.
std::string lineHead(const char* words, long layer, long record, long part, double px, double py) {
    const std::string path = model::IsLayerSlot(layer) ? model::LayerTable[layer].Path : std::string();
    return std::string(words) + " " + view::UndoQuotedPath(path) + " " + std::to_string(record) + " " +
           std::to_string(part) + " 0 " + view::UndoNumberText(px) + " " + view::UndoNumberText(py);
}

// Built by appending: g++ 12 misreads " " + std::string&& as an overlapping copy (-Wrestrict).
std::string lineTail(int keys, int scope) {
    std::string s(" ");
    s += std::to_string(keys);
    s += ' ';
    s += std::to_string(scope);
    return s;
}

// Applies a rotation (scale false: angle in a) or scaling (factors a, b) to the feature, or with
// keys bit 2 to the move-settings scope (This Vertex taken as This Part), records the pair of lines,
// rebuilds the flagged layer boxes, keeps the selections the scope used and redraws.
void applyAndRecord(bool scale, long layer, long record, long part, double px, double py, double a, double b,
                    int keys) {
    // Without bit 2 the whole feature is transformed, whatever the move settings say.
    const int transformScope = (keys & 2) ? view::MoveScopeAtLeastPart() : 2;
    if (scale)
        ScaleByScope(transformScope, layer, record, part, px, py, a, b);
    else
        RotateByScope(transformScope, layer, record, part, px, py, a);
    // The line carries the setting itself, not transformScope, so the two can differ, as when bit
    // 2 is clear and the feature alone was changed.
    const int scope = view::MoveScopeSetting;
    // The second line of each pair holds the inverse about the same pivot: factors 2 and 0.5 are
    // paired with 0.5 and 2, an angle with its negative. The divisions need factors other than
    // zero, which the callers check beforehand.
    if (scale)
        view::AddUndoStep(ScaleLine(layer, record, part, px, py, a, b, keys, scope),
                          ScaleLine(layer, record, part, px, py, 1 / a, 1 / b, keys, scope));
    else
        view::AddUndoStep(RotateLine(layer, record, part, px, py, a, keys, scope),
                          RotateLine(layer, record, part, px, py, -a, keys, scope));
    // Comes after AddUndoStep, because the selection it keeps belongs to the step just recorded,
    // and before the redraw, so that the layer boxes are current by then.
    FinishEditCommand(true, layer, keys, scope);
    view::RedrawMap();
}

} // namespace

void InitRotateScale() {
    RotateScaleState = {};
}

void SetPivotPoint(double x, double y) {
    RotateScaleState.PivotX = x;
    RotateScaleState.PivotY = y;
}

void SetScaleFactors(double sX, double sY) {
    RotateScaleState.ScaleX = sX;
    RotateScaleState.ScaleY = sY;
}

void SetRotateAngle(double degrees) {
    RotateScaleState.AngleDegrees = degrees;
    // 90 degrees become about 1.5708. The transforms and the recorded lines take the radians; the
    // degrees are only stored beside them.
    RotateScaleState.AngleRadians = degrees * (Pi / 180);
}

// Like the other direct functions below, this records no step and leaves ExtentPending set for the
// caller to settle. A negative part is taken as part 0.
void RotatePart(long layer, long record, long part, double baseX, double baseY, double angle) {
    transformFeature(layer, record, part < 0 ? 0 : part, rotation(baseX, baseY, angle));
}

void ScalePart(long layer, long record, long part, double baseX, double baseY, double sX, double sY) {
    transformFeature(layer, record, part < 0 ? 0 : part, scaling(baseX, baseY, sX, sY));
}

void RotateFeature(long layer, long record, double baseX, double baseY, double angle) {
    transformFeature(layer, record, -1, rotation(baseX, baseY, angle));
}

void ScaleFeature(long layer, long record, double baseX, double baseY, double sX, double sY) {
    transformFeature(layer, record, -1, scaling(baseX, baseY, sX, sY));
}

// The editing layer and record are passed separately from the layer worked on, so that the edited
// feature can be recognised when the two layers are the same.
void RotateSelected(long layer, long editLayer, long editRecord, double baseX, double baseY, double angle) {
    transformSelected(layer, editLayer, editRecord, rotation(baseX, baseY, angle));
}

void ScaleSelected(long layer, long editLayer, long editRecord, double baseX, double baseY, double sX,
                   double sY) {
    transformSelected(layer, editLayer, editRecord, scaling(baseX, baseY, sX, sY));
}

void RotateAllFeatures(long layer, double baseX, double baseY, double angle) {
    transformAll(layer, rotation(baseX, baseY, angle));
}

void ScaleAllFeatures(long layer, double baseX, double baseY, double sX, double sY) {
    transformAll(layer, scaling(baseX, baseY, sX, sY));
}

// Changes geometry only, with the angle in radians. A caller replaying a step chooses through
// selection whose selected features scopes 3 and 5 use; the other scopes ignore it.
void RotateByScope(int scope, long layer, long record, long part, double px, double py, double angle,
                   SelectionSource selection) {
    transformByScope(scope, layer, record, part, rotation(px, py, angle), selection);
}

void ScaleByScope(int scope, long layer, long record, long part, double px, double py, double sX, double sY,
                  SelectionSource selection) {
    transformByScope(scope, layer, record, part, scaling(px, py, sX, sY), selection);
}

// The angle follows the pivot, then come keys and scope: keys 2 and scope 3 end the line with " 2
// 3".
std::string RotateLine(long layer, long record, long part, double px, double py, double angle, int keys,
                       int scope) {
    return lineHead("Rotate Vertex", layer, record, part, px, py) + " " + view::UndoNumberText(angle) +
           lineTail(keys, scope);
}

std::string ScaleLine(long layer, long record, long part, double px, double py, double sX, double sY,
                      int keys, int scope) {
    return lineHead("Scale Vertex", layer, record, part, px, py) + " " + view::UndoNumberText(sX) + " " +
           view::UndoNumberText(sY) + lineTail(keys, scope);
}

void RotateBySettings(long layer, long record, long part, double px, double py, double angle) {
    // No turn means no undo step and no redraw either.
    if (angle == 0) return;
    applyAndRecord(false, layer, record, part, px, py, angle, 0, view::MapViewState.MapMouseState.KeyState);
}

void ScaleBySettings(long layer, long record, long part, double px, double py, double sX, double sY) {
    // A zero factor would flatten the shape and leave no inverse to record, and two factors of 1
    // change nothing. A single 1 passes, so 2 and 1 stretch along X only.
    if (sX == 0 || sY == 0 || (sX == 1 && sY == 1)) return;
    applyAndRecord(true, layer, record, part, px, py, sX, sY, view::MapViewState.MapMouseState.KeyState);
}

// False tells the caller that nothing was done or recorded. The pivot is whatever SetPivotPoint
// stored last.
bool RotateFormRotate(double degrees, bool applySettings) {
    if (degrees == 0) return false;
    SetRotateAngle(degrees);
    const view::PickHit& t = view::MapViewState.RotateTarget;
    // A reference, so the angle read below is the one just set.
    const RotateScaleStateRecord& s = RotateScaleState;
    applyAndRecord(false, t.Layer, t.Feature, t.Part, s.PivotX, s.PivotY, s.AngleRadians, 0,
                   applySettings ? 2 : 0);
    return true;
}

bool RotateFormScale(double percentX, double percentY, bool applySettings) {
    if (percentX == 0 || percentY == 0 || (percentX == 100 && percentY == 100)) return false;
    // The factors as the window shows them: 15 significant digits.
    auto factor = [](double percent) {
        return platform::ParseLocaleNumberLenient(platform::GeneralNumberText(percent / 100));
    };
    // 50 and 200 percent become the factors 0.5 and 2. The rounded factors stored here are the
    // ones applied and recorded, so the geometry and its line agree.
    SetScaleFactors(factor(percentX), factor(percentY));
    const view::PickHit& t = view::MapViewState.RotateTarget;
    const RotateScaleStateRecord& s = RotateScaleState;
    applyAndRecord(true, t.Layer, t.Feature, t.Part, s.PivotX, s.PivotY, s.ScaleX, s.ScaleY,
                   applySettings ? 2 : 0);
    return true;
}

std::string RotateFormCaption() {
    const view::PickHit& t = view::MapViewState.RotateTarget;
    // With no valid target layer the name is empty and the caption ends after "in ".
    const std::string name = model::IsLayerSlot(t.Layer) ? model::LayerTable[t.Layer].Name : std::string();
    return "Rotate-Scale Feature " + std::to_string(t.Feature) + " in " + name;
}

void RefRotateIfOpen() {
    // Both tests are needed: calling an empty std::function throws.
    if (RotateFormOpen && RefRotateHook) RefRotateHook();
}

} // namespace editing
