#pragma once
// Angles between directions about a pivot, in degrees. Shared by the label angles of polylines,
// the rotate tools, snapping and drawing.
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

} // namespace model
