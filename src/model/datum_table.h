#pragma once
// The datums a .prj names by name alone (no TOWGS84 clause) and how each reaches WGS 84, the datum of
// every longitude and latitude the program writes. Datums on the GRS 1980 or WGS 84 ellipsoid whose
// published transformation to WGS 84 is the identity count as WGS 84 itself, as GDAL counts them
// (model/datums_equal_to_wgs84.h); a few national datums
// whose single published seven-parameter transformation covers their whole area carry it here. Any
// other datum lies metres to hundreds of metres from WGS 84 by a shift this table does not know.
#include <string>

namespace model {

// Seven values of a shift to WGS 84 in the order and units of SetDatumShift: metres, arc-seconds
// (position-vector rotations), parts per million.
struct DatumShiftValues {
    double dX = 0, dY = 0, dZ = 0, rX = 0, rY = 0, rZ = 0, scale = 0;
};

enum class DatumToWgs84 {
    Same,           // WGS 84, or a datum that coincides with it
    Shifted,        // a datum of the table: its shift is given
    Unknown,        // no shift known
    Unnamed,        // "unknown" (or not specified) on the WGS 84 or GRS 1980 ellipsoid: taken as WGS 84,
                    // as GDAL takes it, and said so
    OtherEllipsoid, // a datum the table knows by its name, stated on an ellipsoid that is not its own
};

// How the datum named datumName (a DATUM clause's name, any spelling: "D_OSGB_1936", "OSGB 1936")
// on the ellipsoid (a, invFlattening) reaches WGS 84. A datum of the table is recognised only on its
// own ellipsoid. The decision goes by the name: a named datum that is neither WGS 84 nor equal to it
// nor shifted by the table is Unknown whatever its ellipsoid (VN-2000 and Kuwait's NGN lie on WGS 84's
// ellipsoid and metres to hundreds of metres from it).
DatumToWgs84 LookUpDatum(const std::string& datumName, double a, double invFlattening,
                         DatumShiftValues& shift);

// The datum's name for a person: the "D_" that ESRI files put in front dropped, underscores as blanks.
std::string DatumDisplayName(const std::string& datumName);

} // namespace model
