#pragma once
// The contour layer builder: the contour lines of a height layer's surface into a new PolyLineZ
// shapefile, one feature per chained line, levels in rising order; every vertex at Z = its level
// with M 0; row k - 1 of the table holds "ID" (k) and "CONTOUR" (the level). The file is written
// and released, not added to the map.
//
// Levels are single-precision numbers, as the interval and base are given: the first is the highest
// level of the lattice base + j * interval not above the lowest height, each next one the previous
// plus the interval rounded to single precision again (the rounding accumulates), up to the highest
// height.
#include "terrain/surface_state.h"

#include <string>
#include <vector>

namespace terrain {

// The levels of a run over heights minZ..maxZ: interval is taken as its absolute value, 0 as 1. The
// list ends where adding the interval no longer raises a level (an interval too small for the
// heights' magnitude in single precision), which would otherwise repeat that level for ever.
std::vector<float> ContourLevels(double minZ, double maxZ, float interval, float base);

// Creates the empty contour files at path (.shp); the outcome is in ShpIOError and DbfError.
void MakeContourShapeFile(const std::string& path);
// Builds the contours of heightLayer into the files MakeContourShapeFile made at path; criteria,
// heightField and method as for BuildTinSurfaceLayer. The outcome is the report line of form.
void BuildContours(long heightLayer, long criteria, long heightField, float interval, float base,
                   const std::string& path, int method, SurfaceForm& form);
// Logs the stop notice naming the layer and answers true when SurfaceStop is set.
bool CheckContourStop(long heightLayer);

} // namespace terrain
