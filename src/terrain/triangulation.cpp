#include "terrain/triangulation.h"

#include "analysis/spatial_primitives.h"
#include "model/measures.h"
#include "model/pivot_angle.h"
#include "platform/do_events.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace terrain {

namespace {

constexpr double GridCellTolerance = 0.005;
constexpr double Infinity = std::numeric_limits<double>::infinity();

inline const SurfacePoint& P(long i) {
    return SurfaceState.SurfacePoints[static_cast<std::size_t>(i)];
}

inline double originDistance(long k) {
    return model::Distance2D(SurfaceState.SortOriginX, SurfaceState.SortOriginY, P(k).X, P(k).Y);
}

// 1 when d lies inside the circle through a, b and c, -1 outside, 0 on it within rounding (cocircular
// points block no triangle). The determinant is worked on coordinates relative to d in extended
// precision, against a bound of its rounding error, so that a point is never taken for outside
// by a margin.
int circleSide(const SurfacePoint& a, const SurfacePoint& b, const SurfacePoint& c, const SurfacePoint& d) {
    using L = long double;
    const L adx = L(a.X) - L(d.X), ady = L(a.Y) - L(d.Y);
    const L bdx = L(b.X) - L(d.X), bdy = L(b.Y) - L(d.Y);
    const L cdx = L(c.X) - L(d.X), cdy = L(c.Y) - L(d.Y);
    const L alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
    const L det =
        alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
    const L permanent = alift * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                        blift * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                        clift * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
    const L orient = (L(b.X) - L(a.X)) * (L(c.Y) - L(a.Y)) - (L(b.Y) - L(a.Y)) * (L(c.X) - L(a.X));
    if (orient == 0 || std::fabs(det) <= 1e-16L * permanent) return 0;
    return (det > 0) == (orient > 0) ? 1 : -1;
}

// k lies inside CircumCircle, the circle through a, b and c: the distance to the centre decides
// where it clearly can, the exact side where rounding could.
inline bool insideCircle(long k, long a, long b, long c) {
    const CircumCircleRecord& cc = SurfaceState.CircumCircle;
    const double gap = cc.R2 - model::DistanceSquared2D(P(k).X, P(k).Y, cc.CentreX, cc.CentreY);
    const double doubt = 1e-6 * cc.R2;
    if (gap > doubt) return true;
    if (gap < -doubt) return false;
    return circleSide(P(a), P(b), P(c), P(k)) > 0;
}

inline int sideOf(long k, long a, long b) {
    return analysis::PointSideOfLine(P(k).X, P(k).Y, P(a).X, P(a).Y, P(b).X, P(b).Y);
}

// ---- Indexes of one Delaunay run -----------------------------------------------------------------

// How many triangles use each edge (both corner numbers in one key, the smaller first).
struct EdgeUseMap {
    bool active = false;
    std::unordered_map<std::uint64_t, std::uint8_t> counts;
    static std::uint64_t key(long a, long b) {
        if (a > b) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
    }
};
EdgeUseMap edgeUse;

// The points 1..n bucketed in square cells (scaled units), cell by cell in one array.
struct PointGrid {
    bool active = false;
    double x0 = 0, y0 = 0, cell = 1;
    long nx = 0, ny = 0;
    std::vector<std::uint32_t> first; // nx * ny + 1 offsets into items
    std::vector<std::uint32_t> items;

    long column(double x) const { return static_cast<long>(std::floor((x - x0) / cell)); }
    long row(double y) const { return static_cast<long>(std::floor((y - y0) / cell)); }

    void build(long n) {
        active = n > 0;
        if (!active) return;
        double x1 = P(1).X, y1 = P(1).Y;
        x0 = x1;
        y0 = y1;
        for (long k = 2; k <= n; ++k) {
            x0 = std::min(x0, P(k).X);
            y0 = std::min(y0, P(k).Y);
            x1 = std::max(x1, P(k).X);
            y1 = std::max(y1, P(k).Y);
        }
        const double w = std::max(x1 - x0, 0.0), h = std::max(y1 - y0, 0.0);
        const double side = std::max(w, h);
        cell = std::sqrt(std::max(w * h, side * side / static_cast<double>(n)) / static_cast<double>(n));
        if (!(cell > 0) || !std::isfinite(cell)) cell = std::max(side, 1.0);
        nx = std::min<long>(static_cast<long>(w / cell) + 1, 4 * n + 1);
        ny = std::min<long>(static_cast<long>(h / cell) + 1, 4 * n + 1);
        while (nx * ny > 4 * n + 4) {
            cell *= 1.5;
            nx = static_cast<long>(w / cell) + 1;
            ny = static_cast<long>(h / cell) + 1;
        }
        first.assign(static_cast<std::size_t>(nx * ny + 1), 0);
        std::vector<std::uint32_t> cellOf(static_cast<std::size_t>(n) + 1);
        for (long k = 1; k <= n; ++k) {
            const long c = std::clamp(row(P(k).Y), 0L, ny - 1) * nx + std::clamp(column(P(k).X), 0L, nx - 1);
            cellOf[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(c);
            ++first[static_cast<std::size_t>(c) + 1];
        }
        for (std::size_t c = 1; c < first.size(); ++c)
            first[c] += first[c - 1];
        items.assign(static_cast<std::size_t>(n), 0);
        std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
        for (long k = 1; k <= n; ++k)
            items[fill[cellOf[static_cast<std::size_t>(k)]]++] = static_cast<std::uint32_t>(k);
    }

    template <typename Visit> void visitCell(long cx, long cy, Visit& visit) const {
        if (cx < 0 || cy < 0 || cx >= nx || cy >= ny) return;
        const std::size_t c = static_cast<std::size_t>(cy * nx + cx);
        for (std::uint32_t i = first[c]; i < first[c + 1]; ++i)
            visit(static_cast<long>(items[i]));
    }

    // Every point in the cells that meet the box around (x, y) with half side r.
    template <typename Visit> void visitBox(double x, double y, double r, Visit visit) const {
        const long cx0 = std::max(column(x - r), 0L), cx1 = std::min(column(x + r), nx - 1);
        const long cy0 = std::max(row(y - r), 0L), cy1 = std::min(row(y + r), ny - 1);
        for (long cy = cy0; cy <= cy1; ++cy)
            for (long cx = cx0; cx <= cx1; ++cx)
                visitCell(cx, cy, visit);
    }
};
PointGrid pointGrid;

void stopIndexes() {
    edgeUse.active = false;
    edgeUse.counts.clear();
    pointGrid.active = false;
    pointGrid.first.clear();
    pointGrid.items.clear();
}

void addTriangle(long a, long b, long c) {
    SurfaceStateRecord& s = SurfaceState;
    s.SurfaceTriangleCount += 1;
    if (s.SurfaceTriangleCount >= static_cast<long>(s.SurfaceTriangles.size()))
        s.SurfaceTriangles.resize(static_cast<std::size_t>(s.SurfaceTriangleCount) + 5000);
    s.SurfaceTriangles[static_cast<std::size_t>(s.SurfaceTriangleCount)] = {
        static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), static_cast<std::int32_t>(c)};
    if (edgeUse.active) {
        ++edgeUse.counts[EdgeUseMap::key(a, b)];
        ++edgeUse.counts[EdgeUseMap::key(b, c)];
        ++edgeUse.counts[EdgeUseMap::key(c, a)];
    }
}

void trimTriangles() {
    SurfaceState.SurfaceTriangles.resize(static_cast<std::size_t>(SurfaceState.SurfaceTriangleCount) + 1);
}

// Empties the triangle list (slot 0 stays, unused: triangles count from 1); the number of points.
long clearTriangles() {
    SurfaceState.SurfaceTriangleCount = 0;
    SurfaceState.SurfaceTriangles.assign(1, SurfaceTriangle{});
    return SurfaceState.SurfacePointCount;
}

// ---- The edge search -----------------------------------------------------------------------------

// Tests 1 to 4 of a candidate k across the edge a-b from c.
bool edgeCandidatePasses(long a, long b, long c, long k, long start) {
    if (sideOf(k, a, b) + sideOf(c, a, b) != 0) return false;
    if (!SetCircumCircle(P(a), P(b), P(k))) return false;
    const CircumCircleRecord& cc = SurfaceState.CircumCircle;
    (void)cc;
    const bool cOutside = !insideCircle(c, a, b, k);
    if (!cOutside && !IsRectangleCorner(a, b, c, k)) return false;
    return CircumCircleIsEmpty(start, a, b, k);
}

// The points that can pass the tests across the edge a-b from c, in the scan order (start + 1 .. n,
// then start - 1 .. 1). Circles through a and b are M + t u (M the edge's middle, u the unit normal
// toward the far side, radius² h² + t²); a far point p lies inside the circle of parameter t once t
// passes t_p. A candidate k whose circle held another point fails, so every candidate has t_k <= T =
// min t_p over the far points (up to rounding, which the slack covers), and lies within T + sqrt(T² + h²) of
// M. Circles too small for the search window of CircumCircleIsEmpty (radius below about 0.26) lie within 0.6
// of M and are all taken. False when c lies on the edge's line (the plain scan decides then).
bool edgeCandidates(long a, long b, long c, long start, std::vector<long>& out) {
    out.clear();
    const int sc = sideOf(c, a, b);
    if (sc == 0) return false;
    const int far = -sc;
    const double ax = P(a).X, ay = P(a).Y, bx = P(b).X, by = P(b).Y;
    const double dx = bx - ax, dy = by - ay;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return false;
    const double ux = far > 0 ? dy / len : -dy / len;
    const double uy = far > 0 ? -dx / len : dx / len;
    const double mx = (ax + bx) / 2, my = (ay + by) / 2;
    const double h2 = (len / 2) * (len / 2);
    const double smallReach = len / 2 < 0.3 ? 0.6 : 0.0;

    struct FarPoint {
        long k;
        double t;   // parameter of the circle through a, b and the point
        double rho; // distance from M
        bool onLine;
    };
    std::vector<FarPoint> seen;
    double T = Infinity;
    auto visit = [&](long k) {
        if (k == a || k == b || k == c) return;
        if (sideOf(k, a, b) != far) return;
        const double px = P(k).X - mx, py = P(k).Y - my;
        const double w = px * ux + py * uy;
        const double rho2 = px * px + py * py;
        if (!(w > 0)) {
            seen.push_back({k, -Infinity, std::sqrt(rho2), true});
            return;
        }
        const double t = (rho2 - h2) / (2 * w);
        seen.push_back({k, t, std::sqrt(rho2), false});
        T = std::min(T, t);
    };

    const PointGrid& g = pointGrid;
    const long cx = g.column(mx), cy = g.row(my);
    for (long r = 0;; ++r) {
        if (r == 0) {
            g.visitCell(cx, cy, visit);
        } else {
            for (long x = cx - r; x <= cx + r; ++x) {
                g.visitCell(x, cy - r, visit);
                g.visitCell(x, cy + r, visit);
            }
            for (long y = cy - r + 1; y <= cy + r - 1; ++y) {
                g.visitCell(cx - r, y, visit);
                g.visitCell(cx + r, y, visit);
            }
        }
        const bool allSeen = cx - r <= 0 && cy - r <= 0 && cx + r >= g.nx - 1 && cy + r >= g.ny - 1;
        if (allSeen) break;
        const double reach = std::isfinite(T) ? std::max(len / 2, T + std::sqrt(T * T + h2)) : Infinity;
        const double bound = std::max(reach * (1 + 1e-9) + 1e-9, smallReach);
        if ((r - 1) * g.cell > bound) break;
    }
    const double slack = 1e-7 * (std::abs(T) + len) + 1e-9 * (std::abs(mx) + std::abs(my));
    for (const FarPoint& f : seen)
        if (f.onLine || f.t <= T + slack || f.rho <= smallReach) out.push_back(f.k);
    const long n = SurfaceState.SurfacePointCount;
    auto order = [start, n](long k) { return k > start ? k - start : n + (start - k); };
    std::sort(out.begin(), out.end(), [&](long x, long y) { return order(x) < order(y); });
    return true;
}

void addFoundCorner(long a, long b, long k) {
    addTriangle(a, b, k);
}

void growIndexed(long a, long b, long c, long start) {
    static std::vector<long> candidates;
    if (!edgeCandidates(a, b, c, start, candidates)) {
        // The plain scan decides the rare edge whose opposite corner lies on its line.
        const bool was = SurfaceLiteralScans;
        SurfaceLiteralScans = true;
        GrowTriangleOnEdge(a, b, c);
        SurfaceLiteralScans = was;
        return;
    }
    for (long k : candidates) {
        if (edgeCandidatePasses(a, b, c, k, start)) {
            addFoundCorner(a, b, k);
            return;
        }
        platform::DoEvents();
        if (SurfaceState.SurfaceStop) return;
    }
}

// All points lie on one line through the first two distinct points: no triangle can be made.
bool allCollinear(long n) {
    long second = 0;
    for (long k = 2; k <= n && second == 0; ++k)
        if (P(k).X != P(1).X || P(k).Y != P(1).Y) second = k;
    if (second == 0) return true;
    const long double ax = P(1).X, ay = P(1).Y;
    const long double dx = P(second).X - ax, dy = P(second).Y - ay;
    for (long k = second + 1; k <= n; ++k)
        if (dx * (P(k).Y - ay) - dy * (P(k).X - ax) != 0) return false;
    return true;
}

// ---- The matrix search ---------------------------------------------------------------------------

// Point numbers bucketed by X in steps of the grid tolerance, each bucket in rising number.
struct ColumnBuckets {
    std::unordered_map<std::int64_t, std::vector<long>> buckets;
    static std::int64_t key(double x) { return static_cast<std::int64_t>(std::floor(x / GridCellTolerance)); }
    void build(long n) {
        buckets.clear();
        for (long k = 1; k <= n; ++k)
            buckets[key(P(k).X)].push_back(k);
    }
    // The first j in from..to with IsGridCell(j, i + 1, i, j + 1), 0 when none. Such a j has
    // |Xj - Xi| < 0.005, so it lies in the bucket of Xi or a neighbour.
    long firstCell(long i, long from, long to) const {
        long best = 0;
        for (std::int64_t d = -1; d <= 1; ++d) {
            const auto found = buckets.find(key(P(i).X) + d);
            if (found == buckets.end()) continue;
            const std::vector<long>& v = found->second;
            for (auto it = std::lower_bound(v.begin(), v.end(), from); it != v.end() && *it <= to; ++it) {
                if (best != 0 && *it >= best) break;
                if (IsGridCell(*it, i + 1, i, *it + 1)) {
                    best = *it;
                    break;
                }
            }
        }
        return best;
    }
};

} // namespace

// ---- Measures of the search ------------------------------------------------------------------------

bool TriangleAnglesExceed(const SurfacePoint& A, const SurfacePoint& B, const SurfacePoint& C, double limit) {
    auto corner = [](const SurfacePoint& pivot, const SurfacePoint& u, const SurfacePoint& v) {
        double angle = std::abs(model::AngleAtPivot(pivot.X, pivot.Y, u.X, u.Y, v.X, v.Y));
        if (angle > 180) angle = 360 - angle;
        return angle;
    };
    return corner(A, B, C) > limit && corner(B, C, A) > limit && corner(C, A, B) > limit;
}

bool SetCircumCircle(const SurfacePoint& A, const SurfacePoint& B, const SurfacePoint& C) {
    if (!TriangleAnglesExceed(A, B, C, 0)) return false;
    // Worked relative to A: the squares of large coordinates would cancel away the circle's size.
    const double bx = B.X - A.X, by = B.Y - A.Y, cx = C.X - A.X, cy = C.Y - A.Y;
    const double d = 2 * (bx * cy - by * cx);
    const double sb = bx * bx + by * by, sc = cx * cx + cy * cy;
    const double ux = (cy * sb - by * sc) / d, uy = (bx * sc - cx * sb) / d;
    CircumCircleRecord& cc = SurfaceState.CircumCircle;
    cc.CentreX = A.X + ux;
    cc.CentreY = A.Y + uy;
    cc.R2 = ux * ux + uy * uy;
    cc.R = std::sqrt(cc.R2);
    return true;
}

bool IsRectangleCorner(long a, long b, long c, long d) {
    return model::DistanceSquared2D(P(b).X, P(b).Y, P(d).X, P(d).Y) ==
               model::DistanceSquared2D(P(a).X, P(a).Y, P(c).X, P(c).Y) &&
           model::DistanceSquared2D(P(b).X, P(b).Y, P(c).X, P(c).Y) ==
               model::DistanceSquared2D(P(a).X, P(a).Y, P(d).X, P(d).Y);
}

bool CircumCircleIsEmpty(long start, long a, long b, long c) {
    const SurfaceStateRecord& s = SurfaceState;
    const CircumCircleRecord& cc = s.CircumCircle;
    const long n = s.SurfacePointCount;
    const double dC = model::Distance2D(s.SortOriginX, s.SortOriginY, cc.CentreX, cc.CentreY);
    const double window = 1.1 * cc.R;
    auto blocks = [&](long k) { return insideCircle(k, a, b, c) && !IsRectangleCorner(a, b, c, k); };

    // The points are in rising distance from SortOrigin. When the start point lies inside the
    // window, the scans below stop only beyond points that cannot lie inside, so they test every
    // point: the grid answers the same question by looking at the circle's cells only.
    if (!SurfaceLiteralScans && pointGrid.active && start >= 1 && start <= n &&
        std::abs(originDistance(start) - dC) <= window) {
        bool empty = true;
        const double reach = cc.R2 > 0 ? std::sqrt(cc.R2) * (1 + 1e-6) + 1e-9 : 0.0;
        if (cc.R2 > 0)
            pointGrid.visitBox(cc.CentreX, cc.CentreY, reach, [&](long k) {
                if (empty && k != a && k != b && k != c && blocks(k)) empty = false;
            });
        return empty;
    }

    for (long k = std::max(start, 1L); k <= n; ++k) {
        if (k == a || k == b || k == c) continue;
        const bool inside = insideCircle(k, a, b, c);
        if (inside) {
            if (!IsRectangleCorner(a, b, c, k)) return false;
            continue;
        }
        if (std::abs(originDistance(k) - dC) > window) break;
    }
    if (start < 1) return true;
    for (long k = std::min(start, n); k >= 1; --k) {
        if (k == a || k == b || k == c) continue;
        const bool inside = insideCircle(k, a, b, c);
        if (!inside && std::abs(originDistance(k) - dC) > window) return true;
        if (inside && !IsRectangleCorner(a, b, c, k)) return false;
    }
    return true;
}

bool EdgeHasRoom(long a, long b) {
    if (!SurfaceLiteralScans && edgeUse.active) {
        const auto found = edgeUse.counts.find(EdgeUseMap::key(a, b));
        return found == edgeUse.counts.end() || found->second < 2;
    }
    int count = 0;
    const SurfaceStateRecord& s = SurfaceState;
    for (long t = s.SurfaceTriangleCount; t >= 1; --t) {
        const SurfaceTriangle& tri = s.SurfaceTriangles[static_cast<std::size_t>(t)];
        const bool hasA = tri.A == a || tri.B == a || tri.C == a;
        const bool hasB = tri.A == b || tri.B == b || tri.C == b;
        if (hasA && hasB && ++count >= 2) return false;
    }
    return true;
}

bool IsGridCell(long a, long b, long c, long d) {
    return std::abs(P(a).Y - P(d).Y) < GridCellTolerance && std::abs(P(c).Y - P(b).Y) < GridCellTolerance &&
           std::abs(P(a).X - P(c).X) < GridCellTolerance && std::abs(P(d).X - P(b).X) < GridCellTolerance;
}

// ---- The methods -----------------------------------------------------------------------------------

void FindFirstTriangle() {
    const long n = clearTriangles();
    if (n < 3) return;
    if (!SurfaceLiteralScans && allCollinear(n)) return;
    for (long i = 1; i <= n - 2; ++i)
        for (long j = i + 1; j <= n - 1; ++j)
            for (long k = j + 1; k <= n; ++k)
                if (SetCircumCircle(P(i), P(j), P(k)) && CircumCircleIsEmpty(1, i, j, k)) {
                    addTriangle(i, j, k);
                    trimTriangles();
                    return;
                }
}

void GrowTriangleOnEdge(long a, long b, long c) {
    try {
        if (!EdgeHasRoom(a, b)) return;
        const long start = std::min(a, b);
        if (!SurfaceLiteralScans && pointGrid.active) {
            growIndexed(a, b, c, start);
            return;
        }
        const long n = SurfaceState.SurfacePointCount;
        long found = 0;
        // Upward from start to the last point, then downward from start to the first.
        for (const long step : {1L, -1L})
            for (long k = start; found == 0 && (step > 0 ? k <= n : k >= 1); k += step) {
                if (k == a || k == b || k == c) continue;
                if (edgeCandidatePasses(a, b, c, k, start)) {
                    found = k;
                    break;
                }
                platform::DoEvents();
                if (SurfaceState.SurfaceStop) return;
            }
        if (found != 0) addFoundCorner(a, b, found);
    } catch (...) {
        // A failure inside one edge's growth leaves that edge without a triangle.
    }
}

void BuildTinDelaunay(long /*layer*/, SurfaceForm& form) {
    SurfaceStateRecord& s = SurfaceState;
    struct IndexScope {
        IndexScope() {
            if (SurfaceLiteralScans) return;
            edgeUse.active = true;
            edgeUse.counts.clear();
            pointGrid.build(SurfaceState.SurfacePointCount);
        }
        ~IndexScope() { stopIndexes(); }
    } indexes;
    FindFirstTriangle();
    if (s.SurfaceTriangleCount == 0) return;
    form.setStatus("Building Tin Surface(s)");
    long t = 0;
    do {
        t += 1;
        // Triangle t is read again before each growth: the list may move as it grows.
        auto corner = [&](int which) {
            const SurfaceTriangle& tri = s.SurfaceTriangles[static_cast<std::size_t>(t)];
            return static_cast<long>(which == 0 ? tri.A : which == 1 ? tri.B : tri.C);
        };
        GrowTriangleOnEdge(corner(0), corner(1), corner(2));
        GrowTriangleOnEdge(corner(1), corner(2), corner(0));
        GrowTriangleOnEdge(corner(2), corner(0), corner(1));
        platform::DoEvents();
        if (s.SurfaceStop || s.SurfaceAbort == 1) {
            s.SurfaceAbort = 1;
            ReleaseSurfaceLists();
            return;
        }
        form.advance(1);
    } while (s.SurfaceTriangleCount > t);
    trimTriangles();
}

void BuildTinMatrix(SurfaceForm& form) {
    form.setStatus("Building Tin Surface(s)");
    const long n = clearTriangles();
    if (n < 4) return;
    ColumnBuckets columns;
    if (!SurfaceLiteralScans) columns.build(n);
    for (long i = 1; i <= n - 1; ++i) {
        long found = 0;
        if (SurfaceLiteralScans) {
            for (long j = i + 2; j <= n - 1; ++j)
                if (IsGridCell(j, i + 1, i, j + 1)) {
                    found = j;
                    break;
                }
        } else if (std::abs(P(i).Y - P(i + 1).Y) < GridCellTolerance) {
            // i and i + 1 in different rows make no cell with any j.
            found = columns.firstCell(i, i + 2, n - 1);
        }
        if (found == 0) continue;
        addTriangle(i, i + 1, found);
        addTriangle(i + 1, found, found + 1);
        platform::DoEvents();
        form.advance(2);
    }
    trimTriangles();
}

void UseLayerTriangles(SurfaceForm& form) {
    form.setStatus("Loading Tin Surface(s)");
    const long n = clearTriangles();
    if (n >= 3)
        for (long i = 1; i <= n; i += 4)
            if (i + 2 <= n) {
                addTriangle(i, i + 1, i + 2);
                platform::DoEvents();
                form.advance(2.4);
            }
    trimTriangles();
}

void BuildTinByMethod(long layer, int method, SurfaceForm& form) {
    if (method == MethodDelaunay) BuildTinDelaunay(layer, form);
    if (method == MethodMatrix) BuildTinMatrix(form);
    if (method == MethodLayerTriangles) UseLayerTriangles(form);
}

} // namespace terrain
