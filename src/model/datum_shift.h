#pragma once
// Seven-parameter datum shifts through geocentric coordinates. Angles in radians, lengths in metres;
// the ellipsoid of each step is that of a SpheroidTable entry. Points are taken at height 0.
namespace model {

struct GeocentricPoint {
    double X = 0, Y = 0, Z = 0; // metres, Earth-centred
};

struct GeodeticPoint {
    double lambda = 0; // longitude, radians, -π..π
    double phi = 0;    // latitude, radians
};

struct SpheroidRecord;

// True when the system's seven shift values are not all 0.
bool hasDatumShift(long system);
// The same for a record that need not be in the table.
bool hasDatumShiftValues(const SpheroidRecord& s);

// Geodetic (height 0) to geocentric on the ellipsoid of system.
GeocentricPoint GeodeticToGeocentric(double lambda, double phi, long system);
// Position-vector Helmert transformation in place: rotations in radians, scale in parts per million.
void HelmertShift(double& X, double& Y, double& Z, double dX, double dY, double dZ, double rX, double rY,
                  double rZ, double scale);
// Geocentric to geodetic on the ellipsoid of system (Bowring's closed formula, no iteration).
GeodeticPoint GeocentricToGeodetic(double X, double Y, double Z, long system);

// A point of the datum of system to WGS 84 (entry 23) with the system's shift as stored; radians.
GeodeticPoint ShiftToWGS84(double lambda, double phi, long system);

} // namespace model
