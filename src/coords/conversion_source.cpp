#include "coords/conversion_source.h"

#include "model/datum_shift.h"
#include "model/datum_table.h"
#include "model/layer_table.h"
#include "model/prj_reader.h"
#include "model/spheroid_table.h"
#include "model/wkt_clauses.h"
#include "platform/vb_runtime.h"

#include <cmath>
#include <string>

namespace coords {

namespace {

using model::KeptPrjReader;

// What the .prj states, read once.
struct StatedSystem {
    bool present = false;   // a .prj was there
    bool read = false;      // it names a usable ellipsoid
    bool projected = false; // a PROJCS
    model::SpheroidRecord record;
    bool transverseMercator = false;
    double linearUnit = 1;
    double angularUnit = 1; // degrees in one unit of its GEOGCS
    std::string unitName, unreadable, datumName, unshifted;
};

StatedSystem statedSystem(long layer) {
    KeptPrjReader kept;
    StatedSystem s;
    if (!model::IsLayerSlot(layer)) return s;
    // A converted layer is in the system its next save declares, not in the one its files declare.
    const std::string& pending = model::LayerTable[layer].PendingPrj;
    if (!pending.empty())
        model::SetPrjText(pending);
    else if (!model::ReadPrjFile(model::LayerTable[layer].Path))
        return s;
    s.present = true;
    s.projected = model::WktAnyClause(model::WktKeyText(model::PrjText), "PROJCS") != std::string::npos;
    s.read = model::ParsePrjText();
    s.record = model::SpheroidScratch;
    s.transverseMercator = model::PrjIsTransverseMercator;
    s.linearUnit = model::PrjLinearUnit;
    s.angularUnit = model::PrjAngularUnit;
    s.unitName = model::PrjLinearUnitName;
    s.unreadable = model::PrjUnreadable;
    s.datumName = model::PrjDatumName;
    s.unshifted = model::PrjDatumUnshifted;
    return s;
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// GRS 1980 and WGS 84 differ by 1.5e-6 in the inverse flattening, a tenth of a millimetre in the
// semi-minor axis: one ellipsoid here.
bool sameEllipsoid(double a1, double invF1, double a2, double invF2) {
    return near(a1, a2, 1e-3) && near(invF1, invF2, 1e-4);
}

bool sameShift(const model::SpheroidRecord& a, const model::SpheroidRecord& b) {
    return near(a.ShiftDX, b.ShiftDX, 1e-3) && near(a.ShiftDY, b.ShiftDY, 1e-3) &&
           near(a.ShiftDZ, b.ShiftDZ, 1e-3) && near(a.RotXSec, b.RotXSec, 1e-5) &&
           near(a.RotYSec, b.RotYSec, 1e-5) && near(a.RotZSec, b.RotZSec, 1e-5) &&
           near(a.ShiftScale, b.ShiftScale, 1e-6);
}

// The stated datum is WGS 84 or one that coincides with it.
bool statedWgs84(const StatedSystem& s) {
    return s.unshifted.empty() && !model::hasDatumShiftValues(s.record) &&
           sameEllipsoid(s.record.SemiMajor, s.record.InvFlattening, 6378137.0, 298.257223563);
}

// Whether coordinates on the stated datum are what the conversion takes on system (index k): a
// built-in ellipsoid other than WGS 84 stands for any datum on it (its files name the ellipsoid's
// datum and no shift); WGS 84 and the user's systems without a shift stand for WGS 84 (their files
// say so); a system with a shift for the datum of that shift.
bool datumAgrees(const StatedSystem& s, const model::SpheroidRecord& system, std::size_t k) {
    if (!sameEllipsoid(s.record.SemiMajor, s.record.InvFlattening, system.SemiMajor, system.InvFlattening))
        return false;
    if (model::hasDatumShiftValues(system)) return s.unshifted.empty() && sameShift(s.record, system);
    if (k != static_cast<std::size_t>(model::WGS84System) &&
        k <= static_cast<std::size_t>(model::LastBuiltinSystem))
        return true;
    return statedWgs84(s);
}

// Geographic coordinates go into (and come out of) a system with a shift on WGS 84, into one without
// on its own datum.
bool geographicAgrees(const StatedSystem& s, const model::SpheroidRecord& system, std::size_t k) {
    return model::hasDatumShiftValues(system) ? statedWgs84(s) : datumAgrees(s, system, k);
}

// The transverse Mercator of system in zone and hemisphere as the conversion computes it.
model::SpheroidRecord resolved(const model::SpheroidRecord& system, long zone, bool south) {
    model::SpheroidRecord r = system;
    if (r.CentralMeridian == model::ZoneCentralMeridian)
        r.CentralMeridian = -183.0 + 6.0 * static_cast<double>(zone);
    r.FalseNorthing = south ? system.FalseNorthingSouth : system.FalseNorthing;
    return r;
}

bool sameProjection(const model::SpheroidRecord& stated, const model::SpheroidRecord& chosen) {
    return near(stated.CentralMeridian, chosen.CentralMeridian, 1e-9) &&
           near(stated.ScaleFactor, chosen.ScaleFactor, 1e-9) &&
           near(stated.FalseEasting, chosen.FalseEasting, 1e-3) &&
           near(stated.FalseNorthing, chosen.FalseNorthing, 1e-3) &&
           near(stated.LatitudeOfOrigin, chosen.LatitudeOfOrigin, 1e-9);
}

// The UTM zone and hemisphere of a stated transverse Mercator, if it is one.
bool utmZoneOf(const model::SpheroidRecord& stated, long& zone, bool& south) {
    const double z = (stated.CentralMeridian + 183) / 6;
    const long whole = std::lround(z);
    if (!near(stated.ScaleFactor, 0.9996, 1e-9) || !near(stated.FalseEasting, 500000, 1e-3) ||
        !near(z, static_cast<double>(whole), 1e-9) || whole < 1 || whole > 60 ||
        !near(stated.LatitudeOfOrigin, 0, 1e-9) ||
        !(near(stated.FalseNorthing, 0, 1e-3) || near(stated.FalseNorthing, 10000000, 1e-3)))
        return false;
    zone = whole;
    south = near(stated.FalseNorthing, 10000000, 1e-3);
    return true;
}

std::string statedName(const StatedSystem& s) {
    if (!s.record.Name.empty()) return s.record.Name;
    return s.datumName.empty() ? std::string("geographic coordinates")
                               : "geographic coordinates on " + model::DatumDisplayName(s.datumName);
}

// Why the stated datum is not the one the conversion takes on system.
std::string datumReason(const StatedSystem& s, const model::SpheroidRecord& system) {
    if (!s.unshifted.empty())
        return ": " + s.unshifted + ", and the conversion on " + system.Name + " would need one";
    return ", whose ellipsoid or datum is not the one the conversion on " + system.Name + " takes";
}

} // namespace

long PrjTableSystem(long layer, long& zone, bool& south) {
    const StatedSystem s = statedSystem(layer);
    long statedZone = 0;
    bool statedSouth = false;
    const bool utm = s.projected && s.transverseMercator && s.linearUnit == 1 &&
                     utmZoneOf(s.record, statedZone, statedSouth);
    // The zone is the .prj's whether or not the table has its system.
    if (utm) {
        zone = statedZone;
        south = statedSouth;
    }
    if (!s.read || !s.unreadable.empty()) return 0;
    // The system on the very ellipsoid stated first (WGS 84 before GRS 1980 for a WGS 84 file), then
    // one on an ellipsoid the conversion cannot tell from it.
    for (const double ellipsoidTolerance : {1e-6, 1e-4}) {
        for (std::size_t k = 1; k < model::SpheroidTable.size(); ++k) {
            const model::SpheroidRecord& system = model::SpheroidTable[k];
            if (!near(s.record.InvFlattening, system.InvFlattening, ellipsoidTolerance)) continue;
            if (s.projected ? !datumAgrees(s, system, k) : !geographicAgrees(s, system, k)) continue;
            const bool zoned = system.CentralMeridian == model::ZoneCentralMeridian;
            if (s.projected) {
                if (!s.transverseMercator || s.linearUnit != 1) continue;
                if (zoned ? !(utm && sameProjection(s.record, resolved(system, statedZone, statedSouth)))
                          : !sameProjection(s.record, system))
                    continue;
            } else if (!zoned) {
                // Geographic coordinates go to the UTM zones of their datum.
                continue;
            }
            return static_cast<long>(k);
        }
    }
    return 0;
}

std::string ConversionPrjRefusal(long layer, long system, bool fromUtm, long zone, bool south) {
    if (!model::IsLayerSlot(layer) || system < 1 ||
        static_cast<std::size_t>(system) >= model::SpheroidTable.size())
        return {};
    const StatedSystem s = statedSystem(layer);
    // No .prj, or one that names no ellipsoid and nothing else this program reads: the user states
    // the system.
    if (!s.present || (!s.read && s.unreadable.empty())) return {};
    const std::string layerName = model::LayerTable[layer].Name;
    const model::SpheroidRecord& chosenSystem = model::SpheroidTable[static_cast<std::size_t>(system)];
    const std::string head = "The .prj of Layer " + layerName + " states " + statedName(s);
    if (!s.unreadable.empty()) return head + ", which cannot be taken as read: " + s.unreadable;
    if (fromUtm) {
        if (!s.projected) return head + ", not projected coordinates of " + chosenSystem.Name;
        if (!s.transverseMercator)
            return head + ", which is no transverse Mercator projection of " + chosenSystem.Name;
        if (s.linearUnit != 1)
            return head + ", in " +
                   (s.unitName.empty() ? std::string("a unit other than the metre") : s.unitName) +
                   ", not in metres";
        if (!sameProjection(s.record, resolved(chosenSystem, zone, south)))
            return head + ", not " +
                   (chosenSystem.CentralMeridian == model::ZoneCentralMeridian
                        ? "zone " + std::to_string(zone) + (south ? " South" : " North") + " of "
                        : std::string()) +
                   chosenSystem.Name;
        if (!datumAgrees(s, chosenSystem, static_cast<std::size_t>(system)))
            return head + datumReason(s, chosenSystem);
    } else {
        if (s.projected) return head + ", not geographic coordinates";
        // Longitudes and latitudes in grads (or any unit but the degree) would be read as degrees and
        // land hundreds of kilometres away.
        if (std::fabs(s.angularUnit - 1) > 1e-12)
            return head + ", whose longitudes and latitudes count in a unit of " +
                   platform::GeneralNumberText(s.angularUnit) +
                   " degrees, not in degrees: convert them to degrees first";
        if (!geographicAgrees(s, chosenSystem, static_cast<std::size_t>(system)))
            return head + datumReason(s, chosenSystem);
    }
    return {};
}

} // namespace coords
