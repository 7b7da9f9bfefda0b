#pragma once
// Plane distances, lengths and areas of parts and features, and the projection of points, features
// and layer boxes between latitude/longitude and UTM.
//
// Measuring: when the map unit differs from the measuring unit (by default the map works in decimal
// degrees and measures in metres) every vertex is first projected to UTM with the measuring
// coordinate system, zone and hemisphere as they stand (nothing is derived from the data), so that
// lengths come out in metres and areas in square metres. A feature of latitudes and longitudes that
// the zone does not measure truly (a vertex where the zone's scale puts areas more than half a per
// cent off, or that its series cannot take there and back) is measured along the geodesics of the
// measuring system's ellipsoid instead, so every feature has its true figure. Where both are metres, the
// numbers are measured as they stand, converted from the unit the layer's .prj states (feet, US survey feet)
// to metres. Only the live vertices of a part count.
//
// Every length and area is rounded to nine decimals (formatted with "###,###,###,##0.#########" and
// read back); a feature's sum of rounded part results is rounded again. Out-of-range features and
// parts, deleted parts and deleted features measure 0.
#include "model/shape_types.h"

#include <string>

namespace model {

// The part of the map's projection settings that measuring reads. The map view owns the settings
// (saved with the project as eight bytes); callers pass its current values. Defaults are the
// start-up values: map in decimal degrees, measuring in metres on system 23, zone 1 north.
struct MeasureSettings {
    int MapUnit = 0;     // 0 decimal degrees, 1 metres
    int MeasureUnit = 1; // 0 decimal degrees, 1 metres
    long MeasureCrs = 23;
    long MeasureZone = 1;
    int MeasureHemisphere = 0; // not 0 = south
};

// √((x1 − x2)² + (y1 − y2)²) and its square; not rounded.
double Distance2D(double x1, double y1, double x2, double y2);
double DistanceSquared2D(double x1, double y1, double x2, double y2);

// Length of a part in map units: the segments between its live vertices, for polygons with the
// closing segment (zero for a ring stored closed); image footprints and mask layouts as polylines;
// points and multipoints 0.
double PartLengthMapUnits(long layer, long feature, long part);
// The same with every vertex projected (ProjectPoint with the measuring zone and hemisphere).
double PartLength(long layer, long feature, long part, const MeasureSettings& settings);
double FeatureLength(long layer, long feature, const MeasureSettings& settings);
// Area of one line or polygon part of projected vertices, never negative; a polyline part is
// measured as if closed. Other types 0.
double PartArea(long layer, long feature, long part, const MeasureSettings& settings);
// Area of a feature. A polygon's rings count with their orientation (clockwise outer rings,
// counter-clockwise holes), so holes are taken away; the absolute value is reported. A polyline's
// parts each count positive, as PartArea measures them.
double FeatureArea(long layer, long feature, const MeasureSettings& settings);

// Why feature can not be measured, or "" when it can: numbers that are no latitudes and longitudes in
// a map said to be in degrees; a unit of the .prj that is no length; with a measuring system of no
// ellipsoid, a vertex the zone's series cannot take there and back to within a millimetre
// (model::ZoneGuard), named with the zone that holds the feature or the span of zones it covers.
std::string MeasureRefusal(long layer, long feature, const MeasureSettings& settings);

// The distance from a to b in map units, or in metres when measuring projects: on the plane of the
// given zone and hemisphere where it measures both ends truly, else along the geodesic of the
// measuring system's ellipsoid, as features are measured. Not rounded.
double MeasuredDistance(ShpPoint a, ShpPoint b, long zone, bool south, const MeasureSettings& settings);

// How the numbers of the map become a free distance, asked of the loaded, visible shape and image
// layers as each layer's features are (their .prj, else an image's GeoTIFF keys): metres, the metres in
// one map unit where the map's numbers are measured as they stand (map and measure both in metres; 1
// where no layer states a unit); degrees, the degrees in one unit of the longitudes and latitudes of a
// map in degrees (0.9 for layers in grads; 1 where no layer states one). "" with both set, or the
// refusal where the layers drawn state different units (longitudes and latitudes count as a unit of
// their own), a unit of no known size, or longitudes and latitudes in a map said to be in metres.
std::string MapUnitScale(const MeasureSettings& settings, double& metres, double& degrees);

// The free distance from a to b (map units) in metres for the map as drawn (MapUnitScale), measured
// as MeasuredDistance measures it in the UTM zone of a; "" with metres set, or the refusal (also for
// an end beyond latitude ±90 in a map of longitudes and latitudes).
std::string MapDistanceMetres(ShpPoint a, ShpPoint b, const MeasureSettings& settings, double& metres);

// A point in map units converted for measuring: with equal units unchanged, else Y as latitude and
// X as longitude (decimal degrees) to (easting, northing) on the measuring coordinate system with
// the given zone and hemisphere.
ShpPoint ProjectPoint(ShpPoint point, long zone, bool south, const MeasureSettings& settings);
double ProjectPointX(double x, double y, long zone, bool south, const MeasureSettings& settings);
double ProjectPointY(double x, double y, long zone, bool south, const MeasureSettings& settings);

// In-place conversions of a layer box (the .shp header's) or of one feature's X and Y between
// latitude/longitude (X longitude, Y latitude, degrees) and UTM (metres) on coordinate system
// system. A box is converted by its two corners (Xmin, Ymax) and (Xmax, Ymin) and is not rounded;
// the result need not enclose the converted vertices, so callers renew extents afterwards. Every
// point takes the hemisphere given (LatLonToUTMInHemisphere), so a southern point converted in a
// northern zone has a negative northing. Z, M,
// the ranges and the label point are not touched. Longitudes back from UTM are stored within ±180 (a
// zone-60 point east of the antimeridian as a negative longitude). Note the argument orders of the
// two directions.
void LayerBoxLatLongToUTM(long layer, long zone, bool south, long system);
void FeatureLatLongToUTM(long layer, long feature, long zone, bool south, long system);
void LayerBoxUTMToLatLong(long layer, long system, long zone, bool south);
void FeatureUTMToLatLong(long layer, long feature, long system, long zone, bool south);

} // namespace model
