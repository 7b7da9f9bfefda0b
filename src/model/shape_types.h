#pragma once
// The in-memory geometry of a vector layer: features, parts and vertices, and the headers of the
// shapefile pair as they are held in a layer's shape state.
//
// Numbering: features 1..FeatureCount (slot 0 of the feature array is reserved: the image footprint
// of an image layer, nothing in other layers); parts from 0; vertices from 0 within their part.
// A deleted feature keeps its geometry and has ShapeType 0; a deleted part keeps its Points and has
// NumPoints 0.
#include "model/vertex_array.h"
#include "model/vertex_pool.h"

#include <array>
#include <cstdint>
#include <vector>

namespace model {

// The published shapefile type codes plus the system's own 99 (image footprints) and 100 (mask
// layouts). 0 is also the type of a deleted feature.
namespace ShapeTypeCode {
inline constexpr long Null = 0;
inline constexpr long Point = 1;
inline constexpr long PolyLine = 3;
inline constexpr long Polygon = 5;
inline constexpr long MultiPoint = 8;
inline constexpr long PointZ = 11;
inline constexpr long PolyLineZ = 13;
inline constexpr long PolygonZ = 15;
inline constexpr long MultiPointZ = 18;
inline constexpr long PointM = 21;
inline constexpr long PolyLineM = 23;
inline constexpr long PolygonM = 25;
inline constexpr long MultiPointM = 28;
inline constexpr long MultiPatch = 31;
inline constexpr long RasterImage = 99;
inline constexpr long MaskLayer = 100;
} // namespace ShapeTypeCode

// Families of the codes, as the store treats them.
inline bool IsPointShapeType(long t) {
    return t == 1 || t == 11 || t == 21;
}
inline bool IsMultiPointShapeType(long t) {
    return t == 8 || t == 18 || t == 28;
}
inline bool IsPolyLineShapeType(long t) {
    return t == 3 || t == 13 || t == 23;
}
inline bool IsPolygonShapeType(long t) {
    return t == 5 || t == 15 || t == 25;
}
// The twelve codes of the four families above (plain, Z and M); not null, MultiPatch, images, masks.
inline bool IsFamilyShapeType(long t) {
    return IsPointShapeType(t) || IsPolyLineShapeType(t) || IsPolygonShapeType(t) || IsMultiPointShapeType(t);
}
// Types whose parts carry a Z array (and an M array).
inline bool HasZValues(long t) {
    return t == 11 || t == 13 || t == 15 || t == 18 || t == 31;
}
// Types whose parts carry an M array (the Z types included).
inline bool HasMValues(long t) {
    return HasZValues(t) || t == 21 || t == 23 || t == 25 || t == 28;
}

// One vertex, in map units. Z and M live in the part's own arrays at the same index.
struct ShpPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const ShpPoint&) const = default;
};

// PartFlag of a polygon ring read without its closing vertex: it is written back as it was read
// (a ring made or closed here is written closed).
inline constexpr std::int32_t RingStoredOpen = 1;

// A part's vertices, and its Z or M values (see vertex_array.h).
using PointArray = PartArray<ShpPoint, array_storage::SizeBeside<ShpPoint>>;
using ValueArray = PartArray<double, array_storage::SizeInHead<double>>;

// One part of a feature. Counts are 32-bit, as in the file: a part read or saved has at most
// 2^31 - 1 vertices.
struct ShpPart {
    // After any edit of a live part, Points.size() == NumPoints.
    PointArray Points;
    // Index of the part's first vertex in the record's vertex list, as read from the file; the edit
    // operations do not maintain it (a new part has 0).
    std::int32_t Start = 0;
    // Live vertices; 0 marks a deleted part (which keeps its Points).
    std::int32_t NumPoints = 0;
    // -1: the part was empty in the file; for MultiPatch the part type from the file;
    // RingStoredOpen: a polygon ring the file holds without its first vertex repeated at its end;
    // 0 otherwise.
    std::int32_t PartFlag = 0;
    // Parallel to Points for the Z types (Z) and the Z and M types (M); otherwise absent or one zero.
    ValueArray Z;
    ValueArray M;
};
static_assert(sizeof(ShpPart) == 40, "a layer holds a part per ring: keep it small");

// The deletion byte a feature's table row is saved with.
enum class RowDeletion : std::uint8_t {
    Live,    // " ": a feature made or undeleted here
    Deleted, // "*": deleted here
    AsRead,  // the byte the row holds, as another program left it
};

// One feature. The box and ranges cover the live vertices only.
struct ShpFeature {
    long ShapeType = 0; // ShapeTypeCode; 0 = deleted feature or null record
    double Xmin = 0;
    double Ymin = 0;
    double Xmax = 0;
    double Ymax = 0;
    long NumPoints = 0; // sum of the live parts' NumPoints
    long NumParts = 0;
    double Zmin = 0;
    double Zmax = 0;
    double Mmin = 0;
    double Mmax = 0;
    bool LabelValid = false; // the label point has been computed
    double LabelX = 0;
    double LabelY = 0;
    double LabelAngle = 0; // degrees, polylines and mask layouts
    // What the deletion byte of the feature's row is saved as: a feature read from a file keeps the
    // byte its row has (AsRead: another program's null record, or a row another program marked
    // deleted, stays as it was); only a delete or undelete here sets it. New features are Live.
    RowDeletion Row = RowDeletion::Live;
    // The record could not be read from its file (cut short, or counts that do not fit its bytes):
    // kept as a feature without shape (type 0) whose row stays as it is.
    bool Unread = false;
    // A Z record the file holds without its optional M block: it is written back without one, so a
    // save leaves a Z-only layer Z-only.
    bool MeasuresAbsent = false;
    // The shape type of a record whose row another program marked deleted: the feature is held as a
    // deleted one here (ShapeType 0, Row AsRead) and its shape is written back as the file held it.
    std::uint8_t HiddenType = 0;
    std::vector<ShpPart, vertex_pool::Allocator<ShpPart>> Parts;
    // The values of the parts' slices as read (empty once nothing was read, and in a copy).
    VertexBlock Block;
};

// The 100-byte header of a .shp or .shx file, held with native byte order. Its box is the layer
// extent (kept rounded to single precision by the extent routines).
struct ShpFileHeader {
    std::int32_t FileCode = 0; // 9994 in a valid file
    std::array<std::int32_t, 5> Reserved{};
    std::int32_t FileLength = 0; // whole file in 16-bit words, header included
    std::int32_t Version = 0;    // 1000
    std::int32_t ShapeType = 0;
    double Xmin = 0;
    double Ymin = 0;
    double Xmax = 0;
    double Ymax = 0;
    double Zmin = 0;
    double Zmax = 0;
    double Mmin = 0;
    double Mmax = 0;
};

// The 8-byte header in front of every .shp record.
struct ShpRecordHeader {
    std::int32_t RecordNumber = 0;
    std::int32_t ContentLength = 0; // 16-bit words after the header
};

// One 8-byte entry of the .shx index.
struct ShxIndexEntry {
    std::int32_t Offset = 0;        // 16-bit words from the start of the .shp
    std::int32_t ContentLength = 0; // 16-bit words
};

} // namespace model
