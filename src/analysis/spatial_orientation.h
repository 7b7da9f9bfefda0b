#pragma once
// Exact contact of points and segments: the sign of an orientation determinant decided without
// rounding, so that a shared vertex, a vertex lying on a segment and collinear overlaps are found
// whatever the coordinates' magnitudes.

namespace analysis {

struct MapPoint;

// The exact sign of (bx - ax)(cy - ay) - (by - ay)(cx - ax): 1 when C lies left of the directed line
// A -> B (counter-clockwise, Y up), -1 right of it, 0 exactly on it. Finite inputs only.
int orientationSign(double ax, double ay, double bx, double by, double cx, double cy);

// The point lies exactly on the closed segment (a zero-length segment is its vertex).
bool pointOnSegmentExactly(double px, double py, double x1, double y1, double x2, double y2);

// Where two closed segments A and B first meet exactly, judged by orientation signs: an end of B on
// A, then an end of A on B (so collinear overlaps and shared vertices give an end), then a proper
// crossing, whose point is segmentCrossingPoint. A zero-length segment meets nothing.
struct ExactContact {
    bool found = false;
    double X = 0;
    double Y = 0;
};
ExactContact exactSegmentContact(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
                                 double bx2, double by2);

// Where two segments that cross (by orientation signs) meet: computed along A in double-double
// arithmetic, its parameter kept within [0, 1] and the point within the box both segments share, so
// that a contact always lies on both segments however nearly parallel they are.
MapPoint segmentCrossingPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
                              double bx2, double by2);

} // namespace analysis
