#include "analysis/spatial_primitives.h"

#include "analysis/spatial_orientation.h"
#include "model/feature_access.h"
#include "model/measures.h"
#include "model/number_services.h"
#include "view/map_view_state.h"

#include <cmath>

namespace analysis {

using model::Distance2D;
using model::IsBetweenTol;

bool PointNearSegment(double px, double py, double x1, double y1, double x2, double y2, double tol) {
    // At tolerance 0 only exact contact counts: the rounded distance of a point one rounding step off
    // the segment can come out 0.
    if (tol <= 0) return pointOnSegmentExactly(px, py, x1, y1, x2, y2);
    const double d = Distance2D(x1, y1, x2, y2);
    if (d == 0) return Distance2D(px, py, x1, y1) <= tol;
    // u: position of the foot of the perpendicular along the segment (0 at P1, 1 at P2).
    const double u = ((px - x1) * (x2 - x1) + (py - y1) * (y2 - y1)) / (d * d);
    const bool near = u >= 0 && u <= 1
                          ? std::fabs((y1 - py) * (x2 - x1) - (x1 - px) * (y2 - y1)) / d <= tol
                          : model::MinVal(Distance2D(px, py, x1, y1), Distance2D(px, py, x2, y2)) <= tol;
    // A point exactly on the segment is in contact even where the rounded distance says otherwise.
    return near || pointOnSegmentExactly(px, py, x1, y1, x2, y2);
}

namespace {

void recordPointContact(int targetKind, double x, double y) {
    view::PickHit& source = view::MapViewState.SnapSource;
    view::PickHit& target = view::MapViewState.SnapTarget;
    source.Kind = 2;
    target.Kind = static_cast<std::uint8_t>(targetKind);
    target.X = x;
    target.Y = y;
}

} // namespace

namespace {

bool snapByDistance(double px, double py, double x1, double y1, double x2, double y2, bool record,
                    double tol) {
    const double d = Distance2D(x1, y1, x2, y2);
    if (d == 0) {
        const bool hit = Distance2D(px, py, x1, y1) <= tol;
        if (hit && record) recordPointContact(2, x1, y1);
        return hit;
    }
    const double d1 = Distance2D(px, py, x1, y1), d2 = Distance2D(px, py, x2, y2);
    const double u = ((px - x1) * (x2 - x1) + (py - y1) * (y2 - y1)) / (d * d);
    // The nearer end; a tie goes to P1.
    const bool first = d1 <= d2;
    const double dn = first ? d1 : d2;
    const int endKind = first ? 2 : 4;
    const double ex = first ? x1 : x2, ey = first ? y1 : y2;
    if (u >= 0 && u <= 1) {
        const double h = std::fabs((y1 - py) * (x2 - x1) - (x1 - px) * (y2 - y1)) / d;
        if (dn - h <= tol) {
            // The end lies almost as near as the foot: the end alone decides.
            const bool hit = dn <= tol;
            if (hit && record) recordPointContact(endKind, ex, ey);
            return hit;
        }
        const bool hit = h <= tol;
        if (hit && record) recordPointContact(1, x1 + u * (x2 - x1), y1 + u * (y2 - y1));
        return hit;
    }
    const bool hit = dn <= tol;
    if (hit && record) recordPointContact(endKind, ex, ey);
    return hit;
}

} // namespace

bool SnapPointToSegment(double px, double py, double x1, double y1, double x2, double y2, bool record,
                        double tol) {
    // At tolerance 0 the exact test alone decides: a rounded distance of 0 proves no contact.
    if (tol > 0 && snapByDistance(px, py, x1, y1, x2, y2, record, tol)) return true;
    // Rounding can put a point that lies exactly on the segment a little off it; it still touches.
    if (tol < 0 || !pointOnSegmentExactly(px, py, x1, y1, x2, y2)) return false;
    if (record) {
        const int kind = px == x1 && py == y1 ? 2 : (px == x2 && py == y2 ? 4 : 1);
        recordPointContact(kind, px, py);
    }
    return true;
}

bool SnapPointToPartSegment(long layer, long feature, long part, long i, double px, double py, bool record,
                            double tol) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return false;
    model::ShpPart* p = model::CountedPart(*f, part);
    if (!p) return false;
    const long n = static_cast<long>(model::LiveVertexCount(*p));
    if (i < 0 || i >= n) return false;
    long j = i + 1;
    if (j >= n) j = model::IsPolygonShapeType(model::LayerTable[layer].Shape.WorkShapeType) ? 0 : i;
    const model::ShpPoint& a = p->Points[static_cast<std::size_t>(i)];
    const model::ShpPoint& b = p->Points[static_cast<std::size_t>(j)];
    return SnapPointToSegment(px, py, a.X, a.Y, b.X, b.Y, record, tol);
}

int PointSideOfLine(double px, double py, double x1, double y1, double x2, double y2) {
    // a·px + b·py + c with a = y2 - y1, b = -(x2 - x1), c = -a·x1 - b·y1, taken relative to P1 so
    // that large map coordinates do not cancel.
    const double v = (y2 - y1) * (px - x1) - (x2 - x1) * (py - y1);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool RayCrossesEdge(double px, double py, double x1, double y1, double x2, double y2) {
    if (y1 == y2) return false;
    if (y1 > py && y2 > py) return false;
    if (y1 <= py && y2 <= py) return false;
    // The edge meets the ray's height right of the point exactly when the point lies left of the
    // edge taken upward. Decided by the exact orientation sign: the rounded meeting point puts a
    // point one rounding step inside an edge on the wrong side of it.
    return y1 < y2 ? orientationSign(x1, y1, x2, y2, px, py) > 0
                   : orientationSign(x2, y2, x1, y1, px, py) > 0;
}

bool SegmentsCross(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                   double by2) {
    const double dax = ax2 - ax1, day = ay2 - ay1, dbx = bx2 - bx1, dby = by2 - by1;
    const double wx = bx1 - ax1, wy = by1 - ay1;
    const double d = dax * dby - day * dbx;
    if (d == 0) return false;
    // t = tn / d on A, s = sn / d on B; both strictly between 0 and 1, compared without dividing.
    const double tn = wx * dby - wy * dbx;
    const double sn = wx * day - wy * dax;
    if (d > 0) return tn > 0 && tn < d && sn > 0 && sn < d;
    return tn < 0 && tn > d && sn < 0 && sn > d;
}

namespace {

// The coefficients of both lines as a·x + b·y = c, and their determinant.
struct LinePair {
    double a1, b1, c1, a2, b2, c2, det;
};

LinePair linePair(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                  double by2) {
    LinePair l{};
    l.a1 = ay2 - ay1;
    l.b1 = ax1 - ax2;
    l.c1 = l.a1 * ax1 + l.b1 * ay1;
    l.a2 = by2 - by1;
    l.b2 = bx1 - bx2;
    l.c2 = l.a2 * bx1 + l.b2 * by1;
    l.det = l.a1 * l.b2 - l.a2 * l.b1;
    return l;
}

int endKind(double x, double y, double x1, double y1, double x2, double y2, double tol) {
    if (Distance2D(x, y, x1, y1) <= tol) return 2;
    if (Distance2D(x, y, x2, y2) <= tol) return 4;
    return 1;
}

} // namespace

bool SegIntersectTol(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                     double by2, bool record, double tol) {
    // Segments that touch or cross are decided by exact orientation signs first: a shared vertex, a
    // vertex on the other segment and a collinear overlap are contacts whatever the rounding of the
    // lines' meeting point. The tolerance only widens the search beyond real contacts.
    const ExactContact contact = exactSegmentContact(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
    double x = contact.X, y = contact.Y;
    if (!contact.found) {
        if (tol <= 0) return false;
        const LinePair l = linePair(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
        if (l.det == 0) return false;
        x = (l.c1 * l.b2 - l.c2 * l.b1) / l.det;
        y = (l.a1 * l.c2 - l.a2 * l.c1) / l.det;
        if (!IsBetweenTol(x, ax1, ax2, tol) || !IsBetweenTol(y, ay1, ay2, tol) ||
            !IsBetweenTol(x, bx1, bx2, tol) || !IsBetweenTol(y, by1, by2, tol))
            return false;
    }
    if (record) {
        view::PickHit& source = view::MapViewState.SnapSource;
        view::PickHit& target = view::MapViewState.SnapTarget;
        source.Kind = static_cast<std::uint8_t>(endKind(x, y, bx1, by1, bx2, by2, tol));
        target.Kind = static_cast<std::uint8_t>(endKind(x, y, ax1, ay1, ax2, ay2, tol));
        target.X = x;
        target.Y = y;
    }
    return true;
}

MapPoint LineIntersection(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                          double by2) {
    const LinePair l = linePair(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
    if (l.det == 0) return {0, 0};
    return {(l.c1 * l.b2 - l.c2 * l.b1) / l.det, (l.a1 * l.c2 - l.a2 * l.c1) / l.det};
}

} // namespace analysis
