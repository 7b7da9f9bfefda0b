#pragma once
// Angles between directions about a pivot, in degrees, and the rotation and scaling of a point
// about a base point. Shared by the label angles of polylines, the rotate and scale tools, snapping
// and drawing.
namespace model {

// The angle at the first point of a right triangle whose legs are horizontal and vertical: with
// P1, P2 on one horizontal and P2, P3 on one vertical, atan(|y3 - y2| / |x2 - x1|); with P1, P2 on
// one vertical and P2, P3 on one horizontal, atan(|x3 - x2| / |y2 - y1|); 0..90 degrees. 90 when
// the divisor is 0 and when the points fit neither arrangement.
double RightTriangleAngle(double x1, double y1, double x2, double y2, double x3, double y3);

// The signed angle in degrees, -180..180, counter-clockwise positive, through which the direction
// pivot->A must turn to reach pivot->B. Exactly opposite directions give +180 when A lies below the
// pivot or on the horizontal through it to its right, -180 otherwise. A point on the pivot counts
// as straight up (its angle to the horizontal is 90).
double AngleAtPivot(double pivotX, double pivotY, double aX, double aY, double bX, double bY);

// Turns (x, y) in place about (baseX, baseY) by angle radians, counter-clockwise for a positive
// angle (Y grows to the north). Both new coordinates come from the old ones.
void RotatePoint(double& x, double& y, double baseX, double baseY, double angle);
// The same with the cosine and sine of the angle given, for many points turned by one angle.
void RotatePointCosSin(double& x, double& y, double baseX, double baseY, double cosA, double sinA);
// Scales (x, y) in place about (baseX, baseY): x' = (1 - sX) * baseX + sX * x, likewise for Y. The
// base stays fixed; a factor 1 leaves that coordinate alone, a negative one mirrors across the base.
void ScalePoint(double& x, double& y, double baseX, double baseY, double sX, double sY);
// The factor that carries the distance b - a onto c - a: |(c - a) / (b - a)|. 1 instead of 0 (c = a)
// and when there is no distance to scale (b = a), so a factor taken from the mouse is always
// positive and usable.
double ScaleRatio(double a, double b, double c);

} // namespace model
