#pragma once
// The graph of a loaded network (network_files.h) that the route search walks: a node at every
// crossing point, and along every part of every feature an edge between each two neighbouring
// crossings, with the length walked between them. The two links of one crossing (one in each
// feature's block) become one node, and so do the crossings at one point of one part; a link
// carries no part number, so its part is the one whose numbered segment lies nearest the point.
//
// The graph is built from the node table and the features when a network is loaded and kept for
// the layer until another network is loaded or the table is erased; a table or feature list that
// changed meanwhile gets a fresh graph.
#include "model/layer_parts.h"

#include <cstdint>
#include <vector>

namespace terrain {

// A place on one part of a feature: segment k joins the part's vertices k-1 and k; along is the
// distance from vertex k-1.
struct PartPosition {
    long Segment = 1;
    double Along = 0;
    double X = 0, Y = 0;
    bool operator<(const PartPosition& o) const {
        return Segment != o.Segment ? Segment < o.Segment : Along < o.Along;
    }
};

struct NetworkGraph {
    struct Part {
        std::int32_t Record = 0;
        std::int32_t Index = 0;      // part number within the feature
        std::int32_t FirstEvent = 0; // events FirstEvent .. next part's FirstEvent - 1
    };
    // A crossing on one part, in the order of the part's vertices.
    struct Event {
        PartPosition At;
        std::int32_t Node = 0;
        std::int32_t Part = 0;
        double LengthToNext = 0; // walk to the next event of the part, no network factor
    };
    struct Adjacent {
        std::int32_t Node = 0;
        std::int32_t Edge = 0; // the edge from event Edge to event Edge + 1
    };

    std::vector<Part> Parts;             // plus one closing entry
    std::vector<std::int32_t> FirstPart; // per record 0..N+1: parts FirstPart[r] .. FirstPart[r+1]-1
    std::vector<Event> Events;
    std::vector<std::int32_t> FirstAdjacent; // per node, plus one closing entry
    std::vector<Adjacent> Adjacents;
    long NodeCount = 0;
    long Layer = 0;

    // The graph of a layer's loaded node table and features.
    static NetworkGraph build(long layer);

    // The part of record a point with the given segment number lies on (index into Parts), -1 when
    // the record has no part of two vertices.
    long partOf(long record, long segment, double x, double y) const;
    // The point's place on a part (segment clamped to the part's segments).
    PartPosition positionOn(long part, long segment, double x, double y) const;
};

// The walk along one part between two places, in the part's vertex order whichever comes first:
// the first place, the vertices between, the last place. length receives its length.
std::vector<model::ShpPoint> WalkAlongPart(long layer, long record, long part, const PartPosition& a,
                                           const PartPosition& b, double& length);
double WalkLengthAlongPart(long layer, long record, long part, const PartPosition& a, const PartPosition& b);

// The layer's graph: built when a network is loaded, rebuilt when the table changed since.
const NetworkGraph& NetworkGraphOf(long layer);
void BuildNetworkGraph(long layer);
void DropNetworkGraph(long layer);

} // namespace terrain
