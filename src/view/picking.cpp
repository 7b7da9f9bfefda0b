/*
 * Finds what lies under the pointer by comparing feature geometry with the pick box.
 * SetPickTolerance has to run before HitTestFeature, which reads TolMode, TolValid and both
 * tolerances from the same PickResult that receives its hit. PickTopFeature and PickAllFeatures do
 * both steps themselves, walking the features downwards from the last. Points and multipoints need
 * a vertex test alone, while lines and rings go through testParts for vertex, segment and inside
 * tests.
 */
#include "view/picking.h"

#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_types.h"
#include "view/map_view_state.h"

#include <cmath>
#include <cstddef>

namespace view {

namespace {

const model::ShpFeature* featureAt(long layer, long f) {
    // Features are numbered from 1, so f equal to FeatureCount is still valid. The second test
    // against the array size guards against a count that disagrees with what is held.
    if (!model::IsLayerSlot(layer) || f < 0) return nullptr;
    const model::LayerShpState& shape = model::LayerTable[layer].Shape;
    if (f > shape.FeatureCount || static_cast<std::size_t>(f) >= shape.Features.size()) return nullptr;
    return &shape.Features[static_cast<std::size_t>(f)];
}

// Live vertices of a part (a deleted part, or one whose count disagrees with its array, counts
// only the vertices it really holds).
long livePoints(const model::ShpPart& part) {
    // A negative NumPoints comes back unchanged, which is why callers test for n <= 0 and not for
    // zero alone.
    const long held = static_cast<long>(part.Points.size());
    return part.NumPoints < held ? part.NumPoints : held;
}

// Point inside the pick box widened by t on every side.
bool inWidenedPickBox(double x, double y, double t) {
    const PickBoxRecord& b = MapViewState.PickBox;
    return x + t >= b.XMin && x - t <= b.XMax && y - t <= b.YMax && y + t >= b.YMin;
}

bool inVisibleExtent(double x, double y) {
    const VisibleExtentRecord& v = MapViewState.VisibleExtent;
    return x >= v.XMin && x <= v.XMax && y >= v.YMin && y <= v.YMax;
}

// The feature's box, widened by t, touches the pick box; and (unless checkVisible is false) the
// bare box overlaps the visible extent.
bool boxPasses(const model::ShpFeature& f, double t, bool checkVisible) {
    const PickBoxRecord& b = MapViewState.PickBox;
    if (f.Xmin - t > b.XMax || f.Xmax + t < b.XMin || f.Ymin - t > b.YMax || f.Ymax + t < b.YMin)
        return false;
    if (!checkVisible) return true;
    const VisibleExtentRecord& v = MapViewState.VisibleExtent;
    return !(f.Xmin > v.XMax || f.Xmax < v.XMin || f.Ymin > v.YMax || f.Ymax < v.YMin);
}

// The segment (x1, y1)-(x2, y2) against the four edges of the pick box, top, bottom, left, right,
// with segment tolerance t. The first edge that counts gives the hit point.
bool segmentHit(double x1, double y1, double x2, double y2, double t, double& hx, double& hy) {
    // With t = 0, a box from 4 to 6 both ways and the segment (0,0)-(10,10), the top edge e = 6
    // gives x = 0 + 10 * 6 / 10 = 6, which is within 4 to 6, so the hit is (6,6). A segment wholly
    // inside the box may cross no edge; testParts finds it by its vertices. hx and hy are written
    // only when the result is true.
    const PickBoxRecord& b = MapViewState.PickBox;
    const PointXY& c = MapViewState.PickCentre;
    const double dx = x2 - x1, dy = y2 - y1;
    const double horizontalEdges[2] = {b.YMax, b.YMin};
    for (double e : horizontalEdges) {
        if (!((y1 - t <= e && y2 + t >= e) || (y2 - t <= e && y1 + t >= e))) continue;
        // A segment level to within t has no usable slope, and dy may be zero, so its first end
        // stands in for the crossing.
        const double x = std::fabs(dy) <= t ? x1 : x1 + dx * (e - y1) / dy;
        if (x < b.XMin - t || x > b.XMax + t) continue;
        hx = x;
        // The same guard for dx: a segment that is upright to within t takes the pointer's Y
        // instead of dividing by a tiny dx.
        hy = std::fabs(dx) <= t ? c.Y : y1 + dy * (x - x1) / dx;
        return true;
    }
    const double verticalEdges[2] = {b.XMin, b.XMax};
    for (double e : verticalEdges) {
        if (!((x1 - t <= e && x2 + t >= e) || (x2 - t <= e && x1 + t >= e))) continue;
        const double y = std::fabs(dx) <= t ? y1 : y1 + dy * (e - x1) / dx;
        if (y < b.YMin - t || y > b.YMax + t) continue;
        hy = y;
        hx = std::fabs(dy) <= t ? c.X : x1 + dx * (y - y1) / dy;
        return true;
    }
    return false;
}

void recordHit(PickHit& r, std::uint8_t kind, long layer, long f, long shapeType, long part, long vertex,
               double x, double y) {
    r.Kind = kind;
    r.Layer = static_cast<std::int32_t>(layer);
    r.Feature = static_cast<std::int32_t>(f);
    r.ShapeType = static_cast<std::int32_t>(shapeType);
    r.Part = static_cast<std::int32_t>(part);
    r.Vertex = static_cast<std::int32_t>(vertex);
    r.X = x;
    r.Y = y;
}

// Lines, polygons, image footprints and mask layouts: vertex, segment and inside tests part by part.
void testParts(const model::ShpFeature& feat, long layer, long f, long startPart, long startVertex) {
    PickHit& r = MapViewState.PickResult;
    const double t1 = r.VertexTol, t2 = r.SegmentTol;
    const bool polygon = model::IsPolygonShapeType(feat.ShapeType);
    const PointXY centre = MapViewState.PickCentre;
    const long partCount = static_cast<long>(feat.Parts.size());
    for (long p = startPart; p < partCount; ++p) {
        const model::ShpPart& part = feat.Parts[static_cast<std::size_t>(p)];
        const long n = livePoints(part);
        if (n <= 0) continue;
        const auto& pts = part.Points;
        bool recorded = false;
        std::uint8_t kind = HitNone;
        long vertex = 0;
        double hx = 0, hy = 0;
        bool inside = false;
        // The start vertex applies to the start part alone; later parts are walked from their
        // first vertex.
        const long first = p == startPart ? startVertex : 0;
        long previous = first;
        for (long i = first; i < n; ++i) {
            const model::ShpPoint& v = pts[static_cast<std::size_t>(i)];
            // The vertex test comes before the segment test, and still runs after a segment was
            // recorded under TolMode 1, so a later vertex of the part can replace that segment.
            if (inWidenedPickBox(v.X, v.Y, t1)) {
                recorded = true;
                kind = HitVertex;
                vertex = i;
                hx = v.X;
                hy = v.Y;
                break;
            }
            if (!recorded) {
                const long from = polygon ? i : previous;
                // A ring's segment runs from i to the next vertex, wrapping from the last to 0; a
                // line's runs from the previous vertex to i. The vertex reported for a segment hit
                // is therefore its end: segment 2-3 reports 3, and the closing segment of a ring
                // reports 0.
                const long to = polygon ? (i + 1 < n ? i + 1 : 0) : i;
                const model::ShpPoint& a = pts[static_cast<std::size_t>(from)];
                const model::ShpPoint& b = pts[static_cast<std::size_t>(to)];
                if (segmentHit(a.X, a.Y, b.X, b.Y, t2, hx, hy)) {
                    recorded = true;
                    kind = HitSegment;
                    vertex = to;
                    if (r.TolMode != 1) break;
                }
            }
            if (polygon && !recorded) {
                const model::ShpPoint& a = pts[static_cast<std::size_t>(i)];
                const model::ShpPoint& b = pts[static_cast<std::size_t>(i + 1 < n ? i + 1 : 0)];
                // One end counts when level with the pointer and the other must lie strictly above
                // it, so a ray passing exactly through a shared vertex does not count both edges
                // of a rising or falling outline. Level edges are left out, which also keeps the
                // division below from a zero divisor.
                if (a.Y != b.Y &&
                    ((a.Y <= centre.Y && b.Y > centre.Y) || (b.Y <= centre.Y && a.Y > centre.Y))) {
                    // Even-odd rule with a ray to the right. For the square 0 to 10 and the
                    // pointer at (5,5), the right edge crosses at x = 10 and toggles, the left one
                    // at x = 0 does not; one toggle means inside.
                    const double x = a.X + (b.X - a.X) * (centre.Y - a.Y) / (b.Y - a.Y);
                    if (x > centre.X) inside = !inside;
                }
            }
            previous = i;
        }
        if (recorded) {
            recordHit(r, kind, layer, f, feat.ShapeType, p, vertex, hx, hy);
            // With TolMode 1 a segment hit may still give way to a vertex of a later part.
            if (!(r.TolMode == 1 && kind != HitVertex)) return;
        } else if (polygon && inside) {
            // The inside answer of a part gives way to a later part that also holds the pointer, so
            // a click in a hole names the hole.
            r.Kind = HitInside;
            r.Layer = static_cast<std::int32_t>(layer);
            r.Feature = static_cast<std::int32_t>(f);
            r.ShapeType = static_cast<std::int32_t>(feat.ShapeType);
            r.Part = static_cast<std::int32_t>(p);
            // An inside hit has no point of its own on the outline, so the pointer position is
            // reported.
            r.X = centre.X;
            r.Y = centre.Y;
        }
    }
}

bool pickModeAllows(const model::LayerRecord& lr, int mode) {
    // Bit 0 of KeyState lets modes 12 and 15 work on a layer that is not editable. Modes missing
    // from the switch are refused.
    const bool shift = (MapViewState.MapMouseState.KeyState & 1) != 0;
    switch (mode) {
    case 11:
    case 13:
    case 14:
        return lr.Editable;
    case 12:
    case 15:
        return lr.Editable || shift;
    case 7:
        return lr.Selectable;
    case 8:
    case 9:
    case 16:
        return true;
    default:
        return false;
    }
}

} // namespace

void SetPickTolerance(long layer, int tolMode, double factor) {
    PickHit& r = MapViewState.PickResult;
    r.TolMode = static_cast<std::uint8_t>(tolMode);
    // Cleared first, so that each early return below leaves the tolerances invalid and
    // HitTestFeature then records no hit.
    r.TolValid = 0;
    r.VertexTol = 0;
    r.SegmentTol = 0;
    // Handled before the layer and pick mode are looked at, so a fixed tolerance works whatever
    // these are.
    if (tolMode == 2) {
        r.TolValid = 1;
        r.VertexTol = factor;
        r.SegmentTol = factor;
        return;
    }
    if (tolMode < 0 || tolMode > 2 || !model::IsLayerSlot(layer)) return;
    const model::LayerRecord& lr = model::LayerTable[layer];
    const double u = MapViewState.UnitsPerPixel;
    const double edit = lr.EditVertexWidth * u;
    switch (MapViewState.LastPickMode) {
    case 7:
    case 8:
    case 9:
    case 16:
        if (!lr.Selectable) return;
        r.TolValid = 1;
        // Symbol sizes are pixels and become map units here: a VertexSize of 6 at 0.5 units per
        // pixel gives 3. Hidden vertices get no widening, but a vertex within the bare pick box
        // still hits.
        r.VertexTol = lr.ShowVertices ? lr.VertexSize * u : 0;
        break;
    case 11:
        if (!lr.Editable) return;
        r.TolValid = 1;
        r.VertexTol = edit * tolMode;
        break;
    case 12:
    case 15:
        // No Editable test here, because pickModeAllows also admits these modes by key. With an
        // EditVertexWidth of 8 at 0.5 units per pixel, edit is 4; tolMode 1 and factor 0.5 then
        // give a vertex tolerance of 4 and a segment tolerance of 2, while tolMode 0 gives a
        // vertex tolerance of 0.
        r.TolValid = 1;
        r.VertexTol = edit * tolMode;
        r.SegmentTol = edit * factor;
        break;
    case 13:
    case 14:
        if (!lr.Editable) return;
        r.TolValid = 1;
        r.VertexTol = edit * tolMode;
        r.SegmentTol = edit * factor;
        break;
    default:
        break;
    }
}

void HitTestFeature(long layer, long f, long startPart, long startVertex) {
    PickHit& r = MapViewState.PickResult;
    // Cleared before any check, so a missing or empty feature reads as no hit and not as the
    // previous feature's result.
    r.Kind = HitNone;
    const model::ShpFeature* feat = featureAt(layer, f);
    if (!feat || feat->NumPoints <= 0 || feat->Parts.empty()) return;
    if (feat->ShapeType < 1 || feat->ShapeType > 100) return;
    const long partCount = static_cast<long>(feat->Parts.size());
    if (startPart < 0) startPart = 0;
    if (startVertex < 0) startVertex = 0;
    if (startPart >= partCount) return;
    // A start past the part's last vertex moves on to the next part, or stays on the last vertex.
    const long lastInStart = livePoints(feat->Parts[static_cast<std::size_t>(startPart)]) - 1;
    // With 5 live vertices in part 0, a start at vertex 5 becomes part 1, vertex 0; if part 0 is
    // the only part, it becomes vertex 4.
    if (startVertex > lastInStart) {
        if (startPart + 1 < partCount) {
            startPart += 1;
            startVertex = 0;
        } else {
            startVertex = lastInStart < 0 ? 0 : lastInStart;
        }
    }
    // A fixed tolerance (TolMode 2) also finds features outside the visible extent.
    const bool checkVisible = r.TolMode != 2;
    const double t1 = r.VertexTol;
    const long type = feat->ShapeType;

    if (model::IsPointShapeType(type)) {
        const model::ShpPart& part = feat->Parts[0];
        if (livePoints(part) <= 0) return;
        const model::ShpPoint& p = part.Points[0];
        if (checkVisible && !inVisibleExtent(p.X, p.Y)) return;
        if (r.TolValid && inWidenedPickBox(p.X, p.Y, t1))
            recordHit(r, HitVertex, layer, f, type, 0, 0, p.X, p.Y);
    } else {
        if (!boxPasses(*feat, t1, checkVisible)) return;
        if (model::IsMultiPointShapeType(type)) {
            if (!r.TolValid) return;
            const model::ShpPart& part = feat->Parts[0];
            const long n = livePoints(part);
            // Multipoints are read from part 0 only, so a later start part makes the loop empty.
            for (long i = startPart == 0 ? startVertex : n; i < n; ++i) {
                const model::ShpPoint& p = part.Points[static_cast<std::size_t>(i)];
                if (inWidenedPickBox(p.X, p.Y, t1)) {
                    recordHit(r, HitVertex, layer, f, type, 0, i, p.X, p.Y);
                    break;
                }
            }
        } else if (model::IsPolyLineShapeType(type) || model::IsPolygonShapeType(type) ||
                   type == model::ShapeTypeCode::RasterImage || type == model::ShapeTypeCode::MaskLayer) {
            if (!r.TolValid) return;
            testParts(*feat, layer, f, startPart, startVertex);
        }
    }
    // One toggle per hit feature: a select-box click flips its selection once.
    if (r.Kind != HitNone && MapViewState.LastPickMode == 7) model::ToggleSelectFeature(layer, f);
}

// Compares the header's extent with the pick box without any tolerance, so SetPickTolerance need
// not run first. Touching edges count, and the pointer position is reported with feature, part and
// vertex 0.
void HitTestLayerBox(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& lr = model::LayerTable[layer];
    const model::ShpFileHeader& h = lr.Shape.ShpHeader;
    const PickBoxRecord& b = MapViewState.PickBox;
    if (!(b.XMin <= h.Xmax && b.XMax >= h.Xmin && b.YMax >= h.Ymin && b.YMin <= h.Ymax)) return;
    const PointXY& c = MapViewState.PickCentre;
    recordHit(MapViewState.PickResult, HitLayerBox, layer, 0, lr.Shape.WorkShapeType, 0, 0, c.X, c.Y);
}

// Passing 0 for both arguments leaves the edit modes without tolerance, while modes 7, 8, 9 and 16
// keep the size of shown vertices. Stopping at the first hit also means that mode 7 toggles one
// feature at most.
void PickTopFeature(long layer) {
    SetPickTolerance(layer, 0, 0);
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& lr = model::LayerTable[layer];
    if (!pickModeAllows(lr, MapViewState.LastPickMode)) return;
    for (long r = lr.Shape.FeatureCount; r >= 1; --r) {
        HitTestFeature(layer, r, 0, 0);
        if (MapViewState.PickResult.Kind != HitNone) return;
    }
}

// Does not ask pickModeAllows; a layer refused by SetPickTolerance yields no hits because TolValid
// stays 0. Each test clears Kind again, so in mode 7 what lasts of the earlier hits is their
// toggled selection.
void PickAllFeatures(long layer) {
    SetPickTolerance(layer, 0, 0);
    if (!model::IsLayerSlot(layer)) return;
    for (long r = model::LayerTable[layer].Shape.FeatureCount; r >= 1; --r)
        HitTestFeature(layer, r, 0, 0);
}

} // namespace view
