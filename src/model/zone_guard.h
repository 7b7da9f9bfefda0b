#pragma once
// The there-and-back test of the transverse Mercator series: far from the central meridian they
// diverge (metres off at 15°, kilometres at 30°, not a number at all further out) long before any
// formula says so, so a point is taken only when, converted and converted back, it returns to within
// a millimetre of where it started. The layer conversion and the KML and web-map exports ask it of
// every point before they store or write anything.

namespace model {

// How far a converted point may come back from where it started: a millimetre, in metres.
inline constexpr double RoundTripTolerance = 0.001;

class ZoneGuard {
public:
    // The series of system crs about the meridian its zone gives (the system's own when it states
    // one), for the hemisphere south. The series are judged on the system's own ellipsoid: a datum
    // shift moves a point by metres and back only to about a millimetre (its height is not kept),
    // wherever it lies, so a system with a shift is judged without it.
    ZoneGuard(long crs, long zone, bool south);
    ~ZoneGuard();
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

    // A point in degrees (longitude, latitude) taken to the zone and back.
    bool holdsLonLat(double lon, double lat) const;
    // A point in metres (easting, northing) taken to longitude and latitude and back.
    bool holdsProjected(double x, double y) const;

private:
    long crs_;
    long zone_;
    bool south_;
    // The system without its shift lives in SpheroidTable while the guard does.
    bool added_ = false;
};

} // namespace model
