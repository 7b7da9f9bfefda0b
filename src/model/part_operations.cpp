#include "model/part_operations.h"

#include "model/feature_access.h"
#include "model/model_host.h"

#include <algorithm>
#include <utility>

namespace model {

namespace {

// ShapesModified and the layer list's "*".
void markModified(long layer) {
    LayerTable[layer].Shape.ShapesModified = true;
    layerListMarks().MarkLayerModified(layer);
}

// Reverses the first n elements of a parallel array that holds a value for each of them; an array
// that does not (a type retyped without Z or M values) is left alone.
template <typename Array> void reverseFirst(Array& a, std::size_t n) {
    if (a.size() >= n) std::reverse(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
}

void swapParts(long layer, long feature, long part, long other) {
    ShpFeature& f = LayerTable[layer].Shape.Features[static_cast<std::size_t>(feature)];
    std::swap(f.Parts[static_cast<std::size_t>(part)], f.Parts[static_cast<std::size_t>(other)]);
    markModified(layer);
}

// The feature when it may have its parts moved: a line or polygon with at least two parts.
ShpFeature* multiPartFeature(long layer, long feature) {
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f || !IsLineOrPolygonType(f->ShapeType) || f->NumParts < 2) return nullptr;
    if (static_cast<std::size_t>(f->NumParts) > f->Parts.size()) return nullptr;
    return f;
}

} // namespace

void ConvertLineToPolygonType(long layer, long fromType, long toType) {
    if (!IsLayerSlot(layer)) return;
    const bool lineToPolygon = IsPolyLineShapeType(fromType) && IsPolygonShapeType(toType);
    const bool polygonToLine = IsPolygonShapeType(fromType) && IsPolyLineShapeType(toType);
    if (!lineToPolygon && !polygonToLine) return;
    LayerShpState& s = LayerTable[layer].Shape;
    s.ShapesModified = true;
    s.WorkShapeType = toType;
    const long last = std::min<long>(s.FeatureCount, static_cast<long>(s.Features.size()) - 1);
    for (long i = 1; i <= last; ++i) {
        ShpFeature& f = s.Features[static_cast<std::size_t>(i)];
        if (f.ShapeType == fromType) f.ShapeType = toType;
    }
    layerListMarks().DrawLayerLegendIcons(layer);
}

void MovePartUp(long layer, long feature, long part) {
    ShpFeature* f = multiPartFeature(layer, feature);
    if (!f || part <= 0 || part >= f->NumParts) return;
    swapParts(layer, feature, part, part - 1);
}

void MovePartDown(long layer, long feature, long part) {
    ShpFeature* f = multiPartFeature(layer, feature);
    if (!f || part < 0 || part >= f->NumParts - 1) return;
    swapParts(layer, feature, part, part + 1);
}

void ReversePartDirection(long layer, long feature, long part) {
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return;
    const long t = f->ShapeType;
    if (IsLineOrPolygonType(t)) {
        if (ShpPart* p = CountedPart(*f, part)) {
            // A deleted part has no live vertices and stays as it is.
            const std::size_t n = LiveVertexCount(*p);
            reverseFirst(p->Points, n);
            if (HasMValues(t)) reverseFirst(p->M, n);
            if (HasZValues(t)) reverseFirst(p->Z, n);
        }
    }
    markModified(layer);
}

} // namespace model
