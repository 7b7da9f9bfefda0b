#pragma once
// Circles, circular arcs and elliptical arcs turned into chains of vertices, appended to one part of
// one feature through AppendVertex with M = 0 (so counts, boxes and ranges follow as for any
// vertex; a single-point layer keeps only the first). Used by the DXF reader for CIRCLE, ARC and
// ELLIPSE, and by the canvas circle tool.
//
// Circles and arcs step by max(1, min(5, 360 / (2 pi radius))) degrees, so chords are about one
// map unit long, never finer than 1 degree and never coarser than 5. Angles of circles and arcs are
// degrees counter-clockwise from +X; ellipse parameters are radians.
//
// Input may come from a file: a span that would make an unbounded chain (an arc sweeping more than
// two turns, an ellipse more than two turns, or angles so large that a step no longer changes them)
// appends nothing and answers false, so the caller can refuse the input.
namespace exchange {

// A full circle starting and ending at (cx + radius, cy): ceil(360 / step) vertices on the circle
// and the closing one.
bool AddCircleVertices(long layer, long feature, long part, double cx, double cy, double z, double radius);
// Counter-clockwise from start to end; end <= start gets 360 added (equal angles: a full circle).
// The last vertex is the exact end point.
bool AddArcVertices(long layer, long feature, long part, double cx, double cy, double z, double radius,
                    double startAngle, double endAngle);
// (majorX, majorY) is the end of the major axis relative to the centre, ratio the minor over the
// major axis; parameters advance by pi / halfSteps and the last vertex is the end parameter's own
// (a span that is a whole number of steps gives 2 * halfSteps + 1 vertices for a full ellipse). An
// end parameter below the start gets 2 pi added, as DXF runs ellipses counter-clockwise through the
// zero parameter.
bool AddEllipseArcVertices(long layer, long feature, long part, double cx, double cy, double majorX,
                           double majorY, double z, double ratio, double startParameter, double endParameter,
                           int halfSteps);
// The canvas circle tool: a full circle about the centre through (pointX, pointY), starting and
// ending at that point's angle, Z 0. spare is not used.
void AddCircleThroughPoint(long layer, long feature, long part, double cx, double cy, double spare,
                           double pointX, double pointY);

} // namespace exchange
