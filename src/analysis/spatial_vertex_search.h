#pragma once
// The two resumable vertex searches that snapping and dividing drive: every vertex of feature A near
// a vertex of feature B, and every vertex of A near a segment or edge of B. With record the snap
// records say where (SnapSource: A's part and vertex; SnapTarget: B's part and vertex, the kind and
// the contact point), and a feature searched against itself passes over each vertex's contact with
// itself and its neighbours.
//
// Resuming: after a True result with record, calling again with A's start = (SnapSource part,
// SnapSource vertex) and B's start = (SnapTarget part, SnapTarget vertex + 1) finds the next contact
// of the same vertex of A and then goes on with A's following vertices; a fresh search passes 0 for
// all four starts. Polygons have no closing step here: every stored vertex is visited once.

namespace analysis {

bool FindVertexNearVertex(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                          long startPartA, long startVertexA, long startPartB, long startVertexB);
bool FindVertexNearLine(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                        long startPartA, long startVertexA, long startPartB, long startVertexB);

} // namespace analysis
