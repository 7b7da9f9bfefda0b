#include "analysis/spatial_feature_tests.h"

#include "analysis/spatial_mask.h"
#include "analysis/spatial_orientation.h"
#include "analysis/spatial_primitives.h"
#include "analysis/spatial_store_access.h"
#include "model/measures.h"
#include "model/number_services.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace analysis {

using detail::partCount;
using detail::partPoints;
using detail::PartPoints;
using detail::recordTarget;
using model::IsBetweenTol;
using model::IsRangeOverlapTol;
using model::ShpFeature;
using model::ShpPoint;

namespace {

// Calls visit(part, v, Pv, Pw) for the segments (closed: the edges, with the closing edge of each
// part) from the start position in scan order, until visit returns True; True when it did.
template <class Visit>
bool scanSegments(const ShpFeature& f, long startPart, long startVertex, bool closed, Visit visit) {
    const long parts = partCount(f);
    startPart = std::max(0L, startPart);
    for (long p = startPart; p < parts; ++p) {
        const PartPoints pts = partPoints(f, p);
        const long last = closed ? pts.count - 1 : pts.count - 2;
        for (long v = p == startPart ? std::max(0L, startVertex) : 0; v <= last; ++v) {
            const long w = v + 1 < pts.count ? v + 1 : 0;
            if (visit(p, v, pts[v], pts[w])) return true;
        }
    }
    return false;
}

// The first vertex from the start position within tol of the point.
void recordVertexHit(long layer, long feature, const ShpFeature& f, long part, long vertex,
                     const ShpPoint& q) {
    view::MapViewState.SnapSource.Kind = 2;
    view::PickHit& t = view::MapViewState.SnapTarget;
    t.Kind = 2;
    t.X = q.X;
    t.Y = q.Y;
    recordTarget(layer, feature, f, part, vertex);
}

// lastPart caps the parts scanned (point and multipoint features: part 0 only).
bool nearVertex(long layer, long feature, double px, double py, bool record, double tol, long startPart,
                long startVertex, long lastPart = -1) {
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f) return false;
    const long parts = lastPart < 0 ? partCount(*f) : std::min(partCount(*f), lastPart + 1);
    startPart = std::max(0L, startPart);
    for (long p = startPart; p < parts; ++p) {
        const PartPoints pts = partPoints(*f, p);
        for (long v = p == startPart ? std::max(0L, startVertex) : 0; v < pts.count; ++v) {
            if (model::Distance2D(px, py, pts[v].X, pts[v].Y) > tol) continue;
            if (record) recordVertexHit(layer, feature, *f, p, v, pts[v]);
            return true;
        }
    }
    return false;
}

bool pointNearSegments(long layer, long feature, double px, double py, bool record, double tol,
                       long startPart, long startVertex, bool closed) {
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f) return false;
    return scanSegments(*f, startPart, startVertex, closed,
                        [&](long p, long v, const ShpPoint& a, const ShpPoint& b) {
                            if (!IsBetweenTol(px, a.X, b.X, tol) || !IsBetweenTol(py, a.Y, b.Y, tol))
                                return false;
                            if (!SnapPointToSegment(px, py, a.X, a.Y, b.X, b.Y, record, tol)) return false;
                            if (record) recordTarget(layer, feature, *f, p, v);
                            return true;
                        });
}

bool rangesOverlap(double ax1, double ay1, double ax2, double ay2, const ShpPoint& a, const ShpPoint& b,
                   double tol) {
    return IsRangeOverlapTol(ax1, ax2, a.X, b.X, tol) && IsRangeOverlapTol(ay1, ay2, a.Y, b.Y, tol);
}

bool segIntersectsSegments(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                           bool record, double tol, long startPart, long startVertex, bool closed) {
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f) return false;
    return scanSegments(*f, startPart, startVertex, closed,
                        [&](long p, long v, const ShpPoint& a, const ShpPoint& b) {
                            if (!rangesOverlap(ax1, ay1, ax2, ay2, a, b, tol)) return false;
                            if (!SegIntersectTol(a.X, a.Y, b.X, b.Y, ax1, ay1, ax2, ay2, record, tol))
                                return false;
                            if (record) recordTarget(layer, feature, *f, p, v);
                            return true;
                        });
}

// Even-odd parity of a point over all rings, or "on" when it lies within tol of an edge.
enum class Where { Outside, Inside, OnEdge };

Where locatePoint(const ShpFeature& f, double px, double py, double tol) {
    bool inside = false;
    const bool on = scanSegments(f, 0, 0, true, [&](long, long, const ShpPoint& a, const ShpPoint& b) {
        if (IsBetweenTol(px, a.X, b.X, tol) && IsBetweenTol(py, a.Y, b.Y, tol) &&
            PointNearSegment(px, py, a.X, a.Y, b.X, b.Y, tol))
            return true;
        if (RayCrossesEdge(px, py, a.X, a.Y, b.X, b.Y)) inside = !inside;
        return false;
    });
    return on ? Where::OnEdge : (inside ? Where::Inside : Where::Outside);
}

bool multipointSegs(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                    double tol, long startIndex) {
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) < 1) return false;
    const PartPoints pts = partPoints(*f, 0);
    for (long i = std::max(0L, startIndex); i < pts.count; ++i) {
        const ShpPoint& q = pts[i];
        if (!IsBetweenTol(q.X, ax1, ax2, tol) || !IsBetweenTol(q.Y, ay1, ay2, tol)) continue;
        if (!SnapPointToSegment(q.X, q.Y, ax1, ay1, ax2, ay2, record, tol)) continue;
        if (record) {
            // The kinds come out of the snap as seen from B's point: exchanged, SnapSource tells
            // where on A the contact lies and SnapTarget that B's point is a vertex.
            std::swap(view::MapViewState.SnapSource.Kind, view::MapViewState.SnapTarget.Kind);
            recordTarget(layer, feature, *f, 0, i);
        }
        return true;
    }
    return false;
}

} // namespace

bool PointNearPoint(long layer, long feature, double px, double py, bool record, double tol) {
    // B's one point: vertex 0 of part 0.
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) == 0 || partPoints(*f, 0).count == 0) return false;
    const ShpPoint& q = partPoints(*f, 0)[0];
    if (model::Distance2D(px, py, q.X, q.Y) > tol) return false;
    if (record) recordVertexHit(layer, feature, *f, 0, 0, q);
    return true;
}

bool PointNearMultipoint(long layer, long feature, double px, double py, bool record, double tol,
                         long startIndex) {
    return nearVertex(layer, feature, px, py, record, tol, 0, startIndex, 0);
}

bool PointNearLineVertex(long layer, long feature, double px, double py, bool record, double tol,
                         long startPart, long startVertex) {
    return nearVertex(layer, feature, px, py, record, tol, startPart, startVertex);
}

bool PointNearPolygonVertex(long layer, long feature, double px, double py, bool record, double tol,
                            long startPart, long startVertex) {
    return nearVertex(layer, feature, px, py, record, tol, startPart, startVertex);
}

bool PointNearLine(long layer, long feature, double px, double py, bool record, double tol, long startPart,
                   long startVertex) {
    if (ReadSpatialMask(layer, feature, px, py) == MaskPixel::White) return false;
    return pointNearSegments(layer, feature, px, py, record, tol, startPart, startVertex, false);
}

bool PointOnPolygonEdge(long layer, long feature, double px, double py, bool record, double tol,
                        long startPart, long startVertex) {
    if (ReadSpatialMask(layer, feature, px, py) != MaskPixel::Exact) return false;
    return pointNearSegments(layer, feature, px, py, record, tol, startPart, startVertex, true);
}

bool PointInPolygon(long layer, long feature, double px, double py, double tol) {
    const MaskPixel pixel = ReadSpatialMask(layer, feature, px, py);
    if (pixel != MaskPixel::Exact) return pixel == MaskPixel::Green;
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) == 0) return false;
    return locatePoint(*f, px, py, tol) == Where::Inside;
}

bool PointInOrOnPolygon(long layer, long feature, double px, double py, double tol) {
    const MaskPixel pixel = ReadSpatialMask(layer, feature, px, py);
    if (pixel != MaskPixel::Exact) return pixel == MaskPixel::Green;
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) == 0) return false;
    return locatePoint(*f, px, py, tol) != Where::Outside;
}

bool SegNearPoint(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                  double tol, long startIndex) {
    if (startIndex != 0) return false;
    return multipointSegs(layer, feature, ax1, ay1, ax2, ay2, record, tol, 0);
}

bool SegNearMultipoint(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                       double tol, long startIndex) {
    return multipointSegs(layer, feature, ax1, ay1, ax2, ay2, record, tol, startIndex);
}

bool SegIntersectsPolyline(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                           bool record, double tol, long startPart, long startVertex) {
    return segIntersectsSegments(layer, feature, ax1, ay1, ax2, ay2, record, tol, startPart, startVertex,
                                 false);
}

bool SegIntersectsPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                          bool record, double tol, long startPart, long startVertex) {
    // One end clearly inside and the other clearly outside: the outline is crossed.
    const MaskPixel first = ReadSpatialMask(layer, feature, ax1, ay1);
    if (first != MaskPixel::Exact) {
        const MaskPixel second = ReadSpatialMask(layer, feature, ax2, ay2);
        if (second != MaskPixel::Exact && second != first) return true;
    }
    return segIntersectsSegments(layer, feature, ax1, ay1, ax2, ay2, record, tol, startPart, startVertex,
                                 true);
}

bool SegCrossesPolyline(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                        long startPart, long startVertex) {
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f) return false;
    return scanSegments(*f, startPart, startVertex, false,
                        [&](long, long, const ShpPoint& a, const ShpPoint& b) {
                            return rangesOverlap(ax1, ay1, ax2, ay2, a, b, 0) &&
                                   SegmentsCross(a.X, a.Y, b.X, b.Y, ax1, ay1, ax2, ay2);
                        });
}

bool SegCrossesPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, double tol,
                       long startPart, long startVertex) {
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f) return false;
    return scanSegments(
        *f, startPart, startVertex, true, [&](long, long, const ShpPoint& a, const ShpPoint& b) {
            if (!rangesOverlap(ax1, ay1, ax2, ay2, a, b, tol)) return false;
            if (!SegIntersectTol(a.X, a.Y, b.X, b.Y, ax1, ay1, ax2, ay2, true, tol)) return false;
            return view::MapViewState.SnapSource.Kind == 1 && view::MapViewState.SnapTarget.Kind == 1;
        });
}

bool SegCrossesMultipointSegs(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                              long startIndex) {
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) < 1) return false;
    const PartPoints pts = partPoints(*f, 0);
    for (long i = std::max(0L, startIndex); i < pts.count; ++i) {
        const ShpPoint& a = pts[i];
        const ShpPoint& b = pts[i + 1 < pts.count ? i + 1 : 0];
        if (rangesOverlap(ax1, ay1, ax2, ay2, a, b, 0) &&
            SegmentsCross(a.X, a.Y, b.X, b.Y, ax1, ay1, ax2, ay2))
            return true;
    }
    return false;
}

namespace {

// The ends' parities over all edges and whether an edge meets A; onEdge(kind) sees the source kind
// of every intersection met and returns True to stop the scan.
struct SegmentWalk {
    bool in1 = false, in2 = false, stopped = false;
};

template <class OnHit>
SegmentWalk walkEdges(const ShpFeature& f, double ax1, double ay1, double ax2, double ay2, bool record,
                      double tol, OnHit onHit) {
    SegmentWalk walk;
    walk.stopped = scanSegments(f, 0, 0, true, [&](long, long, const ShpPoint& a, const ShpPoint& b) {
        if (rangesOverlap(ax1, ay1, ax2, ay2, a, b, tol) &&
            SegIntersectTol(a.X, a.Y, b.X, b.Y, ax1, ay1, ax2, ay2, record, tol) && onHit())
            return true;
        if (RayCrossesEdge(ax1, ay1, a.X, a.Y, b.X, b.Y)) walk.in1 = !walk.in1;
        if (RayCrossesEdge(ax2, ay2, a.X, a.Y, b.X, b.Y)) walk.in2 = !walk.in2;
        return false;
    });
    return walk;
}

} // namespace

bool SegInPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                  double tol) {
    // Both ends green proves nothing here: the segment may leave a concave polygon between them.
    const MaskPixel first = ReadSpatialMask(layer, feature, ax1, ay1);
    if (first == MaskPixel::White) return false;
    if (first == MaskPixel::Green && ReadSpatialMask(layer, feature, ax2, ay2) == MaskPixel::White)
        return false;
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) == 0) return false;
    const SegmentWalk walk = walkEdges(*f, ax1, ay1, ax2, ay2, record, tol, [] { return true; });
    return !walk.stopped && walk.in1 && walk.in2;
}

namespace {

// A segment whose ends are inside or on the polygon but which meets the outline between them: it is
// cut where an edge crosses it or a vertex of the outline lies on it, and every piece between two
// cuts lies wholly on one side, so the middle of each piece says whether the segment leaves.
bool piecesStayInOrOn(const ShpFeature& f, double ax1, double ay1, double ax2, double ay2, double tol) {
    const double dx = ax2 - ax1, dy = ay2 - ay1, length2 = dx * dx + dy * dy;
    if (length2 == 0) return true;
    std::vector<double> cuts{0, 1};
    const auto cutAt = [&](double x, double y) {
        const double t = ((x - ax1) * dx + (y - ay1) * dy) / length2;
        if (t > 0 && t < 1) cuts.push_back(t);
    };
    scanSegments(f, 0, 0, true, [&](long, long, const ShpPoint& a, const ShpPoint& b) {
        if (!rangesOverlap(ax1, ay1, ax2, ay2, a, b, tol)) return false;
        if (IsBetweenTol(a.X, ax1, ax2, tol) && IsBetweenTol(a.Y, ay1, ay2, tol) &&
            PointNearSegment(a.X, a.Y, ax1, ay1, ax2, ay2, tol))
            cutAt(a.X, a.Y);
        const int s1 = orientationSign(ax1, ay1, ax2, ay2, a.X, a.Y);
        const int s2 = orientationSign(ax1, ay1, ax2, ay2, b.X, b.Y);
        if (s1 * s2 < 0 &&
            orientationSign(a.X, a.Y, b.X, b.Y, ax1, ay1) * orientationSign(a.X, a.Y, b.X, b.Y, ax2, ay2) <
                0) {
            const MapPoint p = segmentCrossingPoint(a.X, a.Y, b.X, b.Y, ax1, ay1, ax2, ay2);
            cutAt(p.X, p.Y);
        }
        return false;
    });
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t k = 1; k < cuts.size(); ++k) {
        if (cuts[k] == cuts[k - 1]) continue;
        const double t = (cuts[k - 1] + cuts[k]) / 2;
        if (locatePoint(f, ax1 + t * dx, ay1 + t * dy, tol) == Where::Outside) return false;
    }
    return true;
}

} // namespace

bool SegInOrOnPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, double tol) {
    // An edge can meet A's line up to tol beyond its own end, and that point may lie tol from an end
    // of A: an end is "on" up to (1 + sqrt 2) tol from the outline. A white pixel decides only when
    // the mask's band reaches that far.
    const SpatialMaskState* m = CurrentSpatialMask;
    const bool whiteDecides = m && (1 + std::sqrt(2.0)) * tol < m->whiteDistance;
    const MaskPixel first = ReadSpatialMask(layer, feature, ax1, ay1);
    if (first == MaskPixel::White && whiteDecides) return false;
    // Both ends green proves nothing: the segment may leave a concave polygon between them.
    if (first == MaskPixel::Green && whiteDecides &&
        ReadSpatialMask(layer, feature, ax2, ay2) == MaskPixel::White)
        return false;
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) == 0) return false;
    // A zero-length segment (a ring's closing edge) is its one point.
    if (ax1 == ax2 && ay1 == ay2) return locatePoint(*f, ax1, ay1, tol) != Where::Outside;
    bool on1 = false, on2 = false, metBetween = false;
    const SegmentWalk walk = walkEdges(*f, ax1, ay1, ax2, ay2, true, tol, [&] {
        const int kind = view::MapViewState.SnapSource.Kind;
        if (kind == 2)
            on1 = true;
        else if (kind == 4)
            on2 = true;
        else
            metBetween = true;
        return false;
    });
    // An edge along A reports one contact only, so an end lying on that edge, and on no other,
    // is found on the outline here.
    const bool met = on1 || on2 || metBetween;
    if (met && !on1 && !walk.in1) on1 = locatePoint(*f, ax1, ay1, tol) == Where::OnEdge;
    if (met && !on2 && !walk.in2) on2 = locatePoint(*f, ax2, ay2, tol) == Where::OnEdge;
    // At tolerance 0 a contact at an end proves only that an edge passes within a rounding step of
    // it (the crossing point rounds onto the end): the end itself must lie inside or exactly on.
    if (tol <= 0) {
        if (on1 && !walk.in1) on1 = locatePoint(*f, ax1, ay1, tol) != Where::Outside;
        if (on2 && !walk.in2) on2 = locatePoint(*f, ax2, ay2, tol) != Where::Outside;
    }
    if (!(on1 || walk.in1) || !(on2 || walk.in2)) return false;
    // The outline met between the ends: the segment is inside or on only if it never leaves.
    return !metBetween || piecesStayInOrOn(*f, ax1, ay1, ax2, ay2, tol);
}

bool SegPartlyInPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                        double tol) {
    const MaskPixel first = ReadSpatialMask(layer, feature, ax1, ay1);
    if (first == MaskPixel::Green) return true;
    if (first == MaskPixel::White && ReadSpatialMask(layer, feature, ax2, ay2) == MaskPixel::Green)
        return true;
    const ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || partCount(*f) == 0) return false;
    const SegmentWalk walk = walkEdges(*f, ax1, ay1, ax2, ay2, record, tol, [] { return true; });
    return walk.stopped || (walk.in1 && walk.in2);
}

} // namespace analysis
