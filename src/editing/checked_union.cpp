#include "editing/checked_union.h"

#include "analysis/polygon_rings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace editing {

namespace {

// Twice the area of a ring, either orientation.
double ringArea2(const analysis::RingPoints& ring) {
    return std::fabs(analysis::PointsSignedArea2(ring.data(), ring.size()));
}

// Drops the rings of no area (below a millionth of a millionth of the whole): a hole or an outline
// left where the pieces' edges differ by rounding encloses nothing, and stored it makes the polygon
// invalid (a ring of no area has no orientation to tell a hole from an outline).
void dropRingsWithoutArea(std::vector<analysis::PolygonRings>& polygons) {
    double total = 0;
    for (const analysis::PolygonRings& p : polygons)
        if (!p.empty()) total += ringArea2(p[0]);
    const double least = 1e-12 * total;
    std::erase_if(polygons,
                  [least](const analysis::PolygonRings& p) { return p.empty() || ringArea2(p[0]) <= least; });
    for (analysis::PolygonRings& p : polygons)
        p.erase(
            std::remove_if(p.begin() + 1, p.end(),
                           [least](const analysis::RingPoints& hole) { return ringArea2(hole) <= least; }),
            p.end());
}

// A vertex of merged takes the coordinates of an input vertex within two cells of grid of it (the
// nearest), so that the careful union holds the data's own vertices.
void restoreInputVertices(const std::vector<analysis::PolygonRings>& polygons,
                          std::vector<analysis::PolygonRings>& merged, double grid) {
    using Cell = std::pair<long long, long long>;
    const double cell = 4 * grid;
    const auto cellOf = [cell](double v) { return static_cast<long long>(std::floor(v / cell)); };
    std::map<Cell, std::vector<model::ShpPoint>> inputs;
    for (const analysis::PolygonRings& polygon : polygons)
        for (const analysis::RingPoints& ring : polygon)
            for (const model::ShpPoint& p : ring)
                inputs[{cellOf(p.X), cellOf(p.Y)}].push_back(p);
    for (analysis::PolygonRings& polygon : merged)
        for (analysis::RingPoints& ring : polygon)
            for (model::ShpPoint& p : ring) {
                const model::ShpPoint* best = nullptr;
                double bestDistance = 2 * grid;
                const long long cx = cellOf(p.X), cy = cellOf(p.Y);
                for (long long i = cx - 1; i <= cx + 1; ++i)
                    for (long long j = cy - 1; j <= cy + 1; ++j) {
                        const auto found = inputs.find({i, j});
                        if (found == inputs.end()) continue;
                        for (const model::ShpPoint& q : found->second) {
                            const double d = std::max(std::fabs(q.X - p.X), std::fabs(q.Y - p.Y));
                            if (d <= bestDistance) bestDistance = d, best = &q;
                        }
                    }
                if (best) p = *best;
            }
}

// The ring passes within two cells of grid of a vertex it passed before, other than its neighbours
// along it and its closing copy: it goes out and comes back (a slit of no width). The vertices are
// taken in order of X, so each is compared only with those whose X lies that near.
bool ringComesBack(const analysis::RingPoints& ring, double grid) {
    std::size_t n = ring.size();
    if (n > 1 && ring.front() == ring.back()) --n;
    std::vector<std::size_t> byX(n);
    for (std::size_t k = 0; k < n; ++k)
        byX[k] = k;
    std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return ring[a].X < ring[b].X; });
    const double near = 2 * grid;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n && ring[byX[j]].X - ring[byX[i]].X <= near; ++j) {
            const std::size_t a = std::min(byX[i], byX[j]), b = std::max(byX[i], byX[j]);
            if (b - a == 1 || (a == 0 && b == n - 1)) continue;
            if (std::fabs(ring[a].Y - ring[b].Y) <= near) return true;
        }
    return false;
}

// Twice the area a polygon covers: its outline's less its holes'.
double polygonArea2(const analysis::PolygonRings& polygon) {
    double area = polygon.empty() ? 0 : ringArea2(polygon[0]);
    for (std::size_t k = 1; k < polygon.size(); ++k)
        area -= ringArea2(polygon[k]);
    return area;
}

double totalArea2(const std::vector<analysis::PolygonRings>& polygons) {
    double sum = 0;
    for (const analysis::PolygonRings& p : polygons)
        sum += polygonArea2(p);
    return sum;
}

} // namespace

// The grid of rounding of all the polygons: the coarsest of theirs (that of the largest coordinate).
double RoundingOf(const std::vector<analysis::PolygonRings>& polygons) {
    double grid = 0;
    for (const analysis::PolygonRings& p : polygons)
        grid = std::max(grid, analysis::RoundingGrid(p));
    return grid;
}

// The union of polygons as few polygons as it can be: the exact union, and where pieces whose shared
// edges differ by rounding (a vertex one holds that its neighbour lacks, a hair off the neighbour's
// edge) stay apart in it, the union on a grid of rounding, which moves no vertex further than that.
// False when GEOS refuses both.
bool UnionAsFewAsItCan(const std::vector<analysis::PolygonRings>& polygons,
                       std::vector<analysis::PolygonRings>& merged) {
    merged.clear();
    bool byCoverage = false;
    const bool exact = analysis::UnionPolygons(polygons, merged, &byCoverage);
    if (exact) dropRingsWithoutArea(merged);
    if (exact && merged.size() == 1) return true;
    const double grid = RoundingOf(polygons);
    // Snapping to the grid moves a point by about a cell: polygons of the exact union that stay
    // farther apart than a few cells (the islands of a county) cannot join on it.
    if (exact && !merged.empty() && !analysis::AnyTwoPolygonsWithin(merged, 8 * grid)) return true;
    // What the coverage union joined holds the input's own vertices: the grid needs only the borders
    // it left (where one piece holds a vertex its neighbour lacks).
    const std::vector<analysis::PolygonRings>& left = byCoverage && !merged.empty() ? merged : polygons;
    std::vector<analysis::PolygonRings> onGrid;
    if (analysis::UnionPolygonsOnGrid(left, grid, onGrid)) {
        dropRingsWithoutArea(onGrid);
        if (!onGrid.empty() && analysis::PolygonsValid(onGrid) &&
            (!exact || merged.empty() || onGrid.size() < merged.size()))
            merged = std::move(onGrid);
    }
    return !merged.empty();
}

bool CarefulUnion(const std::vector<analysis::PolygonRings>& polygons,
                  std::vector<analysis::PolygonRings>& merged) {
    const double grid = RoundingOf(polygons);
    if (!analysis::UnionPolygonsOnGrid(polygons, grid, merged)) return false;
    restoreInputVertices(polygons, merged, grid);
    dropRingsWithoutArea(merged);
    return !merged.empty();
}

std::string UnionFault(const std::vector<analysis::PolygonRings>& polygons,
                       const std::vector<analysis::PolygonRings>& merged) {
    if (merged.empty() || !analysis::PolygonsValid(merged)) return "their union is not a valid outline";
    const double grid = RoundingOf(polygons);
    for (const analysis::PolygonRings& polygon : merged)
        for (const analysis::RingPoints& ring : polygon)
            if (ringComesBack(ring, grid)) return "their union keeps a border as a slit of no width";
    // Pieces that tile (the common case) cover exactly their sum; only a union short of it is asked
    // whether a piece sticks out of it, each piece on its own (pieces that overlap make no valid
    // collection to ask about at once).
    if (totalArea2(merged) < totalArea2(polygons) * (1 - 1e-12))
        for (const analysis::PolygonRings& piece : polygons)
            if (!analysis::PolygonsWithin({piece}, merged, 4 * grid))
                return "their union does not cover every piece";
    return "";
}

} // namespace editing
