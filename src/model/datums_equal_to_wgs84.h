#pragma once
// The datums whose transformation to WGS 84 is the identity: GDAL (through PROJ) places their
// coordinates as WGS 84 ones, and so does this program.
#include <string>

namespace model {

// Whether a datum's name, in the one spelling of the datum table (upper case, letters, digits and
// "+", without the "D_" of ESRI files), is one of them.
bool DatumEqualsWgs84(const std::string& spelling);

} // namespace model
