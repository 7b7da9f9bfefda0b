#pragma once
// Offset geometry for a polygon piece cut along a dividing feature: the vertices of the piece that
// lie along the dividing feature are pulled away from it by a buffer distance, on the piece's side.
//
// Side: 1 is the left of the direction from a segment's first vertex to its second (Y up), -1 the
// right. Distances are map units. Layers, features, parts and vertices are indexes as in LayerTable
// (features from 1, parts and vertices from 0); an index that names nothing makes a query give its
// neutral answer and an edit do nothing.
#include "analysis/geos_polygons.h"
#include "analysis/spatial_primitives.h"

namespace analysis {

// The vector of length |d| perpendicular to P1 -> P2, to its left for side 1 and to its right for
// side -1, whatever the sign of d. A zero-length segment gives (d, 0).
MapPoint SegmentOffset(double x1, double y1, double x2, double y2, double d, int side);

// SegmentOffset of vertex i to vertex j of a stored part; (0, 0) when either vertex names nothing.
MapPoint PartSegmentOffset(long layer, long feature, long part, long i, long j, double d, int side);

// The side (1 or -1) of B's segment i -> j on which vertex vertexA of A's part lies: whichever of
// the segment's first vertex shifted d to the left or to the right lies nearer (ties give 1). The
// pair is first brought onto B's part: j < 0 takes the segment 1 -> 0, j past the last vertex the
// segment last - 1 -> last, i < 0 the segment 0 -> 1, i past the last vertex last -> last - 1.
// vertexA past A's last vertex takes the last one.
int PartVertexOffset(long layerA, long featureA, long partA, long vertexA, long layerB, long featureB,
                     long partB, long i, long j, double d);

// Vertex `vertex` of V's part snaps onto segment i of B's part within tol, recording: SnapTarget X, Y
// then hold the vertex's snapped position on B's segment.
bool SnapVertexToPartSegment(long layerB, long featureB, long partB, long i, long layerV, long featureV,
                             long partV, long vertex, double tol);

// The point lies outside that one ring (even-odd rule, the last vertex joined to vertex 0) and
// farther than tol from every edge. A part without points has no inside: True.
bool PointOutsideRing(long layer, long feature, long part, double px, double py, double tol);

// Pulls every vertex of polygon piece A that lies along dividing feature B away from it by d, toward
// `side` of B's segments, re-joining the shifted edges at each moved vertex. Each part of A is first
// thinned along B (a vertex within 0.7 d of both B and its predecessor is removed; the rest of the
// outline stays as it is). When the moved part still touches B, it is put back as it was and done
// again toward the other side, which then stays turned for the later parts. Nothing for d <= 0. A's layer is
// marked modified and its extent left pending.
void OffsetPartByDistance(long layerA, long featureA, long layerB, long featureB, double d, int side);

// A ring cut between its vertices vertexA and vertexB along cutRun (the cutting vertices between the
// two crossings, from vertexA's end to vertexB's): both pieces, less the holes, keep some area
// farther than d from the cutting lines. A piece that lies wholly within the buffer would be left
// with nothing. True as well when GEOS cannot tell.
bool CutPiecesOutlastBuffer(const RingPoints& ring, long vertexA, long vertexB, const RingPoints& cutRun,
                            const std::vector<PolygonRings>& holes, const std::vector<RingPoints>& lines,
                            double d);

} // namespace analysis
