#pragma once
// Single points between geographic coordinates (decimal degrees, on WGS 84 when the system has a datum
// shift, else on the system's own ellipsoid) and transverse Mercator coordinates (metres) on a
// SpheroidTable system, and the UTM zone and latitude band of a position. No state between calls.
#include <string>

namespace model {

// The two results of a conversion: LatLonToUTM gives (x = easting, y = northing), UTMToLatLon gives
// (x = longitude, y = latitude), longitude first.
struct UTMPair {
    double x = 0;
    double y = 0;
};

// Degrees to radians and back with the coordinate-system π.
double DegToRad(double x);
double RadToDeg(double x);

// UTM zone 1..60 of a position, with the Norway (32V) and Svalbard (31X..37X) exceptions. Any
// longitude is taken modulo 360; 0 for a longitude that is not a finite number.
long GetUTMZone(double lat, double lon);
// Latitude band letter C..X; "Z" outside -80..84.
std::string GetUTMBandLetter(double lat);
// True when x < 0 (0 gives false); callers take the southern-hemisphere flag from a latitude with it.
bool IsNegativeValue(double x);

// Latitude/longitude in degrees to (easting, northing) in metres. zone matters only on a system whose
// central meridian is 9999 (the zone's meridian). A negative scaled northing always gets the southern
// false northing, whatever south says. Out-of-range input (|lat| > 90, |lon| > 180) or any failure
// inside gives (0, 0).
UTMPair LatLonToUTM(double lat, double lon, long zone, bool south, long system);
// The same conversion, telling a failure apart from a real (0, 0): false with result (0, 0) when the
// input is out of range, the system does not exist or cannot be computed on, or a value is not finite.
bool tryLatLonToUTM(double lat, double lon, long zone, bool south, long system, UTMPair& result);

// The same with the hemisphere south gives for every point: a point south of the origin in a northern
// zone keeps its negative northing (as PROJ gives it), so the points of one layer or line stay in one
// plane across the equator and UTMToLatLon with the same flag gives them back.
UTMPair LatLonToUTMInHemisphere(double lat, double lon, long zone, bool south, long system);
bool tryLatLonToUTMInHemisphere(double lat, double lon, long zone, bool south, long system, UTMPair& result);

// (easting, northing) in metres to (longitude, latitude) in degrees; south picks the false northing.
// No range check. Any failure inside gives (0, 0).
UTMPair UTMToLatLon(double x, double y, long zone, bool south, long system);
// The same, reporting failure as tryLatLonToUTM does.
bool tryUTMToLatLon(double x, double y, long zone, bool south, long system, UTMPair& result);

// Building blocks on the ellipsoid of a system; angles in radians. The system must exist.
// Meridian arc from the equator to latitude phi, metres.
double MeridianArc(double phi, long system);
// Central meridian of a UTM zone, radians.
double UTMCentralMeridian(long zone);
// Latitude whose meridian arc is y (metres), radians.
double FootpointLatitude(double y, long system);
// Unscaled transverse Mercator (x, y) of (phi, lambda) about meridian lambda0, from the latitude of
// origin of the system.
UTMPair MapLatLonToXY(double phi, double lambda, double lambda0, long system);
// The inverse: (lambda, phi) of unscaled (x, y).
UTMPair MapXYToLatLon(double x, double y, double lambda0, long system);

} // namespace model
