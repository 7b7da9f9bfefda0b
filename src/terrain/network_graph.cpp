/*
 * Turns a layer's node table into a graph for route searches, keeps one graph per layer, and
 * measures walks along a feature's part. NetworkGraph::build lists the parts, places the links on
 * them as events through partOf and positionOn, sorts the events, merges those of one crossing
 * with UnionFind and last writes the edges between neighbours. Callers get a graph from
 * NetworkGraphOf, which compares the cached key with the layer's present arrays and builds again
 * when they differ. Stored edge lengths and walks measured later both come from walkPoints, so
 * they agree.
 */
#include "terrain/network_graph.h"

#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/measures.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace terrain {

namespace {

// Parts count from 0. The bound is the smaller of the stored count and the real list size, so a
// NumParts that is too large cannot lead past the end. Callers must handle null.
const model::ShpPart* partPoints(long layer, long record, long part) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || part < 0 || part >= std::min<long>(f->NumParts, static_cast<long>(f->Parts.size())))
        return nullptr;
    return &f->Parts[static_cast<std::size_t>(part)];
}

long vertexCount(const model::ShpPart& p) {
    return static_cast<long>(model::LiveVertexCount(p));
}

// Projects the point on the line through a and b and clamps the foot to the segment. With a = (0,
// 0), b = (10, 0) and the point (13, 4), t is 1.3, becomes 1, and the result is 5, the distance to
// (10, 0).
double distanceToSegment(const model::ShpPoint& a, const model::ShpPoint& b, double x, double y) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double l2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 measures to a instead.
    double t = l2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return model::Distance2D(a.X + t * dx, a.Y + t * dy, x, y);
}

// The walk's points from the earlier place to the later one.
template <typename Visit>
void walkPoints(const model::ShpPart& part, PartPosition a, PartPosition b, Visit visit) {
    if (b < a) std::swap(a, b);
    visit(a.X, a.Y);
    const long last = vertexCount(part) - 1;
    // Segment k ends at vertex k, so the vertices between the places are a.Segment to b.Segment -
    // 1. From segment 2 to segment 4 these are vertices 2 and 3; two places on one segment have
    // none between them.
    for (long v = std::max(0L, a.Segment); v <= std::min(b.Segment - 1, last); ++v)
        visit(part.Points[static_cast<std::size_t>(v)].X, part.Points[static_cast<std::size_t>(v)].Y);
    visit(b.X, b.Y);
}

// Groups the events that belong to one node. join hangs the larger root under the smaller, so the
// root of a group is its smallest event index.
struct UnionFind {
    std::vector<std::int32_t> up;
    explicit UnionFind(std::size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
    std::int32_t find(std::int32_t x) {
        while (up[static_cast<std::size_t>(x)] != x) {
            up[static_cast<std::size_t>(x)] = up[static_cast<std::size_t>(up[static_cast<std::size_t>(x)])];
            x = up[static_cast<std::size_t>(x)];
        }
        return x;
    }
    void join(std::int32_t a, std::int32_t b) {
        a = find(a), b = find(b);
        if (a != b) up[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
};

// A graph with the key it was built from. The addresses are compared and not followed, so they may
// outlive the arrays they came from.
struct CachedGraph {
    const void* nodes = nullptr;
    long nodeCount = -1;
    const void* features = nullptr;
    long featureCount = -1;
    NetworkGraph graph;
};
// NetworkGraphOf hands out references into this map. An unordered_map leaves its elements in place
// when it grows, so a reference lasts until DropNetworkGraph erases the entry.
std::unordered_map<long, CachedGraph> cache;

CachedGraph keyOf(long layer) {
    const model::LayerRecord& r = model::LayerTable[layer];
    CachedGraph c;
    c.nodes = r.Net.Nodes.data();
    c.nodeCount = r.Net.NodeCount;
    c.features = r.Shape.Features.data();
    c.featureCount = r.Shape.FeatureCount;
    return c;
}

bool sameKey(const CachedGraph& a, const CachedGraph& b) {
    return a.nodes == b.nodes && a.nodeCount == b.nodeCount && a.features == b.features &&
           a.featureCount == b.featureCount;
}

} // namespace

// The points run in vertex order even when b comes before a. A part that cannot be found gives an
// empty list and length 0.
std::vector<model::ShpPoint> WalkAlongPart(long layer, long record, long part, const PartPosition& a,
                                           const PartPosition& b, double& length) {
    std::vector<model::ShpPoint> points;
    if (const model::ShpPart* p = partPoints(layer, record, part))
        walkPoints(*p, a, b, [&](double x, double y) { points.push_back({x, y}); });
    length = 0;
    for (std::size_t k = 1; k < points.size(); ++k)
        length += model::Distance2D(points[k - 1].X, points[k - 1].Y, points[k].X, points[k].Y);
    return points;
}

double WalkLengthAlongPart(long layer, long record, long part, const PartPosition& a, const PartPosition& b) {
    const model::ShpPart* p = partPoints(layer, record, part);
    if (!p) return 0;
    double length = 0, px = 0, py = 0;
    bool first = true;
    walkPoints(*p, a, b, [&](double x, double y) {
        // The first visit has no previous point; without the flag the sum would begin with a
        // stretch from (0, 0).
        if (!first) length += model::Distance2D(px, py, x, y);
        first = false;
        px = x, py = y;
    });
    return length;
}

// Compares the record's parts first by whether they have the segment number, then by distance to
// that segment. For segment 7, a part of 5 vertices (segments 1 to 4) loses to one of 10 vertices
// even when it lies nearer. Equal distances keep the earlier part.
long NetworkGraph::partOf(long record, long segment, double x, double y) const {
    if (record < 1 || static_cast<std::size_t>(record) + 1 >= FirstPart.size()) return -1;
    const long first = FirstPart[static_cast<std::size_t>(record)];
    const long end = FirstPart[static_cast<std::size_t>(record) + 1];
    if (end - first <= 1) return end > first ? first : -1;
    // Parts that have the segment come first; among them the nearest.
    long best = -1;
    bool bestHas = false;
    double bestDistance = 0;
    for (long k = first; k < end; ++k) {
        const model::ShpPart* p = partPoints(Layer, record, Parts[static_cast<std::size_t>(k)].Index);
        if (!p) continue;
        const long n = vertexCount(*p);
        const bool has = segment >= 1 && segment <= n - 1;
        // build lists just parts of two or more vertices, so the upper bound is at least 1. A
        // number beyond the part is measured against its nearest end segment.
        const long s = std::clamp(segment, 1L, n - 1);
        const double d = distanceToSegment(p->Points[static_cast<std::size_t>(s - 1)],
                                           p->Points[static_cast<std::size_t>(s)], x, y);
        if (best < 0 || (has && !bestHas) || (has == bestHas && d < bestDistance)) {
            best = k;
            bestHas = has;
            bestDistance = d;
        }
    }
    return best;
}

// X and Y stay as given: the point is not moved onto the segment, and Along is the straight
// distance from the segment's first vertex.
PartPosition NetworkGraph::positionOn(long part, long segment, double x, double y) const {
    PartPosition at;
    at.X = x;
    at.Y = y;
    const Part& info = Parts[static_cast<std::size_t>(part)];
    const model::ShpPart* p = partPoints(Layer, info.Record, info.Index);
    if (!p) return at;
    at.Segment = std::clamp(segment, 1L, vertexCount(*p) - 1);
    const model::ShpPoint& start = p->Points[static_cast<std::size_t>(at.Segment - 1)];
    at.Along = model::Distance2D(start.X, start.Y, x, y);
    return at;
}

NetworkGraph NetworkGraph::build(long layer) {
    NetworkGraph g;
    g.Layer = layer;
    const model::LayerRecord& r = model::LayerTable[layer];
    // Records count from 1, so the last usable number is the size less one. An empty table makes
    // count negative, hence the max(0, ...) below.
    const long count = std::min<long>(r.Net.NodeCount, static_cast<long>(r.Net.Nodes.size()) - 1);
    g.FirstPart.assign(static_cast<std::size_t>(std::max(0L, count)) + 2, 0);
    for (long rec = 1; rec <= count; ++rec) {
        // Set before the feature is looked up, so a record without one still gets a valid, empty
        // range.
        g.FirstPart[static_cast<std::size_t>(rec)] = static_cast<std::int32_t>(g.Parts.size());
        const model::ShpFeature* f = model::CountedFeature(layer, rec);
        if (!f) continue;
        const long parts = std::min<long>(f->NumParts, static_cast<long>(f->Parts.size()));
        // Parts of fewer than two vertices have no segment and are left out, so a position in
        // g.Parts is not a part number; Index keeps that.
        for (long p = 0; p < parts; ++p)
            if (vertexCount(f->Parts[static_cast<std::size_t>(p)]) >= 2)
                g.Parts.push_back({static_cast<std::int32_t>(rec), static_cast<std::int32_t>(p), 0});
    }
    // Closes the last record's range. This must come before the links are placed, because partOf
    // reads the entry after the record's own.
    for (std::size_t k = static_cast<std::size_t>(std::max(0L, count)) + 1; k < g.FirstPart.size(); ++k)
        g.FirstPart[k] = static_cast<std::int32_t>(g.Parts.size());
    if (count >= 1) g.FirstPart[0] = 0;

    // Every link an event on its part; linkEvent maps a link (record block order) to its event.
    std::vector<std::int32_t> firstLink(static_cast<std::size_t>(std::max(0L, count)) + 2, 0);
    // Holds an entry even for a link without a part, so link k of a record is found at
    // firstLink[rec] + k.
    std::vector<Event> raw;
    for (long rec = 1; rec <= count; ++rec) {
        firstLink[static_cast<std::size_t>(rec)] = static_cast<std::int32_t>(raw.size());
        const model::NetNode& node = r.Net.Nodes[static_cast<std::size_t>(rec)];
        const long links = std::min<long>(node.LastLink + 1, static_cast<long>(node.Links.size()));
        for (long k = 0; k < links; ++k) {
            const model::NetLink& link = node.Links[static_cast<std::size_t>(k)];
            Event e;
            e.Part = static_cast<std::int32_t>(g.partOf(rec, link.Segment, link.X, link.Y));
            if (e.Part >= 0) e.At = g.positionOn(e.Part, link.Segment, link.X, link.Y);
            raw.push_back(e);
        }
    }
    if (count >= 0) firstLink[static_cast<std::size_t>(count) + 1] = static_cast<std::int32_t>(raw.size());

    // Events grouped by part, each part's in vertex order.
    std::vector<std::int32_t> order;
    order.reserve(raw.size());
    for (std::size_t k = 0; k < raw.size(); ++k)
        if (raw[k].Part >= 0) order.push_back(static_cast<std::int32_t>(k));
    // Equal places fall back to the link order, which makes the event order, and with it the node
    // numbers, repeatable.
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const Event& x = raw[static_cast<std::size_t>(a)];
        const Event& y = raw[static_cast<std::size_t>(b)];
        if (x.Part != y.Part) return x.Part < y.Part;
        if (x.At < y.At) return true;
        if (y.At < x.At) return false;
        return a < b;
    });
    std::vector<std::int32_t> linkEvent(raw.size(), -1);
    g.Events.reserve(order.size());
    for (std::int32_t k : order) {
        linkEvent[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(g.Events.size());
        g.Events.push_back(raw[static_cast<std::size_t>(k)]);
    }
    // The closing entry gets the event count as its FirstEvent, so the range of the last real part
    // can be ended like the others.
    g.Parts.push_back({0, 0, 0});
    {
        // Parts and events both ascend, so one pass is enough. Events on parts 0, 0 and 2 give
        // FirstEvent 0, 2, 2 and, for the closing entry, 3; part 1 has an empty range.
        std::size_t e = 0;
        for (std::size_t p = 0; p < g.Parts.size(); ++p) {
            while (e < g.Events.size() && static_cast<std::size_t>(g.Events[e].Part) < p)
                ++e;
            g.Parts[p].FirstEvent = static_cast<std::int32_t>(e);
        }
    }

    // One node per crossing: a link and the nearest link back from the other record, when they lie
    // within rounding of each other, and the events at one point of one part.
    UnionFind uf(g.Events.size());
    for (long rec = 1; rec <= count; ++rec) {
        const model::NetNode& node = r.Net.Nodes[static_cast<std::size_t>(rec)];
        for (std::int32_t k = firstLink[static_cast<std::size_t>(rec)];
             k < firstLink[static_cast<std::size_t>(rec) + 1]; ++k) {
            if (linkEvent[static_cast<std::size_t>(k)] < 0) continue;
            const model::NetLink& link =
                node.Links[static_cast<std::size_t>(k - firstLink[static_cast<std::size_t>(rec)])];
            const long other = link.OtherRecord;
            if (other < 1 || other > count || other == rec) continue;
            const model::NetNode& back = r.Net.Nodes[static_cast<std::size_t>(other)];
            const std::int32_t base = firstLink[static_cast<std::size_t>(other)];
            const long backLinks = firstLink[static_cast<std::size_t>(other) + 1] - base;
            // Blocks are written in ascending other record; a block that is not gets a full scan.
            auto lo = back.Links.begin(), hi = back.Links.begin() + backLinks;
            // equal_range needs sorted input. When the test fails, lo and hi keep the whole block
            // and the record test in the loop below picks the matches.
            if (std::is_sorted(lo, hi, [](const model::NetLink& a, const model::NetLink& b) {
                    return a.OtherRecord < b.OtherRecord;
                })) {
                model::NetLink probe;
                probe.OtherRecord = static_cast<std::int32_t>(rec);
                auto range =
                    std::equal_range(lo, hi, probe, [](const model::NetLink& a, const model::NetLink& b) {
                        return a.OtherRecord < b.OtherRecord;
                    });
                lo = range.first, hi = range.second;
            }
            // Two records can cross several times, so the link back is chosen by distance.
            long best = -1;
            double bestDistance = 0;
            for (auto it = lo; it != hi; ++it) {
                if (it->OtherRecord != rec) continue;
                const double d = model::Distance2D(link.X, link.Y, it->X, it->Y);
                if (best < 0 || d < bestDistance) {
                    best = static_cast<long>(it - back.Links.begin());
                    bestDistance = d;
                }
            }
            // The allowance grows with the coordinates: about 0.045 at X = 500000 and Y = 4000000,
            // and 1e-8 at the origin.
            const double within = 1e-8 * (1 + std::fabs(link.X) + std::fabs(link.Y));
            if (best >= 0 && bestDistance <= within) {
                const std::int32_t e = linkEvent[static_cast<std::size_t>(base + best)];
                if (e >= 0) uf.join(linkEvent[static_cast<std::size_t>(k)], e);
            }
        }
    }
    // A crossing at a vertex can be recorded as the end of one segment and as the start of the
    // next. The places then differ but X and Y agree, so the coordinates are compared.
    for (std::size_t e = 1; e < g.Events.size(); ++e)
        if (g.Events[e].Part == g.Events[e - 1].Part && g.Events[e].At.X == g.Events[e - 1].At.X &&
            g.Events[e].At.Y == g.Events[e - 1].At.Y)
            uf.join(static_cast<std::int32_t>(e - 1), static_cast<std::int32_t>(e));

    // Gives nodes consecutive numbers in the order of their first event. Four events with 0 and 3
    // joined get nodes 0, 1, 2 and 0.
    std::vector<std::int32_t> nodeOfRoot(g.Events.size(), -1);
    for (std::size_t e = 0; e < g.Events.size(); ++e) {
        const std::int32_t root = uf.find(static_cast<std::int32_t>(e));
        if (nodeOfRoot[static_cast<std::size_t>(root)] < 0)
            nodeOfRoot[static_cast<std::size_t>(root)] = static_cast<std::int32_t>(g.NodeCount++);
        g.Events[e].Node = nodeOfRoot[static_cast<std::size_t>(root)];
    }

    // Edges between neighbouring events of a part, both ways.
    g.FirstAdjacent.assign(static_cast<std::size_t>(g.NodeCount) + 1, 0);
    // No edge runs from one part into the next, and none joins a node to itself. The counting loop
    // and the filling loop must use the same test, or the ranges would not fit the entries.
    auto edgeAt = [&](std::size_t e) {
        return e + 1 < g.Events.size() && g.Events[e + 1].Part == g.Events[e].Part &&
               g.Events[e + 1].Node != g.Events[e].Node;
    };
    for (std::size_t e = 0; e < g.Events.size(); ++e) {
        Event& ev = g.Events[e];
        if (!edgeAt(e)) continue;
        const Part& part = g.Parts[static_cast<std::size_t>(ev.Part)];
        if (const model::ShpPart* p = partPoints(layer, part.Record, part.Index)) {
            double length = 0, px = 0, py = 0;
            bool first = true;
            walkPoints(*p, ev.At, g.Events[e + 1].At, [&](double x, double y) {
                if (!first) length += model::Distance2D(px, py, x, y);
                first = false;
                px = x, py = y;
            });
            ev.LengthToNext = length;
        }
        // Counts go one slot up, so that the running sum turns them into starts. Nodes with 1, 2
        // and 1 neighbours are counted as 0, 1, 2, 1, which becomes 0, 1, 3, 4: node 1 owns
        // entries 1 and 2.
        ++g.FirstAdjacent[static_cast<std::size_t>(ev.Node) + 1];
        ++g.FirstAdjacent[static_cast<std::size_t>(g.Events[e + 1].Node) + 1];
    }
    for (std::size_t k = 1; k < g.FirstAdjacent.size(); ++k)
        g.FirstAdjacent[k] += g.FirstAdjacent[k - 1];
    g.Adjacents.resize(static_cast<std::size_t>(g.FirstAdjacent.back()));
    std::vector<std::int32_t> fill(g.FirstAdjacent.begin(), g.FirstAdjacent.end() - 1);
    for (std::size_t e = 0; e < g.Events.size(); ++e) {
        if (!edgeAt(e)) continue;
        const std::int32_t a = g.Events[e].Node, b = g.Events[e + 1].Node;
        g.Adjacents[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++)] = {
            b, static_cast<std::int32_t>(e)};
        g.Adjacents[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = {
            a, static_cast<std::int32_t>(e)};
    }
    return g;
}

const NetworkGraph& NetworkGraphOf(long layer) {
    const CachedGraph key = keyOf(layer);
    auto found = cache.find(layer);
    if (found == cache.end() || !sameKey(found->second, key)) {
        BuildNetworkGraph(layer);
        found = cache.find(layer);
    }
    return found->second.graph;
}

// The assignment replaces the graph inside the layer's existing entry, so a reference taken
// earlier shows the new graph afterwards.
void BuildNetworkGraph(long layer) {
    CachedGraph c = keyOf(layer);
    c.graph = NetworkGraph::build(layer);
    cache[layer] = std::move(c);
}

void DropNetworkGraph(long layer) {
    cache.erase(layer);
}

} // namespace terrain
