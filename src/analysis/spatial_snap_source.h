#pragma once
// The snap source record of a contact: which vertex of the walked feature A met feature B. The walk
// over A's elements and the relations both write it.

namespace analysis {

// Records vertex (part, vertex) of a feature as the snap source: layer, type, feature, part, vertex
// and the vertex's X, Y; the kind is left as the last test wrote it.
void SetSnapSource(long layer, long feature, long part, long vertex);

} // namespace analysis
