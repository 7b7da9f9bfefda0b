#pragma once
// The numeric tests every spatial query, snap and divide is built from: a point against a segment
// within a tolerance, the snapping rule between a segment's foot and its ends, the side of a point
// against a line, one step of the even-odd ray rule, a strict segment crossing, a segment
// intersection with tolerance and the meeting point of two infinite lines.
//
// Coordinates and tolerances are map units. "Within tol" is always inclusive (distance <= tol); tol 0
// asks for exact contact. The recording variants write the snap records of the map state
// (MapViewState.SnapSource / SnapTarget): only the kind bytes and SnapTarget X, Y, and only when they
// return True; the callers fill layer, type, feature, part and vertex.
//
// Kind codes: 1 the contact lies between the segment's ends, 2 it is the segment's first vertex (or
// a vertex as such), 4 it is the segment's second vertex.

namespace analysis {

struct MapPoint {
    double X = 0;
    double Y = 0;
};

// The point lies within tol of the segment (a zero-length segment is its first vertex).
bool PointNearSegment(double px, double py, double x1, double y1, double x2, double y2, double tol);

// The snapping rule: an end of the segment is preferred to the foot of the perpendicular whenever
// it lies at most tol farther than the foot. With record, a True result writes SnapSource kind 2,
// SnapTarget kind 1 (foot), 2 (first end) or 4 (second end) and the contact point.
bool SnapPointToSegment(double px, double py, double x1, double y1, double x2, double y2, bool record,
                        double tol);

// SnapPointToSegment against segment i..i+1 of a stored part. Past the part's last vertex the segment
// closes to vertex 0 in a polygon layer, and degenerates to vertex i otherwise. False when the layer,
// feature, part or vertex names nothing.
bool SnapPointToPartSegment(long layer, long feature, long part, long i, double px, double py, bool record,
                            double tol);

// 1 when the point lies right of the directed line P1 -> P2 (Y up), -1 left of it, 0 on it.
int PointSideOfLine(double px, double py, double x1, double y1, double x2, double y2);

// The edge crosses the horizontal ray from the point toward +X. Horizontal edges never count, and an
// end exactly at the ray's height counts as lying below it, so a vertex on the ray is crossed once.
bool RayCrossesEdge(double px, double py, double x1, double y1, double x2, double y2);

// A proper crossing of the interiors: 0 < t < 1 on A and 0 < s < 1 on B. Parallel or collinear
// segments, and segments that only touch at an end, do not cross. No tolerance.
bool SegmentsCross(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                   double by2);

// The segments touch or cross exactly (a shared vertex, a vertex on the other segment, a collinear
// overlap, a crossing: the contact point is that vertex, or for a crossing the lines' meeting
// point), or, with tol above 0, the infinite lines of A and B meet (parallel lines never do) at a
// point that lies in both segments' boxes widened by tol. With record, a True result writes the meeting point
// into SnapTarget, SnapTarget kind for segment A and SnapSource kind for segment B (2 within tol of the first
// end, else 4 within tol of the second, else 1). The tests of one feature pass the stored feature's segment
// as A and the tested segment as B.
bool SegIntersectTol(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                     double by2, bool record, double tol);

// The meeting point of the two infinite lines; (0, 0) for parallel lines.
MapPoint LineIntersection(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                          double by2);

} // namespace analysis
