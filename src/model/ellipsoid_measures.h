#pragma once
// Lengths and areas of latitude/longitude rings and lines on an ellipsoid: the geodesics between the
// vertices, as GeographicLib measures them. For features that no one UTM zone measures truly.
#include "model/shape_types.h"

#include <vector>

namespace model {

struct Ellipsoid {
    double SemiMajor = 0;  // metres
    double Flattening = 0; // (a − b) / a; 0 for a sphere
};

// The geodesic length of vertices (X longitude, Y latitude, degrees) in metres, with the closing
// segment when closed.
double EllipsoidLength(const std::vector<ShpPoint>& vertices, bool closed, const Ellipsoid& e);
// The area of the ring through vertices in square metres, positive when it runs counter-clockwise.
double EllipsoidSignedArea(const std::vector<ShpPoint>& vertices, const Ellipsoid& e);
// The point halfway along the geodesic from a to b (X longitude, Y latitude, degrees).
ShpPoint EllipsoidMidpoint(ShpPoint a, ShpPoint b, const Ellipsoid& e);

} // namespace model
