#include "model/spheroid_table.h"

#include "model/combo_list.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace model {

namespace {

struct BuiltinEllipsoid {
    const char* code;
    const char* name;
    double a; // metres
    double b; // metres
};

// The built-in entries in their fixed order. Only the axes are stored: the inverse flattening is
// computed from them when the entry is written, so WGS 84 carries 298.257222933 (from b =
// 6356752.3142) rather than its defining 298.257223563.
constexpr BuiltinEllipsoid builtinEllipsoids[] = {
    {"Geo", "Geographic", 0, 0},
    {"AA", "Airy 1930", 6377563.396, 6356256.909},
    {"AN", "Australian National", 6378160.0, 6356774.719},
    {"BR", "Bessel 1841 Ethiopia,Indonesia,Japan,Korea", 6377397.155, 6356078.963},
    {"BN", "Bessel 1841 Nambia", 6377483.865, 6356165.383},
    {"CC", "Clarke 1866 (NAD 1927)", 6378206.4, 6356583.8},
    {"CD", "Clarke 1880", 6378249.145, 6356514.87},
    {"EB", "Everest Brunei & E. Malasia (Sabah & Sarawak)", 6377298.556, 6356097.55},
    {"EA", "Everest India 1830", 6377276.345, 6356075.413},
    {"EC", "Everest India 1956", 6377301.243, 6356100.228},
    {"EF", "Everest Pakistan", 6377309.613, 6356109.571},
    {"EE", "Everest W. Malasia and Singapore 1948", 6377304.063, 6356103.039},
    {"ED", "Everest W. Malasia 1969", 6377295.664, 6356094.668},
    {"RF", "Geodetic Reference System 1980 (NAD 1983)", 6378137.0, 6356752.3141},
    {"HE", "Helmert 1906", 6378200.0, 6356818.17},
    {"HO", "Hough 1960", 6378270.0, 6356794.343},
    {"ID", "Indonesian 1974", 6378160.0, 6356774.504},
    {"IN", "International 1924", 6378388.0, 6356911.946},
    {"KA", "Krassovsky 1940", 6378245.0, 6356863.019},
    {"AM", "Modified Airy", 6377340.189, 6356034.448},
    {"FA", "Modified Fischer 1960 (South Asia)", 6378155.0, 6356773.32},
    {"SA", "South American 1969", 6378160.0, 6356774.719},
    {"WD", "World Geodetic System 1972 (WGS 72)", 6378135.0, 6356750.52},
    {"WE", "World Geodetic System 1984 (WGS 84)", 6378137.0, 6356752.3142},
};
static_assert(std::size(builtinEllipsoids) == LastBuiltinSystem + 1);

void fillCombo(ComboList& combo, long first, long last) {
    combo.clear();
    if (first < 0) first = 0;
    for (long i = first; i <= last; ++i)
        combo.addItem(SpheroidTable[static_cast<std::size_t>(i)].Name, i);
}

} // namespace

void InitSpheroidTable() {
    SpheroidTable.assign(LastBuiltinSystem + 1, SpheroidRecord{});
    for (long i = 0; i <= LastBuiltinSystem; ++i) {
        const BuiltinEllipsoid& e = builtinEllipsoids[i];
        // UTM on every built-in: false easting 500 km, southern false northing 10 000 km, the
        // caller's zone meridian, k0 = 0.9996, no datum shift.
        SetSpheroidRecord(i, e.name, e.code, e.a, e.b, 0, 500000, 0, 10000000, ZoneCentralMeridian, 0.9996, 0,
                          0, 0, 0, 0, 0, 0, 0);
    }
}

void ClearCoordinateSystems() {
    InitSpheroidTable();
    SpheroidTableSaved.clear();
    SpheroidScratch = SpheroidRecord{};
    DatumFormOpen = false;
}

void SetSpheroidRecord(long index, const std::string& name, const std::string& code, double a, double b,
                       double invFlattening, double falseEasting, double falseNorthing,
                       double falseNorthingSouth, double centralMeridian, double scaleFactor,
                       double latitudeOfOrigin, double dX, double dY, double dZ, double rX, double rY,
                       double rZ, double scale) {
    if (!isSpheroidIndex(index)) return;
    SpheroidRecord& r = SpheroidTable[static_cast<std::size_t>(index)];
    r.Name = name;
    r.Code = code;
    r.SemiMajor = a;
    r.SemiMinor = b;
    r.InvFlattening = invFlattening == 0 ? CalcInvFlattening(a, b) : invFlattening;
    r.FalseEasting = falseEasting;
    r.FalseNorthing = falseNorthing;
    r.FalseNorthingSouth = falseNorthingSouth;
    r.CentralMeridian = centralMeridian;
    r.ScaleFactor = scaleFactor;
    r.LatitudeOfOrigin = latitudeOfOrigin;
    SetDatumShift(index, dX, dY, dZ, rX, rY, rZ, scale);
}

void AddSpheroidRecord(const std::string& name, const std::string& code, double a, double b,
                       double invFlattening, double falseEasting, double falseNorthing,
                       double falseNorthingSouth, double centralMeridian, double scaleFactor,
                       double latitudeOfOrigin, double dX, double dY, double dZ, double rX, double rY,
                       double rZ, double scale) {
    SpheroidTable.emplace_back();
    SetSpheroidRecord(spheroidUpperBound(), name, code, a, b, invFlattening, falseEasting, falseNorthing,
                      falseNorthingSouth, centralMeridian, scaleFactor, latitudeOfOrigin, dX, dY, dZ, rX, rY,
                      rZ, scale);
}

bool DeleteSpheroidRecord(long index) {
    if (index <= LastBuiltinSystem || index > spheroidUpperBound()) return false;
    SpheroidTable.erase(SpheroidTable.begin() + index);
    return true;
}

void SetDatumShift(long index, double dX, double dY, double dZ, double rX, double rY, double rZ,
                   double scale) {
    if (!isSpheroidIndex(index)) return;
    SetRecordDatumShift(SpheroidTable[static_cast<std::size_t>(index)], dX, dY, dZ, rX, rY, rZ, scale);
}

void SetRecordDatumShift(SpheroidRecord& r, double dX, double dY, double dZ, double rX, double rY, double rZ,
                         double scale) {
    r.ShiftDX = dX;
    r.ShiftDY = dY;
    r.ShiftDZ = dZ;
    r.RotXSec = rX;
    r.RotXRad = ArcSecToRad(rX);
    r.RotYSec = rY;
    r.RotYRad = ArcSecToRad(rY);
    r.RotZSec = rZ;
    r.RotZRad = ArcSecToRad(rZ);
    r.ShiftScale = scale;
}

std::string coordinateSystemProblem(const SpheroidRecord& s) {
    auto text = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", v);
        return std::string(buf);
    };
    auto notFinite = [&](const char* what, double v) {
        return std::string("its ") + what + " " + text(v) + " is not a finite number";
    };
    const struct {
        const char* what;
        double value;
    } values[] = {{"semi-major axis", s.SemiMajor},           {"semi-minor axis", s.SemiMinor},
                  {"false easting", s.FalseEasting},          {"false northing", s.FalseNorthing},
                  {"false northing", s.FalseNorthingSouth},   {"central meridian", s.CentralMeridian},
                  {"latitude of origin", s.LatitudeOfOrigin}, {"scale factor", s.ScaleFactor}};
    for (const auto& v : values)
        if (!std::isfinite(v.value)) return notFinite(v.what, v.value);
    const double a = s.SemiMajor, b = s.SemiMinor;
    if (!(a > 0) || !(b > 0) || b > a)
        return "its semi-major axis " + text(a) + " and semi-minor axis " + text(b) + " make no ellipsoid";
    // The series work with squares of the axes and their ratios: an axis near the Double range gives
    // eccentricities that are not numbers.
    const double e2 = (a * a - b * b) / (a * a), ep2 = (a * a - b * b) / (b * b);
    if (!std::isfinite(e2) || !std::isfinite(ep2) || !std::isfinite(a * a / b))
        return "its axes " + text(a) + " and " + text(b) + " are too large to compute with";
    if (s.ScaleFactor <= 0) return "its scale factor " + text(s.ScaleFactor) + " is not positive";
    if (s.ScaleFactor < LeastProjParameter)
        return "its scale factor " + text(s.ScaleFactor) + " is too small to project with";
    if (s.CentralMeridian != ZoneCentralMeridian && std::fabs(s.CentralMeridian) > 360)
        return "its central meridian " + text(s.CentralMeridian) + " is no longitude";
    if (std::fabs(s.LatitudeOfOrigin) > 90)
        return "its latitude of origin " + text(s.LatitudeOfOrigin) + " is no latitude";
    for (double v : {s.ShiftDX, s.ShiftDY, s.ShiftDZ, s.RotXRad, s.RotYRad, s.RotZRad, s.ShiftScale})
        if (!std::isfinite(v)) return notFinite("datum shift value", v);
    // A shift between two datums of this Earth moves a point by metres to about three kilometres (the
    // most any registered transformation to WGS 84 moves one: Fatu Iva 72, 2.9 km), turns it by
    // seconds (Macao 1920 and Fatu Iva 72 by 76 and 71, the most) and scales it by parts per million
    // (268 at most): a value well beyond that is a mistake in the file (a unit slip, a shift meant for
    // another system), which would place every coordinate kilometres away without a word. The shift
    // is bounded by its length, not axis by axis.
    const double shift = std::hypot(s.ShiftDX, s.ShiftDY, s.ShiftDZ);
    if (shift > 1e4)
        return "its datum shift of " + text(shift) +
               " metres is more than any datum lies from WGS 84 (10 kilometres at most)";
    for (double v : {s.RotXSec, s.RotYSec, s.RotZSec})
        if (std::fabs(v) > 180)
            return "its datum rotation of " + text(v) +
                   " arc-seconds is more than any datum is turned from WGS 84 (three minutes at most)";
    if (std::fabs(s.ShiftScale) > 1000)
        return "its datum scale of " + text(s.ShiftScale) +
               " parts per million is more than any datum differs from WGS 84 (1000 at most)";
    return "";
}

double CalcSemiMinorAxis(double a, double invFlattening) {
    if (invFlattening == 0) return 0;
    return a - a * (1 / invFlattening);
}

double CalcInvFlattening(double a, double b) {
    // A sphere (a = b) has no finite inverse flattening: 0 stands for it.
    if (a == 0 || a == b) return 0;
    return 1 / ((a - b) / a);
}

double ArcSecToRad(double x) {
    return x / 180 / 60 / 60 * CoordPi;
}

void FillSpheroidCombo(ComboList& combo, long first) {
    fillCombo(combo, first, spheroidUpperBound());
}

void FillBuiltinSpheroidCombo(ComboList& combo, long first) {
    long last = spheroidUpperBound() < LastBuiltinSystem ? spheroidUpperBound() : LastBuiltinSystem;
    fillCombo(combo, first, last);
}

} // namespace model
