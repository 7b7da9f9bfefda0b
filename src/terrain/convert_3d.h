#pragma once
// The 2D-to-3D conversion: the chosen features of a source layer are copied into a new shapefile of
// the matching Z type, every vertex with the height of the surface of a height layer under it (0
// where no triangle covers it) and M 0; the table has the source's fields, and row k - 1 the values
// of the k-th converted feature's row. The file is written and released, not added to the map.
#include "terrain/surface_state.h"

#include <string>

namespace terrain {

// The output type of a source type: below 10 gains Z (t + 10), the M types above 20 become Z types
// (t - 10), Z types stay.
long ShapeType3D(long sourceType);
// The sources that rule describes: points, lines, polygons and multipoints of every kind. A
// MultiPatch, an image layer or a mask layout has no Z type of that form.
bool CanConvertTo3D(long sourceType);

// Creates the empty output for sourceLayer at path: the Z type, a table with every field of the
// source's and no rows. ShpIOError and DbfError tell the outcome; a source that cannot be converted
// sets both.
void Make3DShapeFile(long sourceLayer, const std::string& path);
// Builds the surface of heightLayer (its features chosen by heightCriteria, heights from
// heightField, triangulated by method) and converts the features of sourceLayer chosen by
// sourceCriteria into the files Make3DShapeFile made at path. The outcome is the report line of form.
void Convert2DTo3D(long heightLayer, long heightCriteria, long heightField, long sourceLayer,
                   long sourceCriteria, const std::string& path, int method, SurfaceForm& form);
// The conversion loop into the output slot; yields after every vertex and ends on a stop.
void ConvertLayerTo3D(long sourceLayer, long criteria, long outLayer, SurfaceForm& form);
// Logs the stop notice naming the layer and answers true when SurfaceStop is set.
bool Check2DTo3DStop(long sourceLayer);

} // namespace terrain
