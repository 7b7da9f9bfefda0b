#pragma once
// The UTM zone a projected layer's .prj states, for the conversion window to propose. Qt-free.
#include <string>

namespace coords {

// True when the .prj beside layerPath describes a UTM zone: transverse Mercator with scale factor
// 0.9996, false easting 500000 and the central meridian of a zone (-183 + 6 * zone degrees); a
// false northing of 10000000 is the southern hemisphere, 0 the northern. Read from the projection's
// parameters, not from its name. False (zone and south unchanged) for a missing .prj or any other
// projection.
bool PrjUtmZone(const std::string& layerPath, long& zone, bool& south);

} // namespace coords
