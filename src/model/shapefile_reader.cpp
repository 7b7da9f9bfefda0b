#include "model/shapefile_reader.h"

#include "model/extents.h"
#include "model/file_services.h"
#include "model/image_footprint.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace model {

static_assert(sizeof(ShpPoint) == 16, "vertices are read and written as blocks of X, Y pairs");

namespace {

LayerShpState* shapeState(long layer) {
    return IsLayerSlot(layer) ? &LayerTable[layer].Shape : nullptr;
}

// Reads little-endian values from one record's content, held in memory. Callers test has() for a
// whole group before reading it.
class Content {
public:
    Content(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}
    bool has(std::uint64_t bytes) const { return bytes <= size_ - pos_; }
    std::int32_t i32() {
        std::int32_t v;
        std::memcpy(&v, data_ + pos_, 4);
        pos_ += 4;
        return v;
    }
    double f64() {
        double v;
        std::memcpy(&v, data_ + pos_, 8);
        pos_ += 8;
        return v;
    }
    void doubles(std::vector<double>& out, std::size_t n) {
        out.resize(n);
        if (n) std::memcpy(out.data(), data_ + pos_, n * 8);
        pos_ += n * 8;
    }
    void points(std::vector<ShpPoint>& out, std::size_t n) {
        out.resize(n);
        if (n) std::memcpy(out.data(), data_ + pos_, n * sizeof(ShpPoint));
        pos_ += n * sizeof(ShpPoint);
    }

private:
    const std::uint8_t* data_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
};

// Outcome of positioning at a record.
enum class Located {
    None, // no such record: beyond the index, or the end of the file when walking without index
    Bad,  // the index names a position that holds no record
    Ok,
};

// A record kept as a deleted placeholder: type 0, no parts counted, and one part holding one point
// at the layer header's (Xmin, Ymax), which is also its box. type decides the Z and M arrays.
void makePlaceholder(ShpFeature& f, long type, const ShpFileHeader& header) {
    f = ShpFeature{};
    f.Parts.resize(1);
    ShpPart& p = f.Parts[0];
    p.Points.assign(1, ShpPoint{header.Xmin, header.Ymax});
    if (HasZValues(type)) p.Z.assign(1, 0.0);
    if (HasMValues(type)) p.M.assign(1, 0.0);
    f.Xmin = f.Xmax = header.Xmin;
    f.Ymin = f.Ymax = header.Ymax;
}

void readBox(ShpFeature& f, Content& c) {
    f.Xmin = c.f64();
    f.Ymin = c.f64();
    f.Xmax = c.f64();
    f.Ymax = c.f64();
}

// Point types 1, 11, 21. The M value is optional (0 when the record does not hold it).
bool parsePoint(ShpFeature& f, long t, Content& c) {
    const bool z = HasZValues(t), m = HasMValues(t);
    if (!c.has(z ? 24 : 16)) return false;
    f.NumParts = 1;
    f.NumPoints = 1;
    f.Parts.resize(1);
    ShpPart& p = f.Parts[0];
    p.NumPoints = 1;
    p.Points.resize(1);
    p.Points[0].X = c.f64();
    p.Points[0].Y = c.f64();
    f.Xmin = f.Xmax = p.Points[0].X;
    f.Ymin = f.Ymax = p.Points[0].Y;
    if (z) {
        p.Z.assign(1, c.f64());
        f.Zmin = f.Zmax = p.Z[0];
    }
    if (m) {
        p.M.assign(1, c.has(8) ? c.f64() : 0.0);
        f.Mmin = f.Mmax = p.M[0];
    }
    return true;
}

// The Z section (required in Z types) and the M section (taken when the record holds it) of parts
// that have the arrays.
void readZM(ShpFeature& f, long t, std::uint64_t n, Content& c) {
    if (HasZValues(t)) {
        f.Zmin = c.f64();
        f.Zmax = c.f64();
        for (ShpPart& p : f.Parts)
            if (p.NumPoints > 0) c.doubles(p.Z, static_cast<std::size_t>(p.NumPoints));
    }
    if (HasMValues(t) && c.has(16 + 8 * n)) {
        f.Mmin = c.f64();
        f.Mmax = c.f64();
        for (ShpPart& p : f.Parts)
            if (p.NumPoints > 0) c.doubles(p.M, static_cast<std::size_t>(p.NumPoints));
    }
}

// Multi-part types 3, 5, 13, 15, 23, 25, 31, 99, 100. False when the record is empty (no parts) or
// its counts do not fit: parts and points beyond the content, starts not rising from 0 to at most N.
bool parseMultiPart(ShpFeature& f, long t, Content& c) {
    if (!c.has(40)) return false;
    readBox(f, c);
    const std::int32_t parts = c.i32();
    const std::int32_t points = c.i32();
    if (parts <= 0 || points < 0) return false;
    const bool patch = t == ShapeTypeCode::MultiPatch;
    const auto P = static_cast<std::uint64_t>(parts);
    const auto N = static_cast<std::uint64_t>(points);
    const std::uint64_t partBytes = P * (patch ? 8 : 4);
    std::uint64_t need = partBytes + 16 * N;
    if (HasZValues(t)) need += 16 + 8 * N;
    if (!c.has(need)) return false;

    std::vector<long> starts(P);
    for (auto& s : starts)
        s = c.i32();
    if (starts[0] != 0) return false;
    for (std::size_t k = 1; k < P; ++k)
        if (starts[k] < starts[k - 1] || starts[k] > points) return false;

    f.NumParts = parts;
    f.NumPoints = points;
    f.Parts.resize(P);
    for (std::size_t k = 0; k < P; ++k) {
        ShpPart& p = f.Parts[k];
        p.Start = starts[k];
        p.NumPoints = (k + 1 < P ? starts[k + 1] : points) - starts[k];
    }
    if (patch)
        for (ShpPart& p : f.Parts)
            p.PartFlag = c.i32();
    const bool placeholderPoint =
        t == ShapeTypeCode::PolyLine || t == ShapeTypeCode::RasterImage || t == ShapeTypeCode::MaskLayer;
    for (ShpPart& p : f.Parts) {
        if (p.NumPoints > 0) {
            if (!patch) p.PartFlag = 0;
            auto n = static_cast<std::size_t>(p.NumPoints);
            c.points(p.Points, n);
            if (HasZValues(t)) p.Z.assign(n, 0.0);
            if (HasMValues(t)) p.M.assign(n, 0.0);
        } else {
            // Empty in the file. Lines, image footprints and mask layouts keep one point where the
            // drawing code expects one; no consumer reads the points of a part flagged -1.
            p.PartFlag = -1;
            if (placeholderPoint) p.Points.assign(1, ShpPoint{f.Xmin, f.Ymax});
        }
    }
    readZM(f, t, N, c);
    return true;
}

// Multipoint types 8, 18, 28: one part holding every point. False when empty or not fitting.
bool parseMultiPoint(ShpFeature& f, long t, Content& c) {
    if (!c.has(36)) return false;
    readBox(f, c);
    const std::int32_t points = c.i32();
    if (points <= 0) return false;
    const auto N = static_cast<std::uint64_t>(points);
    std::uint64_t need = 16 * N;
    if (HasZValues(t)) need += 16 + 8 * N;
    if (!c.has(need)) return false;
    f.NumParts = 1;
    f.NumPoints = points;
    f.Parts.resize(1);
    ShpPart& p = f.Parts[0];
    p.NumPoints = points;
    c.points(p.Points, N);
    if (HasZValues(t)) p.Z.assign(N, 0.0);
    if (HasMValues(t)) p.M.assign(N, 0.0);
    readZM(f, t, N, c);
    return true;
}

// Positions the .shp at record r and reads its header; fixes the extent of its content.
Located locateRecord(long layer, long r) {
    LayerShpState& s = LayerTable[layer].Shape;
    OpenShapeFile* shp = s.ShpOpen ? ShapeFileEntry(s.ShpFileNum) : nullptr;
    if (!shp) return Located::None;
    BinaryReader& in = shp->Reader;
    const std::uint64_t size = in.size();
    std::uint64_t start;
    if (s.ShxOpen) {
        if (!ReadShxEntry(layer, r)) return Located::None;
        // Below 50 words the offset points into the header (or before the file).
        if (s.CurShxEntry.Offset < ShapeHeaderWords) return Located::Bad;
        start = 2 * static_cast<std::uint64_t>(s.CurShxEntry.Offset);
        if (start + 8 > size) return Located::Bad;
    } else {
        start = shp->NextRecord;
        if (start + 8 > size) return Located::None;
    }
    in.seek(start);
    s.CurRecordHeader.RecordNumber = in.i32be();
    s.CurRecordHeader.ContentLength = in.i32be();
    const std::int64_t words = s.CurRecordHeader.ContentLength;
    const std::uint64_t contentStart = start + 8;
    const std::uint64_t end = words > 0 ? contentStart + 2 * static_cast<std::uint64_t>(words) : contentStart;
    if (!s.ShxOpen) {
        // Without index the content length is the only way to the next record: a negative one, or
        // a record running past the end of the file, ends the walk.
        if (words < 0 || end > size) {
            shp->NextRecord = size;
            return Located::None;
        }
        shp->NextRecord = end;
    }
    shp->ContentStart = contentStart;
    shp->ContentEnd = std::min(end, size);
    return Located::Ok;
}

// Reads record r into its slot; what positioning found.
Located readRecord(long layer, long r) {
    LayerShpState& s = LayerTable[layer].Shape;
    if (r < 1 || static_cast<std::size_t>(r) >= s.Features.size()) return Located::None;
    Located where = locateRecord(layer, r);
    if (where == Located::None) return where; // the slot stays as it is
    ShpFeature& f = s.Features[static_cast<std::size_t>(r)];
    if (where == Located::Bad) {
        makePlaceholder(f, s.WorkShapeType, s.ShpHeader);
        return where;
    }
    OpenShapeFile* shp = ShapeFileEntry(s.ShpFileNum);
    const std::uint64_t bytes = shp->ContentEnd - shp->ContentStart;
    thread_local std::vector<std::uint8_t> buffer;
    buffer.resize(static_cast<std::size_t>(bytes));
    shp->Reader.seek(shp->ContentStart);
    shp->Reader.read(buffer.data(), buffer.size());
    Content c(buffer.data(), bytes);
    if (!c.has(4)) {
        makePlaceholder(f, s.WorkShapeType, s.ShpHeader);
        return where;
    }
    const long t = c.i32();
    f = ShpFeature{};
    f.ShapeType = t;
    if (!IsKnownShapeType(t)) return where; // keeps its code, gets no parts
    bool ok = true;
    if (t == ShapeTypeCode::Null) {
        f.Parts.resize(1);
        f.Parts[0].Points.resize(1);
    } else if (IsPointShapeType(t)) {
        ok = parsePoint(f, t, c);
    } else if (IsMultiPointShapeType(t)) {
        ok = parseMultiPoint(f, t, c);
    } else {
        ok = parseMultiPart(f, t, c);
    }
    if (!ok) makePlaceholder(f, t, s.ShpHeader);
    return where;
}

} // namespace

void OpenShxFile(long layer, const std::string& path) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    s->FeatureCount = 0;
    s->ShxOpen = false;
    const std::string shx = findSiblingFile(path, "shx");
    if (!FileExists(shx)) return;
    const long num = RegisterShapeFile();
    OpenShapeFile& h = *ShapeFileEntry(num);
    if (!h.Reader.open(shx)) {
        ReleaseShapeFile(num);
        return;
    }
    ReadShapeFileHeader(h.Reader, s->ShxHeader);
    if (s->ShxHeader.FileCode != ShapeFileCode) {
        ReleaseShapeFile(num);
        return;
    }
    // (file length - 50) / 4, rounded to the nearest integer with halves to even, but never more
    // entries than the file holds.
    double counted = std::nearbyint((static_cast<double>(s->ShxHeader.FileLength) - ShapeHeaderWords) / 4.0);
    const std::uint64_t size = h.Reader.size();
    const std::uint64_t held = size > ShapeHeaderBytes ? (size - ShapeHeaderBytes) / 8 : 0;
    if (counted < 0) counted = 0;
    s->FeatureCount = static_cast<long>(std::min<double>(counted, static_cast<double>(held)));
    s->ShxFileNum = num;
    s->ShxOpen = true;
}

void OpenShpFile(long layer, const std::string& path) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    s->ShapesModified = false;
    s->ShpOpen = false;
    const std::string shp = findSiblingFile(path, "shp");
    if (!FileExists(shp)) return;
    const long num = RegisterShapeFile();
    OpenShapeFile& h = *ShapeFileEntry(num);
    if (!h.Reader.open(shp)) {
        ReleaseShapeFile(num);
        return;
    }
    ReadShapeFileHeader(h.Reader, s->ShpHeader);
    if (s->ShpHeader.FileCode != ShapeFileCode) {
        ReleaseShapeFile(num);
        return;
    }
    h.NextRecord = ShapeHeaderBytes;
    s->WorkShapeType = s->ShpHeader.ShapeType;
    s->ShpFileNum = num;
    s->ShpOpen = true;
}

bool ReadShxEntry(long layer, long r) {
    LayerShpState* s = shapeState(layer);
    if (!s || !s->ShxOpen || r < 1) return false;
    OpenShapeFile* shx = ShapeFileEntry(s->ShxFileNum);
    if (!shx) return false;
    const std::uint64_t pos = ShapeHeaderBytes + 8 * static_cast<std::uint64_t>(r - 1);
    // The entry must lie within the length the header states and within the file.
    if (static_cast<std::int64_t>(pos + 8) > 2 * static_cast<std::int64_t>(s->ShxHeader.FileLength))
        return false;
    if (pos + 8 > shx->Reader.size()) return false;
    shx->Reader.seek(pos);
    s->CurShxEntry.Offset = shx->Reader.i32be();
    s->CurShxEntry.ContentLength = shx->Reader.i32be();
    return true;
}

bool ReadShpRecordHeader(long layer, long r) {
    if (!shapeState(layer)) return false;
    return locateRecord(layer, r) == Located::Ok;
}

void ReadShpRecord(long layer, long r) {
    if (!shapeState(layer)) return;
    readRecord(layer, r);
}

void ReadAllShapes(long layer) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    if (s->ShxOpen) {
        s->Features.assign(static_cast<std::size_t>(s->FeatureCount) + 1, ShpFeature{});
        for (long r = 1; r <= s->FeatureCount; ++r)
            readRecord(layer, r);
    } else {
        s->FeatureCount = 0;
        s->Features.clear();
        OpenShapeFile* shp = s->ShpOpen ? ShapeFileEntry(s->ShpFileNum) : nullptr;
        const long step = s->ShpHeader.ShapeType == ShapeTypeCode::RasterImage ? 5
                          : s->ShpHeader.ShapeType == ShapeTypeCode::MaskLayer ? 500
                                                                               : 100000;
        long capacity = 0;
        long r = 0;
        while (shp && shp->NextRecord + 8 <= shp->Reader.size()) {
            r = s->FeatureCount + 1;
            if (r > capacity) {
                // Grow by the layer's step, but never by more slots than the rest of the file can
                // hold records (each takes at least its 8-byte header).
                const auto left = static_cast<long>(
                    std::min<std::uint64_t>((shp->Reader.size() - shp->NextRecord) / 8, 1u << 30));
                capacity += std::max(1L, std::min(step, left));
                s->Features.resize(static_cast<std::size_t>(capacity) + 1);
            }
            if (readRecord(layer, r) != Located::Ok) break;
            s->FeatureCount = r;
        }
        // Slots 0..FeatureCount + 1: the pass that found no record leaves its slot, cleared.
        s->Features.resize(static_cast<std::size_t>(s->FeatureCount) + 2);
        s->Features.back() = ShpFeature{};
    }
    NewImageFootprint(layer);
    mapStateHooks().dropLayerUndoSteps(layer);
    RecalcLayerExtent(layer);
    s->ShapesModified = false;
}

} // namespace model
