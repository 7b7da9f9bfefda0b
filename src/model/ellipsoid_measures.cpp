/*
 * Measures by geodesics on GeographicLib, which takes latitude before longitude, so Y goes in
 * ahead of X throughout and the midpoint swaps them back.
 */
#include "model/ellipsoid_measures.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

namespace model {

namespace {

GeographicLib::Geodesic geodesicOf(const Ellipsoid& e) {
    return GeographicLib::Geodesic(e.SemiMajor, e.Flattening);
}

} // namespace

double EllipsoidLength(const std::vector<ShpPoint>& vertices, bool closed, const Ellipsoid& e) {
    const GeographicLib::Geodesic g = geodesicOf(e);
    // The second argument asks for an open polyline; a closed ring instead gets the segment from
    // the last vertex back to the first in its perimeter.
    GeographicLib::PolygonArea line(g, !closed);
    for (const ShpPoint& v : vertices)
        line.AddPoint(v.Y, v.X);
    double perimeter = 0, area = 0;
    line.Compute(false, true, perimeter, area);
    return perimeter;
}

double EllipsoidSignedArea(const std::vector<ShpPoint>& vertices, const Ellipsoid& e) {
    if (vertices.size() < 3) return 0;
    const GeographicLib::Geodesic g = geodesicOf(e);
    GeographicLib::PolygonArea ring(g, false);
    for (const ShpPoint& v : vertices)
        ring.AddPoint(v.Y, v.X);
    double perimeter = 0, area = 0;
    // The first flag keeps counter-clockwise as positive; the second asks for a signed area, so a
    // clockwise ring comes out negative instead of as the rest of the ellipsoid.
    ring.Compute(false, true, perimeter, area);
    return area;
}

ShpPoint EllipsoidMidpoint(ShpPoint a, ShpPoint b, const Ellipsoid& e) {
    const GeographicLib::Geodesic g = geodesicOf(e);
    double distance = 0, azimuth = 0, backAzimuth = 0;
    g.Inverse(a.Y, a.X, b.Y, b.X, distance, azimuth, backAzimuth);
    double lat = 0, lon = 0;
    // Starting from a with the azimuth found there, half the distance reaches the midpoint along
    // the geodesic, which in general differs from the average of the coordinates.
    g.Direct(a.Y, a.X, azimuth, distance / 2, lat, lon);
    return ShpPoint{lon, lat};
}

} // namespace model
