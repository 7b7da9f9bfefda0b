#pragma once
// Measures of the triangles of a surface: mean height, plan and surface area, and the volume between
// a triangle (or its part on one side of a horizontal plane) and that plane; the triangle that holds
// a point and the surface height there. Inputs are scaled points (surface_state.h); areas come out
// in square map units, volumes in square map units times height units. Results of the measuring
// operations are left in SurfaceState.TriangleMeasures.
#include "terrain/surface_state.h"

namespace terrain {

// Mean corner height of triangle i (also left in MeanZ).
double TriangleMeanZ(long i);
void ClearTriangleMeasures();
// Measures of the triangle P0 P1 P2; Volume = (MeanZ - plane) * Area2D * side.
void TriangleAreaStats(const SurfacePoint& p0, const SurfacePoint& p1, const SurfacePoint& p2, double plane,
                       int side);
// Where the segment A-B meets the plane Z = plane (PlaneCrossingFound); B when it does not.
SurfacePoint PlaneCrossingPoint(const SurfacePoint& a, const SurfacePoint& b, double plane);
// Measures of the part of triangle i on the side of the plane (1 above, -1 below; a corner on the
// plane belongs to both sides).
void TrianglePartMeasures(long i, float plane, int side);
// P lies inside the triangle or on its border.
bool PointInTriangle(const SurfacePoint& p, const SurfacePoint& a, const SurfacePoint& b,
                     const SurfacePoint& c);
// The first triangle (in list order) holding the scaled point; 0 when none does.
long FindTriangleAt(double x, double y);
// The height of the plane of triangle i at the scaled point, rounded to three decimals.
double HeightOnTriangle(double x, double y, long i);

} // namespace terrain
