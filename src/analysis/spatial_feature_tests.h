#pragma once
// One point or one segment A1-A2 against one whole stored feature B: near one of B's vertices, on
// its outline, inside it; the segment touching, crossing, inside or partly inside it. B is read
// straight from the shape store by layer and feature index; an index that names nothing gives False.
//
// Scanning: the resumable tests take a start part sp and vertex sv (point and multipoint features a
// start index) and scan parts sp..last, part sp from vertex sv, later parts from vertex 0; a start
// beyond the last part or point gives False at once. Polygon edges run from each vertex to the next
// and from the last vertex back to vertex 0; polyline segments have no closing segment.
//
// Recording (record True): the hit that ends the test fills MapViewState.SnapTarget with B's layer,
// type, feature, part and vertex (for a segment, its first vertex) next to the kinds and contact
// point of the primitive (spatial_primitives.h). Cheap box or range prefilters guard every exact
// segment test. While a mask of B is drawn (spatial_mask.h) the tests take its one-pixel shortcuts.

namespace analysis {

// ---- A point against B --------------------------------------------------------------------------

// B's point (types 1, 11, 21) within tol.
bool PointNearPoint(long layer, long feature, double px, double py, bool record, double tol);
// Some point of the multipoint from startIndex on within tol.
bool PointNearMultipoint(long layer, long feature, double px, double py, bool record, double tol,
                         long startIndex);
// Some vertex of the polyline (or image footprint, mask layout) from the start on within tol.
bool PointNearLineVertex(long layer, long feature, double px, double py, bool record, double tol,
                         long startPart, long startVertex);
bool PointNearPolygonVertex(long layer, long feature, double px, double py, bool record, double tol,
                            long startPart, long startVertex);
// Some segment from the start on snaps the point (SnapPointToSegment).
bool PointNearLine(long layer, long feature, double px, double py, bool record, double tol, long startPart,
                   long startVertex);
// Some edge (closing edges included) from the start on snaps the point.
bool PointOnPolygonEdge(long layer, long feature, double px, double py, bool record, double tol,
                        long startPart, long startVertex);
// Inside by the even-odd rule over all rings and within tol of no edge.
bool PointInPolygon(long layer, long feature, double px, double py, double tol);
// Inside by the even-odd rule, or within tol of an edge.
bool PointInOrOnPolygon(long layer, long feature, double px, double py, double tol);

// ---- A segment against B ------------------------------------------------------------------------

// B's point snaps to the segment (startIndex must be 0). Recorded: SnapSource kind where on A the
// contact lies, SnapTarget kind 2, SnapTarget X, Y the contact point on A.
bool SegNearPoint(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                  double tol, long startIndex);
bool SegNearMultipoint(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                       double tol, long startIndex);
// Some segment of B from the start on meets A within tol (SegIntersectTol, B's segment first).
bool SegIntersectsPolyline(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                           bool record, double tol, long startPart, long startVertex);
bool SegIntersectsPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                          bool record, double tol, long startPart, long startVertex);
// Some segment of B from the start on properly crosses A (SegmentsCross).
bool SegCrossesPolyline(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                        long startPart, long startVertex);
// Some edge meets A within tol away from all four ends (both kinds 1); always records, at every
// intersection met.
bool SegCrossesPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, double tol,
                       long startPart, long startVertex);
// The multipoint's points as a closed chain (the last joined to the first), from startIndex on.
bool SegCrossesMultipointSegs(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                              long startIndex);
// Both ends inside and no edge meets A within tol.
bool SegInPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                  double tol);
// Each end inside, or touched by an edge intersection (records every intersection met).
bool SegInOrOnPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, double tol);
// Some edge meets A within tol, or both ends are inside.
bool SegPartlyInPolygon(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                        double tol);

} // namespace analysis
