#pragma once
// The network files of a polyline layer and the layer's node table read from them.
//
// Beside the layer's .shp lie two little-endian files without header or padding:
//  - .ntx: one 8-byte entry per record r = 1..N (N the feature count at build time), entry r at byte
//    (r - 1) * 8: i32 byte offset of r's first link in .net (24 x the links of records 1..r-1), i32
//    count of r's links;
//  - .net: the 24-byte NetLink records (i32 other record, f64 X, f64 Y, i32 segment of the owning
//    feature), record 1's block first, each block in ascending other record, then the other
//    record's parts and segments in order.
// A link records where a segment of another feature meets the owning feature; the route search
// changes feature only at such a point. Deleted records get their links like any other, but no link
// ever names a deleted record.
#include "model/progress_panel.h"

#include <string>

namespace terrain {

// The busy name of a build, shown in txtFunc and in the Terminate question.
inline const std::string BuildNetFunctionName = "Build Shortest path Network";

// Builds the .ntx and .net of a polyline layer (types 3, 13 and 23; any other returns at once and the
// layer is not marked busy) under the layer's busy mark. tol (map units, 0 for none) widens the
// box test and the crossing test. The new pair is written beside the old one and renamed over it at
// the end, also after a stop (the entries of the records finished so far); a failed build logs its
// notice and leaves the previous files as they were. panel may be null.
void BuildShortestPathNet(long layer, model::ProgressPanel* panel, double tol);

// Reads the layer's network files into its node table when the layer is of type 3 or 13 and both
// files exist; otherwise nothing changes. Offsets and counts are checked against the file sizes:
// a record without an entry, or whose block lies outside .net, gets no links (a block cut by the
// end of the file keeps the links it holds), and links naming a record outside 1..N are dropped.
// The search's graph (network_graph.h) is built here too.
void LoadNetwork(long layer);

// Empties the layer's node table (node count 0) and drops its graph.
void EraseNodeTable(long layer);

// Empties the stored route of every user layer.
void ClearAllShortestPath();

// True for the types whose network the search loads (3 and 13).
bool IsLoadableNetworkType(long shapeType);
// True for the types the builder and the windows accept (3, 13, 23).
bool IsNetworkLayerType(long shapeType);

} // namespace terrain
