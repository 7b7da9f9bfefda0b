#include "model/prj_reader.h"

#include "model/path_services.h"
#include "model/side_file.h"

#include "model/combo_list.h"
#include "model/current_dir.h"
#include "model/datum_table.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/spheroid_table.h"
#include "model/wkt_clauses.h"
#include "platform/vb_runtime.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace model {

namespace {

// WKT definitions are a few hundred bytes; a file far beyond that is not a projection file, and is
// not pulled into memory.
constexpr std::uintmax_t MaxPrjFileSize = 1 << 20;

// The first text of the projection list of the open editor: its WGS 84 position invites a new system.
constexpr const char* ConfigureNewProjectionText = "Configure New Projection System";

constexpr auto npos = std::string::npos;

// The characters strictly between positions open and close; false unless both were found and at
// least one character lies between them.
bool takeBetween(const std::string& text, std::size_t open, std::size_t close, std::string& out) {
    if (open == npos || close == npos || close <= open + 1) return false;
    out = text.substr(open + 1, close - open - 1);
    return true;
}

// The first c after position pos (npos when pos itself is npos).
std::size_t findAfter(const std::string& text, char c, std::size_t pos) {
    return pos == npos ? npos : text.find(c, pos + 1);
}

// Value of a PARAMETER keyword: from the first comma after the keyword to the next "]".
bool parameterText(const std::string& upper, const std::string& keyword, std::string& out) {
    const std::size_t at = upper.find(keyword);
    if (at == npos) return false;
    const std::size_t comma = upper.find(',', at + keyword.size());
    return takeBetween(PrjText, comma, findAfter(upper, ']', comma), out);
}

// A parameter whose value text holds no number is taken as missing, so the field keeps its default.
void readParameter(const std::string& upper, const std::string& keyword, double& field) {
    std::string text;
    double value = 0;
    if (parameterText(upper, keyword, text) && readPrjNumber(text, value)) field = value;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The clauses are found as the writer finds them (wkt_clauses.h).
std::size_t childClause(const std::string& upper, std::size_t open, const std::string& keyword) {
    return WktChildClause(upper, open, keyword);
}

std::size_t anyClause(const std::string& upper, const std::string& keyword) {
    return WktAnyClause(upper, keyword);
}

// A unit's length as the file might write it.
std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// NAME["name",value,...]: the quoted name and the number after it (up to the next "," or "]").
struct Clause {
    std::string name;
    double value = 0;
    bool hasValue = false;
};

Clause readClause(const std::string& upper, std::size_t open) {
    Clause c;
    if (open == npos) return c;
    const std::size_t q1 = upper.find('"', open);
    const std::size_t q2 = findAfter(upper, '"', q1);
    takeBetween(PrjText, q1, q2, c.name);
    const std::size_t comma = upper.find(',', q2 == npos ? open : q2);
    if (comma == npos) return c;
    const std::size_t end = upper.find_first_of(",]", comma + 1);
    std::string text;
    if (takeBetween(PrjText, comma, end, text)) c.hasValue = readPrjNumber(text, c.value);
    return c;
}

void setScratchShift(const DatumShiftValues& v) {
    SetRecordDatumShift(SpheroidScratch, v.dX, v.dY, v.dZ, v.rX, v.rY, v.rZ, v.scale);
}

// TOWGS84[dx,dy,dz,rx,ry,rz,ppm] of the datum into the scratch record; three values are a shift alone.
// Returns whether the text states one.
bool readTowgs84(const std::string& upper, std::size_t open) {
    if (open == npos) return false;
    const std::size_t end = upper.find(']', open);
    if (end == npos) return false;
    double v[7] = {0, 0, 0, 0, 0, 0, 0};
    std::size_t from = open;
    for (int k = 0; k < 7 && from < end; ++k) {
        std::size_t to = upper.find(',', from + 1);
        if (to == npos || to > end) to = end;
        std::string text;
        // A value that is no number ("nan", a word) states no shift: the file cannot be used, and
        // a zero in its place would move nothing without a word.
        if (takeBetween(PrjText, from, to, text) && (!readPrjNumber(text, v[k]) || !std::isfinite(v[k])))
            PrjUnreadable = "its .prj file gives a datum shift (TOWGS84) value " +
                            platform::TrimBlanks(text) + " that is no finite number";
        from = to;
    }
    setScratchShift({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    return true;
}

// The datum clause of the text as readSystemClauses found it.
struct DatumClause {
    std::string name;
    bool shiftStated = false;
};

// A unit factor within rounding of the expected one is that unit itself, so that a file in metres or
// degrees gives exactly the numbers it states.
double unitFactor(double value, double expected) {
    return std::abs(value / expected - 1) < 1e-9 ? 1 : value / expected;
}

// The units, prime meridian, datum shift and projection name of the text; PrjUnreadable says what
// cannot be honoured.
void readSystemClauses(const std::string& upper, DatumClause& datum) {
    for (const char* wkt2 : {"PROJCRS", "GEOGCRS", "GEODCRS", "BASEGEOGCRS"})
        if (anyClause(upper, wkt2) != npos) {
            PrjUnreadable =
                "its .prj file is written in the later form of well-known text (WKT2), which this "
                "program does not read";
            return;
        }
    const std::size_t projcs = anyClause(upper, "PROJCS");
    const std::size_t geogcs =
        projcs != npos ? childClause(upper, projcs, "GEOGCS") : anyClause(upper, "GEOGCS");

    if (projcs != npos) {
        const std::size_t projection = childClause(upper, projcs, "PROJECTION");
        if (projection != npos) {
            const std::string name = platform::upperAscii(readClause(upper, projection).name);
            PrjIsTransverseMercator = name == "TRANSVERSE_MERCATOR" || name == "GAUSS_KRUGER";
        }
        const std::size_t unit = childClause(upper, projcs, "UNIT");
        if (unit != npos) {
            const Clause u = readClause(upper, unit);
            PrjLinearUnitName = u.name;
            if (!u.hasValue || !(u.value > 0) || !std::isfinite(u.value)) {
                PrjUnreadable = "its .prj file names the unit " + u.name + " without its length in metres";
                PrjLinearUnitKnown = false;
            } else if (u.value < LeastProjParameter) {
                // PROJ takes no unit this small (GDAL refuses the system): no coordinate could be placed.
                PrjUnreadable = "its .prj file gives the unit " + u.name + " a length of " +
                                numberText(u.value) + " metres, too small for a unit of coordinates";
                PrjLinearUnitKnown = false;
            } else
                PrjLinearUnit = unitFactor(u.value, 1);
        }
    }
    if (geogcs == npos) return;
    const std::size_t unit = childClause(upper, geogcs, "UNIT");
    if (unit != npos) {
        const Clause u = readClause(upper, unit);
        if (!u.hasValue || !(u.value > 0) || !std::isfinite(u.value)) {
            PrjUnreadable = "its .prj file names the angle unit " + u.name + " without its size in radians";
            PrjAngularUnitKnown = false;
        } else
            PrjAngularUnit = unitFactor(u.value, CoordPi / 180);
    }
    const Clause primem = readClause(upper, childClause(upper, geogcs, "PRIMEM"));
    if (primem.hasValue && primem.value != 0)
        PrjUnreadable =
            "its .prj file counts longitudes from the prime meridian " + primem.name + ", not from Greenwich";
    const std::size_t datumOpen = childClause(upper, geogcs, "DATUM");
    datum.name = readClause(upper, datumOpen).name;
    datum.shiftStated = readTowgs84(upper, childClause(upper, datumOpen, "TOWGS84"));
}

// Longitudes and latitudes on a datum that is not WGS 84 lie metres to hundreds of metres from where
// WGS 84 puts them: without a stated shift the datum table's is taken, or PrjDatumUnshifted says why
// there is none.
void resolveDatumShift(const DatumClause& datum, double a, double invFlattening) {
    PrjDatumName = DatumDisplayName(datum.name);
    if (datum.shiftStated) return;
    DatumShiftValues shift;
    switch (LookUpDatum(datum.name, a, invFlattening, shift)) {
    case DatumToWgs84::Same:
        return;
    case DatumToWgs84::Shifted:
        setScratchShift(shift);
        return;
    case DatumToWgs84::Unnamed:
        PrjDatumAssumed = "the datum of its .prj is not named (" +
                          (PrjDatumName.empty() ? std::string("no name") : PrjDatumName) +
                          "); on its ellipsoid it is taken as WGS 84, as GDAL takes it";
        return;
    case DatumToWgs84::Unknown:
        PrjDatumUnshifted = "the datum " + (PrjDatumName.empty() ? std::string() : PrjDatumName + " ") +
                            "of its .prj is not WGS 84, and this program knows no shift from it to WGS 84";
        return;
    case DatumToWgs84::OtherEllipsoid:
        PrjDatumUnshifted =
            "its .prj gives the datum " + PrjDatumName + " on " +
            (invFlattening == 0 ? "a sphere of radius " + numberText(a) + " metres"
                                : "an ellipsoid of semi-major axis " + numberText(a) +
                                      " metres and inverse flattening " + numberText(invFlattening)) +
            ", which is not that datum's ellipsoid";
        return;
    }
}

} // namespace

void ClearPrjReader() {
    PrjText.clear();
    PrjIsTransverseMercator = false;
    PrjLinearUnit = 1;
    PrjLinearUnitKnown = true;
    PrjLinearUnitName.clear();
    PrjAngularUnit = 1;
    PrjAngularUnitKnown = true;
    PrjUnreadable.clear();
    PrjDatumName.clear();
    PrjDatumUnshifted.clear();
    PrjDatumAssumed.clear();
}

void SetPrjText(const std::string& text) {
    PrjText.clear();
    // Lines are joined without a separator: a line break inside a number or a name loses nothing.
    for (char c : text)
        if (c != '\r' && c != '\n') PrjText += c;
}

bool readPrjNumber(const std::string& text, double& value) {
    value = 0;
    // Gather the number's characters, skipping blanks wherever they stand.
    std::string number;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    auto digits = [&] {
        bool any = false;
        for (skip(); i < text.size() && text[i] >= '0' && text[i] <= '9'; skip()) {
            number += text[i++];
            any = true;
        }
        return any;
    };
    skip();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    bool any = digits();
    skip();
    if (i < text.size() && text[i] == '.') {
        number += '.';
        ++i;
        any = digits() || any;
    }
    if (!any) return false;
    // An exponent counts only with at least one digit after the letter and its sign.
    skip();
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        const std::size_t mark = i;
        const std::size_t length = number.size();
        ++i;
        skip();
        std::string exponent = "e";
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponent += text[i++];
        number += exponent;
        if (!digits()) {
            number.resize(length);
            i = mark;
        }
    }
    const std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), value);
    // A result beyond the Double range: no number the file could mean.
    if (r.ec != std::errc()) {
        value = 0;
        return false;
    }
    return true;
}

double parsePrjNumber(const std::string& text) {
    double value = 0;
    readPrjNumber(text, value);
    return value;
}

bool ParsePrjText() {
    SpheroidScratch = SpheroidRecord{};
    SpheroidScratch.ScaleFactor = 1;
    // Keywords in any case, round brackets as square ones (wkt_clauses.h); positions are PrjText's.
    const std::string upper = WktKeyText(PrjText);

    std::string text;
    if (std::size_t at = anyClause(upper, "PROJCS"); at != npos) {
        const std::size_t q1 = upper.find('"', at);
        if (takeBetween(PrjText, q1, findAfter(upper, '"', q1), text)) SpheroidScratch.Name = text;
    }

    // SPHEROID["name",a,invf...]: the name between quotes, a between the first two commas after it,
    // the inverse flattening from the second comma to the next "]" (an AUTHORITY clause that follows
    // it in the same bracket ends the number). Both numbers must lie before that "]": a clause that
    // lacks one does not borrow a number from the clauses after it.
    bool haveA = false, haveInvF = false;
    double a = 0, invf = 0;
    const std::string spheroid = "SPHEROID";
    if (std::size_t at = upper.find(spheroid); at != npos) {
        const std::size_t q1 = upper.find('"', at + spheroid.size());
        const std::size_t q2 = findAfter(upper, '"', q1);
        if (takeBetween(PrjText, q1, q2, text)) SpheroidScratch.Code = text;
        const std::size_t end = findAfter(upper, ']', q2);
        if (end != npos) {
            const std::size_t c1 = findAfter(upper, ',', q2);
            const std::size_t c2 = findAfter(upper, ',', c1);
            if (c2 != npos && c2 < end) {
                haveA = takeBetween(PrjText, c1, c2, text) && readPrjNumber(text, a);
                haveInvF = takeBetween(PrjText, c2, end, text) && readPrjNumber(text, invf);
            }
        }
    }

    // Without a PROJECTION clause to name it, the keyword anywhere in the text decides.
    PrjIsTransverseMercator = upper.find("TRANSVERSE_MERCATOR") != npos;
    PrjLinearUnit = 1;
    PrjLinearUnitKnown = true;
    PrjLinearUnitName.clear();
    PrjAngularUnit = 1;
    PrjAngularUnitKnown = true;
    PrjUnreadable.clear();
    PrjDatumName.clear();
    PrjDatumUnshifted.clear();
    PrjDatumAssumed.clear();
    DatumClause datum;
    readSystemClauses(upper, datum);

    // The false origin is stated in the linear unit of the projected coordinates, the angles in the
    // angular unit of the geographic ones; the record keeps metres and degrees.
    readParameter(upper, "FALSE_EASTING", SpheroidScratch.FalseEasting);
    readParameter(upper, "FALSE_NORTHING", SpheroidScratch.FalseNorthing);
    SpheroidScratch.FalseEasting *= PrjLinearUnit;
    SpheroidScratch.FalseNorthing *= PrjLinearUnit;
    SpheroidScratch.FalseNorthingSouth = SpheroidScratch.FalseNorthing;
    readParameter(upper, "CENTRAL_MERIDIAN", SpheroidScratch.CentralMeridian);
    readParameter(upper, "SCALE_FACTOR", SpheroidScratch.ScaleFactor);
    readParameter(upper, "LATITUDE_OF_ORIGIN", SpheroidScratch.LatitudeOfOrigin);
    SpheroidScratch.CentralMeridian *= PrjAngularUnit;
    SpheroidScratch.LatitudeOfOrigin *= PrjAngularUnit;
    // 9999 is what the table keeps for "the zone's own meridian": a file that states it names no
    // longitude, and taken as it stands it would be read as another system than the one it names.
    // (Other meridians beyond a turn are refused where every system is judged.)
    if (PrjUnreadable.empty() && SpheroidScratch.CentralMeridian == ZoneCentralMeridian)
        PrjUnreadable = "its .prj file gives the central meridian " +
                        numberText(SpheroidScratch.CentralMeridian) + ", which is no longitude";

    if (!haveA || !haveInvF) return false;
    resolveDatumShift(datum, a, invf);
    SpheroidScratch.SemiMajor = a;
    SpheroidScratch.InvFlattening = invf;
    // WKT writes a sphere with an inverse flattening of 0: its semi-minor axis is a itself.
    SpheroidScratch.SemiMinor = invf == 0 ? a : CalcSemiMinorAxis(a, invf);
    const double b = SpheroidScratch.SemiMinor;
    return std::isfinite(a) && std::isfinite(b) && a > 0 && b > 0 && b <= a;
}

KeptPrjReader::KeptPrjReader()
    : text_(PrjText), scratch_(SpheroidScratch), tm_(PrjIsTransverseMercator), unit_(PrjLinearUnit),
      unitKnown_(PrjLinearUnitKnown), unitName_(PrjLinearUnitName), angular_(PrjAngularUnit),
      angularKnown_(PrjAngularUnitKnown), unreadable_(PrjUnreadable), datum_(PrjDatumName),
      unshifted_(PrjDatumUnshifted), assumed_(PrjDatumAssumed) {}

KeptPrjReader::~KeptPrjReader() {
    PrjText = text_;
    SpheroidScratch = scratch_;
    PrjIsTransverseMercator = tm_;
    PrjLinearUnit = unit_;
    PrjLinearUnitKnown = unitKnown_;
    PrjLinearUnitName = unitName_;
    PrjAngularUnit = angular_;
    PrjAngularUnitKnown = angularKnown_;
    PrjUnreadable = unreadable_;
    PrjDatumName = datum_;
    PrjDatumUnshifted = unshifted_;
    PrjDatumAssumed = assumed_;
}

bool ReadPrjFile(const std::string& path) {
    // The .prj beside the layer, also when its letter case differs (ROADS.SHP, roads.prj).
    const std::string prjPath = findSiblingFile(path, "prj");
    PrjText.clear();

    std::string bytes;
    if (ReadSideFile(prjPath, MaxPrjFileSize, bytes) != SideFileRead::Read) return false;
    SetPrjText(bytes);
    return true;
}

void LoadPrjProjection(const std::string& path) {
    CurrentDir = GetFileDir(path);
    if (!ReadPrjFile(path)) return;

    const bool ellipsoidStated = ParsePrjText();
    if (PrjIsTransverseMercator && ellipsoidStated) {
        // A table entry converts to and from metres: a system in feet would put every converted
        // point a third of its distance from the false origin off.
        const SpheroidRecord& s = SpheroidScratch;
        std::string reason = PrjUnreadable;
        if (reason.empty()) reason = coordinateSystemProblem(s);
        if (reason.empty() && PrjLinearUnit != 1)
            reason = "its .prj file gives the coordinates in " + PrjLinearUnitName +
                     ", and the coordinate systems of this program hold metres only";
        // Converted without its shift, every point of the system would lie metres to hundreds of
        // metres from the WGS 84 position it is taken for.
        if (reason.empty()) reason = PrjDatumUnshifted;
        if (reason.empty())
            AddSpheroidRecord(s.Name, s.Code, s.SemiMajor, s.SemiMinor, s.InvFlattening, s.FalseEasting,
                              s.FalseNorthing, s.FalseNorthingSouth, s.CentralMeridian, s.ScaleFactor,
                              s.LatitudeOfOrigin, s.ShiftDX, s.ShiftDY, s.ShiftDZ, s.RotXSec, s.RotYSec,
                              s.RotZSec, s.ShiftScale);
        else
            LogMessage(" *** The coordinate system of " + findSiblingFile(path, "prj") +
                       " can not be added: " + reason + " *** ");
    }

    if (DatumFormOpen) {
        if (ComboList* combo = windowHooks().datumProjectionCombo()) {
            FillSpheroidCombo(*combo, WGS84System);
            combo->setListText(0, ConfigureNewProjectionText);
            combo->setListIndex(combo->listCount() - 1);
        }
    }
}

} // namespace model
