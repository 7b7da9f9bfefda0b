#pragma once
// The TIN layer builder: a height layer becomes a new PolygonZ shapefile of its surface's triangles.
// Feature k is triangle k, one ring of the corners a, b, c, a in the order the triangulation made
// them, in map units with the heights as Z; row k - 1 of its table holds "ID" (k) and "AverageZ"
// (the mean corner height). The file is written and released, not added to the map.
//
// BuildTinSurfaceLayer is the driver frame the other surface operations follow: busy marks, the
// progress budget, the three surface stages with their abort tests, the writing loop with the stop
// test after each yield, the stop notice, the save, and a report and release reached in every case.
#include "terrain/surface_state.h"

#include <string>

namespace terrain {

// Creates the empty TIN files at path (.shp): the outcome is in ShpIOError and DbfError, both 0 on
// success. The shapefile of a loaded layer is refused (both set) and left alone.
void MakeTinShapeFile(const std::string& path);
// Builds the TIN of heightLayer into the files MakeTinShapeFile made at path. criteria: 1 all,
// 2 selected, 3 unselected features; heightField: a field number, 0 for the shape's own Z; method:
// 1 Delaunay, 2 matrix, 3 the layer's own triangles. The outcome is the report line of form.
void BuildTinSurfaceLayer(long heightLayer, long criteria, long heightField, const std::string& path,
                          int method, SurfaceForm& form);
// Appends triangle t to the output slot as its next feature and table row.
void WriteTinTriangle(long outLayer, long t);
// Logs the stop notice naming the layer and answers true when SurfaceStop is set.
bool CheckTinStop(long heightLayer);

} // namespace terrain
