#include "model/prj_writer.h"

#include "model/binary_io.h"
#include "model/datum_shift.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/spheroid_table.h"
#include "model/wkt_clauses.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace model {

namespace {

// The shortest text that reads back as v, in plain decimals (500000, not 5e+05) as other writers of
// .prj files give it: some readers take no exponent.
std::string number(double v) {
    // A Double in fixed notation needs at most 309 digits before the point and 17 significant after.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// A name as the well-known text of shapefiles writes it: letters and digits, "_" for every run of
// anything else.
std::string wktName(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out.empty() ? "Unknown" : out;
}

constexpr const char* Wgs84Geogcs =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

bool usable(long system) {
    return system >= 1 && isSpheroidIndex(system) &&
           SpheroidTable[static_cast<std::size_t>(system)].SemiMajor > 0;
}

// The geographic system on the ellipsoid of system; its datum shift, when it has one, as TOWGS84
// (position vector: metres, arc-seconds, parts per million).
std::string geogcsOf(long system) {
    // The table keeps WGS 84 by its axes (1/f 298.257222933); the file names the datum by its
    // defining figures, which every reader recognises.
    if (system == WGS84System && !hasDatumShift(system)) return Wgs84Geogcs;
    const SpheroidRecord& s = SpheroidTable[static_cast<std::size_t>(system)];
    const std::string ellipsoid = wktName(system > LastBuiltinSystem && !s.Code.empty() ? s.Code : s.Name);
    std::string datum = "DATUM[\"D_" + ellipsoid + "\",SPHEROID[\"" + ellipsoid + "\"," +
                        number(s.SemiMajor) + "," + number(s.InvFlattening) + "]";
    if (hasDatumShift(system))
        datum += ",TOWGS84[" + number(s.ShiftDX) + "," + number(s.ShiftDY) + "," + number(s.ShiftDZ) + "," +
                 number(s.RotXSec) + "," + number(s.RotYSec) + "," + number(s.RotZSec) + "," +
                 number(s.ShiftScale) + "]";
    else if (system > LastBuiltinSystem)
        // A system the user made without a shift is converted as lying on WGS 84: the file says so,
        // for its datum's own name would say nothing to a reader (this program's included).
        datum += ",TOWGS84[0,0,0,0,0,0,0]";
    datum += "]";
    return "GEOGCS[\"GCS_" + ellipsoid + "\"," + datum +
           ",PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
}

} // namespace

namespace {
// text[from..to] with the brackets the clause search reads as square (round ones outside quoted names)
// written square: the clause then reads the same in every reader, and this writer's own text around it
// uses square ones.
std::string squareBracketed(const std::string& text, const std::string& key, std::size_t from,
                            std::size_t to) {
    std::string out = text.substr(from, to + 1 - from);
    for (std::size_t k = 0; k < out.size(); ++k)
        if (key[from + k] == '[' || key[from + k] == ']') out[k] = key[from + k];
    return out;
}
} // namespace

std::string GeogcsClause(const std::string& prjText) {
    // The clause the reader takes as the coordinates' geographic system: the PROJCS's own GEOGCS, or
    // the text's first.
    const std::string key = WktKeyText(prjText);
    const std::size_t projcs = WktAnyClause(key, "PROJCS");
    std::size_t start = std::string::npos;
    const std::size_t open = projcs != std::string::npos ? WktChildClause(key, projcs, "GEOGCS", &start)
                                                         : WktAnyClause(key, "GEOGCS", &start);
    const std::size_t end = WktClauseEnd(key, open);
    if (end == std::string::npos) return {};
    return squareBracketed(prjText, key, start, end);
}

std::string GeogcsInDegrees(const std::string& geogcs) {
    // The clause's own UNIT, found as the reader finds the unit it scales the angles by; PRIMEM and
    // every other child are kept as they stand.
    const std::string key = WktKeyText(geogcs);
    std::size_t unitAt = std::string::npos;
    const std::size_t unitOpen = WktChildClause(key, WktAnyClause(key, "GEOGCS"), "UNIT", &unitAt);
    const std::size_t end = WktClauseEnd(key, unitOpen);
    if (end == std::string::npos) return geogcs;
    return geogcs.substr(0, unitAt) + "UNIT[\"Degree\",0.0174532925199433]" + geogcs.substr(end + 1);
}

namespace {
// The name a GEOGCS clause gives itself, without the "GCS_" that names a geographic system; "" when
// it has none.
std::string geogcsOwnName(const std::string& geogcs) {
    const std::size_t open = geogcs.find('"');
    const std::size_t close = open == std::string::npos ? open : geogcs.find('"', open + 1);
    if (close == std::string::npos) return {};
    std::string name = geogcs.substr(open + 1, close - open - 1);
    if (name.size() > 4 && (name.compare(0, 4, "GCS_") == 0 || name.compare(0, 4, "gcs_") == 0))
        name.erase(0, 4);
    if (name.empty()) return {};
    name = wktName(name);
    // The short forms projected systems on these datums go by (NAD_1983_UTM_Zone_17N).
    for (const auto& [full, brief] : {std::pair<const char*, const char*>{"North_American_", "NAD_"},
                                      std::pair<const char*, const char*>{"European_", "ED_"}})
        if (name.rfind(full, 0) == 0) name = brief + name.substr(std::strlen(full));
    return name;
}
} // namespace

std::string UtmPrjText(long system, long zone, bool south, const std::string& statedGeogcs) {
    if (!usable(system) || zone < 1 || zone > 60) return {};
    const SpheroidRecord& s = SpheroidTable[static_cast<std::size_t>(system)];
    const bool zoneMeridian = s.CentralMeridian == ZoneCentralMeridian;
    const double meridian = zoneMeridian ? -183.0 + 6.0 * static_cast<double>(zone) : s.CentralMeridian;
    const bool stated = !statedGeogcs.empty() && !hasDatumShift(system);
    // The system is named after the datum it stands on: the stated GEOGCS's where that is kept (a
    // table system that merely computes alike would name another datum).
    std::string base = system == WGS84System ? std::string("WGS_1984") : wktName(s.Name);
    if (stated && !geogcsOwnName(statedGeogcs).empty()) base = geogcsOwnName(statedGeogcs);
    const std::string name =
        zoneMeridian ? base + "_UTM_Zone_" + std::to_string(zone) + (south ? "S" : "N") : base;
    // The projection's angles (its central meridian) are written in degrees, which its base must say.
    const std::string geogcs = stated ? GeogcsInDegrees(statedGeogcs) : geogcsOf(system);
    return "PROJCS[\"" + name + "\"," + geogcs + ",PROJECTION[\"Transverse_Mercator\"]," +
           "PARAMETER[\"False_Easting\"," + number(s.FalseEasting) + "]," + "PARAMETER[\"False_Northing\"," +
           number(south ? s.FalseNorthingSouth : s.FalseNorthing) + "]," + "PARAMETER[\"Central_Meridian\"," +
           number(meridian) + "]," + "PARAMETER[\"Scale_Factor\"," + number(s.ScaleFactor) + "]," +
           "PARAMETER[\"Latitude_Of_Origin\"," + number(s.LatitudeOfOrigin) + "]," + "UNIT[\"Meter\",1.0]]";
}

std::string GeographicPrjText(long system, const std::string& statedGeogcs) {
    if (!usable(system)) return {};
    // The coordinates come out in degrees, whatever unit the source's GEOGCS counted its angles in.
    if (!statedGeogcs.empty() && !hasDatumShift(system)) return GeogcsInDegrees(statedGeogcs);
    // With a datum shift the conversion ends on WGS 84.
    return hasDatumShift(system) ? std::string(Wgs84Geogcs) : geogcsOf(system);
}

bool WritePrjFile(const std::string& path, const std::string& text) {
    const std::string existing = findSiblingFile(path, "prj");
    const std::string target = FileExists(existing) ? existing : ChangeFileExt(path, "prj");
    // Written as every file is: beside the old one and renamed into place, through a link only to
    // the layer's own file (file_replacement.h).
    BinaryWriter out;
    if (!out.open(target)) return false;
    out.bytes(text);
    if (out.failed()) {
        out.abandon();
        return false;
    }
    if (!out.commit()) return false;
    // A .qpj beside the .prj is read in its place by some programs; it describes the old system.
    const std::string qpj = findSiblingFile(path, "qpj");
    if (FileExists(qpj)) DeleteFileIfExists(qpj);
    return true;
}

void SetPendingPrj(long layer, const std::string& text) {
    if (IsLayerSlot(layer)) LayerTable[layer].PendingPrj = text;
}

bool HasPendingPrj(long layer) {
    return IsLayerSlot(layer) && !LayerTable[layer].PendingPrj.empty();
}

bool WritePendingPrj(long layer, const std::string& path) {
    if (!HasPendingPrj(layer)) return true;
    std::string& owed = LayerTable[layer].PendingPrj;
    if (!WritePrjFile(path, owed)) return false;
    owed.clear();
    return true;
}

} // namespace model
