#include "model/shapefile_writer.h"

#include "model/dbf_deletion_flags.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_format.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace model {

namespace {

LayerShpState* shapeState(long layer) {
    return IsLayerSlot(layer) ? &LayerTable[layer].Shape : nullptr;
}

const ShpFeature& featureOf(const LayerShpState& s, long feature) {
    static const ShpFeature none;
    if (feature < 0 || static_cast<std::size_t>(feature) >= s.Features.size()) return none;
    return s.Features[static_cast<std::size_t>(feature)];
}

// A part's live vertex count: a deleted part (count 0, or a count below 0) takes no room.
std::size_t liveCount(const ShpPart& p) {
    return p.NumPoints > 0 ? static_cast<std::size_t>(p.NumPoints) : 0;
}

std::size_t partCount(const ShpFeature& f) {
    return f.NumParts > 0 ? std::min(static_cast<std::size_t>(f.NumParts), f.Parts.size()) : 0;
}

// The shape type a feature is written with: its own, or for a record whose row another program marked
// deleted (held as deleted here) the type the file gave it, so that its shape stays in the file.
long typeOf(const ShpFeature& f) {
    return f.ShapeType != 0 || f.Row != RowDeletion::AsRead ? f.ShapeType : f.HiddenType;
}

// The counts written for a feature: P non-empty parts and N vertices (the sum of their counts,
// which the store keeps equal to the feature's NumPoints; the sum is what the starts describe).
struct Layout {
    std::int64_t parts = 0;
    std::int64_t points = 0;
};

// A polygon ring whose last vertex is not its first gets the first once more when it is written:
// every reader expects closed rings. A ring the file held open is written as it was read: a save
// leaves what nobody edited as it is.
bool closesOnWrite(long t, const ShpPart& p) {
    const std::size_t n = liveCount(p);
    return IsPolygonShapeType(t) && p.PartFlag != RingStoredOpen && n >= 2 && n <= p.Points.size() &&
           !(p.Points[0] == p.Points[n - 1]);
}

// The vertices part p takes in the file.
std::size_t writtenCount(long t, const ShpPart& p) {
    return liveCount(p) + (closesOnWrite(t, p) ? 1 : 0);
}

Layout layoutOf(const ShpFeature& f) {
    Layout l;
    const long t = typeOf(f);
    if (IsMultiPartShapeType(t)) {
        for (std::size_t k = 0; k < partCount(f); ++k) {
            std::size_t n = writtenCount(t, f.Parts[k]);
            if (n > 0) {
                l.parts += 1;
                l.points += static_cast<std::int64_t>(n);
            }
        }
    } else if (IsMultiPointShapeType(t)) {
        l.parts = 1;
        l.points = f.Parts.empty() ? 0 : static_cast<std::int64_t>(liveCount(f.Parts[0]));
    }
    return l;
}

// True when f is written with its M block: always in the M types, in the Z types unless the record
// was read without one.
bool writesMeasures(const ShpFeature& f) {
    const long t = typeOf(f);
    return HasMValues(t) && !(HasZValues(t) && f.MeasuresAbsent);
}

std::int64_t contentWords(const ShpFeature& f) {
    const long t = typeOf(f);
    if (t < 1 || t > 100) return 2;
    Layout l = layoutOf(f);
    const std::int64_t words = ShapeContentWords(t, l.parts, l.points);
    if (!HasMValues(t) || writesMeasures(f)) return words;
    // The M block: one double for a point, a range and one double per vertex otherwise.
    return words - (IsPointShapeType(t) ? 4 : 8 + 4 * l.points);
}

OpenShapeFile& openEntry(long fileNum) {
    OpenShapeFile* e = ShapeFileEntry(fileNum);
    if (!e || !e->Writing) throw std::runtime_error("shape file not open for writing");
    return *e;
}

// Moves the writer to byte position pos (positions are computed, never read back); no seek when it
// already stands there.
void moveTo(BinaryWriter& out, std::uint64_t pos) {
    if (out.position() != pos) out.seek(pos);
}

// count values of an array in one block; values the array does not hold are written as missing.
void writeDoubles(BinaryWriter& out, const ValueArray& values, std::size_t count, double missing) {
    std::size_t have = std::min(count, values.size());
    out.write(values.data(), have * sizeof(double));
    if (missing == 0) {
        out.fill(0, (count - have) * sizeof(double));
        return;
    }
    for (std::size_t k = have; k < count; ++k)
        out.f64(missing);
}

// The Z or M values of a part as written: its live values, then the first again for a ring that
// closes on write.
void writePartValues(BinaryWriter& out, long t, const ShpPart& p, const ValueArray& values, double missing) {
    writeDoubles(out, values, liveCount(p), missing);
    if (closesOnWrite(t, p)) out.f64(values.empty() ? missing : values[0]);
}

// A feature without any M value (its source had none) is written with "no data" Ms.
bool hasMeasures(const ShpFeature& f) {
    for (std::size_t k = 0; k < partCount(f); ++k)
        if (liveCount(f.Parts[k]) > 0 && !f.Parts[k].M.empty()) return true;
    return false;
}

void writePoints(BinaryWriter& out, const PointArray& points, std::size_t count) {
    std::size_t have = std::min(count, points.size());
    out.write(points.data(), have * sizeof(ShpPoint));
    out.fill(0, (count - have) * sizeof(ShpPoint));
}

// A field of each live part among the first `parts`, as one block of little-endian integers.
void writePartInts(BinaryWriter& out, const ShpFeature& f, std::size_t parts, std::int32_t ShpPart::*field) {
    thread_local std::vector<std::int32_t> values;
    values.clear();
    for (std::size_t k = 0; k < parts; ++k)
        if (liveCount(f.Parts[k]) > 0) values.push_back(f.Parts[k].*field);
    out.write(values.data(), values.size() * sizeof(std::int32_t));
}

// The live vertices of the first `parts` parts; parts whose vertices lie one after the other in
// memory (as read, slices of one block) go out in one write.
void writePointRuns(BinaryWriter& out, const ShpFeature& f, std::size_t parts) {
    const ShpPoint* run = nullptr;
    std::size_t runLength = 0;
    const auto flush = [&] {
        if (run) out.write(run, runLength * sizeof(ShpPoint));
        run = nullptr;
        runLength = 0;
    };
    for (std::size_t k = 0; k < parts; ++k) {
        const ShpPart& p = f.Parts[k];
        const std::size_t count = liveCount(p);
        if (count == 0) continue;
        if (count <= p.Points.size() && run && p.Points.data() == run + runLength) {
            runLength += count;
        } else {
            flush();
            if (count <= p.Points.size()) {
                run = p.Points.data();
                runLength = count;
            } else {
                writePoints(out, p.Points, count);
            }
        }
        if (closesOnWrite(typeOf(f), p)) {
            flush();
            out.write(p.Points.data(), sizeof(ShpPoint));
        }
    }
    flush();
}

void writeBox(BinaryWriter& out, const ShpFeature& f) {
    out.f64(f.Xmin);
    out.f64(f.Ymin);
    out.f64(f.Xmax);
    out.f64(f.Ymax);
}

// Starts a new file that replaces target on commit; the entry is registered under a file number.
long startNewFile(const std::string& target) {
    const long num = RegisterShapeFile();
    OpenShapeFile& e = *ShapeFileEntry(num);
    if (!e.Writer.open(target)) {
        ReleaseShapeFile(num);
        throw std::runtime_error("cannot create " + target);
    }
    e.Writing = true;
    e.NewFile = true;
    e.Target = target;
    return num;
}

std::int32_t checkedWords(std::int64_t words) {
    if (words < 0 || words > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("shapefile larger than its 32-bit lengths allow");
    return static_cast<std::int32_t>(words);
}

void finishHeader(long layer, LayerShpState& s, bool written) {
    s.ShpHeader.FileLength =
        written ? checkedWords(std::int64_t{s.CurShxEntry.Offset} + s.CurShxEntry.ContentLength + 4)
                : ShapeHeaderWords;
    RewriteShpHeader(layer);
}

bool writeShxEntry(LayerShpState& s, const ShpFeature& f, long n) {
    if (!s.ShxOpen || n < 1) return false;
    OpenShapeFile& shx = openEntry(s.ShxFileNum);
    const std::uint64_t pos = ShapeHeaderBytes + 8 * static_cast<std::uint64_t>(n - 1);
    if (static_cast<std::int64_t>(pos + 8) > 2 * std::int64_t{s.ShxHeader.FileLength}) return false;
    s.CurShxEntry.Offset =
        n == 1 ? ShapeHeaderWords
               : checkedWords(std::int64_t{s.CurShxEntry.Offset} + s.CurShxEntry.ContentLength + 4);
    s.CurShxEntry.ContentLength = checkedWords(contentWords(f));
    moveTo(shx.Writer, pos);
    shx.Writer.i32be(s.CurShxEntry.Offset);
    shx.Writer.i32be(s.CurShxEntry.ContentLength);
    return true;
}

bool writeRecordHeader(LayerShpState& s, const ShpFeature& f, long n) {
    if (!s.ShpOpen) return false;
    if (!writeShxEntry(s, f, n)) return false;
    OpenShapeFile& shp = openEntry(s.ShpFileNum);
    s.CurRecordHeader.RecordNumber = static_cast<std::int32_t>(n);
    s.CurRecordHeader.ContentLength = s.CurShxEntry.ContentLength;
    moveTo(shp.Writer, 2 * static_cast<std::uint64_t>(s.CurShxEntry.Offset));
    shp.Writer.i32be(s.CurRecordHeader.RecordNumber);
    shp.Writer.i32be(s.CurRecordHeader.ContentLength);
    return true;
}

// The start of each live part among the first `parts`, from the counts: an emptied part takes no room.
void writePartStarts(BinaryWriter& out, const ShpFeature& f, std::size_t parts) {
    thread_local std::vector<std::int32_t> values;
    values.clear();
    std::int32_t start = 0;
    for (std::size_t k = 0; k < parts; ++k) {
        const auto count = static_cast<std::int32_t>(liveCount(f.Parts[k]));
        if (count > 0) values.push_back(start);
        start += count;
    }
    out.write(values.data(), values.size() * sizeof(std::int32_t));
}

// The content of f's record, after its header.
void writeRecordContent(BinaryWriter& out, const ShpFeature& f) {
    const long t = typeOf(f);
    out.i32(static_cast<std::int32_t>(t));
    if (t < 1 || t > 100) return; // a deleted feature is a null record: its geometry is not saved
    const bool z = HasZValues(t), m = writesMeasures(f);

    if (IsPointShapeType(t)) {
        ShpPoint pt;
        double zv = 0, mv = NoMeasure;
        if (!f.Parts.empty()) {
            const ShpPart& p = f.Parts[0];
            if (!p.Points.empty()) pt = p.Points[0];
            if (!p.Z.empty()) zv = p.Z[0];
            if (!p.M.empty()) mv = p.M[0];
        }
        out.f64(pt.X);
        out.f64(pt.Y);
        if (z) out.f64(zv);
        if (m) out.f64(mv);
    } else if (IsMultiPartShapeType(t)) {
        const Layout l = layoutOf(f);
        writeBox(out, f);
        out.i32(static_cast<std::int32_t>(l.parts));
        out.i32(static_cast<std::int32_t>(l.points));
        const std::size_t parts = partCount(f);
        std::int64_t live = 0;
        for (std::size_t k = 0; k < parts; ++k)
            live += static_cast<std::int64_t>(liveCount(f.Parts[k]));
        if (live == l.points) {
            writePartStarts(out, f, parts);
        } else {
            // Rings closed on write move the starts of the parts after them in the file only.
            std::int32_t written = 0;
            for (std::size_t k = 0; k < parts; ++k) {
                if (liveCount(f.Parts[k]) == 0) continue;
                out.i32(written);
                written += static_cast<std::int32_t>(writtenCount(t, f.Parts[k]));
            }
        }
        if (t == ShapeTypeCode::MultiPatch) writePartInts(out, f, parts, &ShpPart::PartFlag);
        writePointRuns(out, f, parts);
        if (z) {
            out.f64(f.Zmin);
            out.f64(f.Zmax);
            for (std::size_t k = 0; k < parts; ++k)
                writePartValues(out, t, f.Parts[k], f.Parts[k].Z, 0);
        }
        if (m) {
            const bool measured = hasMeasures(f);
            out.f64(measured ? f.Mmin : NoMeasure);
            out.f64(measured ? f.Mmax : NoMeasure);
            for (std::size_t k = 0; k < parts; ++k)
                writePartValues(out, t, f.Parts[k], f.Parts[k].M, NoMeasure);
        }
    } else if (IsMultiPointShapeType(t)) {
        const auto count = static_cast<std::size_t>(layoutOf(f).points);
        static const ShpPart empty;
        const ShpPart& p = f.Parts.empty() ? empty : f.Parts[0];
        writeBox(out, f);
        out.i32(static_cast<std::int32_t>(count));
        writePoints(out, p.Points, count);
        if (z) {
            out.f64(f.Zmin);
            out.f64(f.Zmax);
            writeDoubles(out, p.Z, count, 0);
        }
        if (m) {
            const bool measured = !p.M.empty();
            out.f64(measured ? f.Mmin : NoMeasure);
            out.f64(measured ? f.Mmax : NoMeasure);
            writeDoubles(out, p.M, count, NoMeasure);
        }
    }
    // Other codes between 1 and 100 have no layout: the record is the shape type alone.
}

// Records 1..FeatureCount, record n being feature(n), then the header.
template <typename FeatureOf> bool writeShapes(long layer, LayerShpState& s, FeatureOf feature) {
    bool written = false;
    for (long n = 1; n <= s.FeatureCount; ++n) {
        const ShpFeature* f = feature(n);
        if (!f) return false;
        if (writeRecordHeader(s, *f, n)) writeRecordContent(openEntry(s.ShpFileNum).Writer, *f);
        written = true;
    }
    finishHeader(layer, s, written);
    s.ShapesModified = false;
    s.GeometryEdited = false;
    layerListMarks().MarkLayerModified(layer);
    return true;
}

// Stores in the feature's parts the starts the file gives them.
void storePartStarts(ShpFeature& f) {
    long start = 0;
    for (std::size_t k = 0; k < partCount(f); ++k) {
        f.Parts[k].Start = start;
        start += static_cast<long>(liveCount(f.Parts[k]));
    }
}

} // namespace

void CreateShapeFile(long layer, const std::string& path, long shapeType) {
    LayerShpState* s = shapeState(layer);
    if (!s) {
        ShpIOError = 1;
        return;
    }
    ShpIOError = 0;
    try {
        if (s->ShpOpen) {
            ReleaseShapeFile(s->ShpFileNum);
            s->ShpOpen = false;
        }
        const std::string shp = findSiblingFile(path, "shp");
        ShpFileHeader& h = s->ShpHeader;
        h.ShapeType = static_cast<std::int32_t>(shapeType);
        h.Version = ShapeFileVersion;
        h.FileCode = ShapeFileCode;
        h.FileLength = ShapeHeaderWords;
        s->WorkShapeType = shapeType;
        LayerTable[layer].SavedCount = 0;
        s->FeatureCount = 0;

        BinaryWriter out;
        if (!out.open(shp)) throw std::runtime_error("cannot create " + shp);
        WriteShapeFileHeader(out, h);
        if (!out.commit()) throw std::runtime_error("cannot write " + shp);
        // Only once the new .shp stands: its old index and table belong to the replaced layer.
        DeleteFileIfExists(findSiblingFile(path, "shx"));
        DeleteFileIfExists(findSiblingFile(path, "dbf"));
        RemoveSpatialIndexes(shp);

        const long num = RegisterShapeFile();
        OpenShapeFile& e = *ShapeFileEntry(num);
        if (!e.Writer.openInPlace(shp)) {
            ReleaseShapeFile(num);
            throw std::runtime_error("cannot open " + shp);
        }
        e.Writing = true;
        e.Target = shp;
        e.Writer.seek(ShapeHeaderBytes);
        s->ShpFileNum = num;
        s->ShpOpen = true;
    } catch (const std::exception&) {
        ShpIOError = 1;
    }
}

void OpenShxForWrite(long layer, const std::string& path) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    if (s->ShxOpen) {
        ReleaseShapeFile(s->ShxFileNum);
        s->ShxOpen = false;
    }
    const long num = startNewFile(findSiblingFile(path, "shx"));
    s->ShxHeader = s->ShpHeader;
    s->ShxHeader.FileCode = ShapeFileCode;
    s->ShxHeader.FileLength = checkedWords(ShapeHeaderWords + 4 * std::int64_t{s->FeatureCount});
    s->ShxHeader.ShapeType = static_cast<std::int32_t>(s->WorkShapeType);
    s->ShxFileNum = num;
    s->ShxOpen = true;
    WriteShapeFileHeader(ShapeFileEntry(num)->Writer, s->ShxHeader);
}

void OpenShpForWrite(long layer, const std::string& path) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    if (s->ShpOpen) {
        ReleaseShapeFile(s->ShpFileNum);
        s->ShpOpen = false;
    }
    const long num = startNewFile(findSiblingFile(path, "shp"));
    // A layer built in memory may never have had a header read or made: the file code is the one
    // value every reader demands.
    s->ShpHeader.FileCode = ShapeFileCode;
    s->ShpHeader.ShapeType = static_cast<std::int32_t>(s->WorkShapeType);
    s->ShpFileNum = num;
    s->ShpOpen = true;
    WriteShapeFileHeader(ShapeFileEntry(num)->Writer, s->ShpHeader);
}

void SetRecordContentLength(long layer, long feature) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    s->CurShxEntry.ContentLength = checkedWords(contentWords(featureOf(*s, feature)));
}

long CountNonEmptyParts(long layer, long feature) {
    LayerShpState* s = shapeState(layer);
    if (!s) return 0;
    const ShpFeature& f = featureOf(*s, feature);
    long count = 0;
    for (std::size_t k = 0; k < partCount(f); ++k)
        if (liveCount(f.Parts[k]) > 0) ++count;
    return count;
}

bool WriteShxEntry(long layer, long feature, long n) {
    LayerShpState* s = shapeState(layer);
    return s && writeShxEntry(*s, featureOf(*s, feature), n);
}

bool WriteShpRecordHeader(long layer, long feature, long n) {
    LayerShpState* s = shapeState(layer);
    return s && writeRecordHeader(*s, featureOf(*s, feature), n);
}

void WriteShpRecord(long layer, long feature, long n) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    ShpFeature none;
    ShpFeature& f = feature >= 0 && static_cast<std::size_t>(feature) < s->Features.size()
                        ? s->Features[static_cast<std::size_t>(feature)]
                        : none;
    if (!writeRecordHeader(*s, f, n)) return;
    if (IsMultiPartShapeType(typeOf(f))) storePartStarts(f);
    writeRecordContent(openEntry(s->ShpFileNum).Writer, f);
}

void WriteAllShapes(long layer) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    ShpFeature none;
    writeShapes(layer, *s, [&](long r) {
        ShpFeature& f = static_cast<std::size_t>(r) < s->Features.size()
                            ? s->Features[static_cast<std::size_t>(r)]
                            : none;
        if (IsMultiPartShapeType(typeOf(f))) storePartStarts(f);
        return &f;
    });
}

bool WriteShapesFrom(long layer, const std::function<const ShpFeature*(long)>& feature) {
    LayerShpState* s = shapeState(layer);
    return s && writeShapes(layer, *s, feature);
}

void WriteUndeletedShapes(long layer) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    long n = 0;
    for (long r = 1; r <= s->FeatureCount; ++r) {
        if (!IsFeatureKeptByPack(layer, r)) continue;
        ++n;
        WriteShpRecord(layer, r, n);
        // n <= r and r rises, so no bit is overwritten before it has been read.
        if (IsFeatureSelected(layer, r))
            SetSelectBit(layer, n);
        else
            UnselectFeature(layer, n);
    }
    finishHeader(layer, *s, n > 0);
    s->ShapesModified = false;
    s->GeometryEdited = false;
}

void RewriteShpHeader(long layer) {
    LayerShpState* s = shapeState(layer);
    if (!s || !s->ShpOpen) return;
    BinaryWriter& out = openEntry(s->ShpFileNum).Writer;
    s->ShpHeader.ShapeType = static_cast<std::int32_t>(s->WorkShapeType);
    out.seek(0);
    WriteShapeFileHeader(out, s->ShpHeader);
}

} // namespace model
