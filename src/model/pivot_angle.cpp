/*
 * Measures signed angles about a pivot and turns or scales points about a base. AngleAtPivot takes
 * a polar angle for each direction, built from RightTriangleAngle's acute angle and the quadrant,
 * and wraps the difference. These angles are in degrees, while RotatePoint takes radians. No state
 * is kept; points are changed in place.
 */
#include "model/pivot_angle.h"

#include <cmath>
#include <numbers>

namespace model {

namespace {

double toDegrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// The polar angle of the direction pivot->(x, y), -180..180, from its acute angle with the
// horizontal and its quadrant.
double polarAngle(double px, double py, double x, double y) {
    // The corner (x, py) copies its coordinates from the other two points, so the exact
    // comparisons of the first arrangement hold; x == px gives 90.
    double acute = RightTriangleAngle(px, py, x, py, x, y);
    bool right = x >= px;
    bool up = y >= py;
    if (right && up) return acute;
    if (!right && up) return 180.0 - acute;
    if (!right && !up) return acute - 180.0;
    return -acute;
}

} // namespace

double RightTriangleAngle(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (y1 == y2 && x2 == x3) {
        double d = std::fabs(x2 - x1);
        return d == 0 ? 90.0 : toDegrees(std::atan(std::fabs(y3 - y2) / d));
    }
    if (x1 == x2 && y2 == y3) {
        double d = std::fabs(y2 - y1);
        return d == 0 ? 90.0 : toDegrees(std::atan(std::fabs(x3 - x2) / d));
    }
    return 90.0;
}

double AngleAtPivot(double pivotX, double pivotY, double aX, double aY, double bX, double bY) {
    double a = polarAngle(pivotX, pivotY, aX, aY);
    double b = polarAngle(pivotX, pivotY, bX, bY);
    double d = b - a;
    // Brings the difference back into -180..180: A at 170 and B at -170 give -340, which becomes a
    // turn of 20.
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    if (d == 180.0 || d == -180.0) {
        // Opposite directions: the sign follows where A lies.
        bool aBelowOrRight = aY < pivotY || (aY == pivotY && aX > pivotX);
        d = aBelowOrRight ? 180.0 : -180.0;
    }
    return d;
}

void RotatePoint(double& x, double& y, double baseX, double baseY, double angle) {
    RotatePointCosSin(x, y, baseX, baseY, std::cos(angle), std::sin(angle));
}

void RotatePointCosSin(double& x, double& y, double baseX, double baseY, double cosA, double sinA) {
    const double dx = x - baseX, dy = y - baseY;
    x = baseX + dx * cosA - dy * sinA;
    y = baseY + dx * sinA + dy * cosA;
}

void ScalePoint(double& x, double& y, double baseX, double baseY, double sX, double sY) {
    x = (1 - sX) * baseX + sX * x;
    y = (1 - sY) * baseY + sY * y;
}

double ScaleRatio(double a, double b, double c) {
    if (b == a) return 1;
    // The sign is dropped: a = 2, b = 4, c = -1 gives 1.5, not -1.5.
    const double r = std::fabs((c - a) / (b - a));
    return r == 0 ? 1 : r;
}

} // namespace model
