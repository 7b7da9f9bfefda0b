#pragma once
// The fixed table layouts of the layers the system makes itself. Each creator takes layer i and the
// path of its shapefile, writes a new table beside it with one row per feature of the layer (the
// feature count of its shape state), and leaves it open for editing; the result is in DbfError.
// In every layout a new row's deletion byte is " " and "ID" holds the feature number 1..count.
#include <string>

namespace model {

// "ID" C 10 (a shape layer found without a table). Refused (DbfError 1, one notice) when a table
// file is there: one that could not be opened is never replaced by an empty one.
void CreateDefaultDbf(long i, const std::string& path);
// "ID" C 10; "LON_X" N 15.9; "LAT_Y" N 15.9; "Z_MTR" N 6 (elevation points).
void CreateHgtPointDbf(long i, const std::string& path);
// "ID" C 10; "AverageZ" N 13.3 (triangles of a surface).
void CreateTinDbf(long i, const std::string& path);
// "ID" C 10; "CONTOUR" N 13.3 (contour lines).
void CreateContourDbf(long i, const std::string& path);
// "ID" C 10; "Layer" C 20; "Entity" C 20; "Text" C 245 (DXF import).
void CreateDxfDbf(long i, const std::string& path);
// "ID" C 10; "SRC_X", "SRC_Y", "DIS_X", "DIS_Y" N 20.13 (control points of an image layer).
void CreateRectifyDbf(long i, const std::string& path);
// The mask layout table (shape type 100): shape kind, visibility, colours, draw styles, font and
// label text of each layout item. Refused like CreateDefaultDbf when a table file is there.
void CreateDrawingDbf(long i, const std::string& path);
// GPS track points: "User" C 30, "GPSDate" N 20.9, "PSW" C 30, "Lon" N 20.9, "Lat" N 20.9,
// "Accuracy" N 2; no "ID", and the two character fields carry the decimal count 9.
void CreateGpsDbf(long i, const std::string& path);

} // namespace model
