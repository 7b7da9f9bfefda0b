#include "exchange/lonlat_placement.h"

#include "model/layer_table.h"
#include "model/prj_reader.h"
#include "model/prj_writer.h"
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

LonLatPlacement::LonLatPlacement(long layer) {
    const model::LayerRecord& r = model::LayerTable[layer];
    if (readLayerPrj(layer)) {
        const bool ellipsoid = model::ParsePrjText();
        if (!model::PrjUnreadable.empty()) {
            reason_ = model::PrjUnreadable;
            return;
        }
        // A box that contradicts the .prj means the .prj describes other data (one left beside
        // converted coordinates): either reading would put every placemark far from its place.
        if (platform::upperAscii(model::PrjText).find("PROJCS") == std::string::npos) {
            unit_ = model::PrjAngularUnit;
            convert_ = unit_ != 1;
            if (hasFeatures(r) && !couldBeDegrees(scaled(r.Shape.ShpHeader, unit_)))
                reason_ = "its .prj file says longitude and latitude, but its coordinates lie outside "
                          "them";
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
        model::SpheroidTable.push_back(model::SpheroidScratch);
        addedSystem_ = true;
        convert_ = true;
        unit_ = model::PrjLinearUnit;
        system_ = static_cast<long>(model::SpheroidTable.size()) - 1;
        return;
    }
    const view::MapProjectionSettingsRecord& map = view::MapViewState.MapProjectionSettings;
    if (map.MapUnit == 1 && map.MapCrs != 0 && model::isSpheroidIndex(map.MapCrs)) {
        convert_ = true;
        system_ = map.MapCrs;
        zone_ = map.MapZone;
        south_ = map.MapHemisphere != 0;
        return;
    }
    if (!withinLonLat(r.Shape.ShpHeader))
        reason_ = "its coordinates are not longitude and latitude and it has no .prj file";
}

LonLatPlacement::~LonLatPlacement() {
    if (addedSystem_ && static_cast<long>(model::SpheroidTable.size()) - 1 == system_)
        model::SpheroidTable.pop_back();
}

bool LonLatPlacement::toLonLat(double x, double y, double& lon, double& lat) const {
    if (!convert_) {
        lon = x;
        lat = y;
        return true;
    }
    if (system_ == 0) {
        // Geographic coordinates in another angular unit than the degree.
        lon = x * unit_;
        lat = y * unit_;
        return std::isfinite(lon) && std::isfinite(lat);
    }
    model::UTMPair p;
    if (!model::tryUTMToLatLon(x * unit_, y * unit_, zone_, south_, system_, p)) return false;
    lon = p.x;
    lat = p.y;
    return std::isfinite(lon) && std::isfinite(lat);
}

void LonLatPlacement::place(double x, double y, double& lon, double& lat) const {
    if (!toLonLat(x, y, lon, lat))
        throw PlacementError("a vertex cannot be converted to longitude and latitude");
}

} // namespace exchange
