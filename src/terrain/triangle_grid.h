#pragma once
// A grid index over the triangles of the surface for the triangle that holds a point: each cell
// lists, in triangle order, the triangles whose box meets it, and a point is tested against its
// cell's list only. The answer is FindTriangleAt's (triangle_measures.h): the first triangle in
// list order that holds the point (box test with its border, then the side test), 0 when none.
#include <cstdint>
#include <vector>

namespace terrain {

class TriangleGrid {
public:
    // Indexes SurfaceTriangles as they stand; build again after they change.
    void build();
    long find(double x, double y) const;

private:
    long cellColumn(double x) const;
    long cellRow(double y) const;

    double minX_ = 0, minY_ = 0, cellW_ = 1, cellH_ = 1;
    long columns_ = 0, rows_ = 0;
    // Cell c's triangles are Triangles[Start[c] .. Start[c + 1]).
    std::vector<std::uint32_t> start_;
    std::vector<std::int32_t> triangles_;
};

} // namespace terrain
