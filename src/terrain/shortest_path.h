#pragma once
// The shortest-path search over a loaded network (network_files.h): a depth-first search with branch
// and bound, run in passes whose bound is the straight distance between the two points times a
// factor that starts at 0.001 and grows by 1% a pass; the first pass that finds a route ends the
// search. A route walks along features and changes feature only at a recorded crossing; its length
// is the sum of the walked stretches, each times the walked feature's network factor when the
// layer uses one. The route found becomes the layer's stored route (LayerNetState pieces and
// length), which the drawing pass draws and the shortest-path window lists.
#include "model/layer_parts.h"

#include <array>
#include <string>
#include <vector>

namespace terrain {

// The busy name of a search.
inline const std::string ShortestPathFunctionName = "Get Shortest Path";

// Searches from routePoints[1] to routePoints[2] (record, X, Y and segment number of each pick) on
// the layer's loaded node table, under the layer's busy mark; the stop request ends it at the next
// backtrack. A layer that is not loaded does nothing; a layer without a loadable network (type 3 or
// 13 with both files) gets the build-first message. Every search starts from the node bookkeeping
// a fresh load gives.
void GetShortestPath(long layer, const std::array<model::NetLink, 3>& routePoints);

// The walk along one feature between an entry point and an exit point (their X, Y and segment
// numbers), in the feature's vertex order whatever the direction of travel: the first point, the
// vertices between the two segments, the last point. A feature of several parts is walked part
// after part. length receives the sum of the distances between consecutive points.
std::vector<model::ShpPoint> ExtractSubPolyline(long layer, long record, const model::NetLink& entry,
                                                const model::NetLink& exit, double& length);

} // namespace terrain
