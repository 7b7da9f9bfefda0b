#pragma once
// The shapefile layout shared by the reader and the writer.
//
// Both files start with the same 100-byte header: file code (9994), five reserved Longs and the
// file length in 16-bit words, all big-endian; then, little-endian, the version (1000), the shape
// type, the box Xmin, Ymin, Xmax, Ymax and the Z and M ranges as Doubles. The .shx then holds one
// 8-byte entry per record (offset and content length in 16-bit words, big-endian); the .shp holds
// the records, each an 8-byte header (record number and content length, big-endian) followed by
// the little-endian content, which starts with the record's shape type.
//
// Record content after the shape type (P parts, N points; box = four Doubles):
//   Null 0           nothing
//   Point 1          X, Y                     PointZ 11: X, Y, Z, M     PointM 21: X, Y, M
//   PolyLine 3, Polygon 5, image footprints 99, mask layouts 100:
//                    box, P, N, P part starts, N points
//   PolyLineZ 13, PolygonZ 15: as PolyLine, then the Z section, then the M section
//   PolyLineM 23, PolygonM 25: as PolyLine, then the M section
//   MultiPatch 31:   box, P, N, P part starts, P part types, N points, Z section, M section
//   MultiPoint 8:    box, N, N points         18: then Z and M sections   28: then M section
// A Z or M section is its range (min, max) followed by N values. The M section is optional in the
// published format: the reader takes it only when the record's content length includes it; the
// writer always writes it.
#include "model/binary_io.h"
#include "model/shape_types.h"

#include <cstdint>

namespace model {

inline constexpr std::int32_t ShapeFileCode = 9994;
inline constexpr std::int32_t ShapeFileVersion = 1000;
inline constexpr std::uint64_t ShapeHeaderBytes = 100;
// The file length of a header-only file, in 16-bit words.
inline constexpr std::int32_t ShapeHeaderWords = 50;

// The M value of a vertex that has none: the format stores "no data" as any value below -1e38.
inline constexpr double NoMeasure = -1e39;

// True for the codes that have a record layout above (0 included).
bool IsKnownShapeType(long t);
// Multi-part layouts: 3, 5, 13, 15, 23, 25, 31, 99, 100.
bool IsMultiPartShapeType(long t);

// Content length in 16-bit words of a record of type t with p parts and n points, M section
// included; 2 (the shape type alone) for type 0 and codes without a layout.
std::int64_t ShapeContentWords(long t, std::int64_t p, std::int64_t n);

// Reads the 100 header bytes at the reader's position (big-endian fields swapped to native order).
void ReadShapeFileHeader(BinaryReader& in, ShpFileHeader& h);
// Writes the header at the writer's position.
void WriteShapeFileHeader(BinaryWriter& out, const ShpFileHeader& h);

} // namespace model
