#pragma once
// KML coordinates are WGS 84 longitude and latitude by definition. This decides, once per export,
// how a layer's coordinates become them: a layer whose .prj describes a transverse Mercator system
// is converted from it; a layer without a .prj on a map in metres is converted from the map's UTM
// system, zone and hemisphere; a geographic .prj, or no .prj and a box within ±180/±90 on a map in
// degrees, is written as it stands. Any other layer (another projection, or metres with nothing to
// say which) cannot be placed and is refused, and so is a layer whose box contradicts its .prj:
// beyond -180..360 and ±90 under a geographic one, within ±180/±90 under a projected one.
#include "model/spheroid_table.h"

#include <string>

namespace exchange {

class KmlCoordinates {
public:
    // Decides for layer; reason() is empty when the layer can be written.
    explicit KmlCoordinates(long layer);
    ~KmlCoordinates();
    KmlCoordinates(const KmlCoordinates&) = delete;
    KmlCoordinates& operator=(const KmlCoordinates&) = delete;

    const std::string& reason() const { return reason_; }
    // (x, y) of the layer to (longitude, latitude); false when the point cannot be converted.
    bool toLonLat(double x, double y, double& lon, double& lat) const;

private:
    bool convert_ = false;
    long system_ = 0;
    long zone_ = 0;
    bool south_ = false;
    // A system of the .prj lives in SpheroidTable only while the export runs.
    bool addedSystem_ = false;
    std::string reason_;
};

} // namespace exchange
