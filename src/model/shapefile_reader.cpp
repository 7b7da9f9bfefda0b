#include "model/shapefile_reader.h"

#include "model/extents.h"
#include "model/file_services.h"
#include "model/image_footprint.h"
#include "model/layer_table.h"
#include "model/memory_pages.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_format.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace model {

static_assert(sizeof(ShpPoint) == 16, "vertices are read and written as blocks of X, Y pairs");

namespace {

LayerShpState* shapeState(long layer) {
    return IsLayerSlot(layer) ? &LayerTable[layer].Shape : nullptr;
}

// Reads little-endian values from one record's content: small fields through a window of the
// file, long runs of values straight into where they are kept. Callers test has() for a whole group
// before reading it.
class Content {
public:
    Content(BinaryReader& in, std::uint64_t start, std::uint64_t size)
        : in_(in), start_(start), size_(size) {}
    bool has(std::uint64_t bytes) const { return bytes <= size_ - pos_; }
    std::int32_t i32() {
        std::int32_t v;
        take(&v, 4);
        return v;
    }
    double f64() {
        double v;
        take(&v, 8);
        return v;
    }
    void take(void* out, std::uint64_t n) {
        if (n > kWindow / 2) {
            // What the window already holds is taken from it, the rest straight from the file: a
            // large record is then copied out of the file once.
            const std::uint64_t held = pos_ >= windowStart_ && pos_ < windowStart_ + windowLength_
                                           ? std::min(n, windowStart_ + windowLength_ - pos_)
                                           : 0;
            auto* to = static_cast<unsigned char*>(out);
            if (held > 0)
                std::memcpy(to, window().data() + (pos_ - windowStart_), static_cast<std::size_t>(held));
            in_.seek(start_ + pos_ + held);
            in_.read(to + held, static_cast<std::size_t>(n - held));
        } else {
            if (pos_ < windowStart_ || pos_ + n > windowStart_ + windowLength_) fill();
            std::memcpy(out, window().data() + (pos_ - windowStart_), static_cast<std::size_t>(n));
        }
        pos_ += n;
    }

private:
    static constexpr std::uint64_t kWindow = 64 * 1024;
    static std::vector<std::uint8_t>& window() {
        thread_local std::vector<std::uint8_t> bytes;
        return bytes;
    }
    void fill() {
        windowStart_ = pos_;
        windowLength_ = std::min(kWindow, size_ - pos_);
        window().resize(static_cast<std::size_t>(windowLength_));
        in_.seek(start_ + pos_);
        in_.read(window().data(), window().size());
    }

    BinaryReader& in_;
    std::uint64_t start_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
    std::uint64_t windowStart_ = 0;
    std::uint64_t windowLength_ = 0; // bytes of this record in the window
};

// Outcome of positioning at a record.
enum class Located {
    None, // no such record: beyond the index, or the end of the file when walking without index
    Bad,  // the index names a position that holds no record, or, without index, a record cut short
    Ok,
};

// A record kept as a placeholder: type 0, no parts counted, and one part holding one point at the
// layer header's (Xmin, Ymax), which is also its box. type decides the Z and M arrays. unread: the
// record's bytes could not be read (an empty shape is read, and is only a placeholder).
void makePlaceholder(ShpFeature& f, long type, const ShpFileHeader& header, bool unread) {
    f = ShpFeature{};
    f.Row = RowDeletion::AsRead;
    f.Unread = unread;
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

// Point types 1, 11, 21. The M value is optional ("no data" when the record does not hold it).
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
        f.MeasuresAbsent = z && !c.has(8);
        p.M.assign(1, c.has(8) ? c.f64() : NoMeasure);
        f.Mmin = f.Mmax = p.M[0];
    }
    return true;
}

// The feature's block for n vertices in `live` parts that hold vertices: the X, Y pairs, then
// for the Z types each live part's Z values behind a head of their own, then the same for M.
struct BlockLayout {
    double* points = nullptr;
    double* z = nullptr; // first head of the Z values
    double* m = nullptr;
};
BlockLayout allocateBlock(ShpFeature& f, long t, std::uint64_t n, std::uint64_t live) {
    const std::uint64_t zm = live + n; // a head (one double) per live part and the values
    const std::uint64_t count = 2 * n + (HasZValues(t) ? zm : 0) + (HasMValues(t) ? zm : 0);
    BlockLayout b;
    b.points = f.Block.allocate(static_cast<std::size_t>(count));
    prepareForFilling(b.points, static_cast<std::size_t>(count) * sizeof(double));
    double* next = b.points + 2 * n;
    if (HasZValues(t)) {
        b.z = next;
        next += zm;
    }
    if (HasMValues(t)) b.m = next;
    return b;
}

// The vertices of the live parts (read as one run), their Z section (required in Z types) and
// their M section ("no data" when the record does not hold it), as slices of the feature's block.
void readVertices(ShpFeature& f, long t, std::uint64_t n, std::uint64_t live, Content& c) {
    const BlockLayout b = allocateBlock(f, t, n, live);
    auto* const first = reinterpret_cast<ShpPoint*>(b.points);
    // Whether a polygon ring is stored open is told while its vertices come in: a polygon's
    // vertices arrive in pieces that stay in the processor's cache, and a ring's ends are compared
    // once its piece is in. (Compared after one copy of a large record, each ring's ends were a
    // cache miss, a tenth of the open's own work.)
    const bool rings = IsPolygonShapeType(t);
    constexpr std::uint64_t kPiece = 8192; // vertices: 128 KiB
    std::uint64_t arrived = rings ? 0 : n;
    if (!rings) c.take(first, 16 * n);
    ShpPoint* points = first;
    for (ShpPart& p : f.Parts)
        if (p.NumPoints > 0) {
            const auto count = static_cast<std::uint64_t>(p.NumPoints);
            for (const std::uint64_t end = static_cast<std::uint64_t>(points - first) + count;
                 arrived < end;) {
                const std::uint64_t k = std::min(kPiece, n - arrived);
                c.take(first + arrived, 16 * k);
                arrived += k;
            }
            p.Points.useSlice(points, static_cast<std::size_t>(count));
            if (rings && count >= 2 && !(points[0] == points[count - 1])) p.PartFlag = RingStoredOpen;
            points += count;
        }
    if (arrived < n) c.take(first + arrived, 16 * (n - arrived));
    if (b.z) {
        f.Zmin = c.f64();
        f.Zmax = c.f64();
        double* head = b.z;
        for (ShpPart& p : f.Parts)
            if (p.NumPoints > 0) {
                c.take(head + 1, 8 * static_cast<std::uint64_t>(p.NumPoints));
                p.Z.useSlice(head + 1, static_cast<std::size_t>(p.NumPoints));
                head += 1 + p.NumPoints;
            }
    }
    if (b.m) {
        const bool held = c.has(16 + 8 * n);
        f.MeasuresAbsent = b.z && !held;
        f.Mmin = held ? c.f64() : NoMeasure;
        f.Mmax = held ? c.f64() : NoMeasure;
        double* head = b.m;
        for (ShpPart& p : f.Parts)
            if (p.NumPoints > 0) {
                const auto count = static_cast<std::size_t>(p.NumPoints);
                if (held)
                    c.take(head + 1, 8 * static_cast<std::uint64_t>(count));
                else
                    std::fill(head + 1, head + 1 + count, NoMeasure);
                p.M.useSlice(head + 1, count);
                head += 1 + count;
            }
    }
}

// Multi-part types 3, 5, 13, 15, 23, 25, 31, 99, 100. False when the record is empty (no parts, and
// empty set) or its counts do not fit: parts and points beyond the content, starts not rising from 0
// to at most N.
bool parseMultiPart(ShpFeature& f, long t, Content& c, bool& empty) {
    if (!c.has(40)) return false;
    readBox(f, c);
    const std::int32_t parts = c.i32();
    const std::int32_t points = c.i32();
    empty = parts == 0 && points == 0;
    if (parts <= 0 || points < 0) return false;
    const bool patch = t == ShapeTypeCode::MultiPatch;
    const auto P = static_cast<std::uint64_t>(parts);
    const auto N = static_cast<std::uint64_t>(points);
    const std::uint64_t partBytes = P * (patch ? 8 : 4);
    std::uint64_t need = partBytes + 16 * N;
    if (HasZValues(t)) need += 16 + 8 * N;
    if (!c.has(need)) return false;

    // The parts are made as their starts are read, so that a large list is written in one pass.
    f.Parts.reserve(P);
    prepareForFilling(f.Parts.data(), P * sizeof(ShpPart));
    std::int32_t previous = 0;
    for (std::size_t k = 0; k < P; ++k) {
        const std::int32_t start = c.i32();
        if (k == 0 ? start != 0 : (start < previous || start > points)) return false;
        if (k > 0) f.Parts.back().NumPoints = start - previous;
        f.Parts.emplace_back().Start = start;
        previous = start;
    }
    f.Parts.back().NumPoints = points - previous;
    f.NumParts = parts;
    f.NumPoints = points;
    if (patch)
        for (ShpPart& p : f.Parts)
            p.PartFlag = c.i32();
    const bool placeholderPoint =
        t == ShapeTypeCode::PolyLine || t == ShapeTypeCode::RasterImage || t == ShapeTypeCode::MaskLayer;
    std::uint64_t live = 0;
    for (ShpPart& p : f.Parts) {
        if (p.NumPoints > 0) {
            ++live;
            if (!patch) p.PartFlag = 0;
        } else {
            // Empty in the file. Lines, image footprints and mask layouts keep one point where the
            // drawing code expects one; no consumer reads the points of a part flagged -1.
            p.PartFlag = -1;
            if (placeholderPoint) p.Points.assign(1, ShpPoint{f.Xmin, f.Ymax});
        }
    }
    readVertices(f, t, N, live, c);
    return true;
}

// Multipoint types 8, 18, 28: one part holding every point. False when empty (empty set) or not
// fitting.
bool parseMultiPoint(ShpFeature& f, long t, Content& c, bool& empty) {
    if (!c.has(36)) return false;
    readBox(f, c);
    const std::int32_t points = c.i32();
    empty = points == 0;
    if (points <= 0) return false;
    const auto N = static_cast<std::uint64_t>(points);
    std::uint64_t need = 16 * N;
    if (HasZValues(t)) need += 16 + 8 * N;
    if (!c.has(need)) return false;
    f.NumParts = 1;
    f.NumPoints = points;
    f.Parts.resize(1);
    f.Parts[0].NumPoints = points;
    readVertices(f, t, N, 1, c);
    return true;
}

// True when every byte of in from start to its end is zero; leaves the reader at start.
bool onlyZerosFrom(BinaryReader& in, std::uint64_t start) {
    std::uint8_t block[4096];
    in.seek(start);
    bool zeros = true;
    while (zeros && !in.atEnd()) {
        const std::size_t got = in.read(block, sizeof block);
        if (got == 0) break;
        zeros = std::all_of(block, block + got, [](std::uint8_t b) { return b == 0; });
    }
    in.seek(start);
    return zeros;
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
        if (start >= size) return Located::None;
        // Bytes left that hold no whole record header: a record cut short, kept as unread.
        if (start + 8 > size) {
            shp->NextRecord = size;
            return onlyZerosFrom(in, start) ? Located::None : Located::Bad;
        }
    }
    in.seek(start);
    s.CurRecordHeader.RecordNumber = in.i32be();
    s.CurRecordHeader.ContentLength = in.i32be();
    if (!s.ShxOpen && s.CurRecordHeader.RecordNumber == 0 && s.CurRecordHeader.ContentLength == 0 &&
        onlyZerosFrom(in, start)) {
        // Zero bytes after the last record (number 0, length 0, and nothing after them) are padding
        // some writers leave, not a record: the .shx, where there is one, lists no record there.
        shp->NextRecord = size;
        return Located::None;
    }
    const std::int64_t words = s.CurRecordHeader.ContentLength;
    const std::uint64_t contentStart = start + 8;
    const std::uint64_t end = words > 0 ? contentStart + 2 * static_cast<std::uint64_t>(words) : contentStart;
    if (!s.ShxOpen) {
        // Without index the content length is the only way to the next record: a negative one, or
        // a record running past the end of the file, ends the walk. That record is counted, as one
        // that could not be read: a save of the shapes would otherwise drop its bytes unsaid.
        if (words < 0 || end > size) {
            shp->NextRecord = size;
            return Located::Bad;
        }
        shp->NextRecord = end;
    }
    shp->ContentStart = contentStart;
    shp->ContentEnd = std::min(end, size);
    return Located::Ok;
}

// Where the content of a record lies, as positioning found it. A position that holds no record
// is an empty content (the record becomes a placeholder, as a record too short for its type does);
// no record at all (the slot stays as it is) is an end before the start.
struct RecordSpan {
    std::uint64_t start = 1;
    std::uint64_t end = 0;
    bool found() const { return end >= start; }
};

RecordSpan spanOf(long layer, Located where) {
    if (where == Located::None) return {};
    if (where == Located::Bad) return {0, 0};
    const OpenShapeFile* shp = ShapeFileEntry(LayerTable[layer].Shape.ShpFileNum);
    return {shp->ContentStart, shp->ContentEnd};
}

// Parses the record whose content lies at span of in into f. Reads nothing but in and the layer's
// header and type (which stay as they are), so that records can be parsed side by side.
void parseRecord(ShpFeature& f, BinaryReader& in, RecordSpan span, const LayerShpState& s) {
    if (!span.found()) return; // the slot stays as it is
    Content c(in, span.start, span.end - span.start);
    if (!c.has(4)) {
        makePlaceholder(f, s.WorkShapeType, s.ShpHeader, true);
        return;
    }
    const long t = c.i32();
    f = ShpFeature{};
    f.ShapeType = t;
    f.Row = RowDeletion::AsRead;
    // A type this program cannot read keeps its code and gets no parts, and counts as unread: a .shp
    // written anew would cut it to its type, so its bytes are kept by writing no shapes at all.
    if (!IsKnownShapeType(t)) {
        f.Unread = true;
        return;
    }
    bool ok = true;
    bool empty = false;
    if (t == ShapeTypeCode::Null) {
        // Nothing is allocated for a record without shape: a layer of millions of them costs the
        // features' own records alone.
    } else if (IsPointShapeType(t)) {
        ok = parsePoint(f, t, c);
    } else if (IsMultiPointShapeType(t)) {
        ok = parseMultiPoint(f, t, c, empty);
    } else {
        ok = parseMultiPart(f, t, c, empty);
    }
    if (!ok) makePlaceholder(f, t, s.ShpHeader, !empty);
}

// Reads record r into its slot; what positioning found.
Located readRecord(long layer, long r) {
    LayerShpState& s = LayerTable[layer].Shape;
    if (r < 1 || static_cast<std::size_t>(r) >= s.Features.size()) return Located::None;
    const Located where = locateRecord(layer, r);
    if (where != Located::None) {
        parseRecord(s.Features[static_cast<std::size_t>(r)], ShapeFileEntry(s.ShpFileNum)->Reader,
                    spanOf(layer, where), s);
    }
    return where;
}

std::uint64_t bytesOf(const RecordSpan& span) {
    return span.found() ? span.end - span.start : 0;
}

// Which of runs threads parses each record, for runs of about equal bytes. The records of more than
// an eighth of a share go first, each to the run with the fewest bytes so far (a layer's largest
// records often hold a good part of it); the others then fill the runs in file order up to their
// share, so that a thread reads neighbouring records.
std::vector<std::uint8_t> assignRuns(const std::vector<RecordSpan>& spans, unsigned runs,
                                     std::uint64_t total) {
    std::vector<std::uint8_t> runOf(spans.size(), 0);
    if (runs <= 1) return runOf;
    const std::uint64_t share = (total + runs - 1) / runs;
    std::vector<std::uint64_t> load(runs, 0);
    std::vector<std::size_t> large; // at most eight times runs
    for (std::size_t k = 0; k < spans.size(); ++k)
        if (bytesOf(spans[k]) > share / 8) large.push_back(k);
    std::stable_sort(large.begin(), large.end(),
                     [&](std::size_t a, std::size_t b) { return bytesOf(spans[a]) > bytesOf(spans[b]); });
    for (std::size_t k : large) {
        const auto run = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        runOf[k] = static_cast<std::uint8_t>(run);
        load[run] += bytesOf(spans[k]);
    }
    std::size_t run = 0;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const std::uint64_t bytes = bytesOf(spans[k]);
        if (bytes > share / 8) continue;
        while (run + 1 < runs && load[run] + bytes > share)
            ++run;
        runOf[k] = static_cast<std::uint8_t>(run);
        load[run] += bytes;
    }
    return runOf;
}

// Record spans[k] of the layer's .shp into slot k + 1: on the calling thread, or for a file large
// enough on several threads at once (each with a reader of its own, over records of about equal
// bytes), which then also have the kernel hand out the pages of the blocks they fill side by side:
// handing out fresh pages costs more than the parse.
// Every record is parsed by the same code whichever thread takes it, so the features come out the
// same. A failure on any thread (no memory) is thrown here once every thread has ended.
void parseRecords(LayerShpState& s, const std::vector<RecordSpan>& spans) {
    OpenShapeFile& shp = *ShapeFileEntry(s.ShpFileNum);
    // More threads than four gain little: they then wait for each other's page faults.
    constexpr unsigned kMostThreads = 4;
    const std::uint64_t perThread = std::max<std::uint64_t>(1, ShapeReadBytesPerThread);
    std::uint64_t total = 0;
    for (const RecordSpan& span : spans)
        total += bytesOf(span);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto runs = static_cast<unsigned>(
        std::min<std::uint64_t>({kMostThreads, cores, std::max<std::uint64_t>(1, total / perThread)}));
    const std::vector<std::uint8_t> runOf = assignRuns(spans, runs, total);
    const auto parseRun = [&](std::size_t run, BinaryReader& in) {
        for (std::size_t k = 0; k < spans.size(); ++k)
            if (runOf[k] == run) parseRecord(s.Features[k + 1], in, spans[k], s);
    };

    std::vector<std::exception_ptr> failures(runs);
    std::vector<char> leftOver(runs, 0); // runs no thread of their own could take
    std::vector<std::thread> threads;
    for (std::size_t run = 1; run < runs; ++run) {
        try {
            threads.emplace_back([&, run] {
                try {
                    BinaryReader own;
                    if (own.open(shp.Target)) {
                        own.joinWitness();
                        parseRun(run, own);
                    } else
                        leftOver[run] = 1;
                } catch (...) {
                    failures[run] = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            leftOver[run] = 1;
        }
    }
    // The digest of what the open read is taken by the parse, side by side like it, not by the walk
    // through the record headers that came before it on this thread alone (content_witness.h): the
    // few blocks no parse holds whole (the headers between runs) are read when it is completed.
    shp.Reader.joinWitness();
    try {
        parseRun(0, shp.Reader);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& t : threads)
        t.join();
    for (std::size_t run = 1; run < runs && !failures[0]; ++run) {
        if (!leftOver[run]) continue;
        try {
            parseRun(run, shp.Reader);
        } catch (...) {
            failures[run] = std::current_exception();
        }
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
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
    h.Reader.joinWitness();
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
    s->GeometryEdited = false;
    s->ShpOpen = false;
    ShpOpenFailure = "its .shp is missing";
    const std::string shp = findSiblingFile(path, "shp");
    if (!FileExists(shp)) return;
    ShpOpenFailure = "its .shp cannot be opened for reading";
    const long num = RegisterShapeFile();
    OpenShapeFile& h = *ShapeFileEntry(num);
    if (!h.Reader.open(shp)) {
        const int error = errno;
        ShpOpenFailure = "its .shp cannot be opened for reading" +
                         (error != 0 ? " (" + std::string(std::strerror(error)) + ")" : std::string());
        ReleaseShapeFile(num);
        return;
    }
    // A header cut short ends the read with an exception: the reason is set before.
    ShpOpenFailure = "its .shp does not begin with a shapefile header";
    ReadShapeFileHeader(h.Reader, s->ShpHeader);
    if (s->ShpHeader.FileCode != ShapeFileCode) {
        ReleaseShapeFile(num);
        return;
    }
    ShpOpenFailure.clear();
    h.NextRecord = ShapeHeaderBytes;
    h.Target = shp;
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

bool ShapesMayBeWritten(long layer) {
    const std::string unread = UnreadRecordsText(layer);
    if (unread.empty()) return true;
    LogMessage(" *** Layer " + LayerTable[layer].Name + " : " + unread + "; its shapes are not written *** ");
    return false;
}

std::string UnreadRecordsText(long layer) {
    const LayerShpState* s = shapeState(layer);
    if (!s) return {};
    // Runs of record numbers; the first few are named, the count says how many there are.
    constexpr std::size_t kNamedRuns = 8;
    std::vector<std::pair<long, long>> runs;
    long count = 0;
    const long last = std::min<long>(s->FeatureCount, static_cast<long>(s->Features.size()) - 1);
    for (long r = 1; r <= last; ++r) {
        if (!s->Features[static_cast<std::size_t>(r)].Unread) continue;
        ++count;
        if (!runs.empty() && runs.back().second == r - 1)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    if (count == 0) return {};
    std::string text =
        std::to_string(count) + (count == 1 ? " record" : " records") + " of its .shp could not be read: ";
    for (std::size_t k = 0; k < runs.size() && k < kNamedRuns; ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(runs[k].first);
        if (runs[k].second != runs[k].first) text += " to " + std::to_string(runs[k].second);
    }
    if (runs.size() > kNamedRuns) text += ", ...";
    return text;
}

void ReadAllShapes(long layer) {
    LayerShpState* s = shapeState(layer);
    if (!s) return;
    // The records are found one after another first (without index only the record before tells
    // where the next one starts), then parsed.
    std::vector<RecordSpan> spans;
    if (s->ShxOpen) {
        s->Features.assign(static_cast<std::size_t>(s->FeatureCount) + 1, ShpFeature{});
        spans.reserve(static_cast<std::size_t>(s->FeatureCount));
        for (long r = 1; r <= s->FeatureCount; ++r)
            spans.push_back(spanOf(layer, locateRecord(layer, r)));
    } else {
        s->FeatureCount = 0;
        s->Features.clear();
        while (s->ShpOpen) {
            const Located where = locateRecord(layer, s->FeatureCount + 1);
            if (where == Located::None) break;
            spans.push_back(spanOf(layer, where));
            ++s->FeatureCount;
        }
        // Slots 0..FeatureCount + 1: the pass that found no record leaves its slot, cleared.
        s->Features.assign(static_cast<std::size_t>(s->FeatureCount) + 2, ShpFeature{});
    }
    if (s->ShpOpen && !spans.empty()) parseRecords(*s, spans);
    NewImageFootprint(layer);
    mapStateHooks().dropLayerUndoSteps(layer);
    RecalcLayerExtent(layer);
    s->ShapesModified = false;
    s->GeometryEdited = false;
}

} // namespace model
