#pragma once
// The point set of a surface operation: the vertices of the chosen features of a height layer,
// scaled, with their heights, brought into the order the triangulation method needs, repeats
// dropped. Every surface driver runs, clearing SurfaceAbort first and stopping when a stage sets it:
// LoadSurfacePoints, PrepareSurfacePoints, BuildTinByMethod (triangulation.h).
//
// Sort modes are the method numbers: 1 (Delaunay) rising distance from SortOrigin, 2 (matrix) rows
// by falling Y with X rising in each row, 3 (the layer's own triangles) input order. In mode 3, and
// in mode 2 when the points arrive row by row from the top and left to right, the points are stored
// directly, unsorted and with repeats.
#include "terrain/surface_state.h"

namespace terrain {

// The largest scaled coordinate a surface point may have: the point grids of the triangulation
// count cells in whole numbers, which larger spans would overflow.
inline constexpr double SurfaceCoordinateLimit = 1e15;
// A scaled point with finite coordinates within the limit and a finite height.
bool IsUsableSurfacePoint(double x, double y, double z);

// 100000000 when the layer's extent lies within X -360..360 and Y -180..180 (bounds inclusive), else 1.
void SetSurfaceScale(long layer);
// The height of one vertex: the number in field of the feature's table row, or (field 0) the
// vertex's Z in a Z layer and 0 otherwise. A text that is no number gives fallback.
double GetPointHeight(long layer, long feature, long part, long vertex, long field, double fallback = 0);
// Extends SortOrigin and the height range by one scaled point and keeps the row-order check.
void UpdateSurfaceExtent(bool& first, double x, double y, double z);
void PrepareSortList(int mode, SurfaceForm& form);
// Files one scaled point: into the sorter, or straight into SurfacePoints (see above).
void AddSortPoint(int mode, double x, double y, double z, SurfaceForm& form);
// Loads the points of the layer's features chosen by criteria (1 all, 2 selected, 3 not selected;
// deleted ones never); heightField 0 takes the shape's own Z. A layer that is not loaded leaves the
// state as it is. A point that is not usable (above) is refused with a log line: SurfaceAbort and
// SurfaceAbortText are set and no point is loaded. The layer is busy with "Loading Points Information" while
// this runs.
void LoadSurfacePoints(long layer, int mode, long heightField, int criteria, SurfaceForm& form);
// False when point i repeats an earlier point: one at exactly the same distance from SortOrigin and
// closer than 0.005.
bool IsDistinctPoint(long i);
void SwapSurfacePoints(long a, long b);
// Stable sort of points first..last by X.
void SortPointsByX(long first, long last);
// Reads the sorted points back into SurfacePoints and drops repeats; a stop keeps the points
// accepted so far.
void PrepareSurfacePoints(long layer, int mode, SurfaceForm& form);

} // namespace terrain
