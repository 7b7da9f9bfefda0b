/*
 * Sorts triangle numbers into the cells of a regular grid so that a point lookup scans one short
 * list. The lists of all cells lie end to end in one array, with an offset array marking where
 * each begins. Only numbers are stored: find reads the corners from SurfaceState at the time of
 * the query, so the index and the lists there must belong together. The two cell functions serve
 * both building and finding, and a change to one use must hold for the other.
 */
#include "terrain/triangle_grid.h"

#include "terrain/surface_state.h"
#include "terrain/triangle_measures.h"

#include <algorithm>
#include <cmath>

namespace terrain {

namespace {

struct Box {
    double x0, y0, x1, y1;
};

// Triangle numbers count from 1, and the box is in scaled units like the points.
Box boxOf(long t) {
    const SurfaceTriangle& tri = SurfaceState.SurfaceTriangles[static_cast<std::size_t>(t)];
    const auto& p = SurfaceState.SurfacePoints;
    const SurfacePoint &a = p[static_cast<std::size_t>(tri.A)], &b = p[static_cast<std::size_t>(tri.B)],
                       &c = p[static_cast<std::size_t>(tri.C)];
    return {std::min({a.X, b.X, c.X}), std::min({a.Y, b.Y, c.Y}), std::max({a.X, b.X, c.X}),
            std::max({a.Y, b.Y, c.Y})};
}

} // namespace

// A point on the far border would fall one past the last column: with minX_ 0, cells 10 wide and 4
// columns, x = 40 gives 4 and is clamped to 3. Clamping before the cast also keeps far-off values
// within the range of long. At least one column must exist.
long TriangleGrid::cellColumn(double x) const {
    const double c = std::floor((x - minX_) / cellW_);
    return static_cast<long>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
}

long TriangleGrid::cellRow(double y) const {
    const double r = std::floor((y - minY_) / cellH_);
    return static_cast<long>(std::clamp(r, 0.0, static_cast<double>(rows_ - 1)));
}

void TriangleGrid::build() {
    const long n = SurfaceState.SurfaceTriangleCount;
    start_.clear();
    triangles_.clear();
    columns_ = rows_ = 0;
    // Leaving columns_ at 0 is what makes find answer 0 for an empty surface.
    if (n < 1) return;
    Box all = boxOf(1);
    for (long t = 2; t <= n; ++t) {
        const Box b = boxOf(t);
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
               std::max(all.y1, b.y1)};
    }
    // About one cell per triangle.
    const double w = std::max(all.x1 - all.x0, 1e-12), h = std::max(all.y1 - all.y0, 1e-12);
    // For 100 triangles over 200 by 50 units the side is sqrt(10000 / 100) = 10, giving 20 columns
    // and 5 rows. The limit of 4096 holds down the count for long, thin extents.
    const double side = std::sqrt(w * h / static_cast<double>(n));
    columns_ = std::clamp(static_cast<long>(std::ceil(w / side)), 1L, 4096L);
    rows_ = std::clamp(static_cast<long>(std::ceil(h / side)), 1L, 4096L);
    minX_ = all.x0;
    minY_ = all.y0;
    cellW_ = w / static_cast<double>(columns_);
    cellH_ = h / static_cast<double>(rows_);

    // Two passes: count per cell, then fill in triangle order.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    // Visits each cell the box touches, so one triangle can be listed in several cells. Both
    // passes must use it alike, or the fill would overrun the counted space.
    auto eachCell = [this](const Box& b, auto visit) {
        const long c0 = cellColumn(b.x0), c1 = cellColumn(b.x1), r0 = cellRow(b.y0), r1 = cellRow(b.y1);
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c)
                visit(static_cast<std::size_t>(r * columns_ + c));
    };
    for (long t = 1; t <= n; ++t)
        eachCell(boxOf(t), [&](std::size_t cell) { ++counts[cell + 1]; });
    // Counts sit one place higher than their cell, so the running sum gives the starts directly:
    // cells holding 2, 0 and 3 triangles yield 0, 2, 2, 5.
    start_.assign(counts.size(), 0);
    for (std::size_t k = 1; k < counts.size(); ++k)
        start_[k] = start_[k - 1] + counts[k];
    triangles_.resize(start_.back());
    // A moving write position per cell, leaving start_ intact. Triangles come in rising number, so
    // each list is ordered and find meets the lowest number first.
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    for (long t = 1; t <= n; ++t)
        eachCell(boxOf(t),
                 [&](std::size_t cell) { triangles_[fill[cell]++] = static_cast<std::int32_t>(t); });
}

long TriangleGrid::find(double x, double y) const {
    if (columns_ == 0) return 0;
    // A point is looked up in the cell its coordinates fall in, by the same arithmetic that placed
    // the boxes, so a triangle whose box holds the point (border included) is in that cell's list.
    const std::size_t cell = static_cast<std::size_t>(cellRow(y) * columns_ + cellColumn(x));
    const SurfacePoint q{x, y, 0};
    const auto& p = SurfaceState.SurfacePoints;
    for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        const SurfaceTriangle& tri = SurfaceState.SurfaceTriangles[static_cast<std::size_t>(triangles_[k])];
        const SurfacePoint &a = p[static_cast<std::size_t>(tri.A)], &b = p[static_cast<std::size_t>(tri.B)],
                           &c = p[static_cast<std::size_t>(tri.C)];
        // Strict comparisons let a point on the box border through. This test also rejects points
        // outside the grid, which the clamping has put into a border cell.
        if ((x < a.X && x < b.X && x < c.X) || (x > a.X && x > b.X && x > c.X)) continue;
        if ((y < a.Y && y < b.Y && y < c.Y) || (y > a.Y && y > b.Y && y > c.Y)) continue;
        if (PointInTriangle(q, a, b, c)) return triangles_[k];
    }
    return 0;
}

} // namespace terrain
