/*
 * Measures surface triangles and answers which triangle holds a point and how high the surface is
 * there. Results pass through shared records: each measuring call overwrites TriangleMeasures, so
 * a caller that needs two results must copy the first. A cut triangle is handled by finding where
 * its edges cross the plane and sending the remaining pieces to the measure for whole triangles.
 * For a height at a point, the triangle is found first and its number then passed to
 * HeightOnTriangle, which does not itself check that the point lies inside.
 */
#include "terrain/triangle_measures.h"

#include "analysis/spatial_primitives.h"
#include "model/measures.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace terrain {

namespace {

// The number is used as the index without a range check, so callers must pass a valid one.
inline const SurfacePoint& P(long i) {
    return SurfaceState.SurfacePoints[static_cast<std::size_t>(i)];
}

std::array<long, 3> corners(long i) {
    const SurfaceTriangle& t = SurfaceState.SurfaceTriangles[static_cast<std::size_t>(i)];
    return {t.A, t.B, t.C};
}

double meanOf(double z0, double z1, double z2) {
    const double s = z0 + z1 + z2;
    // Multiplying by a rounded third can differ in the last bit from dividing by 3, so changing
    // the form can change results slightly.
    return s != 0 ? s * (1.0 / 3.0) : s;
}

// Rounded to three decimals as the "0.000" picture writes it (halves away from zero).
double roundThousandths(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

} // namespace

// Only MeanZ is replaced; the areas and the volume in the record stay from the previous
// measurement.
double TriangleMeanZ(long i) {
    const auto [a, b, c] = corners(i);
    SurfaceState.TriangleMeasures.MeanZ = meanOf(P(a).Z, P(b).Z, P(c).Z);
    return SurfaceState.TriangleMeasures.MeanZ;
}

void ClearTriangleMeasures() {
    SurfaceState.TriangleMeasures = TriangleMeasuresRecord{};
}

void TriangleAreaStats(const SurfacePoint& p0, const SurfacePoint& p1, const SurfacePoint& p2, double plane,
                       int side) {
    ClearTriangleMeasures();
    const double s = SurfaceState.SurfaceScale;
    // X and Y return to map units while Z is used as it is. Z is widened to double before
    // subtracting, which avoids rounding in single precision.
    const double ax = p1.X / s - p0.X / s, ay = p1.Y / s - p0.Y / s, az = static_cast<double>(p1.Z) - p0.Z;
    const double bx = p2.X / s - p0.X / s, by = p2.Y / s - p0.Y / s, bz = static_cast<double>(p2.Z) - p0.Z;
    TriangleMeasuresRecord& m = SurfaceState.TriangleMeasures;
    // Half the cross product of two edges; the absolute value makes the corner order irrelevant.
    m.Area2D = std::abs(ax * by - ay * bx) / 2;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    // Half the length of the normal vector. Edges (3, 0, 0) and (0, 4, 3) give the normal (0, -9,
    // 12) of length 15, so the surface area is 7.5 against a plan area of 6.
    m.Area3D = std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
    m.MeanZ = meanOf(p0.Z, p1.Z, p2.Z);
    // Mean height times plan area is exact for a flat triangle. The side makes the part below the
    // plane positive too: mean 8, plane 10, area 6 and side -1 give 12.
    m.Volume = (m.MeanZ - plane) * m.Area2D * side;
}

SurfacePoint PlaneCrossingPoint(const SurfacePoint& a, const SurfacePoint& b, double plane) {
    SurfaceState.PlaneCrossingFound = false;
    SurfacePoint result = b;
    // A level segment has no single crossing, so b comes back with the flag false even when the
    // segment lies in the plane.
    const double d = static_cast<double>(a.Z) - b.Z;
    if (d != 0) {
        // The parameter runs from b (0) to a (1): heights 10 at a and 20 at b with the plane at 14
        // give 0.6, a point 60% of the way toward a.
        const double t = (plane - b.Z) / d;
        if (t >= 0 && t <= 1) {
            SurfaceState.PlaneCrossingFound = true;
            result.X = b.X + (a.X - b.X) * t;
            result.Y = b.Y + (a.Y - b.Y) * t;
            result.Z = static_cast<float>(plane);
        }
    }
    return result;
}

void TrianglePartMeasures(long i, float plane, int side) {
    ClearTriangleMeasures();
    const auto [ia, ib, ic] = corners(i);
    const SurfacePoint a = P(ia), b = P(ib), c = P(ic);
    auto kept = [&](const SurfacePoint& p) { return (static_cast<double>(p.Z) - plane) * side >= 0; };
    // One bit per kept corner: a is 1, b is 2, c is 4. One kept corner leaves a smaller triangle,
    // two leave a four-sided piece. Heights 12, 8 and 5 with the plane at 10 give mask 1 for side
    // 1 and mask 6 for side -1.
    const int mask = (kept(a) ? 1 : 0) + (kept(b) ? 2 : 0) + (kept(c) ? 4 : 0);
    // Used only between a kept and a dropped corner, so the heights differ and the edge does meet
    // the plane.
    auto X = [plane](const SurfacePoint& u, const SurfacePoint& v) {
        return PlaneCrossingPoint(u, v, plane);
    };
    auto two = [&](const SurfacePoint& p0, const SurfacePoint& p1, const SurfacePoint& p2,
                   const SurfacePoint& q0, const SurfacePoint& q1, const SurfacePoint& q2) {
        TriangleAreaStats(p0, p1, p2, plane, side);
        // Copied by value because the next call clears the shared record.
        const TriangleMeasuresRecord first = SurfaceState.TriangleMeasures;
        TriangleAreaStats(q0, q1, q2, plane, side);
        TriangleMeasuresRecord& m = SurfaceState.TriangleMeasures;
        m.Area2D += first.Area2D;
        m.Area3D += first.Area3D;
        m.Volume += first.Volume;
        // The plain mean of the two parts, not weighted by their areas.
        m.MeanZ = (first.MeanZ + m.MeanZ) / 2;
    };
    switch (mask) {
    case 7:
        TriangleAreaStats(a, b, c, plane, side);
        break;
    case 1:
        TriangleAreaStats(a, X(a, b), X(a, c), plane, side);
        break;
    case 2:
        TriangleAreaStats(X(b, a), b, X(b, c), plane, side);
        break;
    case 4:
        TriangleAreaStats(X(c, a), X(c, b), c, plane, side);
        break;
    case 6: {
        // The piece has the corners xab, b, c, xac and is split along the diagonal from xab to c.
        // Cases 5 and 3 do the same with b and c as the dropped corner.
        const SurfacePoint xab = X(a, b), xac = X(a, c);
        two(xab, b, c, xab, xac, c);
        break;
    }
    case 5: {
        const SurfacePoint xba = X(b, a), xbc = X(b, c);
        two(xba, a, c, xba, xbc, c);
        break;
    }
    case 3: {
        const SurfacePoint xca = X(c, a), xcb = X(c, b);
        two(xca, a, b, xca, xcb, b);
        break;
    }
    default:
        // No corner is kept, so the record stays at the zeros set at the start.
        break;
    }
}

// The point is outside only when it lies left of one edge and right of another, so either corner
// order works and a side of 0 counts as inside. Corners on one line give 0 for every point of that
// line; the box tests in the callers limit this to the triangle's own extent.
bool PointInTriangle(const SurfacePoint& p, const SurfacePoint& a, const SurfacePoint& b,
                     const SurfacePoint& c) {
    const int s1 = analysis::PointSideOfLine(p.X, p.Y, a.X, a.Y, b.X, b.Y);
    const int s2 = analysis::PointSideOfLine(p.X, p.Y, b.X, b.Y, c.X, c.Y);
    const int s3 = analysis::PointSideOfLine(p.X, p.Y, c.X, c.Y, a.X, a.Y);
    const bool positive = s1 > 0 || s2 > 0 || s3 > 0;
    const bool negative = s1 < 0 || s2 < 0 || s3 < 0;
    return !(positive && negative);
}

// Scans the whole list with the same tests as TriangleGrid::find; the two must change together to
// keep giving the same answer.
long FindTriangleAt(double x, double y) {
    const SurfacePoint q{x, y, 0};
    for (long t = 1; t <= SurfaceState.SurfaceTriangleCount; ++t) {
        const auto [ia, ib, ic] = corners(t);
        const SurfacePoint &a = P(ia), &b = P(ib), &c = P(ic);
        if ((x < a.X && x < b.X && x < c.X) || (x > a.X && x > b.X && x > c.X)) continue;
        if ((y < a.Y && y < b.Y && y < c.Y) || (y > a.Y && y > b.Y && y > c.Y)) continue;
        if (PointInTriangle(q, a, b, c)) return t;
    }
    return 0;
}

// Cuts the triangle with a horizontal line at y, interpolates the height where it meets the edges,
// then interpolates between two meetings. With corners (0, 0, 0), (10, 0, 10), (0, 10, 20) and the
// point (2, 5), the meetings are (5, 5) at 15 and (0, 5) at 10, and 3/5 of the way between them
// gives 12.
double HeightOnTriangle(double x, double y, long i) {
    const auto [ia, ib, ic] = corners(i);
    const std::array<const SurfacePoint*, 3> p{&P(ia), &P(ib), &P(ic)};
    const double minX = std::min({p[0]->X, p[1]->X, p[2]->X});
    const double maxX = std::max({p[0]->X, p[1]->X, p[2]->X});
    struct Meeting {
        double X, Y, Z;
    };
    std::array<Meeting, 3> found{};
    int count = 0;
    double firstCornerZ = 0;
    // The meeting point is computed, so it may miss the scan line's own Y by a rounding step: an
    // exact box test (tolerance 0) would then find no meeting at all. A tolerance of a few rounding
    // steps of the coordinates keeps every real meeting and adds none.
    const double tol = 1e-9 * (std::abs(y) + std::max(std::abs(minX), std::abs(maxX)) + 1);
    for (int e = 0; e < 3; ++e) {
        const SurfacePoint& s = *p[static_cast<std::size_t>(e)];
        const SurfacePoint& t = *p[static_cast<std::size_t>((e + 1) % 3)];
        if (!analysis::SegIntersectTol(minX, y, maxX, y, s.X, s.Y, t.X, t.Y, true, tol)) continue;
        // The intersection leaves its point in SnapTarget, which the next call can overwrite, so
        // its values are copied into found within this pass.
        const view::PickHit& hit = view::MapViewState.SnapTarget;
        const double h = model::Distance2D(hit.X, hit.Y, s.X, s.Y);
        const double len = model::Distance2D(s.X, s.Y, t.X, t.Y);
        // A meeting point at the edge's first corner is that corner's height and the computation
        // goes on: a point elsewhere on a scan line through a corner still gets the plane's height.
        const double z =
            len > 0 ? s.Z + (h / len) * (static_cast<double>(t.Z) - s.Z) : static_cast<double>(s.Z);
        if (count == 0) firstCornerZ = s.Z;
        found[static_cast<std::size_t>(count++)] = {hit.X, hit.Y, z};
    }
    // Stays 0 when the scan line meets no edge.
    double height = 0;
    if (count >= 2) {
        // A scan line through a corner meets both of its edges there; the far end is the first
        // meeting point that differs from H0.
        const double same = 1e-9 * (std::abs(found[0].X) + std::abs(found[0].Y) + 1);
        // The search ends at the last meeting even if all coincide, so the index stays valid.
        int far = 1;
        while (far < count - 1 &&
               model::Distance2D(found[static_cast<std::size_t>(far)].X,
                                 found[static_cast<std::size_t>(far)].Y, found[0].X, found[0].Y) <= same)
            ++far;
        const Meeting& h1 = found[static_cast<std::size_t>(far)];
        const double d = model::Distance2D(x, y, found[0].X, found[0].Y);
        const double len = model::Distance2D(found[0].X, found[0].Y, h1.X, h1.Y);
        // The first meeting's height serves when the point lies on it or both meetings coincide,
        // which also avoids dividing by zero.
        height = d == 0 || !(len > 0) ? found[0].Z : found[0].Z + (d / len) * (h1.Z - found[0].Z);
    } else if (count == 1) {
        height = firstCornerZ;
    }
    return roundThousandths(height);
}

} // namespace terrain
