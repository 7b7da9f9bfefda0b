/*
 * Builds a layer's features in place in LayerTable. AddNewFeature advances FeatureCount and leaves
 * one prepared part that is not counted yet; AddPart counts it or adds another; AppendVertex fills
 * a part and keeps the part's and the feature's vertex counts, the box and the M and Z ranges in
 * step. The last two reach the feature through countedFeature, so a slot that is allocated but
 * lies beyond FeatureCount cannot be edited. Feature array sizes include the reserved slot 0,
 * hence the + 1 wherever that array is sized.
 */
#include "model/shape_store.h"

#include "model/extents.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"

namespace model {

namespace {

// The feature when layer and index name an allocated slot 0..FeatureCount.
ShpFeature* countedFeature(long layer, long feature) {
    if (!IsLayerSlot(layer) || feature < 0) return nullptr;
    LayerShpState& s = LayerTable[layer].Shape;
    // Either bound can be the larger one: AllocFeatures adds slots without raising FeatureCount,
    // and AllocFeatures(layer, 0) leaves one slot while an old count of 10 stands.
    if (feature > s.FeatureCount || static_cast<std::size_t>(feature) >= s.Features.size()) return nullptr;
    return &s.Features[static_cast<std::size_t>(feature)];
}

// Appends at the end of one array of a part. The arrays grow through std::vector, whose capacity
// grows geometrically, so building a part vertex by vertex costs amortised constant time.
void appendLine(ShpPart& p, long type, double x, double y, double m, double z) {
    p.NumPoints += 1;
    auto n = static_cast<std::size_t>(p.NumPoints);
    // NumPoints, not the array's size, decides where the vertex goes. A deleted part that kept 5
    // points has NumPoints 0, so its array is cut to one element, which the new vertex then
    // overwrites.
    p.Points.resize(n);
    p.Points[n - 1] = ShpPoint{x, y};
    if (HasMValues(type)) {
        p.M.resize(n);
        p.M[n - 1] = m;
    }
    if (HasZValues(type)) {
        p.Z.resize(n);
        p.Z[n - 1] = z;
    }
}

} // namespace

bool IsFeatureDeleted(long layer, long feature) {
    if (!IsLayerSlot(layer) || feature < 0) return true;
    const LayerShpState& s = LayerTable[layer].Shape;
    // The bound is the array, not FeatureCount: a slot allocated but not filled yet still has type
    // 0 and so also reads as deleted.
    if (static_cast<std::size_t>(feature) >= s.Features.size()) return true;
    return s.Features[static_cast<std::size_t>(feature)].ShapeType == 0;
}

void AllocFeatures(long layer, long n) {
    if (!IsLayerSlot(layer)) return;
    if (n < 0) n = 0;
    LayerRecord& r = LayerTable[layer];
    r.Shape.Features.assign(static_cast<std::size_t>(n) + 1, ShpFeature{});
    r.SelBits = MakeSelectionBits(n);
}

void GrowFeatures(long layer, long n) {
    if (!IsLayerSlot(layer) || n < 0) return;
    LayerRecord& r = LayerTable[layer];
    // An array of 11 elements holds slots 0..10; with n = 5 the new upper bound is 15 and the
    // array gets 16 elements.
    long upper = static_cast<long>(r.Shape.Features.size()) - 1 + n;
    r.Shape.Features.resize(static_cast<std::size_t>(upper) + 1);
    ResizeSelectionBits(r.SelBits, upper);
}

void AddNewFeature(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerRecord& r = LayerTable[layer];
    LayerShpState& s = r.Shape;
    long c = s.FeatureCount + 1;
    if (static_cast<std::size_t>(c) >= s.Features.size()) {
        s.Features.resize(static_cast<std::size_t>(c) + 1);
        ResizeSelectionBits(r.SelBits, c);
    }
    s.FeatureCount = c;
    s.GeometryEdited = true;
    ShpFeature& f = s.Features[static_cast<std::size_t>(c)];
    const long type = s.WorkShapeType;
    f.ShapeType = type;
    f.NumParts = 0;
    f.NumPoints = 0;
    f.Zmin = f.Zmax = f.Mmin = f.Mmax = 0;
    f.LabelValid = false;
    // One prepared part with one-element arrays; the first AddPart reuses it.
    f.Parts.assign(1, ShpPart{});
    ShpPart& p = f.Parts[0];
    // The arrays have one element while NumPoints is still 0, so the first vertex fills that
    // element without growing them.
    p.Points.assign(1, ShpPoint{});
    if (HasMValues(type)) p.M.assign(1, 0.0);
    if (HasZValues(type)) p.Z.assign(1, 0.0);
}

void AddPart(long layer, long feature) {
    ShpFeature* f = countedFeature(layer, feature);
    if (!f || f->ShapeType <= 0 || f->ShapeType > 100) return;
    LayerTable[layer].Shape.GeometryEdited = true;
    const long t = f->ShapeType;
    if (IsPointShapeType(t) || IsMultiPointShapeType(t)) {
        // Set, not incremented: a repeated call still leaves one part, whose count is taken again
        // from the feature.
        f->NumParts = 1;
        if (f->Parts.empty()) f->Parts.resize(1);
        f->Parts[0].NumPoints = f->NumPoints;
        return;
    }
    if (t == ShapeTypeCode::MultiPatch) return;
    if (!(IsPolyLineShapeType(t) || IsPolygonShapeType(t) || t == ShapeTypeCode::RasterImage ||
          t == ShapeTypeCode::MaskLayer))
        return;
    f->NumParts += 1;
    f->Parts.resize(static_cast<std::size_t>(f->NumParts));
    // The new last part is empty; a part left over beyond the old count must not bring back
    // vertices that the feature's count does not include.
    ShpPart& last = f->Parts.back();
    if (last.NumPoints != 0) last = ShpPart{};
}

void AppendVertex(long layer, long feature, long part, double x, double y, double m, double z) {
    ShpFeature* f = countedFeature(layer, feature);
    if (!f) return;
    LayerTable[layer].Shape.GeometryEdited = true;
    if (f->ShapeType == 0) f->ShapeType = LayerTable[layer].Shape.WorkShapeType;
    const long t = f->ShapeType;
    if (IsPointShapeType(t)) {
        if (f->NumPoints >= 1) return;
        if (f->Parts.empty()) f->Parts.resize(1);
        ShpPart& p = f->Parts[0];
        if (p.Points.empty()) p.Points.resize(1);
        p.Points[0] = ShpPoint{x, y};
        if (HasMValues(t)) {
            if (p.M.empty()) p.M.resize(1);
            p.M[0] = m;
        }
        if (HasZValues(t)) {
            if (p.Z.empty()) p.Z.resize(1);
            p.Z[0] = z;
        }
        f->NumPoints = 1;
        p.NumPoints = 1;
        p.Start = 0;
    } else if (IsPolyLineShapeType(t) || IsPolygonShapeType(t) || t == ShapeTypeCode::RasterImage ||
               t == ShapeTypeCode::MaskLayer) {
        if (part < 0 || static_cast<std::size_t>(part) >= f->Parts.size()) return;
        // The feature counts the vertices of all its parts, while appendLine raises only the
        // part's own count: with parts of 4 and 3 vertices, one more in part 1 gives 8 here and 4
        // there.
        f->NumPoints += 1;
        appendLine(f->Parts[static_cast<std::size_t>(part)], t, x, y, m, z);
    } else if (IsMultiPointShapeType(t)) {
        if (part < 0 || static_cast<std::size_t>(part) >= f->Parts.size()) return;
        f->NumPoints += 1;
        f->Parts[0].NumPoints = f->NumPoints;
        // All vertices live in part 0; the caller names part 0.
        ShpPart& p = f->Parts[static_cast<std::size_t>(part)];
        auto n = static_cast<std::size_t>(f->NumPoints);
        p.Points.resize(n);
        p.Points[n - 1] = ShpPoint{x, y};
        if (HasMValues(t)) {
            p.M.resize(n);
            p.M[n - 1] = m;
        }
        if (HasZValues(t)) {
            p.Z.resize(n);
            p.Z[n - 1] = z;
        }
    } else {
        return; // MultiPatch and unknown codes are not built here
    }

    // The first vertex must start the box instead of widening it. AddNewFeature zeroes the ranges
    // and leaves the box as the slot had it, so widening from zeros for a vertex at (500, 200)
    // would stretch the box to the origin. Started there, a second vertex at (700, 100) gives X
    // 500..700 and Y 100..200.
    if (f->NumPoints == 1) {
        InitFeatureBox(*f, x, y);
        if (HasMValues(t)) InitFeatureMRange(*f, m);
        if (HasZValues(t)) InitFeatureZRange(*f, z);
    } else {
        ExpandFeatureBox(*f, x, y);
        if (HasMValues(t)) ExpandFeatureMRange(*f, m);
        if (HasZValues(t)) ExpandFeatureZRange(*f, z);
    }
}

} // namespace model
