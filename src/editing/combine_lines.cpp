#include "editing/combine_lines.h"

#include "model/extents.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/shapefile_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace editing {

namespace {

// The ends of a part as the joins leave them, with the links of the grid's rings through them, so
// that following a ring and testing the part found cost one read.
struct PartEnds {
    model::ShpPoint first, last;
    long count = 0;                 // live vertices; 0 once the part is joined onto another
    std::uint32_t next[2] = {0, 0}; // per end (first, last): the next end round the ring of its bucket
};

// The ends of the parts of a line feature, and a grid of cells no smaller than the tolerance over
// them, so that the parts meeting an end are found among the ends in its cell and the eight around
// it. Cells are hashed to buckets, each a ring of ends (end 2q + 0 is part q's first, 2q + 1 its
// last) linked through the parts themselves. (A table of nodes on the heap made every look-up a
// chase through memory that grew with the parts.)
class PartEndGrid {
public:
    PartEndGrid(const model::ShpFeature& f, long parts, double tolerance) : tolerance_(tolerance) {
        ends_.resize(static_cast<std::size_t>(std::max(parts, 0L)));
        double extent = 0;
        for (std::size_t q = 0; q < ends_.size(); ++q) {
            const model::ShpPart& part = f.Parts[q];
            PartEnds& e = ends_[q];
            e.count = static_cast<long>(model::LiveVertexCount(part));
            if (e.count < 1) continue;
            e.first = part.Points[0];
            e.last = part.Points[static_cast<std::size_t>(e.count - 1)];
            for (const model::ShpPoint& end : {e.first, e.last})
                if (finite(end)) extent = std::max({extent, std::fabs(end.X), std::fabs(end.Y)});
        }
        // Cells of at least a millionth of a millionth of the extent keep every cell index well
        // within range. At tolerance 0 ends meet only when equal, so in one cell: no neighbours.
        cell_ = std::max({tolerance, extent * 1e-12, std::numeric_limits<double>::min()});
        reach_ = tolerance > 0 ? 1 : 0;
        std::size_t size = 16;
        while (size < 2 * ends_.size())
            size *= 2;
        heads_.assign(size, kNone);
        mask_ = size - 1;
        // The ends the parts have now. That is enough: a part keeps its ends until it receives or is
        // taken, and a part that has received meets no live part again (every end it could meet
        // then belongs to a part that was live when its last pass found nothing meeting).
        for (std::size_t q = 0; q < ends_.size(); ++q) {
            PartEnds& e = ends_[q];
            if (e.count < 1) continue;
            for (int side = 0; side < 2; ++side) {
                const model::ShpPoint& end = side == 0 ? e.first : e.last;
                if (!finite(end)) continue;
                const std::uint32_t id = static_cast<std::uint32_t>(2 * q) + static_cast<std::uint32_t>(side);
                std::uint32_t& head = heads_[bucket(cellX(end.X), cellY(end.Y))];
                if (head == kNone) {
                    e.next[side] = head = id;
                } else {
                    std::uint32_t& afterHead = ends_[head / 2].next[head % 2];
                    e.next[side] = afterHead;
                    afterHead = id;
                }
            }
        }
    }

    PartEnds& operator[](long q) { return ends_[static_cast<std::size_t>(q)]; }

    // Every part with an end that meets p as it stands (a part may come more than once). filed: the
    // end of a part at p's very point (2q + 0 for part q's first, 2q + 1 for its last), whose ring
    // then leads to the others without a look-up in the table.
    template <typename Visit> void near(const model::ShpPoint& p, std::uint32_t filed, Visit visit) const {
        if (!finite(p)) return;
        auto ring = [&](std::uint32_t start) {
            std::uint32_t end = start;
            do {
                const PartEnds& e = ends_[end / 2];
                if (VerticesMeet(end % 2 ? e.last : e.first, p, tolerance_))
                    visit(static_cast<long>(end / 2));
                end = e.next[end % 2];
            } while (end != start);
        };
        if (reach_ == 0) return ring(filed);
        const long long x = cellX(p.X), y = cellY(p.Y);
        for (long long i = x - reach_; i <= x + reach_; ++i)
            for (long long j = y - reach_; j <= y + reach_; ++j)
                if (heads_[bucket(i, j)] != kNone) ring(heads_[bucket(i, j)]);
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    static bool finite(const model::ShpPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
    long long cellX(double x) const { return static_cast<long long>(std::floor(x / cell_)); }
    long long cellY(double y) const { return static_cast<long long>(std::floor(y / cell_)); }
    std::size_t bucket(long long x, long long y) const {
        std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 31;
        return static_cast<std::size_t>(h) & mask_;
    }

    double tolerance_, cell_ = 1;
    long long reach_ = 0;
    std::size_t mask_ = 0;
    std::vector<PartEnds> ends_;
    std::vector<std::uint32_t> heads_; // per bucket an end of its ring, kNone when none
};

// A part joined onto the receiving part: its vertices from the end that touches the line outward.
// The touching vertex itself is left out: the receiving line's end stands for it.
struct JoinedRun {
    std::uint32_t part;
    bool forward; // taken from vertex 0 on
};

// The runs joined at each end of a receiving part, with the vertices they add.
struct JoinedRuns {
    std::vector<JoinedRun> runs;
    std::size_t added = 0;
};

// A part's array of total values with its first ownCount values (missing ones 0) moved up behind
// frontCount places left for the runs at its front.
template <typename Array>
void placeOwn(Array& array, std::size_t ownCount, std::size_t frontCount, std::size_t total) {
    using Value = typename Array::value_type;
    const std::size_t kept = std::min(array.size(), ownCount);
    array.resize(total, Value{});
    std::memmove(array.data() + frontCount, array.data(), kept * sizeof(Value));
    std::fill(array.data() + frontCount + kept, array.data() + frontCount + ownCount, Value{});
}

// Receiving part p becomes the runs at its front (outward, the last taken first), its own vertices
// and the runs at its back, all turned round when p ended reversed; the runs' parts are emptied
// softly. Values follow the run copies' rules: p's own missing values read 0, a joined part's
// missing M reads "no measure"; the feature box grows by each vertex joined. The part is written in
// place, each run read once.
void buildJoinedLine(long layer, long record, long p, const JoinedRuns& front, const JoinedRuns& back,
                     bool reversed) {
    model::ShpFeature& f = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)];
    const bool withM = model::HasMValues(f.ShapeType), withZ = model::HasZValues(f.ShapeType);
    model::ShpPart& own = f.Parts[static_cast<std::size_t>(p)];
    const std::size_t ownCount = model::LiveVertexCount(own);
    const std::size_t frontCount = front.added;
    const std::size_t total = frontCount + ownCount + back.added;

    placeOwn(own.Points, ownCount, frontCount, total);
    if (withM) placeOwn(own.M, ownCount, frontCount, total);
    if (withZ) placeOwn(own.Z, ownCount, frontCount, total);
    f.NumPoints += static_cast<long>(total) - own.NumPoints;
    own.NumPoints = static_cast<std::int32_t>(total);

    // A run's vertices outward from the touching one, written from index at on, one step apart (the
    // run's part is as it was when joined). The count written comes back.
    auto writeRun = [&](const JoinedRun& run, std::size_t at, bool down) {
        const model::ShpPart& part = f.Parts[run.part];
        const std::size_t count = model::LiveVertexCount(part);
        for (std::size_t k = 1; k < count; ++k, down ? --at : ++at) {
            const std::size_t from = run.forward ? k : count - 1 - k;
            const model::ShpPoint v = part.Points[from];
            own.Points[at] = v;
            model::ExpandFeatureBox(f, v.X, v.Y);
            if (withM) own.M[at] = from < part.M.size() ? part.M[from] : model::NoMeasure;
            if (withZ) own.Z[at] = from < part.Z.size() ? part.Z[from] : 0;
        }
        model::DeletePart(layer, record, static_cast<long>(run.part), false);
        return count > 0 ? count - 1 : 0;
    };
    // The runs lie anywhere in memory: each part, then its vertices, is fetched some runs ahead, so
    // that the reads overlap instead of waiting one after another.
    auto writeRuns = [&](const std::vector<JoinedRun>& runs, std::size_t at, bool down) {
        constexpr std::size_t ahead = 8;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (r + 2 * ahead < runs.size()) __builtin_prefetch(&f.Parts[runs[r + 2 * ahead].part]);
            if (r + ahead < runs.size()) __builtin_prefetch(f.Parts[runs[r + ahead].part].Points.data());
            const std::size_t added = writeRun(runs[r], down ? at - 1 : at, down);
            at = down ? at - added : at + added;
        }
    };
    writeRuns(front.runs, frontCount, true);
    writeRuns(back.runs, frontCount + ownCount, false);
    if (reversed) {
        std::reverse(own.Points.begin(), own.Points.end());
        if (withM) std::reverse(own.M.begin(), own.M.end());
        if (withZ) std::reverse(own.Z.begin(), own.Z.end());
    }
}

} // namespace

bool CombineLineParts(long layer, long record, double tolerance) {
    model::ShpFeature* feature = model::CountedFeature(layer, record);
    if (!feature) return false;
    model::ShpFeature& f = *feature;
    const long parts = std::min(f.NumParts, static_cast<long>(f.Parts.size()));
    PartEndGrid ends(f, parts, tolerance);
    bool any = false;
    // Room for every part a receiving part could take: the pages are touched only as runs come.
    JoinedRuns front, back;
    front.runs.reserve(static_cast<std::size_t>(parts));
    back.runs.reserve(static_cast<std::size_t>(parts));
    for (long p = 0; p < parts; ++p) {
        PartEnds& own = ends[p];
        if (own.count < 1) continue;
        // p as it grows: runs joined at its stored first vertex's side (front) and at its stored last
        // vertex's side (back), and whether it now runs the other way round.
        for (JoinedRuns* runs : {&front, &back}) {
            runs->runs.clear();
            runs->added = 0;
        }
        bool reversed = false;
        model::ShpPoint frontEnd = own.first, backEnd = own.last;
        // The filed ends standing at frontEnd and backEnd.
        std::uint32_t frontFiled = static_cast<std::uint32_t>(2 * p), backFiled = frontFiled + 1;
        // The meeting rule of part q against p's ends now: 1 to 4 in the order above, 0 for none.
        auto meeting = [&](long q) {
            const PartEnds& other = ends[q];
            if (q == p || other.count < 1) return 0;
            const model::ShpPoint& pFirst = reversed ? backEnd : frontEnd;
            const model::ShpPoint& pLast = reversed ? frontEnd : backEnd;
            if (VerticesMeet(pLast, other.first, tolerance)) return 1;
            if (VerticesMeet(pLast, other.last, tolerance)) return 2;
            if (VerticesMeet(pFirst, other.last, tolerance)) return 3;
            if (VerticesMeet(pFirst, other.first, tolerance)) return 4;
            return 0;
        };
        long from = 0;
        bool joinedInPass = false;
        for (;;) {
            // The first part from `from` on that meets p; else, after a pass that joined, from 0.
            long next = -1, lowest = -1;
            auto consider = [&](long q) {
                if (meeting(q) == 0) return;
                if (q >= from && (next < 0 || q < next)) next = q;
                if (lowest < 0 || q < lowest) lowest = q;
            };
            ends.near(frontEnd, frontFiled, consider);
            ends.near(backEnd, backFiled, consider);
            if (next < 0) {
                if (!joinedInPass || lowest < 0) break;
                next = lowest;
                joinedInPass = false;
            }
            const int rule = meeting(next);
            PartEnds& taken = ends[next];
            if (rule >= 3) reversed = !reversed;
            // Appended after p's last vertex, which is its stored back unless p runs reversed.
            const bool forward = rule == 1 || rule == 4;
            JoinedRuns& side = reversed ? front : back;
            side.runs.push_back({static_cast<std::uint32_t>(next), forward});
            side.added += static_cast<std::size_t>(std::max(taken.count - 1, 0L));
            // A part of one vertex adds nothing: that vertex is the touching one.
            if (taken.count > 1) {
                (reversed ? frontEnd : backEnd) = forward ? taken.last : taken.first;
                (reversed ? frontFiled : backFiled) =
                    static_cast<std::uint32_t>(2 * next + (forward ? 1 : 0));
            }
            taken.count = 0;
            from = next + 1;
            joinedInPass = true;
        }
        if (front.runs.empty() && back.runs.empty()) continue;
        any = true;
        own.first = reversed ? backEnd : frontEnd;
        own.last = reversed ? frontEnd : backEnd;
        buildJoinedLine(layer, record, p, front, back, reversed);
    }
    return any;
}

} // namespace editing
