/*
 * Finds the cheapest walk between two picked points on a layer's network and stores it as the
 * layer's route. GetShortestPath checks the layer and its network files, sets the busy mark and
 * runs one Searcher on the cached graph. There run places both points on parts, searches from the
 * events beside the start and adds the last stretch from the events beside the target. routeWalks
 * then follows via_ and from_ back to the start, and store turns the stretches into pieces. Costs
 * are lengths times a record's factor, read from the table on first use.
 */
#include "terrain/shortest_path.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/network_files.h"
#include "terrain/network_graph.h"
#include "view/message_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <stdexcept>

namespace terrain {

namespace {

using model::NetLink;
using model::ShpPoint;

constexpr double Unreached = std::numeric_limits<double>::infinity();
// Heap entries settled between two looks at the event loop and the stop request.
constexpr long YieldEvery = 4096;

// A route point placed on the graph: its part, its place, and the events before and after it.
struct Placed {
    long Part = -1;
    PartPosition At;
    long Before = -1, After = -1; // event indexes, -1 for none
};

// One walked stretch of a part between two places, in the direction of travel.
struct Walk {
    long Part = 0;
    PartPosition From, To;
};

// Holds the state of one search. It keeps a reference to the graph, which must outlive it.
// GetShortestPath makes a new object per search, so factors are read afresh.
class Searcher {
public:
    Searcher(long layer, const NetworkGraph& graph) : layer_(layer), g_(graph) {
        const model::LayerRecord& r = model::LayerTable[layer];
        // With the flag off or a field number outside the table's columns, walks count with factor
        // 1 and the table is not read.
        useFactor_ = r.UseNetFactor && r.NetFactorField >= 1 && r.NetFactorField <= r.Table.FieldCount;
        factorField_ = r.NetFactorField;
        // NaN marks a factor not read yet. Records count from 1, hence the extra slot.
        if (useFactor_)
            factors_.assign(static_cast<std::size_t>(std::max(0L, r.Shape.FeatureCount)) + 1,
                            std::numeric_limits<double>::quiet_NaN());
    }

    // Dijkstra from a to b over the graph; stores the route when there is one.
    void run(const NetLink& a, const NetLink& b) {
        // In a route point, OtherRecord carries the picked record itself.
        const Placed s = place(a), t = place(b);
        if (s.Part < 0 || t.Part < 0) return;
        const std::size_t nodes = static_cast<std::size_t>(g_.NodeCount);
        dist_.assign(nodes, Unreached);
        via_.assign(nodes, -1);
        from_.assign(nodes, -1);
        settled_.assign(nodes, 0);

        // The direct walk when both points lie on one part.
        double best = Unreached;
        long bestNode = -1; // -1: the direct walk
        // The walk along a shared part is a first bound and not yet the answer: a way round over
        // other features can still cost less.
        if (s.Part == t.Part) best = walkCost(s.Part, s.At, t.At);
        // The target is reached from the events beside it.
        auto arrive = [&](long node, double d) {
            // Closes the route when the node holds the event before or after the target.
            // arrivalEvent_ notes which of the two it was, since both can belong to one node.
            for (long e : {t.Before, t.After}) {
                if (e < 0 || eventNode(e) != node) continue;
                const double total = d + walkCost(t.Part, event(e).At, t.At);
                if (total < best) {
                    best = total;
                    bestNode = node;
                    arrivalEvent_ = e;
                }
            }
        };

        using Entry = std::pair<double, std::int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        // The start is no node, so the search begins at the events on either side of it. For the
        // nodes reached here from_ holds an event index and not a node, and via_ = -1 tells
        // routeWalks so.
        for (long e : {s.Before, s.After}) {
            if (e < 0) continue;
            const double d = walkCost(s.Part, s.At, event(e).At);
            const std::size_t n = static_cast<std::size_t>(eventNode(e));
            // Both events can share a node; the cheaper way to it is kept.
            if (d < dist_[n]) {
                dist_[n] = d;
                via_[n] = -1;
                from_[n] = static_cast<std::int32_t>(e);
                heap.push({d, static_cast<std::int32_t>(n)});
            }
        }
        long settled = 0;
        while (!heap.empty()) {
            // The entry is copied, because pop would invalidate a reference to the top.
            const auto [d, u] = heap.top();
            heap.pop();
            // A node is pushed again whenever its cost drops and the older entries stay in the
            // heap; they are skipped here.
            if (settled_[static_cast<std::size_t>(u)]) continue;
            // Entries come out in rising cost, so with factors of 0 or more no later one can beat
            // best.
            if (d >= best) break;
            settled_[static_cast<std::size_t>(u)] = 1;
            arrive(u, d);
            for (std::int32_t k = g_.FirstAdjacent[static_cast<std::size_t>(u)];
                 k < g_.FirstAdjacent[static_cast<std::size_t>(u) + 1]; ++k) {
                const NetworkGraph::Adjacent& adj = g_.Adjacents[static_cast<std::size_t>(k)];
                const NetworkGraph::Event& e = g_.Events[static_cast<std::size_t>(adj.Edge)];
                const double nd = d + e.LengthToNext * factorOfPart(e.Part);
                if (!settled_[static_cast<std::size_t>(adj.Node)] &&
                    nd < dist_[static_cast<std::size_t>(adj.Node)]) {
                    dist_[static_cast<std::size_t>(adj.Node)] = nd;
                    via_[static_cast<std::size_t>(adj.Node)] = adj.Edge;
                    from_[static_cast<std::size_t>(adj.Node)] = u;
                    heap.push({nd, adj.Node});
                }
            }
            // True at the settled nodes 1, 4097, 8193 and so on. A stop returns before store is
            // reached.
            if (settled++ % YieldEvery == 0) {
                platform::DoEvents();
                if (model::CheckLayerStop(layer_)) return;
            }
        }
        if (badFactor_) view::LogMessage("Bad calc");
        if (best == Unreached) return;
        store(routeWalks(s, t, bestNode), best);
    }

private:
    const NetworkGraph::Event& event(long e) const { return g_.Events[static_cast<std::size_t>(e)]; }
    long eventNode(long e) const { return event(e).Node; }
    long recordOfPart(long part) const { return g_.Parts[static_cast<std::size_t>(part)].Record; }
    long partIndex(long part) const { return g_.Parts[static_cast<std::size_t>(part)].Index; }

    // lower_bound finds the first event not before the place. With events at 2, 5 and 9 along one
    // segment, a point at 6 gets 5 as Before and 9 as After, and a point at 5 gets 2 and 5. The
    // closing entry of Parts makes Part + 1 valid for the last part.
    Placed place(const NetLink& p) const {
        Placed out;
        out.Part = g_.partOf(p.OtherRecord, p.Segment, p.X, p.Y);
        if (out.Part < 0) return out;
        out.At = g_.positionOn(out.Part, p.Segment, p.X, p.Y);
        const auto first = g_.Events.begin() + g_.Parts[static_cast<std::size_t>(out.Part)].FirstEvent;
        const auto last = g_.Events.begin() + g_.Parts[static_cast<std::size_t>(out.Part) + 1].FirstEvent;
        const auto after =
            std::lower_bound(first, last, out.At,
                             [](const NetworkGraph::Event& e, const PartPosition& at) { return e.At < at; });
        if (after != last) out.After = after - g_.Events.begin();
        if (after != first) out.Before = (after - g_.Events.begin()) - 1;
        return out;
    }

    // The factor of a record's walks: the field's value when the layer uses one and the text is not
    // empty, else 1.
    double factorOf(long record) {
        if (!useFactor_ || record < 1 || static_cast<std::size_t>(record) >= factors_.size()) return 1;
        double& f = factors_[static_cast<std::size_t>(record)];
        if (std::isnan(f)) {
            // The field text is taken from the record buffer, so the row has to be read first.
            // Rows count from 0, records from 1.
            model::ReadDbfRecord(layer_, record - 1);
            std::string text = model::GetDbfFieldText(layer_, static_cast<int>(factorField_));
            const auto first = text.find_first_not_of(' ');
            text = first == std::string::npos ? std::string()
                                              : text.substr(first, text.find_last_not_of(' ') - first + 1);
            f = text.empty() ? 1 : platform::ParseLocaleNumberLenient(text);
            // A NaN left here would pass for a factor not read yet and be fetched again on the
            // next call.
            if (std::isnan(f)) f = 1;
            // A negative factor makes negative lengths; the search goes on.
            if (f < 0) badFactor_ = true;
        }
        return f;
    }
    double factorOfPart(long part) { return useFactor_ ? factorOf(recordOfPart(part)) : 1.0; }

    // WalkLengthAlongPart puts the places in order itself, so the cost is the same in both
    // directions.
    double walkCost(long part, const PartPosition& a, const PartPosition& b) {
        return WalkLengthAlongPart(layer_, recordOfPart(part), partIndex(part), a, b) * factorOfPart(part);
    }

    // The stretches walked from s to t, in the order of travel, neighbouring stretches of one part
    // in one direction joined.
    std::vector<Walk> routeWalks(const Placed& s, const Placed& t, long lastNode) const {
        std::vector<Walk> walks;
        if (lastNode < 0) return {Walk{s.Part, s.At, t.At}};
        // The list is built from the target back to the start and reversed at the end.
        walks.push_back({t.Part, event(arrivalEvent_).At, t.At});
        long u = lastNode;
        while (via_[static_cast<std::size_t>(u)] >= 0) {
            const long edge = via_[static_cast<std::size_t>(u)];
            const long previous = from_[static_cast<std::size_t>(u)];
            const NetworkGraph::Event& a = event(edge);
            const NetworkGraph::Event& b = event(edge + 1);
            // The edge joins the events edge and edge + 1; u is one of their nodes.
            if (b.Node == u)
                walks.push_back({a.Part, a.At, b.At});
            else
                walks.push_back({a.Part, b.At, a.At});
            u = previous;
        }
        // u is now a node reached straight from the start, so its from_ is the event the first
        // stretch ends at.
        walks.push_back({s.Part, s.At, event(from_[static_cast<std::size_t>(u)]).At});
        std::reverse(walks.begin(), walks.end());
        std::vector<Walk> joined;
        for (const Walk& w : walks) {
            if (!joined.empty()) {
                Walk& last = joined.back();
                // Stretches join when part and direction agree and one begins exactly where the
                // other ends: 2 to 5 and 5 to 9 become 2 to 9, while a turn back at 5 stays two
                // stretches. A stretch between equal places counts as backward.
                const bool forward = last.From < last.To, wForward = w.From < w.To;
                if (last.Part == w.Part && forward == wForward && !(w.From < last.To) &&
                    !(last.To < w.From)) {
                    last.To = w.To;
                    continue;
                }
            }
            joined.push_back(w);
        }
        return joined;
    }

    // Slot 0 of Pieces is a placeholder that PieceCount leaves out, so pieces are numbered from 1.
    // The points of a piece run in vertex order even where the route travels against it.
    void store(const std::vector<Walk>& walks, double length) {
        model::LayerNetState& n = model::LayerTable[layer_].Net;
        n.Pieces.assign(1, model::RoutePiece{});
        n.PieceCount = 0;
        for (const Walk& w : walks) {
            const long record = recordOfPart(w.Part);
            double walked = 0;
            model::RoutePiece piece;
            piece.Record = record;
            piece.Points = WalkAlongPart(layer_, record, partIndex(w.Part), w.From, w.To, walked);
            // Drops stretches whose cost is 0 or negative; written as a negated test, it drops NaN
            // too.
            if (!(walked * factorOfPart(w.Part) > 0)) continue;
            piece.LastPoint = static_cast<long>(piece.Points.size()) - 1;
            n.Pieces.push_back(std::move(piece));
            n.PieceCount += 1;
        }
        // This is the cost from the search, so the factors are included.
        n.RouteLength = length;
    }

    long layer_;
    const NetworkGraph& g_;
    bool useFactor_ = false;
    long factorField_ = 0;
    std::vector<double> factors_;
    bool badFactor_ = false;
    // Cheapest cost found so far, by node number, like the three arrays after it.
    std::vector<double> dist_;
    std::vector<std::int32_t> via_;  // the edge (its first event) the node was reached by, -1 at the start
    std::vector<std::int32_t> from_; // the node it was reached from; at the start, the event
    std::vector<std::uint8_t> settled_;
    // Set by the arrive step of run; it has a meaning just when the best route ends at a node and
    // not with the direct walk.
    long arrivalEvent_ = -1;
};

bool networkFilesExist(const model::LayerRecord& r) {
    return model::FileExists(model::ChangeFileExt(r.Path, "ntx")) &&
           model::FileExists(model::ChangeFileExt(r.Path, "net"));
}

} // namespace

// Slot 0 of routePoints is not read. A std::exception from the build or the search is caught and
// logged inside, so the busy mark still comes off at the end.
void GetShortestPath(long layer, const std::array<NetLink, 3>& routePoints) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    model::SetLayerBusy(layer, true, ShortestPathFunctionName);
    try {
        const model::LayerRecord& r = model::LayerTable[layer];
        if (IsLoadableNetworkType(r.Shape.WorkShapeType) && networkFilesExist(r)) {
            Searcher(layer, NetworkGraphOf(layer)).run(routePoints[1], routePoints[2]);
        } else {
            view::LockLayerList();
            platform::dialogs().messageBox(" Before Getting Shortest Path \r\n  Please Build Network first",
                                           "");
            view::UnlockLayerList();
        }
    } catch (const std::exception& e) {
        view::LogMessage(std::string(" *** Sorry : ") + e.what() +
                         " , Get Shortest Path has been canceled *** ");
    }
    model::SetLayerBusy(layer, false, std::string());
}

} // namespace terrain
