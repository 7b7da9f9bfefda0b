/*
 * Sorts a polygon feature's rings into outer rings and their holes from geometry alone. The sign
 * of a ring's shoelace sum gives its direction, and an even-odd test on sample vertices tells
 * whether one ring lies in another. The grouping combines both, and the hole queries read its
 * result, except the placement query, which counts containing rings and ignores direction. Nothing
 * here changes the feature or keeps state between calls.
 */
#include "analysis/polygon_rings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace analysis {

namespace {

// The stored count is capped by the vector's real size, so a count that is too large or negative
// cannot index past the points.
std::size_t liveCount(const model::ShpPart& part) {
    return part.NumPoints > 0
               ? std::min<std::size_t>(static_cast<std::size_t>(part.NumPoints), part.Points.size())
               : 0;
}

// A hole lies inside an outer ring when a vertex of it that is off the outer's edges is inside; the
// first two distinct tests decide (a hole may touch its outer ring at a vertex).
bool ringInside(const model::ShpPart& hole, const model::ShpPart& outer) {
    const std::size_t n = liveCount(hole);
    if (n == 0) return false;
    // For 12 vertices these are 0, 6 and 4; two of three must be inside, so one vertex touching
    // the outer ring is outvoted.
    const std::size_t probes[] = {0, n / 2, n / 3};
    int inside = 0;
    for (std::size_t k : probes)
        inside += PointInRing(outer, hole.Points[k].X, hole.Points[k].Y) ? 1 : 0;
    return inside >= 2;
}

} // namespace

double PointsSignedArea2(const model::ShpPoint* points, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const model::ShpPoint& a = points[i];
        const model::ShpPoint& b = points[i + 1 == n ? 0 : i + 1];
        // The counterclockwise square (0,0), (1,0), (1,1), (0,1) adds 0 + 0 + 2 + 0 = 2, twice its
        // area; run clockwise it gives -2.
        sum += (a.X - b.X) * (a.Y + b.Y);
    }
    return sum;
}

double RingSignedArea2(const model::ShpPart& part) {
    const std::size_t n = liveCount(part);
    return n == 0 ? 0 : PointsSignedArea2(part.Points.data(), n);
}

bool PointInRing(const model::ShpPart& part, double x, double y) {
    const std::size_t n = liveCount(part);
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const model::ShpPoint& a = part.Points[i];
        const model::ShpPoint& b = part.Points[j];
        // Counts edges crossed to the right of the point. The strict comparison on both ends skips
        // horizontal edges, so the division never meets zero, and counts a vertex exactly at
        // height y consistently for its two edges.
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    return inside;
}

std::vector<std::vector<long>> PolygonPartGroups(const model::ShpFeature& feature) {
    const long parts = std::min<long>(feature.NumParts, static_cast<long>(feature.Parts.size()));
    std::vector<double> area(static_cast<std::size_t>(parts));
    for (long p = 0; p < parts; ++p)
        area[static_cast<std::size_t>(p)] = RingSignedArea2(feature.Parts[static_cast<std::size_t>(p)]);
    // owner[p]: the outer ring a hole belongs to; p itself for outer rings and lone rings.
    std::vector<long> owner(static_cast<std::size_t>(parts));
    for (long p = 0; p < parts; ++p) {
        owner[static_cast<std::size_t>(p)] = p;
        if (area[static_cast<std::size_t>(p)] <= 0) continue; // clockwise, degenerate or emptied
        double best = 0;
        for (long q = 0; q < parts; ++q) {
            const double a = -area[static_cast<std::size_t>(q)];
            // Only clockwise rings, whose negated area is positive, can own a hole. With
            // containing rings of 200 and 50, the 50 wins in either order; on equal areas the
            // earlier part stays.
            if (q == p || a <= 0 || (best > 0 && a >= best)) continue;
            if (!ringInside(feature.Parts[static_cast<std::size_t>(p)],
                            feature.Parts[static_cast<std::size_t>(q)]))
                continue;
            best = a;
            owner[static_cast<std::size_t>(p)] = q;
        }
    }
    std::vector<std::vector<long>> groups;
    std::vector<long> groupOf(static_cast<std::size_t>(parts), -1);
    for (long p = 0; p < parts; ++p) {
        const long o = owner[static_cast<std::size_t>(p)];
        if (o == p) {
            groupOf[static_cast<std::size_t>(p)] = static_cast<long>(groups.size());
            groups.push_back({p});
        }
    }
    // A second pass, because a hole may precede its outer ring in part order. An owner is
    // clockwise and so owns itself, which means its group already exists.
    for (long p = 0; p < parts; ++p) {
        const long o = owner[static_cast<std::size_t>(p)];
        if (o != p) groups[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(o)])].push_back(p);
    }
    return groups;
}

bool IsHolePart(const model::ShpFeature& feature, long part) {
    if (part < 0 || part >= static_cast<long>(feature.Parts.size()) ||
        RingSignedArea2(feature.Parts[static_cast<std::size_t>(part)]) <= 0)
        return false;
    // Starts at 1 because member 0 of a group is its outer ring.
    for (const std::vector<long>& g : PolygonPartGroups(feature))
        for (std::size_t k = 1; k < g.size(); ++k)
            if (g[k] == part) return true;
    return false;
}

bool RingPlacedAsHole(const model::ShpFeature& feature, long part) {
    const long parts = std::min<long>(feature.NumParts, static_cast<long>(feature.Parts.size()));
    if (part < 0 || part >= parts) return false;
    const model::ShpPart& ring = feature.Parts[static_cast<std::size_t>(part)];
    bool hole = false;
    for (long q = 0; q < parts; ++q)
        if (q != part && liveCount(feature.Parts[static_cast<std::size_t>(q)]) >= 3 &&
            ringInside(ring, feature.Parts[static_cast<std::size_t>(q)]))
            hole = !hole;
    return hole;
}

bool FeatureHasHoles(const model::ShpFeature& feature) {
    for (const std::vector<long>& g : PolygonPartGroups(feature))
        if (g.size() > 1) return true;
    return false;
}

} // namespace analysis
