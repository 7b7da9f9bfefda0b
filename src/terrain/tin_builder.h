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

#include <functional>
#include <string>

namespace terrain {

// The output creation every surface builder shares: a free temporary slot busy with busyName, the
// empty shapefile of shapeType at path and its table made by makeTable (slot, path), both closed
// and the slot released. The outcome is in ShpIOError and DbfError, both 0 on success. The files of
// a loaded layer are refused (both set) and left alone.
void MakeSurfaceShapeFile(const std::string& path, const std::string& busyName, long shapeType,
                          const std::function<void(long slot, const std::string& path)>& makeTable);

// What a surface builder puts into the driver frame.
struct SurfaceDriverSteps {
    // The output slot's busy mark and the first status text.
    std::string FunctionName;
    double ProgressMax = 0;
    // The report line: the count, this text, the output layer's name.
    std::string ReportText;
    // The builder's own work on the output slot once the surface is built (or emptied by a stop),
    // its stop notice included; false when nothing is to be saved.
    std::function<bool(long slot)> Work;
};

// The run of a surface builder: the output slot opened on the files at path and busy, the progress
// budget, the three surface stages on heightLayer with their abort tests, the builder's work, the
// save, and the report and release reached in every case (also after an error, with the count
// saved so far). A run stopped by the user keeps what was made before the stop.
void SurfaceDriverFrame(long heightLayer, long criteria, long heightField, const std::string& path,
                        int method, SurfaceForm& form, const SurfaceDriverSteps& steps);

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
