#include "exchange/dxf_reader.h"

#include "editing/close_edges.h"
#include "editing/rotate_scale.h"
#include "exchange/curve_densifiers.h"
#include "exchange/dxf_group_stream.h"
#include "model/binary_io.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/pivot_angle.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_writer.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace exchange {

namespace {

constexpr double Pi = 3.14159265358979;
constexpr std::size_t MaxInsertDepth = 16;
// Block replays may hand out this many groups per group the drawing stores in its block definitions
// and in the entities read from the file (at least MinReplayGroups, at most DxfReplayBudget): a small
// drawing of nested insertions cannot expand without end, and comments, header variables or entities
// the reader does not take add nothing to what it may expand to.
constexpr long long ReplayGroupsPerStoredGroup = 256;
constexpr long long MinReplayGroups = 100'000;
// A feature made in a replay costs its record and more than a group, and each of its vertices as much
// as one: both count as groups handed out, so that a block of bare entities, or of curves whose few
// groups become hundreds of vertices, expands no further in memory than one of full entities.
constexpr long long ReplayFeatureGroups = 16;
// A replay copies a group's value and its reader looks at every byte of it: a group counts once for
// every ReplayBytesPerGroup bytes of its value begun, stored and replayed alike, so that a long text
// in a nested block costs what its bytes cost.
constexpr std::size_t ReplayBytesPerGroup = 64;
constexpr long long MinImportVertices = 1'000'000;
constexpr long long MaxImportVertices = 10'000'000;
constexpr long long VerticesPerFileByte = 2;
constexpr int EllipseHalfSteps = 32;

struct DxfGroup {
    int Code = 0;
    std::string Value;
};

// A recorded block definition: its name, its base point and every group from its header to the
// group before ENDBLK.
struct DxfBlockRecord {
    std::string Name;
    double BaseX = 0;
    double BaseY = 0;
    std::vector<DxfGroup> Pairs;
};

// One running replay of a block: where it stands, the group that ended its INSERT (current again
// once the block is through), and the insertion.
struct DxfReplay {
    std::size_t Block = 0;
    std::size_t Position = 0;
    DxfGroup Saved;
    // False for the replay of an INSERT that ended its block: it hands its block's end on to the
    // replay below it (whose Saved is the group to go on with).
    bool HasSaved = true;
    double InsertX = 0;
    double InsertY = 0;
    double XScale = 1;
    double YScale = 1;
    double Rotation = 0; // radians
    std::string LayerName;
};

struct DxfReaderState {
    DxfGroup Current;
    // Entry 0 stands for no block, so that a block's index is never 0.
    std::vector<DxfBlockRecord> Blocks;
    std::unordered_map<std::string, std::size_t> BlockIndex; // first block of each name
    std::vector<DxfReplay> Replays;                          // innermost last
    DxfLineInput Input;
    bool InputOpen = false;
    long long ReplayedGroups = 0;
    // Groups read from the file inside an entity the reader takes or a block definition (no
    // comments): what the replay budget grows with.
    long long StoredGroups = 0;
    bool InStoredEntity = false;
    // The header variable whose value groups follow (group 9), and the drawing's code page as its
    // header declares it ($DWGCODEPAGE; every text of a drawing from AC1021 on is UTF-8).
    std::string Variable;
    std::string DwgCodePage;
    std::string AcadVersion;
    long long Vertices = 0;
    long Slot = model::NoFreeTempLayer;
    // The section being read (its group-2 name after SECTION), and whether the drawing has sections
    // at all: a bare list of entities has none.
    std::string Section;
    bool SectionOpening = false;
    bool SeenSection = false;
    // Drawing entities of kinds the reader does not convert, by name, for the log.
    std::map<std::string, long> Skipped;
};

DxfReaderState Reader;

std::string upperTrimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return platform::upperAscii(s);
}

void ClearDxfBlocks() {
    Reader.Blocks.assign(1, DxfBlockRecord{});
    Reader.BlockIndex.clear();
    Reader.Replays.clear();
    Reader.ReplayedGroups = 0;
    Reader.StoredGroups = 0;
    Reader.InStoredEntity = false;
    Reader.Vertices = 0;
}

void OpenDxfInput(const std::string& path) {
    Reader.InputOpen = Reader.Input.open(model::ChangeFileExt(path, "dxf"));
    ClearDxfBlocks();
    Reader.Variable.clear();
    Reader.DwgCodePage.clear();
    Reader.AcadVersion.clear();
    Reader.Current = DxfGroup{};
    Reader.Section.clear();
    Reader.SectionOpening = false;
    Reader.SeenSection = false;
    Reader.Skipped.clear();
}

void CloseDxfInput(long slot) {
    if (!Reader.InputOpen) return;
    ClearDxfBlocks();
    model::ClearLayerRecord(slot);
    Reader.Input.close();
    Reader.InputOpen = false;
}

// The group codes the entity readers take something from: names and texts, layers, coordinates,
// sizes, angles and flags. Groups of other codes inside an entity are skipped and store nothing.
bool isTakenCode(int code) {
    return code == 0 || code == 1 || code == 2 || code == 8 || (code >= 10 && code <= 42) || code == 50 ||
           code == 51 || code == 70;
}

long long groupWeight(const std::string& value) {
    return 1 + static_cast<long long>(value.size() / ReplayBytesPerGroup);
}

// The groups replays may hand out so far: ReplayGroupsPerStoredGroup for every group stored.
long long replayLimit() {
    const long long byStored = std::min(Reader.StoredGroups, 1ll << 40) * ReplayGroupsPerStoredGroup;
    return std::min(DxfReplayBudget, std::max(MinReplayGroups, byStored));
}

// Counts work of replays against the limit: each group handed out, and what the features they make
// hold (see ReplayFeatureGroups).
void chargeReplay(long long groups) {
    Reader.ReplayedGroups += groups;
    if (Reader.ReplayedGroups > replayLimit())
        throw DxfInputError("block insertions expand to more than " + std::to_string(replayLimit()) +
                            " groups (" + std::to_string(ReplayGroupsPerStoredGroup) +
                            " per group the drawing stores)");
}

// Makes the next group current: the next pair of the innermost replay, the group that ended its
// INSERT once the block is through (a replay without one ends the replay below it too), else the
// next two lines of the file.
void ReadDxfGroup() {
    while (!Reader.Replays.empty()) {
        DxfReplay& r = Reader.Replays.back();
        const std::vector<DxfGroup>& pairs = Reader.Blocks[r.Block].Pairs;
        if (r.Position < pairs.size()) {
            chargeReplay(groupWeight(pairs[r.Position].Value));
            Reader.Current = pairs[r.Position++];
            return;
        }
        const bool hasSaved = r.HasSaved;
        if (hasSaved) Reader.Current = std::move(r.Saved);
        Reader.Replays.pop_back();
        if (hasSaved) return;
    }
    std::string line;
    if (!Reader.Input.readLine(line)) throw DxfInputError("end of file inside a group");
    const int code = ParseDxfGroupCode(line);
    if (!Reader.Input.readLine(Reader.Current.Value)) throw DxfInputError("end of file inside a group");
    Reader.Current.Code = code;
    if (Reader.InStoredEntity && isTakenCode(code)) Reader.StoredGroups += groupWeight(Reader.Current.Value);
}

// ---- The frame every entity reader shares --------------------------------------------------------

// The feature being read and the replays it belongs to (innermost last), whose insertions turn it
// once it is complete.
struct EntityFrame {
    long Layer = 0;
    long Feature = 0;
    std::vector<DxfReplay> Insertions;
};

EntityFrame beginEntity(long layer) {
    EntityFrame e;
    e.Layer = layer;
    for (const DxfReplay& r : Reader.Replays) {
        DxfReplay copy;
        copy.InsertX = r.InsertX;
        copy.InsertY = r.InsertY;
        copy.XScale = r.XScale;
        copy.YScale = r.YScale;
        copy.Rotation = r.Rotation;
        copy.Block = r.Block;
        copy.LayerName = r.LayerName;
        e.Insertions.push_back(std::move(copy));
    }
    if (!e.Insertions.empty()) chargeReplay(ReplayFeatureGroups);
    model::AddNewFeature(layer);
    e.Feature = model::LayerTable[layer].Shape.FeatureCount;
    model::AddPart(layer, e.Feature);
    model::AppendBlankRecord(layer, e.Feature - 1);
    model::SetFieldValue(layer, 1, std::to_string(e.Feature));
    model::SetFieldValue(layer, 3, Reader.Current.Value);
    return e;
}

// Group 8: the entity's own layer, or inside a replay the INSERT's.
void SetDxfLayerField(const EntityFrame& e) {
    model::SetFieldValue(e.Layer, 2,
                         e.Insertions.empty() ? Reader.Current.Value : e.Insertions.back().LayerName);
}

void appendVertex(const EntityFrame& e, double x, double y, double z) {
    model::AppendVertex(e.Layer, e.Feature, 0, x, y, 0.0, z);
}

// Innermost insertion first: move the block's base point onto the insertion point, scale, then turn
// about it.
void ApplyDxfInsertTransform(const EntityFrame& e) {
    for (auto it = e.Insertions.rbegin(); it != e.Insertions.rend(); ++it) {
        const DxfBlockRecord& b = Reader.Blocks[it->Block];
        const double dx = it->InsertX - b.BaseX, dy = it->InsertY - b.BaseY;
        if (model::ShpFeature* f = model::CountedFeature(e.Layer, e.Feature)) {
            for (model::ShpPart& p : f->Parts) {
                const std::size_t n = model::LiveVertexCount(p);
                for (std::size_t k = 0; k < n; ++k) {
                    p.Points[k].X += dx;
                    p.Points[k].Y += dy;
                }
            }
        }
        if (it->XScale != 1.0 || it->YScale != 1.0)
            editing::ScaleFeature(e.Layer, e.Feature, it->InsertX, it->InsertY, it->XScale, it->YScale);
        if (it->Rotation != 0.0)
            editing::RotateFeature(e.Layer, e.Feature, it->InsertX, it->InsertY, it->Rotation);
    }
}

// Every coordinate must lie within the range of the shapefile header's box, whose bounds are kept as
// singles (a larger value would make them infinite), and the whole import stays below
// MaxImportVertices.
bool inHeaderRange(double v) {
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

// The vertices an import may make: VerticesPerFileByte for every byte of the file (at least
// MinImportVertices, at most MaxImportVertices). Curves make hundreds of vertices from a few groups,
// so a small file of them cannot fill the memory.
long long vertexLimit() {
    const auto byBytes = static_cast<long long>(std::min<std::uint64_t>(Reader.Input.size(), 1ull << 40)) *
                         VerticesPerFileByte;
    return std::min(MaxImportVertices, std::max(MinImportVertices, byBytes));
}

void checkVertexCount(long long vertices) {
    if (vertices > vertexLimit())
        throw DxfInputError("more than " + std::to_string(vertexLimit()) + " vertices");
}

void checkVertices(const EntityFrame& e) {
    const model::ShpFeature* f = model::CountedFeature(e.Layer, e.Feature);
    if (!f) return;
    for (const model::ShpPart& p : f->Parts) {
        const std::size_t n = model::LiveVertexCount(p);
        Reader.Vertices += static_cast<long long>(n);
        if (!e.Insertions.empty()) chargeReplay(static_cast<long long>(n));
        for (std::size_t k = 0; k < n; ++k) {
            const double z = k < p.Z.size() ? p.Z[k] : 0.0;
            if (!inHeaderRange(p.Points[k].X) || !inHeaderRange(p.Points[k].Y) || !inHeaderRange(z))
                throw DxfInputError("a coordinate out of range");
        }
    }
    checkVertexCount(Reader.Vertices);
}

// A curve grows by hundreds of vertices a set: refused while it grows, before it holds them all.
void checkGrowingCurve(const EntityFrame& e) {
    long long n = Reader.Vertices;
    if (const model::ShpFeature* f = model::CountedFeature(e.Layer, e.Feature))
        for (const model::ShpPart& p : f->Parts)
            n += static_cast<long long>(model::LiveVertexCount(p));
    checkVertexCount(n);
}

void endEntity(const EntityFrame& e) {
    ApplyDxfInsertTransform(e);
    checkVertices(e);
    model::RecalcFeatureExtent(e.Layer, e.Feature);
    model::CommitDbfRecord(e.Layer, e.Feature - 1);
    ++DxfImportCount;
}

void closeFeature(const EntityFrame& e) {
    bool changed = false;
    editing::CloseFeatureEdges(e.Layer, e.Feature, changed);
}

// The current group's number; a coordinate beyond the header's range is refused on its own line.
double number() {
    const double v = ParseDxfNumber(Reader.Current.Value);
    if (Reader.Current.Code >= 10 && Reader.Current.Code <= 39 && !inHeaderRange(v))
        throw DxfInputError("a coordinate out of range");
    return v;
}

// A point given by groups 10..19, 20..29 and 30..39. It is complete when X, Y and Z are set; a point
// whose Z group is missing counts as Z 0 and is taken when the next X begins or the entity ends.
struct PendingPoint {
    double X = 0, Y = 0, Z = 0;
    bool HasX = false, HasY = false, HasZ = false;

    // Feeds one group; true when it completed a point, which take() then hands out.
    template <typename Take> void feed(int code, double v, Take take) {
        if (code >= 10 && code <= 19) {
            if (HasX && HasY) take(release());
            X = v;
            HasX = true;
        } else if (code >= 20 && code <= 29) {
            Y = v;
            HasY = true;
        } else if (code >= 30 && code <= 39) {
            Z = v;
            HasZ = true;
        } else {
            return;
        }
        if (HasX && HasY && HasZ) take(release());
    }
    template <typename Take> void finish(Take take) {
        if (HasX && HasY) take(release());
    }
    PendingPoint release() {
        PendingPoint p = *this;
        *this = PendingPoint{};
        return p;
    }
};

bool isCoordinate(int code) {
    return code >= 10 && code <= 39;
}

// ---- Entity readers: entered with the entity's code-0 group current, left with the next --------

// The points of an entity given by groups 10..39 (see PendingPoint), in their order.
std::vector<PendingPoint> readPoints(const EntityFrame& e) {
    PendingPoint p;
    std::vector<PendingPoint> points;
    auto take = [&](const PendingPoint& q) { points.push_back(q); };
    for (ReadDxfGroup(); Reader.Current.Code != 0; ReadDxfGroup()) {
        const int code = Reader.Current.Code;
        if (code == 8) {
            SetDxfLayerField(e);
        } else if (isCoordinate(code)) {
            p.feed(code, number(), take);
        }
    }
    p.finish(take);
    return points;
}

void ReadDxfPointLine(long layer) {
    EntityFrame e = beginEntity(layer);
    for (const PendingPoint& q : readPoints(e))
        appendVertex(e, q.X, q.Y, q.Z);
    endEntity(e);
}

void ReadDxfSolid(long layer) {
    EntityFrame e = beginEntity(layer);
    std::vector<PendingPoint> corners = readPoints(e);
    // A solid's corners run 1, 2, 4, 3 around its outline.
    if (corners.size() >= 4) std::swap(corners[2], corners[3]);
    for (const PendingPoint& c : corners)
        appendVertex(e, c.X, c.Y, c.Z);
    closeFeature(e);
    endEntity(e);
}

// The number groups of a curve entity, one slot per group code in codes. Each complete set goes to
// append; a set that lacks only its Z (slot zSlot) is appended with Z 0 at the end. After a set every
// slot is wanted again.
template <std::size_t N, typename Append>
void readCurveSets(const EntityFrame& e, const std::array<int, N>& codes, std::size_t zSlot, Append append) {
    std::array<double, N> value{};
    std::array<bool, N> given{};
    auto complete = [&](bool withZ) {
        for (std::size_t k = 0; k < N; ++k)
            if (!given[k] && (withZ || k != zSlot)) return false;
        return true;
    };
    auto take = [&] {
        if (!append(value)) throw DxfInputError("curve without bound");
        checkGrowingCurve(e);
        given.fill(false);
        value[zSlot] = 0;
    };
    for (ReadDxfGroup(); Reader.Current.Code != 0; ReadDxfGroup()) {
        const int code = Reader.Current.Code;
        if (code == 8) {
            SetDxfLayerField(e);
            continue;
        }
        const auto slot = std::find(codes.begin(), codes.end(), code);
        if (slot == codes.end()) continue;
        value[slot - codes.begin()] = number();
        given[slot - codes.begin()] = true;
        if (complete(true)) take();
    }
    if (complete(false)) take();
}

// Centre 10/20/30, radius 40 and (ARC) the angles 50/51 in degrees.
void ReadDxfCircle(long layer) {
    EntityFrame e = beginEntity(layer);
    readCurveSets<4>(e, {10, 20, 30, 40}, 2, [&](const auto& v) {
        return AddCircleVertices(layer, e.Feature, 0, v[0], v[1], v[2], v[3]);
    });
    endEntity(e);
}

void ReadDxfArc(long layer) {
    EntityFrame e = beginEntity(layer);
    readCurveSets<6>(e, {10, 20, 30, 40, 50, 51}, 2, [&](const auto& v) {
        return AddArcVertices(layer, e.Feature, 0, v[0], v[1], v[2], v[3], v[4], v[5]);
    });
    endEntity(e);
}

// Centre 10/20/30, end of the major axis relative to it 11/21, axis ratio 40, parameters 41/42.
void ReadDxfEllipse(long layer) {
    EntityFrame e = beginEntity(layer);
    readCurveSets<8>(e, {10, 20, 11, 21, 30, 40, 41, 42}, 4, [&](const auto& v) {
        return AddEllipseArcVertices(layer, e.Feature, 0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                                     EllipseHalfSteps);
    });
    endEntity(e);
}

// POLYLINE with the VERTEX entities that follow it, and LWPOLYLINE. Z (group 30, or 38 the
// elevation) carries over to later vertices until changed; a POLYLINE's own 10/20 point is no
// vertex and only its own group 70 decides whether it is closed.
void ReadDxfPolyline(long layer) {
    EntityFrame e = beginEntity(layer);
    const bool heavy = platform::upperAscii(Reader.Current.Value) == "POLYLINE";
    bool inVertices = !heavy, closed = false, hx = false, hy = false;
    double x = 0, y = 0, z = 0;
    auto flush = [&] {
        if (hx && hy) appendVertex(e, x, y, z);
        hx = hy = false;
    };
    for (ReadDxfGroup(); Reader.Current.Code != 0 || upperTrimmed(Reader.Current.Value) == "VERTEX";
         ReadDxfGroup()) {
        const int code = Reader.Current.Code;
        if (code == 0) {
            inVertices = true;
        } else if (code == 8) {
            SetDxfLayerField(e);
        } else if (code >= 10 && code <= 19) {
            if (!inVertices) continue;
            flush();
            x = number();
            hx = true;
        } else if (code >= 20 && code <= 29) {
            if (!inVertices) continue;
            y = number();
            hy = true;
        } else if (code >= 30 && code <= 39) {
            z = number();
        } else if (code == 70) {
            if (heavy && inVertices) continue;
            closed = (ParseDxfInteger(Reader.Current.Value) & 1) != 0;
        }
    }
    flush();
    if (closed) closeFeature(e);
    endEntity(e);
}

// Characters of a text, without its trailing blanks: code points for UTF-8 text, else bytes.
std::size_t textLength(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!model::IsUtf8Text(text)) return text.size();
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// TEXT and MTEXT: the insertion point and the end of the baseline (insertion + characters * height
// along X, turned by the rotation about the insertion point).
void ReadDxfText(long layer) {
    EntityFrame e = beginEntity(layer);
    PendingPoint p;
    std::string text;
    double lastX = 0, lastY = 0, lastZ = 0, height = 0, rotation = 0;
    bool hasHeight = false, hasRotation = false;
    auto take = [&](const PendingPoint& q) { appendVertex(e, q.X, q.Y, q.Z); };
    // Group 101 opens the embedded object of newer MTEXT (its own direction vector in 10/20, column
    // sizes in 40/41/46): nothing after it belongs to the insertion point or the height.
    bool embedded = false;
    for (ReadDxfGroup(); Reader.Current.Code != 0; ReadDxfGroup()) {
        const int code = Reader.Current.Code;
        if (code == 101) embedded = true;
        if (embedded) continue;
        if (code == 8) {
            SetDxfLayerField(e);
        } else if (code == 1) {
            text = Reader.Current.Value;
            model::SetFieldValue(layer, 4, text);
        } else if (code == 40) {
            height = number();
            hasHeight = true;
        } else if (code == 50) {
            rotation = number();
            hasRotation = true;
        } else if (code == 10 || code == 20 || code == 30) {
            const double v = number();
            if (code == 10) lastX = v;
            if (code == 20) lastY = v;
            if (code == 30) lastZ = v;
            p.feed(code, v, take);
        }
    }
    p.finish(take);
    double endX = lastX, endY = lastY;
    if (hasHeight) endX = lastX + static_cast<double>(textLength(text)) * height;
    if (hasRotation) model::RotatePoint(endX, endY, lastX, lastY, rotation * Pi / 180.0);
    appendVertex(e, endX, endY, lastZ);
    endEntity(e);
}

// A block definition: recorded from the group after BLOCK to the group before ENDBLK. Inside a
// replay it is neither recorded nor skipped.
void ReadDxfBlock() {
    ReadDxfGroup();
    if (!Reader.Replays.empty()) return;
    Reader.Blocks.emplace_back();
    const std::size_t index = Reader.Blocks.size() - 1;
    bool named = false, inHeader = true;
    while (!(Reader.Current.Code == 0 && upperTrimmed(Reader.Current.Value) == "ENDBLK")) {
        DxfBlockRecord& b = Reader.Blocks[index];
        const int code = Reader.Current.Code;
        if (!named && code == 2) {
            b.Name = Reader.Current.Value;
            named = true;
        }
        if (code == 0) inHeader = false;
        if (inHeader && code == 10) b.BaseX = number();
        if (inHeader && code == 20) b.BaseY = number();
        b.Pairs.push_back(Reader.Current);
        ReadDxfGroup();
    }
    DxfBlockRecord& b = Reader.Blocks[index];
    if (named) Reader.BlockIndex.emplace(b.Name, index);
}

std::size_t FindDxfBlock(const std::string& name) {
    const auto it = Reader.BlockIndex.find(name);
    return it == Reader.BlockIndex.end() ? 0 : it->second;
}

void ReadDxfInsert() {
    const std::size_t depth = Reader.Replays.size();
    // The replays the INSERT stands in, kept in case the block ends with it.
    const std::vector<DxfReplay> within = depth > 0 ? Reader.Replays : std::vector<DxfReplay>{};
    std::string name, layerName;
    bool named = false;
    double x = 0, y = 0, xScale = 0, yScale = 0, rotation = 0;
    for (ReadDxfGroup(); Reader.Current.Code != 0; ReadDxfGroup()) {
        switch (Reader.Current.Code) {
        case 2:
            name = Reader.Current.Value;
            named = true;
            break;
        case 8:
            layerName = Reader.Current.Value;
            break;
        case 10:
            x = number();
            break;
        case 20:
            y = number();
            break;
        case 41:
            xScale = number();
            break;
        case 42:
            yScale = number();
            break;
        case 50:
            rotation = number();
            break;
        default:
            break;
        }
    }
    if (!named) return;
    // The end of the block the INSERT stands in ends the INSERT as ENDBLK would: reading its groups
    // then went on with the group after that block's own INSERT. Its block still belongs inside the
    // blocks that ended (their insertions and their place in the nesting), so they go back on the
    // stack at their ends, the outermost of them holding that group again as the one to go on with.
    const bool endedItsBlock = Reader.Replays.size() < depth;
    const std::size_t block = FindDxfBlock(name);
    if (block == 0) return;
    // Deeper nesting is refused as a whole: it multiplies the drawing level by level.
    if (depth >= MaxInsertDepth)
        throw DxfInputError("blocks nested deeper than " + std::to_string(MaxInsertDepth) + " levels");
    // A block within itself is skipped: reading goes on after its INSERT.
    for (const DxfReplay& r : within)
        if (r.Block == block) return;
    if (endedItsBlock) {
        for (std::size_t k = Reader.Replays.size(); k < depth; ++k) {
            Reader.Replays.push_back(within[k]);
            Reader.Replays.back().Position = Reader.Blocks[within[k].Block].Pairs.size();
        }
    }
    DxfReplay r;
    r.Block = block;
    r.HasSaved = !endedItsBlock;
    if (r.HasSaved) r.Saved = std::move(Reader.Current);
    r.InsertX = x;
    r.InsertY = y;
    r.XScale = xScale == 0.0 ? 1.0 : xScale;
    r.YScale = yScale == 0.0 ? 1.0 : yScale;
    r.Rotation = rotation * Pi / 180.0;
    r.LayerName = std::move(layerName);
    Reader.Replays.push_back(std::move(r));
    ReadDxfGroup();
}

// Header variables the reader needs: the code page of the drawing's texts and its version.
void noteHeaderGroup() {
    if (!Reader.Replays.empty()) return;
    const DxfGroup& g = Reader.Current;
    if (Reader.SectionOpening) {
        Reader.SectionOpening = false;
        if (g.Code == 2) Reader.Section = upperTrimmed(g.Value);
    }
    if (g.Code == 9) {
        Reader.Variable = upperTrimmed(g.Value);
    } else if (g.Code == 3 && Reader.Variable == "$DWGCODEPAGE") {
        Reader.DwgCodePage = upperTrimmed(g.Value);
    } else if (g.Code == 1 && Reader.Variable == "$ACADVER") {
        Reader.AcadVersion = upperTrimmed(g.Value);
    }
}

// An entity of the drawing (not a section, table or block marker) that no reader takes: counted,
// so that the log says what the new shapefile lacks.
void noteSkippedEntity(const std::string& name) {
    if (name == "SECTION") {
        Reader.SectionOpening = Reader.SeenSection = true;
        return;
    }
    if (name == "ENDSEC") {
        Reader.Section.clear();
        return;
    }
    const bool drawing = !Reader.SeenSection || !Reader.Replays.empty() || Reader.Section == "ENTITIES" ||
                         Reader.Section == "BLOCKS";
    if (!drawing || name.empty() || name == "SEQEND" || name == "ENDBLK" || name == "EOF") return;
    ++Reader.Skipped[name];
}

// " *** DXF File <path>: <n> entities skipped, of kinds this reader does not convert: HATCH 1,
// SPLINE 2 *** ", or nothing when every entity was taken.
void logSkippedEntities(const std::string& dxfPath) {
    if (Reader.Skipped.empty()) return;
    long total = 0;
    std::string kinds;
    for (const auto& [name, count] : Reader.Skipped) {
        total += count;
        kinds += (kinds.empty() ? "" : ", ") + name + " " + std::to_string(count);
    }
    view::LogMessage(" *** DXF File " + dxfPath + ": " + std::to_string(total) +
                     " entities skipped, of kinds this reader does not convert: " + kinds + " *** ");
}

bool isStoredEntity(const std::string& name) {
    static const char* const Names[] = {"LINE",  "POINT",  "VERTEX",  "LWPOLYLINE", "POLYLINE",
                                        "ARC",   "CIRCLE", "ELLIPSE", "SOLID",      "TEXT",
                                        "MTEXT", "BLOCK",  "INSERT"};
    return std::find(std::begin(Names), std::end(Names), name) != std::end(Names);
}

void ReadDxfEntity(long layer) {
    if (Reader.Current.Code != 0) {
        noteHeaderGroup();
        ReadDxfGroup();
        return;
    }
    Reader.Variable.clear();
    const std::string name = platform::upperAscii(Reader.Current.Value);
    // Groups read from the file inside this entity count towards the replay budget.
    Reader.InStoredEntity = Reader.Replays.empty() && isStoredEntity(name);
    if (Reader.InStoredEntity) ++Reader.StoredGroups;
    struct StoredEnd {
        ~StoredEnd() { Reader.InStoredEntity = false; }
    } storedEnd;
    if (name == "LINE" || name == "POINT" || name == "VERTEX") {
        ReadDxfPointLine(layer);
    } else if (name == "LWPOLYLINE" || name == "POLYLINE") {
        ReadDxfPolyline(layer);
    } else if (name == "ARC") {
        ReadDxfArc(layer);
    } else if (name == "CIRCLE") {
        ReadDxfCircle(layer);
    } else if (name == "ELLIPSE") {
        ReadDxfEllipse(layer);
    } else if (name == "SOLID") {
        ReadDxfSolid(layer);
    } else if (name == "TEXT" || name == "MTEXT") {
        ReadDxfText(layer);
    } else if (name == "BLOCK") {
        ReadDxfBlock();
    } else if (name == "INSERT") {
        ReadDxfInsert();
    } else {
        noteSkippedEntity(name);
        ReadDxfGroup();
    }
}

// Kilobytes read, counted in whole 128-byte blocks.
int progressKiB() {
    const std::uint64_t blocks = (Reader.Input.position() + 127) / 128;
    return static_cast<int>((blocks > 0 ? blocks - 1 : 0) * 128 / 1024);
}

void failImport(long slot, const std::string& dxfPath, const std::string& reason) {
    if (!reason.empty())
        view::LogMessage(" *** DXF File " + dxfPath + ", line " + std::to_string(Reader.Input.lineNumber()) +
                         ": " + reason + " *** ");
    view::LogMessage(" *** Can not open DXF File " + dxfPath + " *** ");
    model::CloseShapeFiles(slot);
    model::CloseDbf(slot);
    CloseDxfInput(slot);
    DxfImportFailed = 1;
}

// The ".cpg" text of the page the drawing's texts are in: UTF-8 from AC1021 on, else the page its
// header declares ("ANSI_1252" gives "1252", "DOS850" "850"), Windows-1252 when it declares none;
// "" for a page no ".cpg" can name.
std::string drawingCpgText() {
    if (Reader.AcadVersion.size() == 6 && Reader.AcadVersion.compare(0, 2, "AC") == 0 &&
        Reader.AcadVersion >= "AC1021")
        return "UTF-8";
    const std::string& page = Reader.DwgCodePage;
    if (page.empty()) return "1252";
    if (page == "UTF8" || page == "UTF-8") return "UTF-8";
    for (const char* prefix : {"ANSI_", "DOS"}) {
        const std::string p(prefix);
        if (page.size() > p.size() && page.compare(0, p.size(), p) == 0 &&
            page.find_first_not_of("0123456789", p.size()) == std::string::npos)
            return page.substr(p.size());
    }
    return std::string();
}

// The ".cpg" of the new set: its table holds the drawing's text bytes as they stand.
bool writeDrawingCpg(const std::string& path) {
    const std::string text = drawingCpgText();
    if (text.empty()) return true;
    model::BinaryWriter out;
    if (!out.open(path)) return false;
    out.bytes(text);
    return out.commit();
}

} // namespace

long DxfImportSlot() {
    return Reader.Slot;
}

void MakeDxfShapeFile(long slot, const std::string& path, long shapeType) {
    const std::string shp = model::ChangeFileExt(path, "shp");
    model::SetLayerBusy(slot, true, "Make New Dxf Shape File");
    model::CreateShapeFile(slot, shp, shapeType);
    if (model::ShpIOError == 0) {
        model::CreateDxfDbf(slot, shp);
        if (model::DbfError != 0) model::ShpIOError = 1;
    } else {
        model::DbfError = 1;
    }
    model::CloseDbf(slot);
    model::CloseShapeFiles(slot);
    model::SetLayerBusy(slot, false, std::string());
}

bool ShapeFileSetExists(const std::string& shpPath) {
    for (const char* ext : {"shp", "shx", "dbf"})
        if (model::FileExists(model::findSiblingFile(shpPath, ext))) return true;
    return false;
}

void ImportDxfToShape(const std::string& path, long shapeType, model::ProgressPanel* window,
                      bool mayReplace) {
    DxfImportCount = 0;
    DxfImportFailed = 0;
    const std::string dxfPath = model::ChangeFileExt(path, "dxf");
    const std::string shpPath = model::ChangeFileExt(path, "shp");
    const long slot = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(slot)) {
        view::LogMessage(" *** Can not Make Shape File " + shpPath + " *** ");
        DxfImportFailed = 1;
        return;
    }
    model::SetLayerStop(slot, false);
    OpenDxfInput(path);
    if (!Reader.InputOpen) {
        view::LogMessage(" *** Can not open DXF File " + dxfPath + " *** ");
        CloseDxfInput(slot);
        DxfImportFailed = 1;
        return;
    }
    // Replacing the files of a layer that is open would pull them from under it.
    if (model::IsLoadedLayerFile(shpPath)) {
        view::LogMessage(" *** Can not Make Shape File " + shpPath + " *** ");
        CloseDxfInput(slot);
        DxfImportFailed = 1;
        return;
    }
    if (!mayReplace && ShapeFileSetExists(shpPath)) {
        view::LogMessage(" *** Can not Make Shape File " + shpPath + " *** ");
        view::LogMessage(
            " *** A shapefile set of that name exists; it is replaced only when the user agrees *** ");
        CloseDxfInput(slot);
        DxfImportFailed = 1;
        return;
    }
    // The drawing is read into a new set beside the old one, which is replaced only when the import
    // is complete: a drawing that turns out to be bad leaves an existing set as it was.
    model::TemporaryFileSet files;
    if (!model::ReserveTemporaryFileSet(model::GetFileDir(shpPath), files)) {
        view::LogMessage(" *** Can not Make Shape File " + shpPath + " *** ");
        CloseDxfInput(slot);
        DxfImportFailed = 1;
        return;
    }
    MakeDxfShapeFile(slot, files.shp, shapeType);
    if (model::ShpIOError != 0 || model::DbfError != 0) {
        view::LogMessage(" *** Can not Make Shape File " + shpPath + " *** ");
        CloseDxfInput(slot);
        files.discard();
        DxfImportFailed = 1;
        return;
    }

    Reader.Slot = slot;
    model::LayerBusyGuard busy(slot, "Convert AutoCad DXF to Shape file");
    model::ProgressReport progress(window, false);
    try {
        model::OpenLayerFile(slot, files.shp);
        if (model::LayerLoadResult != 0) throw DxfInputError("the new shapefile cannot be opened");
        model::LayerTable[slot].Name = model::GetFileTitle(shpPath);
        progress.start(0, static_cast<int>(Reader.Input.size() / 1024) - 1,
                       model::LayerTable[slot].BusyFunction);
        ReadDxfGroup();
        while (!Reader.Input.atEnd() || !Reader.Replays.empty()) {
            ReadDxfEntity(slot);
            platform::DoEvents();
            if (model::CheckLayerStop(slot)) break;
            progress.step(progressKiB());
        }
    } catch (const DxfInputError& e) {
        failImport(slot, dxfPath, e.what());
        files.discard();
        Reader.Slot = model::NoFreeTempLayer;
        return;
    } catch (...) {
        failImport(slot, dxfPath, std::string());
        files.discard();
        Reader.Slot = model::NoFreeTempLayer;
        return;
    }
    progress.step(progressKiB());
    model::RecalcLayerExtent(slot);
    model::SaveShapeLayer(slot, files.shp);
    bool saved = model::ShpIOError == 0;
    model::SaveDbf(slot);
    saved = saved && model::DbfError == 0;
    model::CloseShapeFiles(slot);
    model::CloseDbf(slot);
    // The new set takes the place of the old one; the old set's side files (its .prj above all)
    // describe other data and go with it.
    saved = saved && writeDrawingCpg(files.file("cpg"));
    saved = saved && model::ReplaceLayerFileSet(shpPath, files);
    if (saved) model::ReplaceSideFiles(files.shp, shpPath);
    model::DeleteFileIfExists(files.file("cpg"));
    files.discard();
    const std::string caption = std::to_string(DxfImportCount) +
                                " Autocad DXF Features have been Converted Successfully to Shape File " +
                                model::LayerTable[slot].Name;
    if (saved) {
        logSkippedEntities(dxfPath);
        if (window) window->setStatusText(caption);
    } else {
        // A save that failed is not reported as a conversion.
        view::LogMessage(" *** Can not Make Shape File " + shpPath + " *** ");
        DxfImportFailed = 1;
    }
    progress.finish();
    busy.release();
    CloseDxfInput(slot);
    Reader.Slot = model::NoFreeTempLayer;
}

} // namespace exchange
