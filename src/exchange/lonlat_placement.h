#pragma once
// KML and the web map place a layer in WGS 84 longitude and latitude by definition. This decides,
// once per export, how a layer's coordinates become them: a layer whose .prj (the one a conversion
// left it owing, else the file beside it) describes a transverse Mercator system is converted from
// it, in the .prj's linear unit and with every parameter it states; a layer without a .prj on a map
// in metres is converted from the map's UTM system, zone and hemisphere; a geographic .prj (in its
// angular unit), or no .prj and a box within ±180/±90 on a map in degrees, is written as it stands.
// A .prj on another datum than WGS 84 is taken there with its TOWGS84 shift or the datum table's.
// Any other layer (another projection, a .prj whose units or prime meridian cannot be honoured, a
// datum without a known shift, or metres with nothing to say which) cannot be placed and is refused,
// and so is a layer whose box contradicts its .prj: beyond -180..360 and ±90 under a geographic one,
// within ±180/±90 under a projected one. Projected points are placed only where the zone's series
// hold them (model::ZoneGuard); a layer with points beyond is refused with their count.
#include "model/zone_guard.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace exchange {

// A vertex that has no longitude and latitude; ends the export it occurs in.
class PlacementError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LonLatPlacement {
public:
    // Decides for layer, whose features meeting criteria (FeatureMeetsCriteria) are to be written;
    // reason() is empty when the layer can be written.
    explicit LonLatPlacement(long layer, int criteria = 1);
    ~LonLatPlacement();
    LonLatPlacement(const LonLatPlacement&) = delete;
    LonLatPlacement& operator=(const LonLatPlacement&) = delete;

    const std::string& reason() const { return reason_; }
    // (x, y) of the layer to (longitude, latitude); false when the point cannot be converted or the
    // zone's series do not hold it.
    bool toLonLat(double x, double y, double& lon, double& lat) const;
    // The same, throwing PlacementError for a point that cannot be converted.
    void place(double x, double y, double& lon, double& lat) const;

private:
    // Points of the features to be written that cannot be placed.
    long countUnplaceable(long layer, int criteria) const;

    bool convert_ = false;
    long system_ = 0;
    long zone_ = 0;
    bool south_ = false;
    // Metres (projected) or degrees (geographic) in one unit of the layer's coordinates.
    double unit_ = 1;
    // A system of the .prj lives in SpheroidTable only while the export runs.
    bool addedSystem_ = false;
    // Geographic coordinates on another datum, taken to WGS 84 by the shift of system_.
    bool shiftDegrees_ = false;
    std::string reason_;
    std::unique_ptr<model::ZoneGuard> guard_;
};

} // namespace exchange
