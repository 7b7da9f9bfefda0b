#include "model/geometry_edit.h"

#include "model/extents.h"
#include "model/feature_access.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

namespace model {

namespace {

bool layerLoaded(long layer) {
    return IsLayerSlot(layer) && LayerTable[layer].LoadState != LayerNotLoaded;
}

// A part array cut (or grown, zero-filled) to n elements; used for the parallel M and Z arrays, which
// a file may have left shorter than Points.
template <typename Array> void fitArray(Array& a, std::size_t n) {
    a.resize(n);
}

// Removes count elements from start on among the first n of a parallel array.
template <typename Array> void removeRun(Array& a, std::size_t n, std::size_t start, std::size_t count) {
    if (a.size() < n) a.resize(n);
    for (std::size_t k = start + count; k < n; ++k)
        a[k - count] = a[k];
}

// Opens a gap at index among the first n elements (old count) of a parallel array, leaving n + 1.
template <typename Array> void openGap(Array& a, std::size_t n, std::size_t index) {
    a.resize(n + 1);
    for (std::size_t k = n; k > index; --k)
        a[k] = a[k - 1];
}

} // namespace

void DeleteFeature(long layer, long feature, bool refresh) {
    if (!layerLoaded(layer)) return;
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return;
    f->ShapeType = 0;
    f->Row = RowDeletion::Deleted; // its row is flagged deleted when saved
    if (IsFeatureSelected(layer, feature)) UnselectFeature(layer, feature);
    LayerTable[layer].Shape.ShapesModified = true;
    if (refresh) RecalcLayerExtent(layer);
}

void UndeleteFeature(long layer, long feature, bool refresh) {
    if (!layerLoaded(layer)) return;
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f || f->NumPoints == 0) return;
    f->ShapeType = LayerTable[layer].Shape.WorkShapeType;
    f->Row = RowDeletion::Live;
    LayerTable[layer].Shape.GeometryEdited = true;
    RecalcFeatureExtent(layer, feature);
    // Without the refresh the layer stays unmarked until a later refresh marks it.
    if (refresh) RecalcLayerExtent(layer);
}

void DeletePart(long layer, long feature, long part, bool refresh) {
    if (!layerLoaded(layer)) return;
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return;
    ShpPart* p = CountedPart(*f, part);
    if (!p) return;
    f->NumPoints -= p->NumPoints;
    p->NumPoints = 0; // the arrays stay, for UndeletePart
    LayerTable[layer].Shape.ShapesModified = true;
    if (f->NumPoints == 0) DeleteFeature(layer, feature, false);
    if (refresh) {
        RecalcFeatureExtent(layer, feature);
        RecalcLayerExtent(layer);
    }
}

void DeletePartRange(long layer, long feature, long firstPart, long lastPart, bool refresh) {
    // Parts beyond the feature's would be ignored one by one; a range from a command line may be huge.
    if (const ShpFeature* f = CountedFeature(layer, feature)) lastPart = std::min(lastPart, f->NumParts - 1);
    firstPart = std::max(firstPart, 0L);
    for (long p = firstPart; p <= lastPart; ++p)
        DeletePart(layer, feature, p, false);
    if (refresh) {
        RecalcFeatureExtent(layer, feature);
        RecalcLayerExtent(layer);
    }
}

void UndeletePart(long layer, long feature, long part, bool refresh) {
    if (!layerLoaded(layer)) return;
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return;
    ShpPart* p = CountedPart(*f, part);
    if (!p || p->PartFlag == -1) return;
    // Only a deleted part comes back: a live one would be counted twice in the feature's NumPoints.
    if (p->NumPoints != 0) return;
    p->NumPoints = static_cast<long>(p->Points.size());
    f->NumPoints += p->NumPoints;
    LayerTable[layer].Shape.GeometryEdited = true;
    // Undeleting a part revives a deleted feature.
    if (f->NumPoints != 0) f->ShapeType = LayerTable[layer].Shape.WorkShapeType;
    if (refresh) {
        RecalcFeatureExtent(layer, feature);
        RecalcLayerExtent(layer);
    }
}

void DeleteVertices(long layer, long feature, long part, long start, long count) {
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return;
    LayerTable[layer].Shape.GeometryEdited = true;
    const long t = f->ShapeType;
    if (IsPointShapeType(t)) {
        // A point is deleted as a whole; its vertex stays in the store for an undelete.
        f->NumPoints = 0;
        if (!f->Parts.empty()) f->Parts[0].NumPoints = 0;
        DeleteFeature(layer, feature, false);
    } else if (IsLineOrPolygonType(t) || IsMultiPointShapeType(t) || t == ShapeTypeCode::RasterImage ||
               t == ShapeTypeCode::MaskLayer) {
        // All vertices of a multipoint live in part 0, whatever part is named.
        ShpPart* p = CountedPart(*f, IsMultiPointShapeType(t) ? 0 : part);
        if (p && p->NumPoints >= 1) {
            const long n = static_cast<long>(LiveVertexCount(*p));
            // The run must lie inside the live vertices; a run that reaches beyond them is cut.
            if (start >= 0 && start < n && count > 0) {
                if (count > n - start) count = n - start;
                const auto un = static_cast<std::size_t>(n), us = static_cast<std::size_t>(start),
                           uc = static_cast<std::size_t>(count);
                removeRun(p->Points, un, us, uc);
                if (HasMValues(t)) removeRun(p->M, un, us, uc);
                if (HasZValues(t)) removeRun(p->Z, un, us, uc);
                p->NumPoints = n - count;
                f->NumPoints -= count;
                if (p->NumPoints >= 1) {
                    const auto left = static_cast<std::size_t>(p->NumPoints);
                    fitArray(p->Points, left);
                    if (HasMValues(t)) fitArray(p->M, left);
                    if (HasZValues(t)) fitArray(p->Z, left);
                }
                // A part left without vertices keeps its arrays as they were and counts as deleted.
                if (f->NumPoints <= 0) DeleteFeature(layer, feature, false);
            }
        }
    }
    ShiftEditVertexIndex(layer, feature, part, start, -1);
    RecalcFeatureExtent(layer, feature);
}

void DeleteVerticesRefresh(long layer, long feature, long part, long vertex) {
    DeleteVertices(layer, feature, part, vertex, 1);
    RecalcLayerExtent(layer);
}

void DeleteVertexRangeWrap(long layer, long feature, long part, long from, long to, bool refresh) {
    if (to < from) {
        long n = 0;
        if (ShpFeature* f = CountedFeature(layer, feature))
            if (ShpPart* p = CountedPart(*f, part)) n = p->NumPoints;
        DeleteVertices(layer, feature, part, from, n - from); // the tail from..last
        DeleteVertices(layer, feature, part, 0, to + 1);      // then the head 0..to
    } else {
        DeleteVertices(layer, feature, part, from, to - from + 1);
    }
    if (refresh) RecalcFeatureExtent(layer, feature);
}

void InsertVertex(long layer, long feature, long part, long index, double x, double y, double m, double z) {
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return;
    LayerTable[layer].Shape.GeometryEdited = true;
    if (f->ShapeType == 0) f->ShapeType = LayerTable[layer].Shape.WorkShapeType;
    const long t = f->ShapeType;
    if (!(IsLineOrPolygonType(t) || IsMultiPointShapeType(t))) return;
    ShpPart* p = CountedPart(*f, part);
    if (!p) return;
    // A deleted part (NumPoints 0) starts again from the new vertex: its kept vertices are dropped.
    const long n = p->NumPoints < 0 ? 0 : static_cast<long>(LiveVertexCount(*p));
    if (index < 0) index = 0;
    if (index > n) index = n;
    const auto un = static_cast<std::size_t>(n), ui = static_cast<std::size_t>(index);
    p->Points.resize(un);
    openGap(p->Points, un, ui);
    p->Points[ui] = ShpPoint{x, y};
    if (HasMValues(t)) {
        fitArray(p->M, un);
        openGap(p->M, un, ui);
        p->M[ui] = m;
    }
    if (HasZValues(t)) {
        fitArray(p->Z, un);
        openGap(p->Z, un, ui);
        p->Z[ui] = z;
    }
    f->NumPoints += n + 1 - p->NumPoints;
    p->NumPoints = n + 1;
    ExpandFeatureBox(*f, x, y);
}

void InsertVertexRefresh(long layer, long feature, long part, long index, double x, double y, double m,
                         double z) {
    if (!CountedFeature(layer, feature)) return;
    InsertVertex(layer, feature, part, index, x, y, m, z);
    ShiftEditVertexIndex(layer, feature, part, index, +1);
    RecalcLayerExtent(layer);
}

void AppendVertexRefresh(long layer, long feature, long part, double x, double y, double m, double z) {
    if (!CountedFeature(layer, feature)) return;
    AppendVertex(layer, feature, part, x, y, m, z);
    RecalcLayerExtent(layer);
}

} // namespace model
