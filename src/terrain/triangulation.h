#pragma once
// Triangulation of the prepared point set (surface_points.h) into SurfaceTriangles.
//
//   method 1, Delaunay: grows outward from one first triangle, edge by edge, breadth first; each edge
//     takes the first point, in the scan order from the smaller corner number forward and then
//     backward, that lies across the edge and whose circle holds no other point (decided exactly up
//     to rounding; points on the circle do not count). The points must be in rising distance from
//     SortOrigin.
//   method 2, matrix: pairs neighbouring points of a regular grid given row by row; each cell is cut
//     along its diagonal from upper right to lower left.
//   method 3: the height layer is already triangles, four loaded points (a closed ring) each.
//
// The searches of method 1 and 2 run indexed (an edge-use map, a grid of the points, a bucket of
// columns) and give exactly the triangles, in the same order and with the same corner order, that
// the plain scans give; SurfaceLiteralScans switches to the plain scans (for comparison).
#include "terrain/surface_state.h"

namespace terrain {

inline constexpr int MethodDelaunay = 1;
inline constexpr int MethodMatrix = 2;
inline constexpr int MethodLayerTriangles = 3;

// True: every search is the plain scan over all points and triangles.
inline bool SurfaceLiteralScans = false;

void BuildTinByMethod(long layer, int method, SurfaceForm& form);
// A stop empties both lists and sets SurfaceAbort.
void BuildTinDelaunay(long layer, SurfaceForm& form);
// Does not read SurfaceStop.
void BuildTinMatrix(SurfaceForm& form);
void UseLayerTriangles(SurfaceForm& form);

void FindFirstTriangle();
void GrowTriangleOnEdge(long a, long b, long c);
// Fewer than two triangles use the edge a-b.
bool EdgeHasRoom(long a, long b);
// Fills CircumCircle; false (CircumCircle unchanged) for a triangle with a zero angle.
bool SetCircumCircle(const SurfacePoint& A, const SurfacePoint& B, const SurfacePoint& C);
// No point other than a, b, c lies inside CircumCircle (searched about start in distance order).
bool CircumCircleIsEmpty(long start, long a, long b, long c);
// a-b is a diagonal and c, d the other corners of a parallelogram (exact comparisons).
bool IsRectangleCorner(long a, long b, long c, long d);
// All three corner angles are strictly greater than limit degrees.
bool TriangleAnglesExceed(const SurfacePoint& A, const SurfacePoint& B, const SurfacePoint& C, double limit);
// a, d and b, c share a row, a, c and d, b a column (within 0.005).
bool IsGridCell(long a, long b, long c, long d);

} // namespace terrain
