#include "model/geotiff_units.h"

#include "model/binary_io.h"
#include "model/tiff_reader.h"

#include <utility>

namespace model {

namespace {

// GeoTIFF key numbers (GeoTIFF 1.0, section 6.2).
constexpr int GTModelTypeGeoKey = 1024;
constexpr int GeogAngularUnitsGeoKey = 2054;
constexpr int ProjectedCSTypeGeoKey = 3072;
constexpr int ProjLinearUnitsGeoKey = 3076;
constexpr int ModelTypeProjected = 1;
constexpr int ModelTypeGeographic = 2;
constexpr int UserDefined = 32767;

struct UnitCode {
    int code;
    double size; // metres, or degrees for angles
    const char* name;
};

// The EPSG units GeoTIFF writers put in the keys.
constexpr UnitCode LinearUnits[] = {
    {9001, 1, "metre"},
    {9002, 0.3048, "foot"},
    {9003, 1200.0 / 3937.0, "US survey foot"},
    {9005, 0.3047972654, "Clarke's foot"},
    {9014, 1.8288, "fathom"},
    {9030, 1852, "nautical mile"},
    {9031, 0.304799333333333, "German legal metre"},
    {9033, 20.1168402336805, "US survey chain"},
    {9036, 1000, "kilometre"},
    {9037, 0.9143917962, "Clarke's yard"},
    {9093, 1609.344, "statute mile"},
    {9096, 0.9144, "yard"},
};
constexpr UnitCode AngularUnits[] = {
    {9101, 57.29577951308232, "radian"}, {9102, 1, "degree"}, {9103, 1.0 / 60, "arc-minute"},
    {9104, 1.0 / 3600, "arc-second"},    {9105, 0.9, "grad"}, {9106, 0.9, "gon"},
};

template <std::size_t N> const UnitCode* unitOfCode(const UnitCode (&table)[N], int code) {
    for (const UnitCode& u : table)
        if (u.code == code) return &u;
    return nullptr;
}

// Projected systems whose unit is the metre by definition: the UTM zones of WGS 84 (326zz, 327zz),
// NAD83 (269zz), NAD27 (267zz) and ETRS89 (258zz).
bool metreSystem(int code) {
    return (code >= 32601 && code <= 32660) || (code >= 32701 && code <= 32760) ||
           (code >= 26901 && code <= 26923) || (code >= 26703 && code <= 26722) ||
           (code >= 25828 && code <= 25838);
}

} // namespace

GeoTiffUnit GeoTiffStatedUnit(const std::vector<std::int16_t>& keys) {
    GeoTiffUnit u;
    // The header (version, revision, minor revision, number of keys), then four shorts a key: its
    // number, where its value lies (0: in the key itself), the count and the value.
    if (keys.size() < 4) return u;
    const std::size_t count = static_cast<std::uint16_t>(keys[3]);
    int modelType = 0, angular = 0, linear = 0, projected = 0;
    for (std::size_t k = 0; k < count && 4 + 4 * k + 3 < keys.size(); ++k) {
        const int id = static_cast<std::uint16_t>(keys[4 + 4 * k]);
        const int location = static_cast<std::uint16_t>(keys[4 + 4 * k + 1]);
        const int value = static_cast<std::uint16_t>(keys[4 + 4 * k + 3]);
        if (location != 0) continue; // a value kept in another tag (a user-defined size): not read
        if (id == GTModelTypeGeoKey) modelType = value;
        if (id == GeogAngularUnitsGeoKey) angular = value;
        if (id == ProjLinearUnitsGeoKey) linear = value;
        if (id == ProjectedCSTypeGeoKey) projected = value;
    }
    if (modelType == ModelTypeGeographic) {
        u.stated = u.geographic = true;
        u.name = "degree";
        if (angular == 0) return u;
        const UnitCode* c = unitOfCode(AngularUnits, angular);
        u.known = c != nullptr;
        if (c) {
            u.degrees = c->size;
            u.name = c->name;
        } else
            u.name = "angular unit code " + std::to_string(angular);
        return u;
    }
    if (modelType != ModelTypeProjected) return u;
    u.stated = true;
    if (linear == 0 && projected != UserDefined && metreSystem(projected)) linear = 9001;
    const UnitCode* c = unitOfCode(LinearUnits, linear);
    u.known = c != nullptr;
    if (c) {
        u.metres = c->size;
        u.name = c->name;
    } else
        u.name = linear == 0 ? "unit of projected system code " + std::to_string(projected)
                             : "unit code " + std::to_string(linear);
    return u;
}

GeoTiffUnit GeoTiffFileUnit(const std::string& path) {
    const TiffInfoRecord keptInfo = TiffInfo;
    const int keptFailed = TiffReadFailed;
    GeoTiffUnit u;
    BinaryReader file;
    if (file.open(path) && file.size() > 0 && ParseTiffHeader(file)) u = GeoTiffStatedUnit(TiffInfo.GeoKeys);
    TiffInfo = keptInfo;
    TiffReadFailed = keptFailed;
    return u;
}

} // namespace model
