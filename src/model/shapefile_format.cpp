/*
 * Holds the shapefile layout rules: which type codes are accepted, which have a part list, how
 * long a record's content is, and the field order of the file header.
 */
#include "model/shapefile_format.h"

namespace model {

bool IsKnownShapeType(long t) {
    return IsFamilyShapeType(t) || t == ShapeTypeCode::Null || t == ShapeTypeCode::MultiPatch ||
           t == ShapeTypeCode::RasterImage || t == ShapeTypeCode::MaskLayer;
}

bool IsMultiPartShapeType(long t) {
    return IsPolyLineShapeType(t) || IsPolygonShapeType(t) || t == ShapeTypeCode::MultiPatch ||
           t == ShapeTypeCode::RasterImage || t == ShapeTypeCode::MaskLayer;
}

// Lengths are in 16-bit words, with p parts and n vertices. A polygon of 1 part and 5 vertices
// takes 22 + 2 + 40 = 64 words, or 128 bytes; the same with Z and M takes 38 + 2 + 80 = 120. The
// 64-bit arithmetic keeps large counts from wrapping.
std::int64_t ShapeContentWords(long t, std::int64_t p, std::int64_t n) {
    switch (t) {
    case 1:
        return 10;
    case 11:
        return 18;
    case 21:
        return 14;
    case 3:
    case 5:
    case 99:
    case 100:
        return 22 + 2 * p + 8 * n;
    case 13:
    case 15:
        return 38 + 2 * p + 16 * n;
    case 23:
    case 25:
        return 30 + 2 * p + 12 * n;
    case 8:
        return 20 + 8 * n;
    case 18:
        return 36 + 16 * n;
    case 28:
        return 28 + 12 * n;
    case 31:
        return 38 + 4 * p + 16 * n;
    // A null record holds only its 4-byte type; unknown codes get the same length.
    default:
        return 2;
    }
}

// The calls follow the file's byte order field by field: the first seven integers are big-endian,
// the rest is not. 28 + 8 + 64 bytes make up the 100-byte header.
void ReadShapeFileHeader(BinaryReader& in, ShpFileHeader& h) {
    h.FileCode = in.i32be();
    for (auto& r : h.Reserved)
        r = in.i32be();
    h.FileLength = in.i32be();
    h.Version = in.i32();
    h.ShapeType = in.i32();
    h.Xmin = in.f64();
    h.Ymin = in.f64();
    h.Xmax = in.f64();
    h.Ymax = in.f64();
    h.Zmin = in.f64();
    h.Zmax = in.f64();
    h.Mmin = in.f64();
    h.Mmax = in.f64();
}

// Must mirror ReadShapeFileHeader exactly. FileLength is written as it stands in h, so it has to
// be set before the call.
void WriteShapeFileHeader(BinaryWriter& out, const ShpFileHeader& h) {
    out.i32be(h.FileCode);
    for (auto r : h.Reserved)
        out.i32be(r);
    out.i32be(h.FileLength);
    out.i32(h.Version);
    out.i32(h.ShapeType);
    out.f64(h.Xmin);
    out.f64(h.Ymin);
    out.f64(h.Xmax);
    out.f64(h.Ymax);
    out.f64(h.Zmin);
    out.f64(h.Zmax);
    out.f64(h.Mmin);
    out.f64(h.Mmax);
}

} // namespace model
