/*
 * Derives the box, M and Z ranges and label point of a feature from its vertices, and the box of a
 * layer from the boxes of its features. Feature boxes must therefore be up to date before a layer
 * box is built from them. Features are reached by layer and feature number in LayerTable, and a
 * ShapeType of 0 marks a deleted one, which adds nothing to a layer box. A layer box is either
 * rebuilt from its live features or, when that is enough, only widened by one of them.
 */
#include "model/extents.h"
#include "model/image_placement.h"

#include "model/layer_table.h"
#include "model/measures.h"
#include "model/model_host.h"
#include "model/pivot_angle.h"

#include <cmath>

namespace model {

namespace {

// Widens a layer box by a feature's box, each new side rounded outwards to single precision.
void expandBox(ShpFileHeader& h, const ShpFeature& f) {
    // The side is already rounded outwards, so a feature that lies within it changes nothing and
    // repeated calls do not make the box creep.
    if (f.Xmin < h.Xmin) h.Xmin = RoundDownToSingle(f.Xmin);
    if (f.Ymax > h.Ymax) h.Ymax = RoundUpToSingle(f.Ymax);
    if (f.Xmax > h.Xmax) h.Xmax = RoundUpToSingle(f.Xmax);
    if (f.Ymin < h.Ymin) h.Ymin = RoundDownToSingle(f.Ymin);
}

// Turns a layer and feature number into a pointer, or nullptr when either is out of range, so
// callers need only test the result. The pointer goes into the Features vector and is lost when
// that vector reallocates.
ShpFeature* readableFeature(long layer, long feature) {
    if (!IsLayerSlot(layer) || feature < 0) return nullptr;
    auto& features = LayerTable[layer].Shape.Features;
    if (static_cast<std::size_t>(feature) >= features.size()) return nullptr;
    return &features[static_cast<std::size_t>(feature)];
}

// Live vertices of a part: the first NumPoints, as far as the arrays hold them.
std::size_t liveCount(const ShpPart& p) {
    if (p.NumPoints <= 0) return 0;
    return std::min(static_cast<std::size_t>(p.NumPoints), p.Points.size());
}

// Like liveCount, trusts neither number alone: with NumParts 3 but two stored parts the loops stop
// after 2.
std::size_t partCount(const ShpFeature& f) {
    if (f.NumParts <= 0) return 0;
    return std::min(static_cast<std::size_t>(f.NumParts), f.Parts.size());
}

void polylineLabel(ShpFeature& f) {
    // Starting below zero lets a segment of length 0 be chosen too, so a line whose vertices
    // coincide still yields a segment.
    double best = -1;
    const ShpPoint* a = nullptr;
    const ShpPoint* b = nullptr;
    for (std::size_t pi = 0; pi < partCount(f); ++pi) {
        const ShpPart& p = f.Parts[pi];
        std::size_t n = liveCount(p);
        // Written as k + 1 < n because n is unsigned: n - 1 would wrap round for a part without
        // live vertices.
        for (std::size_t k = 0; k + 1 < n; ++k) {
            double len = Distance2D(p.Points[k].X, p.Points[k].Y, p.Points[k + 1].X, p.Points[k + 1].Y);
            // Only a strictly longer segment replaces: of equal ones the first wins.
            if (len > best) {
                best = len;
                a = &p.Points[k];
                b = &p.Points[k + 1];
            }
        }
    }
    if (!a) {
        // No segment at all: the label sits on the first live vertex, level.
        for (std::size_t pi = 0; pi < partCount(f); ++pi) {
            if (liveCount(f.Parts[pi]) == 0) continue;
            f.LabelX = f.Parts[pi].Points[0].X;
            f.LabelY = f.Parts[pi].Points[0].Y;
            f.LabelAngle = 0;
            return;
        }
        return;
    }
    double x1 = a->X, y1 = a->Y, x2 = b->X, y2 = b->Y;
    // The label starts at the end with the smaller X; of a vertical segment, at its later vertex.
    if (x1 >= x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    f.LabelX = x1;
    f.LabelY = y1;
    // The point (x1 + 1, y1) is level with the start and gives the angle its horizontal reference.
    // After the swap the segment never runs towards smaller X: (5,1) to (2,3) is labelled from
    // (2,3).
    f.LabelAngle = AngleAtPivot(x1, y1, x1 + 1, y1, x2, y2);
}

// Puts the label at the area centroid, summing the cross products of successive vertices over the
// parts together. A ring running against the others, such as a hole, counts as negative area and
// pulls the label away from itself.
void polygonLabel(ShpFeature& f) {
    // Coordinates relative to vertex 0 of part 0 keep the products small for map coordinates in
    // the millions.
    double x0 = 0, y0 = 0;
    if (!f.Parts.empty() && !f.Parts[0].Points.empty()) {
        x0 = f.Parts[0].Points[0].X;
        y0 = f.Parts[0].Points[0].Y;
    }
    double sx = 0, sy = 0, s = 0;
    for (std::size_t pi = 0; pi < partCount(f); ++pi) {
        const ShpPart& p = f.Parts[pi];
        std::size_t n = liveCount(p);
        for (std::size_t k = 1; k <= n; ++k) {
            // The last vertex is joined to the first. Where the ring already repeats its first
            // vertex at the end, this extra segment has equal ends and c is 0.
            std::size_t j = k == n ? 0 : k;
            double dxa = p.Points[k - 1].X - x0, dya = p.Points[k - 1].Y - y0;
            double dxb = p.Points[j].X - x0, dyb = p.Points[j].Y - y0;
            double c = dxa * dyb - dya * dxb;
            sx += (dxa + dxb) * c;
            sy += (dya + dyb) * c;
            s += c;
        }
    }
    // The sign of the area cancels that of the sums, so the ring direction does not matter. The
    // square (0,0), (0,2), (2,2), (2,0) gives s = -8, area = -4 and sx = -24, hence X = -24 / 6 /
    // -4 = 1.
    double area = s / 2;
    // Avoids dividing by zero. When every c is 0, as for coinciding vertices, the sums are 0 as
    // well and the label falls on (x0, y0).
    if (area == 0) area = 1;
    f.LabelX = sx / 6 / area + x0;
    f.LabelY = sy / 6 / area + y0;
}

} // namespace

// Collapses the box to one point. The Expand functions compare with the sides already stored, so a
// new measurement must start here or the old box would stay part of the result; the M and Z ranges
// work the same way.
void InitFeatureBox(ShpFeature& f, double x, double y) {
    f.Xmin = f.Xmax = x;
    f.Ymin = f.Ymax = y;
}
void InitFeatureMRange(ShpFeature& f, double m) {
    f.Mmin = f.Mmax = m;
}
void InitFeatureZRange(ShpFeature& f, double z) {
    f.Zmin = f.Zmax = z;
}

void ExpandFeatureBox(ShpFeature& f, double x, double y) {
    if (x < f.Xmin) f.Xmin = x;
    if (y > f.Ymax) f.Ymax = y;
    if (x > f.Xmax) f.Xmax = x;
    if (y < f.Ymin) f.Ymin = y;
}
void ExpandFeatureMRange(ShpFeature& f, double m) {
    if (m < f.Mmin) f.Mmin = m;
    if (m > f.Mmax) f.Mmax = m;
}
void ExpandFeatureZRange(ShpFeature& f, double z) {
    if (z < f.Zmin) f.Zmin = z;
    if (z > f.Zmax) f.Zmax = z;
}

// The overloads by number do nothing, without notice, when the layer or feature does not exist.
void InitFeatureBox(long layer, long feature, double x, double y) {
    if (ShpFeature* f = readableFeature(layer, feature)) InitFeatureBox(*f, x, y);
}
void InitFeatureMRange(long layer, long feature, double m) {
    if (ShpFeature* f = readableFeature(layer, feature)) InitFeatureMRange(*f, m);
}
void InitFeatureZRange(long layer, long feature, double z) {
    if (ShpFeature* f = readableFeature(layer, feature)) InitFeatureZRange(*f, z);
}
void ExpandFeatureBox(long layer, long feature, double x, double y) {
    if (ShpFeature* f = readableFeature(layer, feature)) ExpandFeatureBox(*f, x, y);
}
void ExpandFeatureMRange(long layer, long feature, double m) {
    if (ShpFeature* f = readableFeature(layer, feature)) ExpandFeatureMRange(*f, m);
}
void ExpandFeatureZRange(long layer, long feature, double z) {
    if (ShpFeature* f = readableFeature(layer, feature)) ExpandFeatureZRange(*f, z);
}

// Chooses the label point by shape type and marks it valid. For multipoints it reads the feature's
// box instead of the vertices, so the box has to be current by then.
void CalcFeatureCentre(long layer, long feature) {
    ShpFeature* f = readableFeature(layer, feature);
    if (!f) return;
    const long t = f->ShapeType;
    if (IsPointShapeType(t)) {
        if (!f->Parts.empty() && !f->Parts[0].Points.empty()) {
            f->LabelX = f->Parts[0].Points[0].X;
            f->LabelY = f->Parts[0].Points[0].Y;
        }
    } else if (IsMultiPointShapeType(t)) {
        f->LabelX = (f->Xmax - f->Xmin) / 2 + f->Xmin;
        f->LabelY = (f->Ymax - f->Ymin) / 2 + f->Ymin;
    } else if (IsPolyLineShapeType(t) || t == ShapeTypeCode::MaskLayer) {
        polylineLabel(*f);
    } else if (IsPolygonShapeType(t)) {
        polygonLabel(*f);
    } else {
        return; // MultiPatch, image footprints and other codes keep their label state
    }
    f->LabelValid = true;
}

// Measures the feature's box anew from its live vertices, so it can shrink as well as grow, and
// then renews the label point, which may depend on that box.
void RecalcFeatureExtent(long layer, long feature) {
    ShpFeature* f = readableFeature(layer, feature);
    // Features may hold more entries than FeatureCount; those past the count are not measured.
    if (!f || feature > LayerTable[layer].Shape.FeatureCount) return;
    const long t = f->ShapeType;
    if (t == 0 || t > 100) return;
    // Codes whose vertices make a box; MultiPatch (31) and unknown codes are not measured here.
    const bool box = t == 1 || t == 3 || t == 5 || t == 8 || t == 99 || t == 100 || IsPointShapeType(t) ||
                     IsPolyLineShapeType(t) || IsPolygonShapeType(t) || IsMultiPointShapeType(t);
    if (!box) return;
    const bool withM = HasMValues(t), withZ = HasZValues(t);
    bool first = true;
    for (std::size_t pi = 0; pi < partCount(*f); ++pi) {
        const ShpPart& p = f->Parts[pi];
        std::size_t n = liveCount(p);
        for (std::size_t k = 0; k < n; ++k) {
            double x = p.Points[k].X, y = p.Points[k].Y;
            // A vertex with no stored M or Z counts as 0, and that 0 enters the range.
            double m = withM && k < p.M.size() ? p.M[k] : 0;
            double z = withZ && k < p.Z.size() ? p.Z[k] : 0;
            if (first) {
                InitFeatureBox(*f, x, y);
                if (withM) InitFeatureMRange(*f, m);
                if (withZ) InitFeatureZRange(*f, z);
                first = false;
            } else {
                ExpandFeatureBox(*f, x, y);
                if (withM) ExpandFeatureMRange(*f, m);
                if (withZ) ExpandFeatureZRange(*f, z);
            }
        }
    }
    if (first) return; // every part deleted: box and label stay as they were
    // Temporary work layers get no label point.
    if (layer >= 1) CalcFeatureCentre(layer, feature);
}

// Only widens the layer box: sides that an earlier, larger form of the feature had set stay where
// they are.
void ExpandLayerBoxByFeature(long layer, long feature) {
    ShpFeature* f = readableFeature(layer, feature);
    if (!f || f->ShapeType == 0) return;
    expandBox(LayerTable[layer].Shape.ShpHeader, *f);
}

void RecalcLayerExtent(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerShpState& s = LayerTable[layer].Shape;
    s.ShapesModified = true;
    // Cleared because the box is rebuilt below; while it is set, GrowLayerExtentByFeature rebuilds
    // instead of widening.
    s.ExtentPending = false;
    layerListMarks().MarkLayerModified(layer);
    // An image layer takes its extent from the image's footprint, not from a scan of features.
    if (s.WorkShapeType == ShapeTypeCode::RasterImage) {
        UpdateImageFootprint(layer);
        return;
    }
    SetBoxOfFeatures(s.ShpHeader, s.Features, s.FeatureCount);
}

void SetBoxOfFeatures(ShpFileHeader& h, const std::vector<ShpFeature>& features, long count) {
    // Features are numbered from 1 and entry 0 is skipped, so a vector of 4 entries ends at
    // feature 3 even if count says 5.
    const long last = std::min<long>(count, static_cast<long>(features.size()) - 1);
    long first = 1;
    while (first <= last && features[static_cast<std::size_t>(first)].ShapeType == 0)
        ++first;
    if (first > last) {
        h.Xmin = h.Ymin = h.Xmax = h.Ymax = 0;
        return;
    }
    const ShpFeature& f = features[static_cast<std::size_t>(first)];
    // The box is seeded from the first live feature. Widening the zero box instead would keep the
    // origin inside it, however far away the features lie.
    h.Xmin = RoundDownToSingle(f.Xmin);
    h.Ymin = RoundDownToSingle(f.Ymin);
    h.Xmax = RoundUpToSingle(f.Xmax);
    h.Ymax = RoundUpToSingle(f.Ymax);
    for (long i = first; i <= last; ++i)
        if (features[static_cast<std::size_t>(i)].ShapeType != 0)
            expandBox(h, features[static_cast<std::size_t>(i)]);
}

// Spares a full rebuild after one feature was added or enlarged. Widening is right only if the
// present box already describes other live features.
void GrowLayerExtentByFeature(long layer, long feature) {
    if (!IsLayerSlot(layer)) return;
    LayerShpState& s = LayerTable[layer].Shape;
    const long last = std::min<long>(s.FeatureCount, static_cast<long>(s.Features.size()) - 1);
    bool otherLive = false;
    // The first undeleted feature is almost always near the start.
    for (long i = 1; i <= last && !otherLive; ++i)
        otherLive = i != feature && s.Features[static_cast<std::size_t>(i)].ShapeType != 0;
    // With no other live feature the box may still be 0, 0, 0, 0: widening it for a feature at X
    // 500000 would leave Xmin at 0, so it is rebuilt.
    if (s.WorkShapeType == ShapeTypeCode::RasterImage || s.ExtentPending || !otherLive) {
        RecalcLayerExtent(layer);
        return;
    }
    s.ShapesModified = true;
    layerListMarks().MarkLayerModified(layer);
    ExpandLayerBoxByFeature(layer, feature);
}

void ShiftEditVertexIndex(long layer, long feature, long part, long index, int shift) {
    mapStateHooks().shiftEditVertexIndex(layer, feature, part, index, shift);
}

// Keeps a remembered vertex number on the same vertex when the numbering of its part changes; an
// entry for another layer, feature or part is left alone.
void ApplyEditVertexShift(bool entryActive, long entryLayer, long entryFeature, long entryPart,
                          long& entryVertex, long layer, long feature, long part, long index, int shift) {
    if (!entryActive || entryLayer != layer || entryFeature != feature || entryPart != part) return;
    // With entryVertex 4, a shift of 1 at index 2 or 4 gives 5, while one at index 5 leaves it at
    // 4.
    if (index <= entryVertex) entryVertex += shift;
}

} // namespace model
