#pragma once
// The unit a GeoTIFF's key directory (tag 34735) states for the numbers of its placement: the linear
// unit of a projected model (ProjLinearUnitsGeoKey, else the unit of a projected system whose unit
// is known to be the metre), the angular unit of a geographic one (GeogAngularUnitsGeoKey, degrees
// when unstated).
#include <cstdint>
#include <string>
#include <vector>

namespace model {

struct GeoTiffUnit {
    bool stated = false;     // the keys say what the numbers are
    bool geographic = false; // longitudes and latitudes
    bool known = true;       // false: the keys name a unit (or system) whose size this program does not know
    double metres = 1;       // metres in one linear unit
    double degrees = 1;      // degrees in one angular unit
    std::string name;        // the unit's name for a person
};

// The unit the key directory keys (as the TIFF reader keeps it) states; not stated when it has no
// model type.
GeoTiffUnit GeoTiffStatedUnit(const std::vector<std::int16_t>& keys);

// The unit the GeoTIFF at path states (its first directory's keys); not stated when it is no readable
// TIFF. The TIFF reader's module state is left as it was.
GeoTiffUnit GeoTiffFileUnit(const std::string& path);

} // namespace model
