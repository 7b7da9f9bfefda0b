#pragma once
// Elevation tiles to point layers. Two tile formats are read:
//  - ".hgt" tiles: no header, a square grid of n x n big-endian signed 16-bit heights, rows north to
//    south, samples west to east, the first sample on the tile's north-west corner and the last on
//    its south-east corner. The south-west corner comes from the file name (N32E035: 35E 32N;
//    a first letter other than N means south, a fourth other than E means west).
//  - GeoTIFF height images (".tif"), through the TIFF reader: the tie point is taken as the
//    north-west corner of a one-degree tile; every image row is one grid row.
// Every sample (or each one inside a lon/lat clip window) becomes a Point feature whose table row
// holds "ID", "LON_X", "LAT_Y" and "Z_MTR". The shapefile set is written beside the tile under its
// base name, built in a temporary layer slot and released at the end; it is not added to the map.
//
// Positions advance by adding the step once per sample and once per row, so the coordinates carry
// the rounding of that repeated addition; the clip test allows for that rounding, so that a sample
// lying on the clip window's border is kept. No sample value is special: voids (-32768) are
// written as heights.
#include "model/layer_table.h"
#include "model/progress_panel.h"

#include <string>

namespace terrain {

// Kind of the last tile opened or read: 1 ".hgt", 2 ".tif", 0 none.
inline int DemKind = 0;
// The temporary slot of the running conversion (model::NoFreeTempLayer while none runs); the tile
// window stops it.
inline long DemLayer = model::NoFreeTempLayer;
// True while a tile is open for a conversion.
inline bool DemFileOpen = false;
// Samples of a ".hgt" tile taken so far, and points written so far.
inline long DemSampleCount = 0;
inline long DemPointTotal = 0;

// The window's boxes as texts, read and filled by ReadDemFileInfo.
struct DemFileInfoBoxes {
    std::string Lon, Lat, Interval, Points;
    std::string ClipLeft, ClipTop, ClipRight, ClipBottom;
    std::string ClipCount;
};

// Closes any open tile and resets the module state (tests call it in SetUp).
void ClearDemModule();

// Grid points of a clip window for a spacing in arc seconds:
// Int(((right - left) / step + 1) * ((top - bottom) / step + 1)) with step = interval / 3600 degrees.
// 0 for an interval of 0 and for a count beyond the range of a 32-bit Long.
long DemPointCount(double interval, double left, double top, double right, double bottom);

// Reads a tile's header into the boxes: the corner, the samples per row, the spacing in arc
// seconds, the default clip window (each clip box only when it is empty) and the clip count.
// A missing or empty file changes nothing; another extension reads nothing and keeps DemKind.
void ReadDemFileInfo(const std::string& path, DemFileInfoBoxes& boxes);

// Opens the tile for a conversion into layer slot 'layer' (DemKind, DemFileOpen).
void OpenDemFile(long layer, const std::string& path);
// Creates the empty point shapefile set of the tile's base name; model::ShpIOError and
// model::DbfError tell the outcome.
void MakeDemShapeFile(long layer, const std::string& path);
// Appends one point with its table row.
void AddDemPoint(long layer, double x, double y, double z);
// The conversion. lon, lat: the tile's south-west corner (degrees); interval: the spacing (arc
// seconds); points: the samples per row of a ".hgt" tile; clip 1: keep only the window left, top,
// right, bottom (degrees, bounds inclusive). Drives the window's progress (nullptr: none). Failures
// are logged (" *** Can not open DEM File <path> *** ", " *** Can not Make Shape File <shp> *** ");
// a stop request on DemLayer saves the points written so far.
void ConvertDemToPointShape(const std::string& path, double lon, double lat, double interval, double points,
                            int clip, double left, double top, double right, double bottom,
                            model::ProgressPanel* window);
// Releases the slot and closes the tile when one is open.
void CloseDemFile(long layer);

} // namespace terrain
