#include "analysis/offset_geometry.h"

#include "analysis/spatial_relations.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/number_services.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace analysis {

namespace {

// The live vertices of a stored part; empty when the indexes name nothing.
struct PartView {
    const model::ShpPoint* points = nullptr;
    long count = 0;
    const model::ShpPoint& operator[](long i) const { return points[i]; }
};

PartView livePart(long layer, long feature, long part) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return {};
    model::ShpPart* p = model::CountedPart(*f, part);
    if (!p) return {};
    return {p->Points.data(), static_cast<long>(model::LiveVertexCount(*p))};
}

long partCountOf(long layer, long feature) {
    const model::ShpFeature* f = model::CountedFeature(layer, feature);
    return f ? std::min<long>(f->NumParts, static_cast<long>(f->Parts.size())) : 0;
}

// One vertex of the part being offset (the work record).
struct WorkVertex {
    bool onDivider = false; // the vertex lies on a segment of the dividing feature
    double X = 0, Y = 0;    // its position, snapped onto the dividing feature when onDivider
    double DX = 0, DY = 0;  // offset of the dividing segment it runs along; 0 when none
};

// The point lies within tol of a segment of the dividing feature (its rings closed), as the snapping
// below finds it; nothing is recorded.
bool alongDivider(long layerB, long featureB, double px, double py, double tol) {
    for (long q = 0; q < partCountOf(layerB, featureB); ++q) {
        const long nB = livePart(layerB, featureB, q).count;
        for (long k = 0; k < nB; ++k)
            if (SnapPointToPartSegment(layerB, featureB, q, k, px, py, false, tol)) return true;
    }
    return false;
}

// Removes every vertex that lies along the dividing feature (within 0.7 d of it) and within 0.7 d of
// its predecessor (the last vertex precedes vertex 0), looking at the same index again after a
// removal. A ring stored closed loses its repeated first vertex when that lies along the cut. The
// rest of the outline keeps every vertex: dropping one there would move the outline where no cut
// runs, even outside the polygon the piece was cut from.
void thinPart(long layer, long feature, long part, long layerB, long featureB, double d) {
    for (long i = 0;;) {
        const PartView v = livePart(layer, feature, part);
        if (i >= v.count) return;
        const long pred = i == 0 ? v.count - 1 : i - 1;
        if (model::Distance2D(v[pred].X, v[pred].Y, v[i].X, v[i].Y) <= 0.7 * d &&
            alongDivider(layerB, featureB, v[i].X, v[i].Y, 0.7 * d))
            model::DeleteVerticesRefresh(layer, feature, part, i);
        else
            ++i;
    }
}

// The work records of A's part p against every segment of B.
std::vector<WorkVertex> snapToDivider(long layerA, long featureA, long p, long layerB, long featureB,
                                      double d, int side) {
    const PartView a = livePart(layerA, featureA, p);
    std::vector<WorkVertex> work(static_cast<std::size_t>(a.count));
    const long partsB = partCountOf(layerB, featureB);
    const view::PickHit& target = view::MapViewState.SnapTarget;
    for (long i = 0; i < a.count; ++i) {
        WorkVertex& w = work[static_cast<std::size_t>(i)];
        w.X = a[i].X;
        w.Y = a[i].Y;
        const long next = i + 1 < a.count ? i + 1 : 0;
        bool alongSegment = false;
        for (long q = 0; q < partsB && !alongSegment; ++q) {
            const long nB = livePart(layerB, featureB, q).count;
            for (long k = 0; k < nB; ++k) {
                if (!SnapVertexToPartSegment(layerB, featureB, q, k, layerA, featureA, p, i, 0.7 * d))
                    continue;
                w.onDivider = true;
                w.X = target.X;
                w.Y = target.Y;
                // The edge from vertex i to the next runs along this segment: its offset is the
                // vertex's, and the scan for vertex i ends.
                if (SnapVertexToPartSegment(layerB, featureB, q, k, layerA, featureA, p, next, d)) {
                    const MapPoint o =
                        PartSegmentOffset(layerB, featureB, q, k, k + 1 < nB ? k + 1 : 0, d, side);
                    w.DX = o.X;
                    w.DY = o.Y;
                    alongSegment = true;
                    break;
                }
                w.DX = w.DY = 0;
            }
        }
    }
    return work;
}

// The vertex placed where its two neighbouring edges, each shifted by its own offset, meet. Edges
// that are parallel (or of no length) meet nowhere: the vertex then takes its work position plus its
// own offset, never the (0, 0) that LineIntersection reports for them.
MapPoint rejoined(const WorkVertex& prev, const WorkVertex& w, const WorkVertex& next) {
    const double ax1 = prev.X + prev.DX, ay1 = prev.Y + prev.DY;
    const double ax2 = w.X + prev.DX, ay2 = w.Y + prev.DY;
    const double bx1 = w.X + w.DX, by1 = w.Y + w.DY;
    const double bx2 = next.X + w.DX, by2 = next.Y + w.DY;
    const double cross = (ax2 - ax1) * (by2 - by1) - (ay2 - ay1) * (bx2 - bx1);
    if (cross == 0) return {w.X + w.DX, w.Y + w.DY};
    return LineIntersection(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
}

// A polygon vertex set to (x, y): the feature box follows, the layer box is left pending.
void moveVertex(long layer, long feature, long part, long vertex, double x, double y) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return;
    model::ShpPart* p = model::CountedPart(*f, part);
    if (!p || vertex < 0 || vertex >= static_cast<long>(model::LiveVertexCount(*p))) return;
    model::ShpPoint& v = p->Points[static_cast<std::size_t>(vertex)];
    v.X = x;
    v.Y = y;
    model::RecalcFeatureExtent(layer, feature);
    model::LayerShpState& s = model::LayerTable[layer].Shape;
    s.ShapesModified = true;
    s.ExtentPending = true;
}

// Thinning, snapping and re-joining of one part toward side.
void offsetPart(long layerA, long featureA, long p, long layerB, long featureB, double d, int side) {
    thinPart(layerA, featureA, p, layerB, featureB, d);
    const std::vector<WorkVertex> work = snapToDivider(layerA, featureA, p, layerB, featureB, d, side);
    const long n = static_cast<long>(work.size());
    for (long i = 0; i < n; ++i) {
        const WorkVertex& w = work[static_cast<std::size_t>(i)];
        if (!w.onDivider) continue;
        const WorkVertex& prev = work[static_cast<std::size_t>(i == 0 ? n - 1 : i - 1)];
        const WorkVertex& next = work[static_cast<std::size_t>(i + 1 < n ? i + 1 : 0)];
        const MapPoint to = rejoined(prev, w, next);
        moveVertex(layerA, featureA, p, i, to.X, to.Y);
    }
}

} // namespace

MapPoint SegmentOffset(double x1, double y1, double x2, double y2, double d, int side) {
    const double length = model::Distance2D(x1, y1, x2, y2);
    if (length == 0) return {d, 0};
    const double k = side * (std::fabs(d) / length);
    return {k * -(y2 - y1), k * (x2 - x1)};
}

MapPoint PartSegmentOffset(long layer, long feature, long part, long i, long j, double d, int side) {
    const PartView v = livePart(layer, feature, part);
    if (i < 0 || j < 0 || i >= v.count || j >= v.count) return {};
    return SegmentOffset(v[i].X, v[i].Y, v[j].X, v[j].Y, d, side);
}

int PartVertexOffset(long layerA, long featureA, long partA, long vertexA, long layerB, long featureB,
                     long partB, long i, long j, double d) {
    const PartView a = livePart(layerA, featureA, partA);
    const PartView b = livePart(layerB, featureB, partB);
    if (a.count == 0 || b.count == 0) return 1;
    const long last = b.count - 1;
    if (j < 0) j = 0, i = 1;
    if (j > last) j = last, i = last - 1;
    if (i < 0) i = 0, j = 1;
    if (i > last) i = last, j = last - 1;
    // A part of one vertex leaves no segment: its vertex stands for both ends.
    i = std::clamp(i, 0L, last);
    j = std::clamp(j, 0L, last);
    const model::ShpPoint& pt = a[std::clamp(vertexA, 0L, a.count - 1)];
    const MapPoint left = SegmentOffset(b[i].X, b[i].Y, b[j].X, b[j].Y, d, 1);
    const MapPoint right = SegmentOffset(b[i].X, b[i].Y, b[j].X, b[j].Y, d, -1);
    const double toLeft = model::Distance2D(pt.X, pt.Y, b[i].X + left.X, b[i].Y + left.Y);
    const double toRight = model::Distance2D(pt.X, pt.Y, b[i].X + right.X, b[i].Y + right.Y);
    return toLeft <= toRight ? 1 : -1;
}

bool SnapVertexToPartSegment(long layerB, long featureB, long partB, long i, long layerV, long featureV,
                             long partV, long vertex, double tol) {
    const PartView v = livePart(layerV, featureV, partV);
    if (vertex < 0 || vertex >= v.count) return false;
    return SnapPointToPartSegment(layerB, featureB, partB, i, v[vertex].X, v[vertex].Y, true, tol);
}

bool PointOutsideRing(long layer, long feature, long part, double px, double py, double tol) {
    const PartView v = livePart(layer, feature, part);
    if (v.count == 0) return true;
    bool inside = false;
    for (long k = 0; k < v.count; ++k) {
        const model::ShpPoint& a = v[k];
        const model::ShpPoint& b = v[k + 1 < v.count ? k + 1 : 0];
        if (model::IsBetweenTol(px, a.X, b.X, tol) && model::IsBetweenTol(py, a.Y, b.Y, tol) &&
            PointNearSegment(px, py, a.X, a.Y, b.X, b.Y, tol))
            return false;
        if (RayCrossesEdge(px, py, a.X, a.Y, b.X, b.Y)) inside = !inside;
    }
    return !inside;
}

bool CutPiecesOutlastBuffer(const RingPoints& ring, long vertexA, long vertexB, const RingPoints& cutRun,
                            const std::vector<PolygonRings>& holes, const std::vector<RingPoints>& lines,
                            double d) {
    const long n = static_cast<long>(ring.size());
    if (vertexA < 0 || vertexB < 0 || vertexA >= n || vertexB >= n) return true;
    // The ring forward from one crossing to the other (both kept), closed by the cut the other way.
    auto piece = [&](long from, long to, bool cutForward) {
        RingPoints out;
        for (long k = from;; k = k + 1 < n ? k + 1 : 0) {
            out.push_back(ring[static_cast<std::size_t>(k)]);
            if (k == to) break;
        }
        if (cutForward)
            out.insert(out.end(), cutRun.begin(), cutRun.end());
        else
            out.insert(out.end(), cutRun.rbegin(), cutRun.rend());
        return out;
    };
    for (const RingPoints& p : {piece(vertexA, vertexB, false), piece(vertexB, vertexA, true)}) {
        std::vector<PolygonRings> land{{p}}, rest;
        if (!holes.empty() && !SubtractPolygons({{p}}, holes, land)) return true;
        if (!SubtractLineBuffer(land, lines, d, 8, rest)) return true;
        if (rest.empty()) return false;
    }
    return true;
}

void OffsetPartByDistance(long layerA, long featureA, long layerB, long featureB, double d, int side) {
    if (!(d > 0)) return;
    for (long p = 0; p < partCountOf(layerA, featureA); ++p) {
        model::ShpFeature* f = model::CountedFeature(layerA, featureA);
        if (!f) return;
        // The whole record as it stands before this part: putting it back undoes exactly this part
        // (the thinning may even have deleted the feature).
        const model::ShpFeature before = *f;
        offsetPart(layerA, featureA, p, layerB, featureB, d, side);
        if (!FeatureIntersects(layerA, featureA, layerB, featureB, true, 0, 0, 0, 0, 0) ||
            view::MapViewState.SnapSource.Part != p)
            continue;
        // The piece still touches the dividing feature here: it was pulled toward it. The other
        // side it is, for this part and the ones after it.
        side = -side;
        if (model::ShpFeature* g = model::CountedFeature(layerA, featureA)) *g = before;
        model::LayerTable[layerA].Shape.ExtentPending = true;
        offsetPart(layerA, featureA, p, layerB, featureB, d, side);
    }
}

} // namespace analysis
