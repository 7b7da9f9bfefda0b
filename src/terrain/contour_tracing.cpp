#include "terrain/contour_tracing.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/shape_store.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>

namespace terrain {

namespace {

// Two heights of an edge closer than this give no crossing on it.
constexpr double FlatEdge = 0.00001;

const SurfacePoint& point(long i) {
    return SurfaceState.SurfacePoints[static_cast<std::size_t>(i)];
}

std::int32_t cornerIndex(const SurfaceTriangle& t, int corner) {
    return corner == 1 ? t.A : corner == 2 ? t.B : t.C;
}

float cornerZ(long t, int corner) {
    return point(cornerIndex(SurfaceState.SurfaceTriangles[static_cast<std::size_t>(t)], corner)).Z;
}

bool near(double x1, double y1, double x2, double y2) {
    return model::Distance2D(x1, y1, x2, y2) < SegmentJoinTolerance;
}

void abortOrdering() {
    SurfaceState.SurfaceAbort = 1;
    ReleaseSurfaceLists();
    ContourState.TriangleOrder.clear();
}

void clearSegments() {
    ContourState.ContourSegments.assign(1, ContourSegment{});
    ContourState.ContourSegmentCount = 0;
}

// The crossing of the level with the edge from corner s (height zs) towards corner e (height ze),
// measured from s: u is worked in single precision, as the heights are stored.
bool crossing(const SurfacePoint& s, const SurfacePoint& e, float level, ContourPoint& out) {
    const float d = e.Z - s.Z;
    if (!(static_cast<double>(std::fabs(d)) > FlatEdge)) return false;
    const float u = (level - s.Z) / d;
    if (!(u >= 0.0f && u <= 1.0f)) return false;
    out = {s.X + (e.X - s.X) * static_cast<double>(u), s.Y + (e.Y - s.Y) * static_cast<double>(u)};
    return true;
}

// The cut of triangle t at the level: at most one segment, none shorter than the join tolerance.
// Edges a-b, b-c, c-a are taken in this order, each measured from its second corner; a level
// through corner b gives b on both of its edges, and the crossing on c-a then replaces the second.
bool cutTriangle(long t, float level, ContourSegment& out) {
    const SurfaceTriangle& tri = SurfaceState.SurfaceTriangles[static_cast<std::size_t>(t)];
    const SurfacePoint &a = point(tri.A), &b = point(tri.B), &c = point(tri.C);
    ContourPoint p[2];
    int m = 0;
    ContourPoint q;
    if (crossing(b, a, level, q)) p[m++] = q;
    if (crossing(c, b, level, q)) p[m++] = q;
    if (crossing(a, c, level, q)) {
        if (m == 2) {
            if (b.Z == level) p[1] = q;
        } else {
            p[m++] = q;
        }
    }
    if (m != 2 || model::Distance2D(p[0].X, p[0].Y, p[1].X, p[1].Y) < SegmentJoinTolerance) return false;
    out = {true, p[0].X, p[0].Y, p[1].X, p[1].Y};
    return true;
}

// Rows of falling upper edge, rising left edge within a row (the key of the point sorter's rows);
// the rest of the segment breaks ties so that repeated segments always become neighbours.
bool segmentBefore(const ContourSegment& s, const ContourSegment& t) {
    const double sy = std::max(s.Y1, s.Y2), ty = std::max(t.Y1, t.Y2);
    if (sy != ty) return sy > ty;
    const double sx = std::min(s.X1, s.X2), tx = std::min(t.X1, t.X2);
    if (sx != tx) return sx < tx;
    const double sy2 = std::min(s.Y1, s.Y2), ty2 = std::min(t.Y1, t.Y2);
    if (sy2 != ty2) return sy2 > ty2;
    return std::max(s.X1, s.X2) < std::max(t.X1, t.X2);
}

// The ends of the available segments in cells of the join tolerance, so that the segments touching
// a point are found among the nine cells around it.
class EndIndex {
public:
    explicit EndIndex(const std::vector<ContourSegment>& segments, long count) {
        cells_.reserve(static_cast<std::size_t>(count) * 2);
        for (long j = 1; j <= count; ++j) {
            const ContourSegment& s = segments[static_cast<std::size_t>(j)];
            add(s.X1, s.Y1, j);
            if (cellOf(s.X1) != cellOf(s.X2) || cellOf(s.Y1) != cellOf(s.Y2)) add(s.X2, s.Y2, j);
        }
    }
    template <typename Visit> void around(double x, double y, Visit visit) const {
        const std::int64_t cx = cellOf(x), cy = cellOf(y);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find(Cell{cx + dx, cy + dy});
                if (found == cells_.end()) continue;
                for (const long j : found->second)
                    visit(j);
            }
    }

private:
    struct Cell {
        std::int64_t x, y;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(c.x) * 1000003u ^
                                              static_cast<std::uint64_t>(c.y));
        }
    };
    static std::int64_t cellOf(double v) {
        return static_cast<std::int64_t>(std::floor(v / SegmentJoinTolerance));
    }
    void add(double x, double y, long j) { cells_[Cell{cellOf(x), cellOf(y)}].push_back(j); }

    std::unordered_map<Cell, std::vector<long>, CellHash> cells_;
};

// One line end of the chain: the points of one side, growing at the back.
enum class Attach { None, Taken, Appended };

// Segment j against the end of points: taken when one of its ends lies at the line end; its other
// end is appended unless it only retraces the line's last step.
Attach attachAt(ContourSegment& s, std::vector<ContourPoint>& points, long& count) {
    const ContourPoint& end = points[static_cast<std::size_t>(count)];
    const ContourPoint& before = points[static_cast<std::size_t>(count - 1)];
    double ox = 0, oy = 0;
    if (near(s.X1, s.Y1, end.X, end.Y)) {
        ox = s.X2;
        oy = s.Y2;
    } else if (near(s.X2, s.Y2, end.X, end.Y)) {
        ox = s.X1;
        oy = s.Y1;
    } else {
        return Attach::None;
    }
    s.Available = false;
    if (near(ox, oy, before.X, before.Y)) return Attach::Taken;
    points.push_back({ox, oy});
    ++count;
    return Attach::Appended;
}

// Segment j at the head end, else at the tail end.
Attach attachSegment(long j) {
    ContourStateRecord& c = ContourState;
    ContourSegment& s = c.ContourSegments[static_cast<std::size_t>(j)];
    const Attach head = attachAt(s, c.HeadPoints, c.HeadCount);
    if (head != Attach::None) return head;
    return attachAt(s, c.TailPoints, c.TailCount);
}

void startLine(const ContourSegment& s) {
    ContourStateRecord& c = ContourState;
    c.HeadPoints = {ContourPoint{}, {s.X2, s.Y2}, {s.X1, s.Y1}};
    c.TailPoints = {ContourPoint{}, {s.X1, s.Y1}, {s.X2, s.Y2}};
    c.HeadCount = c.TailCount = 2;
}

// Whole passes over the segments until a pass appends nothing, as the plain scan of the chainer;
// false on a stop.
bool growLinePlain() {
    ContourStateRecord& c = ContourState;
    bool appended = true;
    while (appended) {
        appended = false;
        for (long j = 1; j <= c.ContourSegmentCount; ++j) {
            if (!c.ContourSegments[static_cast<std::size_t>(j)].Available) continue;
            if (attachSegment(j) == Attach::Appended) appended = true;
            platform::DoEvents();
            if (SurfaceState.SurfaceStop) return false;
        }
    }
    return true;
}

// The same passes through the index of the ends: within a pass the next segment that attaches is
// the available one of the smallest number past the last attached that touches either end, which
// is what the plain pass meets next. False on a stop.
bool growLineIndexed(const EndIndex& index) {
    ContourStateRecord& c = ContourState;
    long last = 0;
    bool appended = false;
    for (;;) {
        long next = 0;
        auto consider = [&](long j) {
            const ContourSegment& s = c.ContourSegments[static_cast<std::size_t>(j)];
            if (!s.Available || j <= last || (next != 0 && j >= next)) return;
            for (const auto* points : {&c.HeadPoints, &c.TailPoints}) {
                const ContourPoint& end = points->back();
                if (near(s.X1, s.Y1, end.X, end.Y) || near(s.X2, s.Y2, end.X, end.Y)) {
                    next = j;
                    return;
                }
            }
        };
        index.around(c.HeadPoints.back().X, c.HeadPoints.back().Y, consider);
        index.around(c.TailPoints.back().X, c.TailPoints.back().Y, consider);
        if (next == 0) {
            if (!appended) return true;
            // The pass is over and it appended: a new pass from the first segment.
            appended = false;
            last = 0;
            continue;
        }
        if (attachSegment(next) == Attach::Appended) appended = true;
        last = next;
        platform::DoEvents();
        if (SurfaceState.SurfaceStop) return false;
    }
}

} // namespace

void ReleaseContourLists() {
    ContourState = ContourStateRecord{};
}

void OrderTrianglesByLowCorner(float low, float high) {
    const long n = SurfaceState.SurfaceTriangleCount;
    const double lo = std::max(std::nearbyint(static_cast<double>(low)), -ContourHeightLimit);
    const double hi = std::min(std::nearbyint(static_cast<double>(high)), ContourHeightLimit);
    try {
        auto& order = ContourState.TriangleOrder;
        order.assign(static_cast<std::size_t>(n) + 1, TriangleOrderEntry{});
        order[0].Next = 1;
        struct Bucket {
            std::int32_t First = 0, Last = 0;
        };
        std::vector<Bucket> buckets(hi >= lo ? static_cast<std::size_t>(hi - lo) + 1 : 0);
        for (long t = 1; t <= n; ++t) {
            TriangleOrderEntry& e = order[static_cast<std::size_t>(t)];
            for (int k = 2; k <= 3; ++k) {
                if (cornerZ(t, e.HighCorner) < cornerZ(t, k)) e.HighCorner = static_cast<std::uint8_t>(k);
                if (cornerZ(t, e.LowCorner) > cornerZ(t, k)) e.LowCorner = static_cast<std::uint8_t>(k);
            }
            const double b = std::nearbyint(static_cast<double>(cornerZ(t, e.LowCorner)));
            // A height without a bucket: the run cannot order its triangles.
            if (!(b >= lo && b <= hi)) {
                abortOrdering();
                return;
            }
            Bucket& bucket = buckets[static_cast<std::size_t>(b - lo)];
            if (bucket.First == 0)
                bucket.First = static_cast<std::int32_t>(t);
            else
                order[static_cast<std::size_t>(bucket.Last)].Next = static_cast<std::int32_t>(t);
            bucket.Last = static_cast<std::int32_t>(t);
        }
        // Linked from the highest bucket down, so the walk runs from the lowest up.
        std::int32_t p = 0;
        for (auto bucket = buckets.rbegin(); bucket != buckets.rend(); ++bucket)
            if (bucket->First != 0) {
                order[static_cast<std::size_t>(bucket->Last)].Next = p;
                p = bucket->First;
            }
        order[0].Next = p;
    } catch (const std::bad_alloc&) {
        abortOrdering();
    } catch (const std::length_error&) {
        abortOrdering();
    }
}

void TraceContourSegments(float level, SurfaceForm& form) {
    (void)form;
    ContourStateRecord& c = ContourState;
    clearSegments();
    std::vector<ContourSegment> filed;
    auto& order = c.TriangleOrder;
    if (order.empty()) return;
    try {
        std::size_t prev = 0;
        for (;;) {
            const std::int32_t t = order[prev].Next;
            if (t == 0) break;
            const TriangleOrderEntry& e = order[static_cast<std::size_t>(t)];
            if (cornerZ(t, e.HighCorner) < level) {
                // Wholly below this level and every later one: out of the walk for good; prev stays
                // the live triangle before it.
                order[prev].Next = e.Next;
            } else {
                if (std::nearbyint(static_cast<double>(cornerZ(t, e.LowCorner))) - level > 0.5) break;
                ContourSegment s;
                if (cutTriangle(t, level, s)) filed.push_back(s);
                prev = static_cast<std::size_t>(t);
            }
            platform::DoEvents();
            if (SurfaceState.SurfaceStop) return;
        }
        std::stable_sort(filed.begin(), filed.end(), segmentBefore);
        c.ContourSegments.reserve(filed.size() + 1);
    } catch (const std::bad_alloc&) {
        SurfaceState.SurfaceAbort = 1;
        clearSegments();
        return;
    }
    for (const ContourSegment& s : filed) {
        c.ContourSegments.push_back(s);
        if (IsNewSegment(c.ContourSegmentCount + 1))
            ++c.ContourSegmentCount;
        else
            c.ContourSegments.pop_back();
    }
}

bool IsNewSegment(long i) {
    if (i < 2) return true;
    const auto& s = ContourState.ContourSegments;
    const ContourSegment& a = s[static_cast<std::size_t>(i)];
    const ContourSegment& b = s[static_cast<std::size_t>(i - 1)];
    const bool same = near(a.X1, a.Y1, b.X1, b.Y1) && near(a.X2, a.Y2, b.X2, b.Y2);
    const bool reversed = near(b.X1, b.Y1, a.X2, a.Y2) && near(b.X2, b.Y2, a.X1, a.Y1);
    return !(same || reversed);
}

void ChainContourLines(long layer, double level) {
    ContourStateRecord& c = ContourState;
    c.HeadCount = c.TailCount = 0;
    if (c.ContourSegmentCount < 1) return;
    const bool plain = SurfaceLiteralScans;
    const EndIndex index =
        plain ? EndIndex(c.ContourSegments, 0) : EndIndex(c.ContourSegments, c.ContourSegmentCount);
    long first = 1;
    for (;;) {
        while (first <= c.ContourSegmentCount &&
               !c.ContourSegments[static_cast<std::size_t>(first)].Available) {
            ++first;
            if (plain) {
                platform::DoEvents();
                if (SurfaceState.SurfaceStop) return;
            }
        }
        if (first > c.ContourSegmentCount) return;
        ContourSegment& s = c.ContourSegments[static_cast<std::size_t>(first)];
        s.Available = false;
        startLine(s);
        if (!(plain ? growLinePlain() : growLineIndexed(index))) return;
        WriteContourLine(layer, level);
    }
}

void WriteContourLine(long layer, double level) {
    const ContourStateRecord& c = ContourState;
    if (c.HeadCount <= 1) return;
    model::AddNewFeature(layer);
    const long n = model::LayerTable[layer].Shape.FeatureCount;
    model::AddPart(layer, n);
    model::AppendBlankRecord(layer, n - 1);
    model::SetFieldValue(layer, 1, std::to_string(n));
    model::SetFieldValue(layer, 2, platform::GeneralNumberText(level));
    model::CommitDbfRecord(layer, n - 1);
    const double scale = SurfaceState.SurfaceScale;
    // The first two head points repeat the first two tail points.
    for (long k = c.HeadCount; k >= 3; --k) {
        const ContourPoint& p = c.HeadPoints[static_cast<std::size_t>(k)];
        model::AppendVertex(layer, n, 0, p.X / scale, p.Y / scale, 0.0, level);
    }
    for (long k = 1; k <= c.TailCount; ++k) {
        const ContourPoint& p = c.TailPoints[static_cast<std::size_t>(k)];
        model::AppendVertex(layer, n, 0, p.X / scale, p.Y / scale, 0.0, level);
    }
}

} // namespace terrain
