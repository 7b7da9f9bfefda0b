#include "terrain/shortest_path.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/feature_access.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/path_services.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/network_files.h"
#include "view/message_log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace terrain {

namespace {

using model::NetLink;
using model::NetNode;
using model::ShpPoint;

struct CandidateCost {
    double Remaining = 0;   // straight distance from the crossing to the pass's target point
    double LengthSoFar = 0; // route length from the start point to the crossing, factors applied
};

// One feature on the current route.
struct SearchStep {
    std::vector<NetLink> Candidates; // crossings the route may leave this feature by
    std::vector<CandidateCost> Costs;
    long Record = 0;
    long EntrySegment = 0;
    std::vector<ShpPoint> WalkPoints; // from the entry point to the current candidate's crossing
    double WalkLength = 0;
    long Current = 0; // exhausted when past the last candidate

    long lastCandidate() const { return static_cast<long>(Candidates.size()) - 1; }
    bool exhausted() const { return Current > lastCandidate(); }
    const NetLink& current() const { return Candidates[static_cast<std::size_t>(Current)]; }
    CandidateCost& currentCost() { return Costs[static_cast<std::size_t>(Current)]; }
    void erase(std::size_t k) {
        Candidates.erase(Candidates.begin() + static_cast<std::ptrdiff_t>(k));
        Costs.erase(Costs.begin() + static_cast<std::ptrdiff_t>(k));
    }
};

// The state of one pass.
struct RouteSearch {
    std::vector<SearchStep> Steps; // 0..Depth; step 0 holds the pass's first point as its candidate
    long Depth = 0;
    double Bound = 0;
    bool Found = false;
    double BoundFactor = 0; // also the stamp of the arrival memo entries of this pass
};

// The user answered No to the depth question: the search ends.
struct SearchAbandoned {};

double distance(double x1, double y1, double x2, double y2) {
    return model::Distance2D(x1, y1, x2, y2);
}

// One search on one layer: the node table, the network factors read once per record, and which
// records the current route holds.
class Searcher {
public:
    explicit Searcher(long layer) : layer_(layer) {
        const model::LayerRecord& r = model::LayerTable[layer];
        useFactor_ = r.UseNetFactor && r.NetFactorField >= 1 && r.NetFactorField <= r.Table.FieldCount;
        factorField_ = r.NetFactorField;
        factors_.assign(static_cast<std::size_t>(std::max(0L, r.Shape.FeatureCount)) + 1,
                        std::numeric_limits<double>::quiet_NaN());
        onRoute_.assign(static_cast<std::size_t>(std::max(0L, net().NodeCount)) + 1, 0);
    }

    // Runs the passes; false when the search was stopped or abandoned.
    void run(const NetLink& a, const NetLink& b) {
        double factor = 0.001;
        bool found = false;
        while (!found && factor <= 999999999) {
            RouteSearch search;
            search.BoundFactor = factor;
            try {
                found = pass(search, a, b);
            } catch (const SearchAbandoned&) {
                return;
            }
            factor *= 1.01;
            platform::DoEvents();
            if (stopped_ || model::IsLayerStopRequested(layer_)) return;
        }
    }

private:
    // Read afresh at every use: the layer table may move while the search yields.
    model::LayerNetState& net() { return model::LayerTable[layer_].Net; }

    NetNode* node(long record) {
        model::LayerNetState& n = net();
        if (record < 1 || record > n.NodeCount || static_cast<std::size_t>(record) >= n.Nodes.size())
            return nullptr;
        return &n.Nodes[static_cast<std::size_t>(record)];
    }

    // The factor of a record's walks: the field's value when the layer uses one and the text is not
    // empty, else 1.
    double factorOf(long record) {
        if (!useFactor_ || record < 1 || static_cast<std::size_t>(record) >= factors_.size()) return 1;
        double& f = factors_[static_cast<std::size_t>(record)];
        if (std::isnan(f)) {
            model::ReadDbfRecord(layer_, record - 1);
            std::string text = model::GetDbfFieldText(layer_, static_cast<int>(factorField_));
            const auto first = text.find_first_not_of(' ');
            text = first == std::string::npos ? std::string()
                                              : text.substr(first, text.find_last_not_of(' ') - first + 1);
            f = text.empty() ? 1 : platform::ParseLocaleNumberLenient(text);
            if (std::isnan(f)) f = 1;
        }
        return f;
    }

    void markRoute(long record, int delta) {
        if (record >= 1 && static_cast<std::size_t>(record) < onRoute_.size())
            onRoute_[static_cast<std::size_t>(record)] += delta;
    }
    bool onRoute(long record) const {
        return record >= 1 && static_cast<std::size_t>(record) < onRoute_.size() &&
               onRoute_[static_cast<std::size_t>(record)] > 0;
    }

    SearchStep& top(RouteSearch& s) { return s.Steps[static_cast<std::size_t>(s.Depth)]; }

    // A new top step; the route-record counts follow steps 1..Depth.
    SearchStep& push(RouteSearch& s) {
        s.Depth += 1;
        if (static_cast<std::size_t>(s.Depth) >= s.Steps.size())
            s.Steps.resize(static_cast<std::size_t>(s.Depth) + 1);
        SearchStep& step = s.Steps[static_cast<std::size_t>(s.Depth)];
        step = SearchStep{};
        return step;
    }
    void drop(RouteSearch& s) {
        markRoute(top(s).Record, -1);
        s.Depth -= 1;
    }
    void clearRoute(RouteSearch& s) {
        for (long d = 1; d <= s.Depth; ++d)
            markRoute(s.Steps[static_cast<std::size_t>(d)].Record, -1);
        s.Depth = 0;
    }

    // The stack with p as step 0's one candidate, heading for q.
    void initStack(RouteSearch& s, const NetLink& p, const NetLink& q) {
        clearRoute(s);
        s.Found = false;
        s.Steps.assign(1, SearchStep{});
        SearchStep& step = s.Steps[0];
        step.Record = p.OtherRecord;
        step.Candidates = {p};
        step.Costs = {CandidateCost{}};
        step.Current = 0;
        step.EntrySegment = p.Segment;
        s.Bound = distance(p.X, p.Y, q.X, q.Y) * s.BoundFactor;
    }

    // The walk of steps from..to with their current candidates, and each current candidate's length
    // so far.
    void calcStepLengths(RouteSearch& s, long from, long to) {
        for (long d = from; d <= to; ++d) {
            SearchStep& prev = s.Steps[static_cast<std::size_t>(d - 1)];
            SearchStep& step = s.Steps[static_cast<std::size_t>(d)];
            NetLink entry = prev.current();
            entry.Segment = static_cast<std::int32_t>(step.EntrySegment);
            double length = 0;
            step.WalkPoints = ExtractSubPolyline(layer_, step.Record, entry, step.current(), length);
            step.WalkLength = length;
            if (useFactor_) step.WalkLength = length * factorOf(step.Record);
            step.currentCost().LengthSoFar = prev.currentCost().LengthSoFar + step.WalkLength;
        }
    }

    void checkStepLengths(RouteSearch& s) {
        SearchStep& step = top(s);
        for (long k = 0; k <= step.lastCandidate(); ++k) {
            step.Current = k;
            calcStepLengths(s, s.Depth, s.Depth);
            const CandidateCost& c = step.Costs[static_cast<std::size_t>(k)];
            // A negative network factor gives negative lengths; the search goes on.
            if (c.Remaining < 0 || c.LengthSoFar < 0) view::LogMessage("Bad calc");
        }
    }

    // Candidates whose crossing was already left towards the same record with a route at least as
    // short, or whose estimate cannot stay within the bound.
    void pruneCandidates(RouteSearch& s) {
        SearchStep& step = top(s);
        step.Current = 0;
        NetNode* here = node(step.Record);
        if (!here) return;
        std::size_t k = 0;
        while (k < step.Candidates.size()) {
            const long other = step.Candidates[k].OtherRecord;
            const double length = step.Costs[k].LengthSoFar;
            bool remove = false;
            for (long m = 0; m <= here->LastArrival; ++m) {
                const model::NetArrival& e = here->Arrivals[static_cast<std::size_t>(m)];
                if (e.OtherRecord != other) continue;
                if (e.PassStamp != s.BoundFactor && e.RouteLength < length)
                    remove = true;
                else if (e.PassStamp == s.BoundFactor && e.RouteLength <= length)
                    remove = true;
                else if (const NetNode* o = node(other); o && o->Estimate + length > s.Bound)
                    remove = true;
                break;
            }
            if (remove)
                step.erase(k);
            else
                ++k;
        }
    }

    void sortCandidates(SearchStep& step) {
        // Ascending by remaining; equal values keep their order.
        std::vector<std::size_t> order(step.Candidates.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            return step.Costs[x].Remaining < step.Costs[y].Remaining;
        });
        std::vector<NetLink> links;
        std::vector<CandidateCost> costs;
        links.reserve(order.size());
        costs.reserve(order.size());
        for (std::size_t k : order) {
            links.push_back(step.Candidates[k]);
            costs.push_back(step.Costs[k]);
        }
        step.Candidates = std::move(links);
        step.Costs = std::move(costs);
    }

    void dropDuplicateCandidates(SearchStep& step) {
        for (std::size_t i = 0; i < step.Candidates.size(); ++i)
            for (std::size_t j = i + 1; j < step.Candidates.size();) {
                if (step.Candidates[j].OtherRecord == step.Candidates[i].OtherRecord &&
                    step.Costs[j].Remaining == step.Costs[i].Remaining)
                    step.erase(j);
                else
                    ++j;
            }
    }

    void skip(RouteSearch& s) {
        SearchStep& step = top(s);
        while (!step.exhausted() && step.currentCost().Remaining + step.currentCost().LengthSoFar > s.Bound)
            step.Current += 1;
    }

    void saveShortestPath(RouteSearch& s) {
        model::LayerNetState& n = net();
        n.Pieces.assign(1, model::RoutePiece{});
        n.PieceCount = 0;
        for (long d = 1; d <= s.Depth; ++d) {
            const SearchStep& step = s.Steps[static_cast<std::size_t>(d)];
            if (!(step.WalkLength > 0)) continue;
            model::RoutePiece piece;
            piece.Record = step.Record;
            piece.Points = step.WalkPoints;
            piece.LastPoint = static_cast<long>(piece.Points.size()) - 1;
            n.Pieces.push_back(std::move(piece));
            n.PieceCount += 1;
        }
        s.Bound = top(s).currentCost().LengthSoFar;
        n.RouteLength = s.Bound;
    }

    // Pushes the step of the top step's current candidate, heading for t.
    void expand(RouteSearch& s, const NetLink& t) {
        const long other = top(s).current().OtherRecord;
        SearchStep& step = push(s);
        step.Record = other;
        markRoute(other, 1);
        if (const NetNode* o = node(other); o && o->LastLink >= 0) {
            step.Candidates.assign(o->Links.begin(), o->Links.begin() + (o->LastLink + 1));
            step.Costs.assign(step.Candidates.size(), CandidateCost{});
        }
        // No return to a feature on the route; the route enters this feature where it crosses the
        // previous one (the last such link counts), else at the start point's segment.
        const long previous = s.Steps[static_cast<std::size_t>(s.Depth - 1)].Record;
        step.EntrySegment = s.Steps[0].Candidates[0].Segment;
        for (std::size_t k = 0; k < step.Candidates.size();) {
            const NetLink& c = step.Candidates[k];
            if (!onRoute(c.OtherRecord)) {
                ++k;
                continue;
            }
            if (c.OtherRecord == previous) step.EntrySegment = c.Segment;
            step.erase(k);
        }
        for (std::size_t k = 0; k < step.Candidates.size(); ++k) {
            const NetLink& c = step.Candidates[k];
            step.Costs[k].Remaining = distance(c.X, c.Y, t.X, t.Y);
            if (NetNode* o = node(c.OtherRecord); o && !o->Visited) o->Estimate = step.Costs[k].Remaining;
        }
        checkStepLengths(s);
        pruneCandidates(s);
        sortCandidates(step);
        dropDuplicateCandidates(step);
        step.Current = 0;
        if (s.Depth > 1) {
            for (long k = 0; k <= step.lastCandidate(); ++k)
                if (step.Candidates[static_cast<std::size_t>(k)].OtherRecord == t.OtherRecord) {
                    step.Current = k;
                    break;
                }
        }
        if (step.Record == t.OtherRecord) {
            step.Candidates.insert(step.Candidates.begin(), t);
            step.Costs.insert(step.Costs.begin(), CandidateCost{});
            step.Current = 0;
            calcStepLengths(s, 1, s.Depth);
            if (!s.Found || step.Costs[0].LengthSoFar < s.Bound) saveShortestPath(s);
            s.Found = true;
            // The end point is not followed further.
            step.Current = 1;
        }
        skip(s);
    }

    // The abandoned step's crossings: the estimate of each candidate's record and the memo of the
    // shortest route seen leaving this record towards it.
    void recordArrivals(RouteSearch& s) {
        SearchStep& step = top(s);
        NetNode* here = node(step.Record);
        for (std::size_t k = 0; k < step.Candidates.size(); ++k) {
            const long other = step.Candidates[k].OtherRecord;
            const double length = step.Costs[k].LengthSoFar;
            if (NetNode* o = node(other)) {
                if (!o->Visited) {
                    o->Visited = true;
                    o->Estimate = s.Bound - length;
                } else {
                    o->Estimate = std::min(o->Estimate, s.Bound - length);
                }
            }
            if (!here) continue;
            bool known = false;
            for (long m = 0; m <= here->LastArrival; ++m) {
                model::NetArrival& e = here->Arrivals[static_cast<std::size_t>(m)];
                if (e.OtherRecord != other) continue;
                e.PassStamp = s.BoundFactor;
                e.RouteLength = std::min(e.RouteLength, length);
                known = true;
                break;
            }
            if (!known) {
                here->LastArrival += 1;
                model::NetArrival e{static_cast<std::int32_t>(other), length, s.BoundFactor};
                if (static_cast<std::size_t>(here->LastArrival) < here->Arrivals.size())
                    here->Arrivals[static_cast<std::size_t>(here->LastArrival)] = e;
                else
                    here->Arrivals.push_back(e);
            }
        }
    }

    // One pass from a to b; true when it stored a route.
    bool pass(RouteSearch& s, const NetLink& a, const NetLink& b) {
        if (a.OtherRecord == b.OtherRecord) {
            initStack(s, a, b);
            s.Found = true;
            SearchStep& step = push(s);
            step.Record = s.Steps[0].current().OtherRecord;
            markRoute(step.Record, 1);
            step.Candidates = {b};
            step.Costs = {CandidateCost{}};
            step.EntrySegment = s.Steps[0].current().Segment;
            calcStepLengths(s, 1, 1);
            saveShortestPath(s);
            clearRoute(s);
            return true;
        }
        // From the other end first: an end feature without a way out ends the pass.
        initStack(s, b, a);
        expand(s, a);
        const bool endIsolated = top(s).lastCandidate() < 0;
        clearRoute(s);
        if (endIsolated) return false;

        initStack(s, a, b);
        expand(s, b);
        if (top(s).exhausted()) {
            clearRoute(s);
            return s.Found;
        }
        while (s.Depth != 0) {
            expand(s, b);
            while (top(s).exhausted() && s.Depth > 0) {
                recordArrivals(s);
                drop(s);
                top(s).Current += 1;
                skip(s);
                platform::DoEvents();
                if (model::CheckLayerStop(layer_)) {
                    stopped_ = true;
                    clearRoute(s);
                    return true;
                }
            }
            if (s.Depth % 1000 == 999) {
                view::LockLayerList();
                const platform::MessageResult answer = platform::dialogs().messageBox(
                    "     The Shortest Path route Exceeded " + std::to_string(s.Depth) +
                        " routes  ! \r\nWould you like to Continue Searching the Shortest Path  ?  ",
                    "", platform::MessageButtons::YesNo, platform::MessageIcon::Question);
                view::UnlockLayerList();
                if (answer != platform::MessageResult::Yes) {
                    clearRoute(s);
                    throw SearchAbandoned{};
                }
            }
        }
        clearRoute(s);
        return s.Found;
    }

    long layer_;
    bool useFactor_ = false;
    long factorField_ = 0;
    std::vector<double> factors_;
    std::vector<int> onRoute_;
    bool stopped_ = false;
};

// Every node as a fresh load leaves it: no estimate, not visited, an empty arrival memo.
void ResetNetNodes(long layer) {
    model::LayerNetState& n = model::LayerTable[layer].Net;
    for (NetNode& node : n.Nodes) {
        node.Estimate = 0;
        node.Visited = false;
        node.LastArrival = -1;
        node.Arrivals.assign(1, model::NetArrival{});
    }
}

bool networkFilesExist(const model::LayerRecord& r) {
    return model::FileExists(model::ChangeFileExt(r.Path, "ntx")) &&
           model::FileExists(model::ChangeFileExt(r.Path, "net"));
}

} // namespace

std::vector<ShpPoint> ExtractSubPolyline(long layer, long record, const NetLink& entry, const NetLink& exit,
                                         double& length) {
    const bool backwards = exit.Segment < entry.Segment;
    const NetLink& first = backwards ? exit : entry;
    const NetLink& last = backwards ? entry : exit;
    const long lo = backwards ? exit.Segment : entry.Segment;
    long hi = (backwards ? entry.Segment : exit.Segment) - 1L;
    std::vector<ShpPoint> points;
    points.push_back({first.X, first.Y});
    if (const model::ShpFeature* f = model::CountedFeature(layer, record)) {
        const long parts = std::min<long>(f->NumParts, static_cast<long>(f->Parts.size()));
        for (long p = 0; p < parts; ++p) {
            const model::ShpPart& part = f->Parts[static_cast<std::size_t>(p)];
            // The cut to a part's last vertex holds for the later parts too.
            hi = std::min(hi, static_cast<long>(model::LiveVertexCount(part)) - 1);
            for (long v = std::max(0L, lo); v <= hi; ++v)
                points.push_back(part.Points[static_cast<std::size_t>(v)]);
        }
    }
    points.push_back({last.X, last.Y});
    length = 0;
    for (std::size_t k = 1; k < points.size(); ++k)
        length += distance(points[k - 1].X, points[k - 1].Y, points[k].X, points[k].Y);
    return points;
}

void GetShortestPath(long layer, const std::array<NetLink, 3>& routePoints) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    model::SetLayerBusy(layer, true, ShortestPathFunctionName);
    try {
        const model::LayerRecord& r = model::LayerTable[layer];
        if (IsLoadableNetworkType(r.Shape.WorkShapeType) && networkFilesExist(r)) {
            ResetNetNodes(layer);
            Searcher(layer).run(routePoints[1], routePoints[2]);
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
