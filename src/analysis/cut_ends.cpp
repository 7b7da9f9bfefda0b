#include "analysis/cut_ends.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_set>

namespace analysis {

namespace {

using Edge = std::array<double, 4>;

struct EdgeHash {
    std::size_t operator()(const Edge& e) const {
        std::size_t h = 0;
        for (double v : e)
            h = h * 1000003u ^ std::hash<double>{}(v);
        return h;
    }
};

// An edge either way round as one key.
Edge edgeKey(const model::ShpPoint& a, const model::ShpPoint& b) {
    if (std::tie(a.X, a.Y) < std::tie(b.X, b.Y)) return {a.X, a.Y, b.X, b.Y};
    return {b.X, b.Y, a.X, a.Y};
}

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
    const double cross = dx * (v.Y - before.Y) - dy * (v.X - before.X);
    return std::fabs(cross) <= 2 * grid * std::sqrt(length2);
}

bool DropCutEnds(RingPoints& ring, const std::set<PointKey>& ends, double grid) {
    const bool closed = ring.size() > 1 && ring.front() == ring.back();
    if (closed) ring.pop_back();
    bool dropped = false;
    for (bool again = true; again && ring.size() > 3;) {
        again = false;
        for (std::size_t k = 0; k < ring.size() && ring.size() > 3; ++k) {
            const model::ShpPoint& v = ring[k];
            if (!ends.count({v.X, v.Y})) continue;
            const model::ShpPoint& before = ring[k == 0 ? ring.size() - 1 : k - 1];
            const model::ShpPoint& after = ring[k + 1 == ring.size() ? 0 : k + 1];
            if (!LiesOnEdgeWithinRounding(before, v, after, grid)) continue;
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
            dropped = again = true;
        }
    }
    if (closed) ring.push_back(ring.front());
    return dropped;
}

std::set<PointKey> RemovedBorderEnds(const std::vector<PolygonRings>& polygons,
                                     const std::vector<PolygonRings>& merged) {
    std::unordered_set<Edge, EdgeHash> kept;
    forEachEdge(merged,
                [&kept](const model::ShpPoint& a, const model::ShpPoint& b) { kept.insert(edgeKey(a, b)); });
    std::set<PointKey> ends;
    forEachEdge(polygons, [&](const model::ShpPoint& a, const model::ShpPoint& b) {
        if (kept.count(edgeKey(a, b))) return;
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
