/*
 * Moves a position from one system's ellipsoid to that of WGS84 by way of earth-centred X, Y, Z.
 * ShiftToWGS84 chains the three steps: to geocentric, the seven-parameter shift, and back to
 * angles. Longitudes and latitudes are in radians throughout, and heights are not carried.
 */
#include "model/datum_shift.h"

#include "model/spheroid_table.h"

#include <cmath>

namespace model {

namespace {
// The system must be a valid index of SpheroidTable.
const SpheroidRecord& systemRecord(long system) {
    return SpheroidTable[static_cast<std::size_t>(system)];
}
} // namespace

bool hasDatumShift(long system) {
    return hasDatumShiftValues(systemRecord(system));
}

bool hasDatumShiftValues(const SpheroidRecord& s) {
    // Absolute values keep shifts of opposite sign, such as 5 and -5, from cancelling to 0.
    return std::fabs(s.ShiftDY) + std::fabs(s.ShiftDX) + std::fabs(s.ShiftDZ) + std::fabs(s.RotXRad) +
               std::fabs(s.RotYRad) + std::fabs(s.RotZRad) + std::fabs(s.ShiftScale) !=
           0;
}

GeocentricPoint GeodeticToGeocentric(double lambda, double phi, long system) {
    const SpheroidRecord& s = systemRecord(system);
    const double a = s.SemiMajor, b = s.SemiMinor;
    const double e2 = (a * a - b * b) / (a * a);
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    // The radius of curvature in the prime vertical: a at the equator; at the pole (1 - e2) * n
    // comes to b, as Z must.
    const double n = a / std::sqrt(1 - e2 * sinPhi * sinPhi);
    return {n * cosPhi * std::cos(lambda), n * cosPhi * std::sin(lambda), (1 - e2) * n * sinPhi};
}

void HelmertShift(double& X, double& Y, double& Z, double dX, double dY, double dZ, double rX, double rY,
                  double rZ, double scale) {
    // The scale is in parts per million: 2 gives 1.000002. The rotations are small angles in
    // radians, used without sines; a positive rZ turns the X axis towards Y, so parameters of the
    // opposite convention need their signs changed.
    const double m = 1 + scale * 1e-6;
    // All three from the unshifted coordinates.
    const double x = X, y = Y, z = Z;
    X = m * (x - rZ * y + rY * z) + dX;
    Y = m * (rZ * x + y - rX * z) + dY;
    Z = m * (-rY * x + rX * y + z) + dZ;
}

GeodeticPoint GeocentricToGeodetic(double X, double Y, double Z, long system) {
    const SpheroidRecord& s = systemRecord(system);
    const double a = s.SemiMajor, b = s.SemiMinor;
    const double e2 = (a * a - b * b) / (a * a);
    const double ep2 = e2 / (1 - e2);
    const double p = std::sqrt(X * X + Y * Y);
    // Bowring's closed formula: one step from an auxiliary angle, without iteration.
    const double theta = std::atan(Z * a / (p * b));
    const double sinT = std::sin(theta), cosT = std::cos(theta);
    GeodeticPoint g;
    g.lambda = std::atan2(Y, X);
    g.phi = std::atan((Z + ep2 * b * sinT * sinT * sinT) / (p - e2 * a * cosT * cosT * cosT));
    return g;
}

GeodeticPoint ShiftToWGS84(double lambda, double phi, long system) {
    const SpheroidRecord& s = systemRecord(system);
    GeocentricPoint g = GeodeticToGeocentric(lambda, phi, system);
    HelmertShift(g.X, g.Y, g.Z, s.ShiftDX, s.ShiftDY, s.ShiftDZ, s.RotXRad, s.RotYRad, s.RotZRad,
                 s.ShiftScale);
    return GeocentricToGeodetic(g.X, g.Y, g.Z, WGS84System);
}

} // namespace model
