#include "exchange/kml_coordinates.h"

#include "model/layer_table.h"
#include "model/prj_reader.h"
#include "model/utm.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"

#include <algorithm>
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

bool hasFeatures(const model::LayerRecord& r) {
    return r.Shape.FeatureCount > 0;
}

} // namespace

KmlCoordinates::KmlCoordinates(long layer) {
    const model::LayerRecord& r = model::LayerTable[layer];
    if (model::ReadPrjFile(r.Path)) {
        // A box that contradicts the .prj means the .prj describes other data (one left beside
        // converted coordinates): either reading would put every placemark far from its place.
        if (platform::upperAscii(model::PrjText).find("PROJCS") == std::string::npos) {
            if (hasFeatures(r) && !couldBeDegrees(r.Shape.ShpHeader))
                reason_ = "its .prj file says longitude and latitude, but its coordinates lie outside "
                          "them";
            return; // longitude and latitude
        }
        // Projected coordinates all within 180 and 90 of the false origin, some 360 by 180 metres,
        // are degrees under the wrong .prj.
        if (hasFeatures(r) && withinLonLat(r.Shape.ShpHeader)) {
            reason_ = "its .prj file names a projection in metres, but its coordinates are longitude and "
                      "latitude";
            return;
        }
        const bool ellipsoid = model::ParsePrjText();
        if (!model::PrjIsTransverseMercator || !ellipsoid) {
            reason_ = "the projection of its .prj file cannot be converted to longitude and latitude";
            return;
        }
        model::SpheroidTable.push_back(model::SpheroidScratch);
        addedSystem_ = true;
        convert_ = true;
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

KmlCoordinates::~KmlCoordinates() {
    if (addedSystem_ && static_cast<long>(model::SpheroidTable.size()) - 1 == system_)
        model::SpheroidTable.pop_back();
}

bool KmlCoordinates::toLonLat(double x, double y, double& lon, double& lat) const {
    if (!convert_) {
        lon = x;
        lat = y;
        return true;
    }
    model::UTMPair p;
    if (!model::tryUTMToLatLon(x, y, zone_, south_, system_, p)) return false;
    lon = p.x;
    lat = p.y;
    return std::isfinite(lon) && std::isfinite(lat);
}

} // namespace exchange
