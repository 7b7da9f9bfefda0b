/*
 * Judges whether a point survives conversion to a zone and back within RoundTripTolerance. The
 * constructor may append a shift-free copy of the system to the shared SpheroidTable, both tests
 * then convert with that entry, and the destructor takes it off again.
 */
#include "model/zone_guard.h"

#include "model/datum_shift.h"
#include "model/spheroid_table.h"
#include "model/utm.h"

#include <cmath>
#include <stdexcept>

namespace model {

ZoneGuard::ZoneGuard(long crs, long zone, bool south) : crs_(crs), zone_(zone), south_(south) {
    if (!isSpheroidIndex(crs)) throw std::out_of_range("coordinate system index");
    if (!hasDatumShift(crs)) return;
    // Copied by value because push_back may move the table's records.
    SpheroidRecord copy = SpheroidTable[static_cast<std::size_t>(crs)];
    copy.ShiftDX = copy.ShiftDY = copy.ShiftDZ = 0;
    copy.RotXSec = copy.RotYSec = copy.RotZSec = 0;
    copy.RotXRad = copy.RotYRad = copy.RotZRad = 0;
    copy.ShiftScale = 0;
    SpheroidTable.push_back(copy);
    crs_ = spheroidUpperBound();
    added_ = true;
}

ZoneGuard::~ZoneGuard() {
    // The record is removed only while it is still the last one, so overlapping guards must end in
    // reverse order of creation.
    if (added_ && spheroidUpperBound() == crs_) SpheroidTable.pop_back();
}

bool ZoneGuard::holdsProjected(double x, double y) const {
    UTMPair there, back;
    if (!tryUTMToLatLon(x, y, zone_, south_, crs_, there)) return false;
    // A longitude just across the antimeridian is the same meridian counted the other way.
    const double lon = there.x > 180 ? there.x - 360 : there.x < -180 ? there.x + 360 : there.x;
    if (!tryLatLonToUTMInHemisphere(there.y, lon, zone_, south_, crs_, back)) return false;
    // A NaN distance fails this comparison, so such a point is refused.
    return std::hypot(back.x - x, back.y - y) <= RoundTripTolerance;
}

bool ZoneGuard::holdsLonLat(double lon, double lat) const {
    UTMPair there, back;
    if (!tryLatLonToUTMInHemisphere(lat, lon, zone_, south_, crs_, there)) return false;
    if (!tryUTMToLatLon(there.x, there.y, zone_, south_, crs_, back)) return false;
    // Degrees apart to metres on the ground, on the ellipsoid's semi-major axis.
    double dLon = back.x - lon;
    // Whole turns are removed: 180 coming back as -179.9999 differs by -359.9999, which becomes
    // 0.0001.
    dLon -= 360 * std::round(dLon / 360);
    const double a = SpheroidTable[static_cast<std::size_t>(crs_)].SemiMajor;
    // A degree of longitude shrinks with the cosine of the latitude.
    const double dx = DegToRad(dLon) * a * std::cos(DegToRad(lat));
    const double dy = DegToRad(back.y - lat) * a;
    return std::hypot(dx, dy) <= RoundTripTolerance;
}

} // namespace model
