#include "model/feature_copy.h"

#include "model/extents.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "model/shapefile_format.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace model {

namespace {

// One source vertex as a run copy inserts it.
struct RunVertex {
    double x, y, m, z;
};

// Makes a new last feature slot count + 1 in the layer: the feature array becomes 0..count + 1 and
// the selection bits follow, keeping their bits. Returns the new index.
long appendFeatureSlot(long layer) {
    LayerRecord& r = LayerTable[layer];
    const long c = r.Shape.FeatureCount + 1;
    r.Shape.Features.resize(static_cast<std::size_t>(c) + 1);
    ResizeSelectionBits(r.SelBits, c);
    r.Shape.FeatureCount = c;
    r.Shape.GeometryEdited = true;
    return c;
}

// A parallel array fitted to n elements: values present kept, missing ones 0.
void fitParallel(ValueArray& a, std::size_t n) {
    a.resize(n, 0.0);
}

// The vertices from..to (step +1 or -1) of a source part as the run copies take them.
void collectRun(const ShpFeature& f, const ShpPart& p, long from, long to, int step,
                std::vector<RunVertex>& out) {
    const long t = f.ShapeType;
    const bool plain = t == 3 || t == 5, withZ = t == 13 || t == 15, withM = t == 23 || t == 25;
    if (!(plain || withZ || withM)) return;
    if (step > 0 ? from > to : from < to) return; // empty range
    // Only positions inside the source part's arrays are visited; the rest of a range is skipped.
    const long top = static_cast<long>(p.Points.size()) - 1;
    const long first = step > 0 ? std::max(from, 0L) : std::min(from, top);
    const long last = step > 0 ? std::min(to, top) : std::max(to, 0L);
    if (step > 0 ? first > last : first < last) return;
    for (long k = first;; k += step) {
        const auto uk = static_cast<std::size_t>(k);
        RunVertex v{p.Points[uk].X, p.Points[uk].Y, NoMeasure, 0};
        if ((withZ || withM) && uk < p.M.size()) v.m = p.M[uk];
        if (withZ && uk < p.Z.size()) v.z = p.Z[uk];
        out.push_back(v);
        if (k == last) break;
    }
}

// Reads both ranges of a run before inserting, so a run copied into its own part reads the
// vertices as they were.
void copyRun(long sourceLayer, long sourceFeature, long sourcePart, long from1, long to1, long from2,
             long to2, int step, long targetLayer, long targetFeature, long targetPart, long after) {
    ShpFeature* f = CountedFeature(sourceLayer, sourceFeature);
    if (!f) return;
    ShpPart* p = CountedPart(*f, sourcePart);
    if (!p) return;
    std::vector<RunVertex> run;
    collectRun(*f, *p, from1, to1, step, run);
    collectRun(*f, *p, from2, to2, step, run);
    long pos = after;
    for (const RunVertex& v : run)
        InsertVertex(targetLayer, targetFeature, targetPart, ++pos, v.x, v.y, v.m, v.z);
}

// Appends a copy of a part to a line or polygon feature: a new last part, the feature's NumPoints
// grown by the part's count.
void appendPartCopy(long layer, long feature, const ShpPart& part) {
    AddPart(layer, feature);
    ShpFeature& t = LayerTable[layer].Shape.Features[static_cast<std::size_t>(feature)];
    t.Parts[static_cast<std::size_t>(t.NumParts - 1)] = part;
    t.NumPoints += part.NumPoints;
}

// A copy of a source feature when it is 0..count.
std::optional<ShpFeature> sourceCopy(long layer, long feature) {
    if (const ShpFeature* f = CountedFeature(layer, feature)) return *f;
    return std::nullopt;
}

} // namespace

void CopyFeatureToLayer(long sourceLayer, long sourceFeature, long targetLayer, long targetIndex,
                        bool refresh) {
    if (!IsLayerSlot(targetLayer)) return;
    // Copied first: growing the target array may move the source when both are the same layer.
    std::optional<ShpFeature> source = sourceCopy(sourceLayer, sourceFeature);
    if (!source) return;
    LayerShpState& s = LayerTable[targetLayer].Shape;
    long slot = targetIndex;
    if (targetIndex == 0 || targetIndex > s.FeatureCount || targetIndex < 0)
        slot = appendFeatureSlot(targetLayer);
    ShpFeature& f = s.Features[static_cast<std::size_t>(slot)];
    f = std::move(*source);
    FitFeatureToShapeType(f, s.WorkShapeType);
    // The source's deletion byte belongs to the source's row: the row this copy fills is live.
    MarkRowRefilled(f);
    s.GeometryEdited = true;
    if (refresh) RecalcLayerExtent(targetLayer);
}

void MarkRowRefilled(ShpFeature& f) {
    if (f.ShapeType == 0) return;
    f.Row = RowDeletion::Live;
    f.HiddenType = 0;
}

void FitFeatureToShapeType(ShpFeature& f, long t) {
    f.ShapeType = t;
    const bool noValues = t == 1 || t == 3 || t == 5 || t == 8 || t == 99 || t == 100;
    const bool zFamily = t == 11 || t == 13 || t == 15 || t == 18;
    const bool mFamily = t == 21 || t == 23 || t == 25 || t == 28;
    for (std::size_t pi = 0; pi < f.Parts.size() && static_cast<long>(pi) < f.NumParts; ++pi) {
        ShpPart& p = f.Parts[pi];
        // A deleted part keeps values for every kept vertex, so that undeleting it finds them.
        const std::size_t n = p.NumPoints > 0 ? static_cast<std::size_t>(p.NumPoints) : p.Points.size();
        if (noValues) {
            p.M.assign(1, 0.0);
            p.Z.assign(1, 0.0);
        } else if (zFamily) {
            fitParallel(p.M, n);
            fitParallel(p.Z, n);
        } else if (mFamily) {
            fitParallel(p.M, n);
            p.Z.assign(1, 0.0);
        }
    }
}

void CopyVertexRunForward(long sourceLayer, long sourceFeature, long sourcePart, long from1, long to1,
                          long from2, long to2, long targetLayer, long targetFeature, long targetPart,
                          long after) {
    copyRun(sourceLayer, sourceFeature, sourcePart, from1, to1, from2, to2, +1, targetLayer, targetFeature,
            targetPart, after);
}

void CopyVertexRunBackward(long sourceLayer, long sourceFeature, long sourcePart, long from1, long to1,
                           long from2, long to2, long targetLayer, long targetFeature, long targetPart,
                           long after) {
    copyRun(sourceLayer, sourceFeature, sourcePart, from1, to1, from2, to2, -1, targetLayer, targetFeature,
            targetPart, after);
    RecalcFeatureExtent(targetLayer, targetFeature);
}

void CopyVertexRun(long sourceLayer, long sourceFeature, long sourcePart, long a, long b, long targetLayer,
                   long targetFeature, long targetPart, long after) {
    ShpFeature* f = CountedFeature(sourceLayer, sourceFeature);
    if (!f) return;
    ShpPart* p = CountedPart(*f, sourcePart);
    if (!p) return;
    const long last = p->NumPoints - 1;
    auto forward = [&](long f1, long t1, long f2, long t2) {
        CopyVertexRunForward(sourceLayer, sourceFeature, sourcePart, f1, t1, f2, t2, targetLayer,
                             targetFeature, targetPart, after);
    };
    auto backward = [&](long f1, long t1, long f2, long t2) {
        CopyVertexRunBackward(sourceLayer, sourceFeature, sourcePart, f1, t1, f2, t2, targetLayer,
                              targetFeature, targetPart, after);
    };
    // The second range of a single run is empty (1..0 forward, 0 down to 1 backward).
    if (a > b) {
        if (b > 0 && a < last)
            forward(a + 1, last, 0, b - 1);
        else if (b > 0)
            forward(0, b - 1, 1, 0);
        else if (a < last)
            forward(a + 1, last, 1, 0);
        else
            backward(a - 1, b + 1, 0, 1);
    } else {
        if (a > 0 && b < last)
            backward(a - 1, 0, last, b + 1);
        else if (a > 0)
            backward(a - 1, 0, 0, 1);
        else if (b < last)
            backward(last, b + 1, 0, 1);
        else
            forward(a + 1, b - 1, 1, 0);
    }
}

void CopyVertexRunToFeature(long sourceLayer, long sourceFeature, long sourcePart, long a, long b,
                            long targetLayer, long targetFeature, long targetPart, long after,
                            bool allParts) {
    std::optional<ShpFeature> source = sourceCopy(sourceLayer, sourceFeature);
    if (!source || !CountedPart(*source, sourcePart)) return;
    if (!IsLayerSlot(targetLayer) || targetFeature < 1) return;
    ShpFeature* target = CountedFeature(targetLayer, targetFeature);
    if (!target || !IsLineOrPolygonType(target->ShapeType)) return;
    const long sourceParts = std::min<long>(source->NumParts, static_cast<long>(source->Parts.size()));
    ShpPart* tp = CountedPart(*target, targetPart);
    if (!tp) {
        for (long pi = 0; pi < sourceParts; ++pi)
            appendPartCopy(targetLayer, targetFeature, source->Parts[static_cast<std::size_t>(pi)]);
        return;
    }
    if (after > tp->NumPoints - 1) after = tp->NumPoints - 1;
    CopyVertexRun(sourceLayer, sourceFeature, sourcePart, a, b, targetLayer, targetFeature, targetPart,
                  after);
    if (!allParts) return;
    for (long pi = 0; pi < sourceParts; ++pi)
        if (pi != sourcePart)
            appendPartCopy(targetLayer, targetFeature, source->Parts[static_cast<std::size_t>(pi)]);
}

void CopyPartToFeature(long sourceLayer, long sourceFeature, long sourcePart, long targetLayer,
                       long targetFeature) {
    std::optional<ShpFeature> source = sourceCopy(sourceLayer, sourceFeature);
    if (!source || !IsLayerSlot(targetLayer)) return;
    const ShpPart* part = CountedPart(*source, sourcePart);
    if (!part) return;
    LayerShpState& s = LayerTable[targetLayer].Shape;
    if (targetFeature > s.FeatureCount) {
        AddNewFeature(targetLayer);
        const long c = s.FeatureCount;
        AddPart(targetLayer, c);
        ShpFeature& f = s.Features[static_cast<std::size_t>(c)];
        f.Parts[0] = *part;
        f.NumPoints = part->NumPoints;
        RecalcFeatureExtent(targetLayer, c);
        return;
    }
    ShpFeature* target = CountedFeature(targetLayer, targetFeature);
    if (!target || !IsLineOrPolygonType(target->ShapeType)) return;
    appendPartCopy(targetLayer, targetFeature, *part);
    RecalcFeatureExtent(targetLayer, targetFeature);
}

void CopyPartsToFeature(long sourceLayer, long sourceFeature, long targetLayer, long targetFeature) {
    std::optional<ShpFeature> source = sourceCopy(sourceLayer, sourceFeature);
    if (!source || !IsLayerSlot(targetLayer)) return;
    LayerShpState& s = LayerTable[targetLayer].Shape;
    if (targetFeature > s.FeatureCount) {
        const long c = appendFeatureSlot(targetLayer);
        s.Features[static_cast<std::size_t>(c)] = std::move(*source); // keeps its own ShapeType
        return;
    }
    ShpFeature* target = CountedFeature(targetLayer, targetFeature);
    if (!target || !IsLineOrPolygonType(target->ShapeType)) return;
    const long sourceParts = std::min<long>(source->NumParts, static_cast<long>(source->Parts.size()));
    for (long pi = 0; pi < sourceParts; ++pi)
        appendPartCopy(targetLayer, targetFeature, source->Parts[static_cast<std::size_t>(pi)]);
}

} // namespace model
