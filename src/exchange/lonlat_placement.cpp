#include "exchange/lonlat_placement.h"

#include "exchange/feature_criteria.h"
#include "model/datum_shift.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/prj_reader.h"
#include "model/prj_writer.h"
#include "model/shape_store.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"

#include <cmath>

namespace exchange {

namespace {

bool withinLonLat(const model::ShpFileHeader& box) {
    return box.Xmin >= -180 && box.Xmax <= 180 && box.Ymin >= -90 && box.Ymax <= 90;
}

// Degrees, in the widest sense: longitudes counted from -180 or from 0 up to 360, latitudes
// within the poles.
bool couldBeDegrees(const model::ShpFileHeader& box) {
    return box.Xmin >= -180 && box.Xmax <= 360 && box.Ymin >= -90 && box.Ymax <= 90;
}

model::ShpFileHeader scaled(model::ShpFileHeader box, double unit) {
    box.Xmin *= unit;
    box.Xmax *= unit;
    box.Ymin *= unit;
    box.Ymax *= unit;
    return box;
}

bool hasFeatures(const model::LayerRecord& r) {
    return r.Shape.FeatureCount > 0;
}

// The .prj that describes the layer's coordinates as they are now: the one a conversion left it
// owing until its next save, else the file beside it.
bool readLayerPrj(long layer) {
    if (model::HasPendingPrj(layer)) {
        model::SetPrjText(model::LayerTable[layer].PendingPrj);
        return true;
    }
    return model::ReadPrjFile(model::LayerTable[layer].Path);
}

} // namespace

LonLatPlacement::LonLatPlacement(long layer, int criteria) {
    const model::LayerRecord& r = model::LayerTable[layer];
    if (readLayerPrj(layer)) {
        const bool ellipsoid = model::ParsePrjText();
        if (!model::PrjUnreadable.empty()) {
            reason_ = model::PrjUnreadable;
            return;
        }
        if (!model::PrjDatumAssumed.empty())
            model::LogMessage("Layer " + r.Name + " : " + model::PrjDatumAssumed);
        // A box that contradicts the .prj means the .prj describes other data (one left beside
        // converted coordinates): either reading would put every placemark far from its place.
        if (platform::upperAscii(model::PrjText).find("PROJCS") == std::string::npos) {
            unit_ = model::PrjAngularUnit;
            if (!std::isfinite(unit_)) {
                reason_ = "its .prj file gives an angle unit that is not a finite number";
                return;
            }
            if (hasFeatures(r) && !couldBeDegrees(scaled(r.Shape.ShpHeader, unit_))) {
                reason_ = "its .prj file says longitude and latitude, but its coordinates lie outside "
                          "them";
                return;
            }
            if (!model::PrjDatumUnshifted.empty()) {
                reason_ = model::PrjDatumUnshifted;
                return;
            }
            convert_ = unit_ != 1;
            if (ellipsoid && model::hasDatumShiftValues(model::SpheroidScratch)) {
                model::SpheroidTable.push_back(model::SpheroidScratch);
                addedSystem_ = true;
                system_ = model::spheroidUpperBound();
                convert_ = true;
                shiftDegrees_ = true;
            }
            return; // longitude and latitude
        }
        // Projected coordinates all within 180 and 90 of the false origin, some 360 by 180 units,
        // are degrees under the wrong .prj.
        if (hasFeatures(r) && withinLonLat(r.Shape.ShpHeader)) {
            reason_ = "its .prj file names a projection in metres, but its coordinates are longitude and "
                      "latitude";
            return;
        }
        if (!model::PrjIsTransverseMercator || !ellipsoid) {
            reason_ = "the projection of its .prj file cannot be converted to longitude and latitude";
            return;
        }
        if (const std::string problem = model::coordinateSystemProblem(model::SpheroidScratch);
            !problem.empty()) {
            reason_ = "the coordinate system of its .prj file can not be computed on: " + problem;
            return;
        }
        if (!model::PrjDatumUnshifted.empty()) {
            reason_ = model::PrjDatumUnshifted;
            return;
        }
        model::SpheroidTable.push_back(model::SpheroidScratch);
        addedSystem_ = true;
        convert_ = true;
        unit_ = model::PrjLinearUnit;
        system_ = model::spheroidUpperBound();
    } else {
        const view::MapProjectionSettingsRecord& map = view::MapViewState.MapProjectionSettings;
        if (map.MapUnit == 1 && map.MapCrs != 0 && model::isSpheroidIndex(map.MapCrs)) {
            convert_ = true;
            system_ = map.MapCrs;
            zone_ = map.MapZone;
            south_ = map.MapHemisphere != 0;
        } else {
            if (!withinLonLat(r.Shape.ShpHeader))
                reason_ = "its coordinates are not longitude and latitude and it has no .prj file";
            return;
        }
    }
    // Far from the central meridian the series place a point metres to kilometres from where it
    // belongs, and say nothing: every point to be written is tried there and back first.
    guard_ = std::make_unique<model::ZoneGuard>(system_, zone_, south_);
    if (const long n = countUnplaceable(layer, criteria); n > 0)
        reason_ = std::to_string(n) +
                  " point(s) lie too far from the central meridian of its coordinate system to be placed: "
                  "converted and back they would not come within a millimetre of where they started";
}

LonLatPlacement::~LonLatPlacement() {
    // The guard's own table entry goes first, so the .prj's system is the last entry again.
    guard_.reset();
    if (addedSystem_ && static_cast<long>(model::SpheroidTable.size()) - 1 == system_)
        model::SpheroidTable.pop_back();
}

long LonLatPlacement::countUnplaceable(long layer, int criteria) const {
    const model::LayerRecord& rec = model::LayerTable[layer];
    long n = 0;
    double lon = 0, lat = 0;
    auto check = [&](double x, double y) {
        if (!toLonLat(x, y, lon, lat)) ++n;
    };
    if (rec.Shape.ShpHeader.ShapeType == model::ShapeTypeCode::RasterImage) {
        // An image is placed by its two corners.
        check(rec.Shape.ShpHeader.Xmin, rec.Shape.ShpHeader.Ymax);
        check(rec.Shape.ShpHeader.Xmax, rec.Shape.ShpHeader.Ymin);
        return n;
    }
    for (long f = 1; f <= rec.Shape.FeatureCount; ++f) {
        if (model::IsFeatureDeleted(layer, f) || !FeatureMeetsCriteria(layer, f, criteria)) continue;
        const model::ShpFeature* feature = model::CountedFeature(layer, f);
        if (!feature) continue;
        // Every vertex the writers write: all parts, all live vertices.
        for (long p = 0; p < feature->NumParts && static_cast<std::size_t>(p) < feature->Parts.size(); ++p) {
            const model::ShpPart& part = feature->Parts[static_cast<std::size_t>(p)];
            for (std::size_t k = 0; k < model::LiveVertexCount(part); ++k)
                check(part.Points[k].X, part.Points[k].Y);
        }
    }
    return n;
}

bool LonLatPlacement::toLonLat(double x, double y, double& lon, double& lat) const {
    if (!convert_) {
        lon = x;
        lat = y;
        return true;
    }
    if (system_ == 0 || shiftDegrees_) {
        // Geographic coordinates in another angular unit than the degree, or on another datum.
        lon = x * unit_;
        lat = y * unit_;
        if (shiftDegrees_) {
            const model::GeodeticPoint p =
                model::ShiftToWGS84(model::DegToRad(lon), model::DegToRad(lat), system_);
            lon = model::RadToDeg(p.lambda);
            lat = model::RadToDeg(p.phi);
        }
        return std::isfinite(lon) && std::isfinite(lat);
    }
    if (guard_ && !guard_->holdsProjected(x * unit_, y * unit_)) return false;
    model::UTMPair p;
    if (!model::tryUTMToLatLon(x * unit_, y * unit_, zone_, south_, system_, p)) return false;
    // A central meridian stated beyond ±180 (-345, 9999) still names a meridian: the longitude is
    // brought into ±180, as GDAL writes it.
    lon = std::remainder(p.x, 360.0);
    lat = p.y;
    return std::isfinite(lon) && std::isfinite(lat);
}

void LonLatPlacement::place(double x, double y, double& lon, double& lat) const {
    if (!toLonLat(x, y, lon, lat))
        throw PlacementError("a vertex cannot be converted to longitude and latitude");
}

} // namespace exchange
