#include "model/datum_table.h"

#include "model/datums_equal_to_wgs84.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace model {

namespace {

struct Ellipsoid {
    double a; // metres
    double invFlattening;
};

constexpr Ellipsoid Wgs84Ellipsoid{6378137.0, 298.257223563};
constexpr Ellipsoid Grs80{6378137.0, 298.257222101};
constexpr Ellipsoid Airy1830{6377563.396, 299.3249646};
constexpr Ellipsoid International1924{6378388.0, 297.0};
constexpr Ellipsoid Bessel1841{6377397.155, 299.1528128};

struct ShiftedDatum {
    const char* name; // as sameName() spells it
    Ellipsoid ellipsoid;
    DatumShiftValues shift;
};

// Each datum's one published transformation to WGS 84 for its whole area (EPSG transformations 1314,
// 9676, 1825, 1272, 1766 and 1676), rotations turned to the position-vector sense where they are
// published in the coordinate-frame sense. Datums whose transformation depends on the region (NAD27,
// ED50) or is a grid (DHDN) are not here.
constexpr DatumShiftValues Osgb36{446.448, -125.157, 542.06, 0.15, 0.247, 0.842, -20.489};
constexpr DatumShiftValues Israel93{23.772, 17.49, 17.859, -0.3132, -1.85274, 1.67299, -5.4262};
constexpr DatumShiftValues HongKong80{-162.619,  -276.959,  -161.764, 0.067753,
                                      -2.243648, -1.158828, -1.094246};
constexpr DatumShiftValues Ggrs87{-199.87, 74.79, 246.62, 0, 0, 0, 0};
constexpr DatumShiftValues Ch1903{674.374, 15.056, 405.346, 0, 0, 0, 0};

constexpr ShiftedDatum shiftedDatums[] = {
    {"OSGB1936", Airy1830, Osgb36},
    {"OSGB36", Airy1830, Osgb36},
    {"ORDNANCESURVEYOFGREATBRITAIN1936", Airy1830, Osgb36},
    {"ISRAEL", Grs80, Israel93},
    {"ISRAEL1993", Grs80, Israel93},
    {"HONGKONG1980", International1924, HongKong80},
    {"GGRS1987", Grs80, Ggrs87},
    {"GGRS87", Grs80, Ggrs87},
    {"GREEKGEODETICREFERENCESYSTEM1987", Grs80, Ggrs87},
    {"CH1903", Bessel1841, Ch1903},
    {"CH1903+", Bessel1841, Ch1903},
};

// One spelling for every writer: upper case, letters, digits and "+" only, the "D_" of ESRI files
// dropped ("D_OSGB_1936", "OSGB 1936" and "OSGB_1936" are all OSGB1936).
std::string sameName(const std::string& name) {
    std::string text = name;
    if (text.size() > 2 && (text[0] == 'D' || text[0] == 'd') && text[1] == '_') text.erase(0, 2);
    std::string out;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+') out += c;
    }
    return out;
}

// A datum that a file leaves unnamed: "unknown", "D_unknown", "Unknown based on GRS80 ellipsoid",
// "Not specified (based on WGS 84 ellipsoid)", or no name at all.
bool isUnnamed(const std::string& name) {
    return name.empty() || name == "UNKNOWN" || name.rfind("UNKNOWNBASEDON", 0) == 0 ||
           name.rfind("NOTSPECIFIEDBASEDON", 0) == 0 || name.rfind("NOTSPECIFIED", 0) == 0;
}

// The ellipsoid within the rounding that files write it with: a to a centimetre, the inverse
// flattening to 1e-4.
bool isEllipsoid(double a, double invFlattening, const Ellipsoid& e) {
    return std::fabs(a - e.a) < 0.01 && std::fabs(invFlattening - e.invFlattening) < 1e-4;
}

// WGS 84 and GRS 1980 share a and differ in the inverse flattening by 1.5e-6 (298.257223563 and
// 298.257222101); the table's own entries, kept by their axes, carry 298.257222933 and 298.2572215:
// each belongs to the nearer of the two.
constexpr double Wgs84Grs80Split = 298.2572226;
bool isWgs84Ellipsoid(double a, double invFlattening) {
    return isEllipsoid(a, invFlattening, Wgs84Ellipsoid) && invFlattening >= Wgs84Grs80Split;
}
bool isGrs80Ellipsoid(double a, double invFlattening) {
    return isEllipsoid(a, invFlattening, Grs80) && invFlattening < Wgs84Grs80Split;
}

} // namespace

DatumToWgs84 LookUpDatum(const std::string& datumName, double a, double invFlattening,
                         DatumShiftValues& shift) {
    shift = DatumShiftValues{};
    const std::string name = sameName(datumName);
    for (const ShiftedDatum& d : shiftedDatums)
        if (name == d.name && isEllipsoid(a, invFlattening, d.ellipsoid)) {
            shift = d.shift;
            return DatumToWgs84::Shifted;
        }
    const bool wgs84 = isWgs84Ellipsoid(a, invFlattening), grs80 = isGrs80Ellipsoid(a, invFlattening);
    if (!wgs84 && !grs80) {
        // WGS 84 on a sphere, or a table datum on another ellipsoid: the name says which datum, the
        // ellipsoid says it is not that one.
        const bool known = name.rfind("WGS1984", 0) == 0 || DatumEqualsWgs84(name) ||
                           std::any_of(std::begin(shiftedDatums), std::end(shiftedDatums),
                                       [&](const ShiftedDatum& d) { return name == d.name; });
        return known ? DatumToWgs84::OtherEllipsoid : DatumToWgs84::Unknown;
    }
    // WGS 84 in any of its realisations ("WGS_1984_(G1762)").
    if (wgs84 && name.rfind("WGS1984", 0) == 0) return DatumToWgs84::Same;
    if (DatumEqualsWgs84(name)) return DatumToWgs84::Same;
    if (isUnnamed(name)) return DatumToWgs84::Unnamed;
    return DatumToWgs84::Unknown;
}

std::string DatumDisplayName(const std::string& datumName) {
    std::string name = datumName;
    if (name.size() > 2 && (name[0] == 'D' || name[0] == 'd') && name[1] == '_') name.erase(0, 2);
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}

} // namespace model
