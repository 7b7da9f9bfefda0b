#pragma once
// The shortest-path search over a loaded network (network_files.h): Dijkstra's search on a binary
// heap over the network's graph (network_graph.h), whose nodes are the recorded crossings and whose
// edges are the stretches of each part between neighbouring crossings. A route walks along features
// and changes feature only at a recorded crossing; its length is the sum of the walked stretches,
// each times the walked feature's network factor when the layer uses one. The route found becomes
// the layer's stored route (LayerNetState pieces and length), which the drawing pass draws and the
// shortest-path window lists: one piece per stretch walked along one part in one direction.
#include "model/layer_parts.h"

#include <array>
#include <string>

namespace terrain {

// The busy name of a search.
inline const std::string ShortestPathFunctionName = "Get Shortest Path";

// Searches from routePoints[1] to routePoints[2] (record, X, Y and segment number of each pick) on
// the layer's loaded network, under the layer's busy mark; the stop request ends it (nothing is
// stored then). A layer that is not loaded does nothing; a layer without a loadable network (type
// 3 or 13 with both files) gets the build-first message. Points without a route between them leave
// the stored route empty; a negative network factor logs "Bad calc" and the search goes on.
void GetShortestPath(long layer, const std::array<model::NetLink, 3>& routePoints);

} // namespace terrain
