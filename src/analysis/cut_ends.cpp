/*
 * Removes the vertices that a cut left on polygon outlines. RemovedBorderEnds and LoneNewVertices
 * collect candidate points as sets of exact coordinates, the kind of answer an isEnd predicate can
 * look up. DropCutEnds applies such a predicate to one ring, together with the geometric test of
 * LiesOnEdgeWithinRounding. StraightenAtCutEnds runs it over whole polygons and replaces a polygon
 * only after a validity check.
 */
#include "analysis/cut_ends.h"

#include "analysis/segment_key.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_set>

namespace analysis {

namespace {

// The wrap from last to first closes an open ring; in a closed ring that step joins two equal
// points and is skipped, so both forms yield the same edges.
template <class Visit> void forEachEdge(const std::vector<PolygonRings>& polygons, Visit visit) {
    for (const PolygonRings& polygon : polygons)
        for (const RingPoints& ring : polygon)
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const model::ShpPoint& a = ring[k];
                const model::ShpPoint& b = ring[k + 1 < ring.size() ? k + 1 : 0];
                if (!(a == b)) visit(a, b);
            }
}

} // namespace

bool LiesOnEdgeWithinRounding(const model::ShpPoint& before, const model::ShpPoint& v,
                              const model::ShpPoint& after, double grid) {
    const double dx = after.X - before.X, dy = after.Y - before.Y;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0) return false;
    const double along = (v.X - before.X) * dx + (v.Y - before.Y) * dy;
    if (along <= 0 || along >= length2) return false;
    // The cross product is the distance from the line times the edge length, so the limit is
    // scaled by the length too. For an edge from (0, 0) to (10, 0), v = (4, 0.001) and grid 0.001,
    // 0.01 <= 0.02 holds.
    const double cross = dx * (v.Y - before.Y) - dy * (v.X - before.X);
    return std::fabs(cross) <= 2 * grid * std::sqrt(length2);
}

bool DropCutEnds(const RingPoints& ring, const std::function<bool(const model::ShpPoint&)>& isEnd,
                 double grid, RingPoints& out) {
    const bool closed = ring.size() > 1 && ring.front() == ring.back();
    // The repeated closing point is left out, or the first vertex would have its own copy as a
    // neighbour.
    const std::size_t n = ring.size() - (closed ? 1 : 0);
    const auto drops = [&](const RingPoints& r, std::size_t k, std::size_t size) {
        const model::ShpPoint& before = r[k == 0 ? size - 1 : k - 1];
        const model::ShpPoint& after = r[k + 1 == size ? 0 : k + 1];
        return LiesOnEdgeWithinRounding(before, r[k], after, grid) && isEnd(r[k]);
    };
    // Most rings hold no such vertex: they are only read.
    std::size_t first = 0;
    while (first < n && (n <= 3 || !drops(ring, first, n)))
        ++first;
    if (first == n) return false;
    out.assign(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(n));
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
    // Each removal gives the neighbours a new edge to be measured against, and the erase moves an
    // untested vertex into slot k, which ++k then passes over; passes repeat until one removes
    // nothing.
    for (bool again = true; again && out.size() > 3;) {
        again = false;
        for (std::size_t k = 0; k < out.size() && out.size() > 3; ++k)
            if (drops(out, k, out.size())) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
                again = true;
            }
    }
    // The closing point is taken anew because the original first vertex may be gone: A B C D E A
    // without A becomes B C D E B.
    if (closed) out.push_back(out.front());
    return true;
}

void StraightenAtCutEnds(std::vector<PolygonRings>& polygons,
                         const std::function<bool(const model::ShpPoint&)>& isEnd, double grid) {
    for (PolygonRings& polygon : polygons) {
        PolygonRings straight; // made on the first ring that changes
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            RingPoints ring;
            if (!DropCutEnds(polygon[k], isEnd, grid, ring)) continue;
            if (straight.empty()) straight = polygon;
            straight[k] = std::move(ring);
        }
        // Validity is judged for the polygon as a whole, so one bad ring discards the changes to
        // its other rings too.
        if (!straight.empty() && PolygonsValid({straight})) polygon = std::move(straight);
    }
}

std::set<PointKey> RemovedBorderEnds(const std::vector<PolygonRings>& polygons,
                                     const std::vector<PolygonRings>& merged) {
    std::unordered_set<Segment, SegmentHash> kept;
    forEachEdge(merged, [&kept](const model::ShpPoint& a, const model::ShpPoint& b) {
        kept.insert(Segment::Of(a, b));
    });
    std::set<PointKey> ends;
    forEachEdge(polygons, [&](const model::ShpPoint& a, const model::ShpPoint& b) {
        if (kept.count(Segment::Of(a, b))) return;
        ends.insert({a.X, a.Y});
        ends.insert({b.X, b.Y});
    });
    return ends;
}

std::set<PointKey> LoneNewVertices(const PolygonRings& polygon, const std::vector<PolygonRings>& pieces) {
    std::set<PointKey> own;
    for (const RingPoints& ring : polygon)
        for (const model::ShpPoint& v : ring)
            own.insert({v.X, v.Y});
    std::map<PointKey, int> holders;
    for (const PolygonRings& piece : pieces) {
        // A set per piece counts a vertex once even when a closed ring repeats it, so the count is
        // of pieces, not occurrences.
        std::set<PointKey> held;
        for (const RingPoints& ring : piece)
            for (const model::ShpPoint& v : ring)
                if (!own.count({v.X, v.Y})) held.insert({v.X, v.Y});
        for (const PointKey& v : held)
            ++holders[v];
    }
    std::set<PointKey> lone;
    for (const auto& [v, count] : holders)
        if (count == 1) lone.insert(v);
    return lone;
}

} // namespace analysis
