/*
 * Finds the unit of measure a layer states for its coordinates. A pending .prj text wins over the
 * .prj file, and GeoTIFF keys are consulted only when neither PROJCS nor GEOGCS was found. The
 * .prj steps work through the reader's shared Prj variables, so text must be loaded before
 * ParsePrjText and the results read after it.
 */
#include "model/layer_units.h"

#include "model/geotiff_units.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/prj_reader.h"
#include "model/wkt_clauses.h"

#include <cmath>

namespace model {

namespace {

// The quoted name of the clause whose "[" is at open, from the text itself.
std::string clauseName(const std::string& text, std::size_t open) {
    if (open == std::string::npos) return {};
    const std::size_t q1 = text.find('"', open);
    // A missing first quote is passed on as npos, because npos + 1 would restart the search at 0.
    // In UNIT["Degree",0.0174] the quotes are at 5 and 12, giving six characters from 6.
    const std::size_t q2 = q1 == std::string::npos ? q1 : text.find('"', q1 + 1);
    return q2 == std::string::npos ? std::string() : text.substr(q1 + 1, q2 - q1 - 1);
}

bool tiffPath(const std::string& path) {
    const std::string ext = GetFileExt(path);
    return ext == "tif" || ext == "tiff";
}

} // namespace

LayerUnits StatedLayerUnits(long layer) {
    LayerUnits u;
    if (!IsLayerSlot(layer)) return u;
    const LayerRecord& r = LayerTable[layer];
    KeptPrjReader kept;
    bool prj = false;
    if (!r.PendingPrj.empty()) {
        SetPrjText(r.PendingPrj);
        prj = true;
    } else {
        prj = ReadPrjFile(r.Path);
    }
    const std::string key = prj ? WktKeyText(PrjText) : std::string();
    // PROJCS is tested first because a projected system contains a GEOGCS of its own and would
    // otherwise be taken as angular.
    const std::size_t projcs = WktAnyClause(key, "PROJCS");
    const std::size_t geogcs = WktAnyClause(key, "GEOGCS");
    // A .prj that states neither leaves an image to its GeoTIFF keys.
    if (projcs != std::string::npos) {
        ParsePrjText();
        u.kind = LayerUnits::Kind::Linear;
        u.metres = PrjLinearUnit;
        u.name = PrjLinearUnitName;
        // A stated but unusable unit still returns here with its kind set, so GeoTIFF keys never
        // override it.
        u.usable = PrjLinearUnitKnown && std::isfinite(u.metres) && u.metres > 0;
        return u;
    }
    if (geogcs != std::string::npos) {
        ParsePrjText();
        u.kind = LayerUnits::Kind::Angular;
        u.degrees = PrjAngularUnit;
        // The position is found in key but applied to PrjText, so both must keep the same offsets.
        u.name = clauseName(PrjText, WktChildClause(key, geogcs, "UNIT"));
        u.usable = PrjAngularUnitKnown && std::isfinite(u.degrees) && u.degrees > 0;
        return u;
    }
    if (r.LoadState == LayerImageLoaded && tiffPath(r.Path)) {
        const GeoTiffUnit g = GeoTiffFileUnit(r.Path);
        if (!g.stated) return u;
        u.kind = g.geographic ? LayerUnits::Kind::Angular : LayerUnits::Kind::Linear;
        u.metres = g.metres;
        u.degrees = g.degrees;
        u.name = g.name;
        u.usable = g.known;
    }
    return u;
}

} // namespace model
