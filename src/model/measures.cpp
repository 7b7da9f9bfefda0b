#include "model/measures.h"

#include "model/ellipsoid_measures.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/layer_units.h"
#include "model/path_services.h"
#include "model/prj_reader.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "model/zone_guard.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace model {

namespace {

constexpr const char* measurePicture = "###,###,###,##0.#########";

// Nine decimals, as the measure commands show them.
double roundMeasure(double v) {
    return platform::FormatReadBack(v, measurePicture);
}

bool projects(const MeasureSettings& s) {
    return s.MapUnit != s.MeasureUnit;
}

// What a layer's numbers are (layer_units.h), read once per layer and .prj (its file's path, size and
// time, or the text a conversion left it owing) and, for an image without one, per image file.
const LayerUnits& unitOf(long layer) {
    struct Cached {
        std::string key;
        LayerUnits units;
    };
    static std::vector<Cached> units;
    static const LayerUnits none;
    if (!IsLayerSlot(layer) || layer < 0) return none;
    if (units.size() <= static_cast<std::size_t>(layer)) units.resize(static_cast<std::size_t>(layer) + 1);
    const LayerRecord& r = LayerTable[layer];
    std::string key = r.Path + '\0' + r.PendingPrj + '\0' + std::to_string(r.LoadState);
    const auto stamp = [&key](const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            key += '\0' + std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + ' ' +
                   std::to_string(st.st_mtim.tv_nsec);
    };
    if (r.PendingPrj.empty()) stamp(findSiblingFile(r.Path, "prj"));
    if (r.LoadState == LayerImageLoaded) stamp(r.Path);
    Cached& u = units[static_cast<std::size_t>(layer)];
    if (u.key != key) {
        u.key = key;
        u.units = StatedLayerUnits(layer);
    }
    return u.units;
}

// The unit's name for a message.
std::string unitName(const LayerUnits& u) {
    if (!u.name.empty()) return u.name;
    return u.kind == LayerUnits::Kind::Angular ? "degree" : "metre";
}

// The settings of one measure of one layer's feature, with the layer's unit read once: the degrees in
// one unit of its longitudes and latitudes where they are projected or measured on the ellipsoid (a
// .prj in grads counts 0.9 degrees a unit), so that every vertex is taken in degrees before it is
// measured; the metres in one unit where its numbers are measured as they stand in metres (map and
// measure both in metres: a layer whose .prj is in feet is measured in metres all the same).
struct Measuring : MeasureSettings {
    double degrees = 1;
    double metres = 1;
};

Measuring measuringOf(long layer, const MeasureSettings& settings) {
    Measuring m;
    static_cast<MeasureSettings&>(m) = settings;
    const LayerUnits& u = unitOf(layer);
    if (projects(settings) && u.kind == LayerUnits::Kind::Angular && u.usable) m.degrees = u.degrees;
    if (!projects(settings) && settings.MapUnit == 1 && u.kind == LayerUnits::Kind::Linear && u.usable)
        m.metres = u.metres;
    return m;
}

// A stored vertex in the degrees measuring takes.
ShpPoint inDegrees(const ShpPoint& v, const Measuring& s) {
    return s.degrees == 1 ? v : ShpPoint{v.X * s.degrees, v.Y * s.degrees};
}

// Whether a vertex, converted for the northern hemisphere into r, took the southern false northing.
// The conversion gives a point south of the origin the southern false northing even when the
// northern hemisphere is asked for; such a point converts identically when the southern hemisphere
// is asked for, which tells it apart exactly.
bool tookSouthernFalseNorthing(ShpPoint q, ShpPoint r, const MeasureSettings& s, const SpheroidRecord& sys) {
    // Only near or south of the latitude of origin can the scaled northing be negative.
    if (q.Y >= sys.LatitudeOfOrigin + 1) return false;
    UTMPair southern;
    return tryLatLonToUTM(q.Y, q.X, s.MeasureZone, true, s.MeasureCrs, southern) && southern.y == r.Y;
}

// The live vertices of a part, projected for measuring when project is set.
//
// A part that crosses the equator while the measuring hemisphere is north would have its southern
// vertices 10 000 km away from its northern ones (they take the southern false northing); measures
// need one continuous plane, so those vertices are taken back to the northern false northing. A part
// wholly on one side is measured as converted.
std::vector<ShpPoint> measuredVertices(const ShpPart& p, bool project, const Measuring& s) {
    const std::size_t n = LiveVertexCount(p);
    std::vector<ShpPoint> v(p.Points.begin(), p.Points.begin() + static_cast<std::ptrdiff_t>(n));
    for (ShpPoint& q : v)
        q = inDegrees(q, s);
    if (!project) return v;
    const bool south = s.MeasureHemisphere != 0;
    for (ShpPoint& q : v)
        q = ProjectPoint(q, s.MeasureZone, south, s);
    if (south || s.MeasureCrs < 0 || static_cast<std::size_t>(s.MeasureCrs) >= SpheroidTable.size()) return v;
    const SpheroidRecord& sys = SpheroidTable[static_cast<std::size_t>(s.MeasureCrs)];
    if (sys.FalseNorthingSouth == sys.FalseNorthing) return v;
    std::vector<bool> shifted(n);
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k)
        if ((shifted[k] = tookSouthernFalseNorthing(inDegrees(p.Points[k], s), v[k], s, sys))) ++count;
    if (count == 0 || count == n) return v;
    for (std::size_t k = 0; k < n; ++k)
        if (shifted[k]) v[k].Y -= sys.FalseNorthingSouth - sys.FalseNorthing;
    return v;
}

// The part named when the feature is 0..count, the part below NumParts and it has a live vertex.
const ShpPart* measurablePart(long layer, long feature, long part, long& type) {
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return nullptr;
    const ShpPart* p = CountedPart(*f, part);
    if (!p || LiveVertexCount(*p) < 1) return nullptr;
    type = f->ShapeType;
    return p;
}

// How a feature's numbers become metres: as they stand, projected into the measuring zone, or (for
// latitudes and longitudes the zone cannot measure truly) along the geodesics of its ellipsoid.
enum class Method { AsStored, Projected, Ellipsoid };

// The measuring system when it takes latitudes and longitudes to metres on an ellipsoid, else null.
const SpheroidRecord* measuringEllipsoid(const MeasureSettings& s) {
    if (s.MapUnit != 0 || s.MeasureUnit != 1) return nullptr;
    if (s.MeasureCrs < 0 || static_cast<std::size_t>(s.MeasureCrs) >= SpheroidTable.size()) return nullptr;
    const SpheroidRecord& sys = SpheroidTable[static_cast<std::size_t>(s.MeasureCrs)];
    if (!(sys.SemiMajor > 0) || !(sys.ScaleFactor > 0)) return nullptr;
    return &sys;
}

// Areas the zone's plane gives may be off by the square of its scale: taken where that stays within
// half a per cent of the ellipsoid's (about 4.5° from the meridian at the equator, 7° at 50°).
constexpr double TrueAreaScale = 0.005;

// Every live vertex of f, in the degrees measuring takes.
template <typename Visit> void forEachLiveVertex(const ShpFeature& f, const Measuring& s, Visit visit) {
    for (long p = 0; p < f.NumParts && p < static_cast<long>(f.Parts.size()); ++p) {
        const ShpPart& part = f.Parts[static_cast<std::size_t>(p)];
        for (std::size_t k = 0; k < LiveVertexCount(part); ++k)
            visit(inDegrees(part.Points[k], s));
    }
}

bool zoneHoldsFeature(const ZoneGuard& guard, const ShpFeature& f, const Measuring& s) {
    bool holds = true;
    forEachLiveVertex(f, s, [&](const ShpPoint& v) { holds = holds && guard.holdsLonLat(v.X, v.Y); });
    return holds;
}

// Whether the plane of zone measures truly the points visit gives: every one where the point scale of
// the transverse Mercator (k0 / √(1 − (cos φ sin Δλ)²), on the sphere) keeps areas within
// TrueAreaScale, and taken there and back by the zone's series.
template <typename Points>
bool zoneMeasuresTruly(Points points, const SpheroidRecord& sys, long zone, bool south,
                       const MeasureSettings& s) {
    const double meridian =
        sys.CentralMeridian == ZoneCentralMeridian ? UTMCentralMeridian(zone) : DegToRad(sys.CentralMeridian);
    bool within = true;
    points([&](const ShpPoint& v) {
        if (!within) return;
        const double b = std::cos(DegToRad(v.Y)) * std::sin(DegToRad(v.X) - meridian);
        const double k = sys.ScaleFactor / std::sqrt(std::max(1 - b * b, 1e-300));
        within = std::isfinite(k) && std::fabs(k * k - 1) <= TrueAreaScale;
    });
    if (!within) return false;
    const ZoneGuard guard(s.MeasureCrs, zone, south);
    points([&](const ShpPoint& v) { within = within && guard.holdsLonLat(v.X, v.Y); });
    return within;
}

Ellipsoid ellipsoidOf(const MeasureSettings& s);

// Whether the zone's plane holds every edge of the feature as the data mean it (the geodesic between
// its vertices): a straight segment in the plane between two far vertices runs elsewhere, and a
// sparse polygon (a zone's footprint by its four corners) measured so is off by any amount. An edge
// is held where the geodesic's midpoint, projected, lies within 1/2000 of the edge's length of the
// plane segment's midpoint: an edge bowed by d moves the area by about 2/3 d times its length, so even
// a box of four such edges stays within a seventh of a per cent of its area on the ellipsoid (beside
// the half per cent the scale allows). Edges shorter than EdgeCheckedFrom bend by less than that.
// A point in the zone's plane as measuredVertices takes it: in a northern zone a point south of the
// equator keeps the northern false northing, so that an edge across the equator is one segment.
ShpPoint continuousPlanePoint(ShpPoint q, long zone, bool south, const MeasureSettings& s) {
    ShpPoint r = ProjectPoint(q, zone, south, s);
    if (south || s.MeasureCrs < 0 || static_cast<std::size_t>(s.MeasureCrs) >= SpheroidTable.size()) return r;
    const SpheroidRecord& sys = SpheroidTable[static_cast<std::size_t>(s.MeasureCrs)];
    if (sys.FalseNorthingSouth == sys.FalseNorthing || q.Y >= sys.LatitudeOfOrigin + 1) return r;
    UTMPair southern;
    if (tryLatLonToUTM(q.Y, q.X, zone, true, s.MeasureCrs, southern) && southern.y == r.Y)
        r.Y -= sys.FalseNorthingSouth - sys.FalseNorthing;
    return r;
}

bool zoneHoldsEdge(ShpPoint a, ShpPoint b, long zone, bool south, const MeasureSettings& s) {
    constexpr double EdgeCheckedFrom = 20000; // metres in the plane
    const ShpPoint pa = continuousPlanePoint(a, zone, south, s), pb = continuousPlanePoint(b, zone, south, s);
    const double length = Distance2D(pa.X, pa.Y, pb.X, pb.Y);
    if (!(length >= EdgeCheckedFrom)) return true;
    const ShpPoint pm = continuousPlanePoint(EllipsoidMidpoint(a, b, ellipsoidOf(s)), zone, south, s);
    return Distance2D(pm.X, pm.Y, (pa.X + pb.X) / 2, (pa.Y + pb.Y) / 2) <= 5e-4 * length;
}

bool zoneHoldsEdges(const ShpFeature& f, const Measuring& s) {
    const bool ring = IsPolygonShapeType(f.ShapeType);
    for (long p = 0; p < f.NumParts && p < static_cast<long>(f.Parts.size()); ++p) {
        const ShpPart& part = f.Parts[static_cast<std::size_t>(p)];
        const std::size_t n = LiveVertexCount(part);
        const std::size_t edges = ring && n > 2 ? n : n - (n > 0 ? 1 : 0);
        for (std::size_t k = 0; k < edges; ++k)
            if (!zoneHoldsEdge(inDegrees(part.Points[k], s), inDegrees(part.Points[(k + 1) % n], s),
                               s.MeasureZone, s.MeasureHemisphere != 0, s))
                return false;
    }
    return true;
}

Ellipsoid ellipsoidOf(const MeasureSettings& s) {
    const SpheroidRecord* sys = measuringEllipsoid(s);
    if (!sys) return {};
    const double b = sys->SemiMinor;
    const double f = b > 0 && b <= sys->SemiMajor ? 1 - b / sys->SemiMajor
                     : sys->InvFlattening > 0     ? 1 / sys->InvFlattening
                                                  : 0;
    return Ellipsoid{sys->SemiMajor, f};
}

// Unrounded length of a part in map units (AsStored) or metres.
double partLength(long layer, long feature, long part, Method method, const Measuring& s) {
    long t = 0;
    const ShpPart* p = measurablePart(layer, feature, part, t);
    if (!p) return 0;
    const bool open =
        IsPolyLineShapeType(t) || t == ShapeTypeCode::RasterImage || t == ShapeTypeCode::MaskLayer;
    const bool ring = IsPolygonShapeType(t);
    if (!open && !ring) return 0;
    if (method == Method::Ellipsoid)
        return EllipsoidLength(measuredVertices(*p, false, s), ring, ellipsoidOf(s));
    const std::vector<ShpPoint> v = measuredVertices(*p, method == Method::Projected, s);
    const std::size_t n = v.size();
    double sum = 0;
    for (std::size_t k = 1; k < n; ++k)
        sum += Distance2D(v[k - 1].X, v[k - 1].Y, v[k].X, v[k].Y);
    if (ring) sum += Distance2D(v[n - 1].X, v[n - 1].Y, v[0].X, v[0].Y);
    return sum;
}

// Signed area of a line or polygon part, unrounded: positive for a counter-clockwise ring. Plane
// coordinates are taken relative to the first vertex, which keeps the products small for map
// coordinates in the millions.
double signedPartArea(long layer, long feature, long part, Method method, const Measuring& s) {
    long t = 0;
    const ShpPart* p = measurablePart(layer, feature, part, t);
    if (!p || !IsLineOrPolygonType(t)) return 0;
    if (method == Method::Ellipsoid)
        return EllipsoidSignedArea(measuredVertices(*p, false, s), ellipsoidOf(s));
    const std::vector<ShpPoint> v = measuredVertices(*p, method == Method::Projected, s);
    const std::size_t n = v.size();
    const double x0 = v[0].X, y0 = v[0].Y;
    double sum = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t next = i + 1 == n ? 0 : i + 1;
        sum += (v[i].X - x0) * ((v[next].Y - y0) - (v[i - 1].Y - y0));
    }
    return sum / 2;
}

long partCount(long layer, long feature) {
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return 0;
    return std::min<long>(f->NumParts, static_cast<long>(f->Parts.size()));
}

// Whether the zone's plane gives a polygon's area within TrueAreaScale of its area on the ellipsoid.
// Judged on the feature's own figure, not edge by edge: the bow of one long straight side moves a thin
// feature's area (a 3° side beside an apex 0.01° off it) by far more than that side's length would
// suggest, where a box's long sides bow alike and cancel.
bool planeAreaTrue(long layer, long feature, const ShpFeature& f, const Measuring& s) {
    if (!IsPolygonShapeType(f.ShapeType)) return true;
    double plane = 0, ellipsoid = 0;
    for (long p = 0; p < partCount(layer, feature); ++p) {
        plane += signedPartArea(layer, feature, p, Method::Projected, s);
        ellipsoid += signedPartArea(layer, feature, p, Method::Ellipsoid, s);
    }
    return std::fabs(std::fabs(plane) - std::fabs(ellipsoid)) <= TrueAreaScale * std::fabs(ellipsoid);
}

Method methodOf(long layer, long feature, const Measuring& s) {
    if (!projects(s)) return Method::AsStored;
    const SpheroidRecord* sys = measuringEllipsoid(s);
    const ShpFeature* f = CountedFeature(layer, feature);
    if (!sys || !f) return Method::Projected;
    const auto vertices = [f, &s](auto visit) { forEachLiveVertex(*f, s, visit); };
    if (zoneMeasuresTruly(vertices, *sys, s.MeasureZone, s.MeasureHemisphere != 0, s) &&
        zoneHoldsEdges(*f, s) && planeAreaTrue(layer, feature, *f, s))
        return Method::Projected;
    return Method::Ellipsoid;
}

using Converter = UTMPair (*)(double a, double b, long zone, bool south, long system);

// A layer or feature conversion keeps one hemisphere for all its points.
UTMPair toUTM(double lon, double lat, long zone, bool south, long system) {
    return LatLonToUTMInHemisphere(lat, lon, zone, south, system);
}
// A point east of the antimeridian in zone 60 (or west of it in zone 1) comes out of the series beyond
// ±180: it is stored as the longitude every reader expects, counted the other way round.
UTMPair toLatLong(double x, double y, long zone, bool south, long system) {
    UTMPair p = UTMToLatLon(x, y, zone, south, system);
    if (p.x > 180)
        p.x -= 360 * std::ceil((p.x - 180) / 360);
    else if (p.x < -180)
        p.x += 360 * std::ceil((-180 - p.x) / 360);
    return p;
}

// Converts a box by its corners (Xmin, Ymax) and (Xmax, Ymin); both converters take X first.
template <typename Box> void convertBox(Box& b, Converter convert, long zone, bool south, long system) {
    const UTMPair upperLeft = convert(b.Xmin, b.Ymax, zone, south, system);
    const UTMPair lowerRight = convert(b.Xmax, b.Ymin, zone, south, system);
    b.Xmin = upperLeft.x;
    b.Ymax = upperLeft.y;
    b.Xmax = lowerRight.x;
    b.Ymin = lowerRight.y;
}

void convertPoint(ShpPoint& p, Converter convert, long zone, bool south, long system) {
    const UTMPair r = convert(p.X, p.Y, zone, south, system);
    p.X = r.x;
    p.Y = r.y;
}

void projectFeatureVertices(long layer, long feature, Converter convert, long zone, bool south, long system) {
    ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return;
    const long t = f->ShapeType;
    if (t == 0 || t > 100) return;
    if (IsPointShapeType(t)) {
        if (f->Parts.empty() || f->Parts[0].Points.empty()) return;
        ShpPoint& p = f->Parts[0].Points[0];
        convertPoint(p, convert, zone, south, system);
        f->Xmin = f->Xmax = p.X;
        f->Ymin = f->Ymax = p.Y;
    } else if (IsLineOrPolygonType(t) || t == ShapeTypeCode::RasterImage || t == ShapeTypeCode::MaskLayer) {
        convertBox(*f, convert, zone, south, system);
        const long parts = std::min<long>(f->NumParts, static_cast<long>(f->Parts.size()));
        for (long pi = 0; pi < parts; ++pi) {
            ShpPart& p = f->Parts[static_cast<std::size_t>(pi)];
            for (std::size_t k = 0; k < LiveVertexCount(p); ++k)
                convertPoint(p.Points[k], convert, zone, south, system);
        }
    } else if (IsMultiPointShapeType(t)) {
        convertBox(*f, convert, zone, south, system);
        if (f->Parts.empty()) return;
        ShpPart& p = f->Parts[0];
        const std::size_t n = std::min(static_cast<std::size_t>(std::max(f->NumPoints, 0L)), p.Points.size());
        for (std::size_t k = 0; k < n; ++k)
            convertPoint(p.Points[k], convert, zone, south, system);
    }
}

// The UTM zone (1..60) of a longitude in degrees.
long zoneOf(double lon) {
    const double wrapped = std::isfinite(lon) ? std::fmod(std::fmod(lon + 180, 360) + 360, 360) : 0;
    return std::min<long>(60, static_cast<long>(std::floor(wrapped / 6)) + 1);
}

// Why the measuring zone cannot measure f, said once: the zone that holds the whole feature when one
// of the zones it lies in does, else the span of zones it covers, which no one zone holds (a user sent
// to a zone that refuses in turn would go round them).
std::string zoneRefusal(const ShpFeature& f, const Measuring& s) {
    long west = 61, east = 0;
    bool north = false, south = false;
    forEachLiveVertex(f, s, [&](const ShpPoint& v) {
        west = std::min(west, zoneOf(v.X));
        east = std::max(east, zoneOf(v.X));
        (v.Y < 0 ? south : north) = true;
    });
    const std::string measuring =
        "its points lie too far from the central meridian of the measuring zone " +
        std::to_string(s.MeasureZone) + (s.MeasureHemisphere != 0 ? " South" : " North") +
        " to be measured in it (converted there and back they would not return within "
        "a millimetre)";
    // A feature wholly south of the equator is measured in a southern zone, any other in a northern one.
    const bool inSouth = south && !north;
    for (long z = west; z <= east; ++z) {
        const ZoneGuard candidate(s.MeasureCrs, z, inSouth);
        if (zoneHoldsFeature(candidate, f, s))
            return measuring + "; it lies in zone " + std::to_string(z) + (inSouth ? " South" : " North") +
                   ": choose that zone in Map Projection and Units";
    }
    return measuring + "; it spans zones " + std::to_string(west) + " to " + std::to_string(east) +
           ", wider than any one zone can measure";
}

} // namespace

double Distance2D(double x1, double y1, double x2, double y2) {
    return std::sqrt(DistanceSquared2D(x1, y1, x2, y2));
}

double DistanceSquared2D(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2, dy = y1 - y2;
    return dx * dx + dy * dy;
}

double PartLengthMapUnits(long layer, long feature, long part) {
    return roundMeasure(partLength(layer, feature, part, Method::AsStored, Measuring{}));
}

namespace {

double roundedPartLength(long layer, long feature, long part, Method method, const Measuring& s) {
    return roundMeasure(partLength(layer, feature, part, method, s) * s.metres);
}

double roundedSignedPartArea(long layer, long feature, long part, Method method, const Measuring& s) {
    const double unit = s.metres;
    return roundMeasure(signedPartArea(layer, feature, part, method, s) * unit * unit);
}

// A point the ellipsoid cannot take as a longitude and latitude: numbers in metres in a map said to
// be in degrees.
bool noLonLat(const ShpPoint& v) {
    return !std::isfinite(v.X) || !std::isfinite(v.Y) || std::fabs(v.Y) > 90 || std::fabs(v.X) > 360;
}

} // namespace

double PartLength(long layer, long feature, long part, const MeasureSettings& measureSettings) {
    const Measuring settings = measuringOf(layer, measureSettings);
    return roundedPartLength(layer, feature, part, methodOf(layer, feature, settings), settings);
}

double FeatureLength(long layer, long feature, const MeasureSettings& measureSettings) {
    const Measuring settings = measuringOf(layer, measureSettings);
    const Method method = methodOf(layer, feature, settings);
    double sum = 0;
    for (long p = 0; p < partCount(layer, feature); ++p)
        sum += roundedPartLength(layer, feature, p, method, settings);
    return roundMeasure(sum);
}

double PartArea(long layer, long feature, long part, const MeasureSettings& measureSettings) {
    const Measuring settings = measuringOf(layer, measureSettings);
    return std::fabs(
        roundedSignedPartArea(layer, feature, part, methodOf(layer, feature, settings), settings));
}

double FeatureArea(long layer, long feature, const MeasureSettings& measureSettings) {
    const Measuring settings = measuringOf(layer, measureSettings);
    const ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return 0;
    const bool polygon = IsPolygonShapeType(f->ShapeType);
    const Method method = methodOf(layer, feature, settings);
    double sum = 0;
    for (long p = 0; p < partCount(layer, feature); ++p) {
        // Rings keep their sign so that holes subtract; rounding per part is symmetric about zero,
        // so the result equals the sum of PartArea where all rings turn the same way.
        const double area = roundedSignedPartArea(layer, feature, p, method, settings);
        sum += polygon ? area : std::fabs(area);
    }
    return std::fabs(roundMeasure(sum));
}

std::string MeasureRefusal(long layer, long feature, const MeasureSettings& measureSettings) {
    const LayerUnits& unit = unitOf(layer);
    if (!projects(measureSettings)) {
        if (measureSettings.MapUnit != 1) return {};
        // Longitudes and latitudes taken as they stand would be shown as metres of no meaning.
        if (unit.kind == LayerUnits::Kind::Angular)
            return "its .prj file states longitudes and latitudes (in " + unitName(unit) +
                   "), which the map unit in Map Projection and Units, metres, does not measure: set the "
                   "map unit to decimal degrees";
        // Numbers in a unit that cannot be taken to metres would be shown as metres of no meaning.
        if (!unit.usable)
            return "the unit " + (unit.name.empty() ? std::string("of its .prj") : unit.name) +
                   " of its .prj file is no length this program can convert to metres";
        return {};
    }
    if (unit.kind == LayerUnits::Kind::Angular && !unit.usable)
        return "the angle unit " + unitName(unit) +
               " of its .prj file has no size this program can take to degrees";
    const Measuring settings = measuringOf(layer, measureSettings);
    const ShpFeature* f = CountedFeature(layer, feature);
    if (!f) return {};
    if (measuringEllipsoid(settings)) {
        // Whatever the zone cannot measure truly is measured on the ellipsoid; only numbers that are
        // no degrees at all are refused.
        std::string why;
        forEachLiveVertex(*f, settings, [&](const ShpPoint& v) {
            if (why.empty() && noLonLat(v))
                why = "its point (" + platform::GeneralNumberText(v.X) + ", " +
                      platform::GeneralNumberText(v.Y) +
                      ") is no longitude and latitude in degrees, which the map unit in Map Projection "
                      "and Units says its numbers are";
        });
        return why;
    }
    const ZoneGuard guard(settings.MeasureCrs, settings.MeasureZone, settings.MeasureHemisphere != 0);
    if (!zoneHoldsFeature(guard, *f, settings)) return zoneRefusal(*f, settings);
    return {};
}

double MeasuredDistance(ShpPoint a, ShpPoint b, long zone, bool south, const MeasureSettings& settings) {
    const SpheroidRecord* sys = measuringEllipsoid(settings);
    const auto ends = [&](auto visit) {
        visit(a);
        visit(b);
    };
    if (sys && !noLonLat(a) && !noLonLat(b) &&
        (!zoneMeasuresTruly(ends, *sys, zone, south, settings) ||
         !zoneHoldsEdge(a, b, zone, south, settings)))
        return EllipsoidLength({a, b}, false, ellipsoidOf(settings));
    const ShpPoint pa = ProjectPoint(a, zone, south, settings), pb = ProjectPoint(b, zone, south, settings);
    return Distance2D(pa.X, pa.Y, pb.X, pb.Y);
}

std::string MapUnitScale(const MeasureSettings& settings, double& metres, double& degrees) {
    metres = degrees = 1;
    const bool asStored = !projects(settings) && settings.MapUnit == 1;
    const bool lonLat = projects(settings) && settings.MapUnit == 0;
    if (!asStored && !lonLat) return {};
    long first = 0;
    for (long i = 1; i <= LayerCount; ++i) {
        if (!IsLayerSlot(i) || !LayerTable[i].Visible ||
            (LayerTable[i].LoadState != LayerShapeLoaded && LayerTable[i].LoadState != LayerImageLoaded))
            continue;
        const LayerUnits& u = unitOf(i);
        // A map of longitudes and latitudes takes the numbers of projected layers as they are (they
        // are no degrees, and their features are refused or measured on their own).
        if (u.kind == LayerUnits::Kind::Unstated || (lonLat && u.kind == LayerUnits::Kind::Linear)) continue;
        const bool angular = u.kind == LayerUnits::Kind::Angular;
        if (!u.usable)
            return "the unit " + unitName(u) + " of layer " + LayerTable[i].Name + " is no " +
                   (angular ? "angle this program can take to degrees"
                            : "length this program can convert to metres");
        const double size = angular ? u.degrees : u.metres;
        if (first == 0) {
            first = i;
            (angular ? degrees : metres) = size;
            continue;
        }
        const LayerUnits& f = unitOf(first);
        const double firstSize = f.kind == LayerUnits::Kind::Angular ? f.degrees : f.metres;
        if (f.kind != u.kind || std::fabs(size - firstSize) > 1e-12 * firstSize)
            return "the layers drawn state different units (" + LayerTable[first].Name + " in " +
                   unitName(f) + ", " + LayerTable[i].Name + " in " + unitName(u) +
                   "): hide the layers of the other unit to measure";
    }
    if (asStored && first != 0 && unitOf(first).kind == LayerUnits::Kind::Angular)
        return "layer " + LayerTable[first].Name + " holds longitudes and latitudes (in " +
               unitName(unitOf(first)) +
               "), which the map unit in Map Projection and Units, metres, does not measure: set the map "
               "unit "
               "to decimal degrees";
    return {};
}

std::string MapDistanceMetres(ShpPoint a, ShpPoint b, const MeasureSettings& settings, double& metres) {
    double unit = 1, degrees = 1;
    metres = 0;
    if (std::string why = MapUnitScale(settings, unit, degrees); !why.empty()) return why;
    a = {a.X * degrees, a.Y * degrees};
    b = {b.X * degrees, b.Y * degrees};
    if (projects(settings) && settings.MapUnit == 0)
        for (const ShpPoint& p : {a, b})
            if (!(std::fabs(p.Y) <= 90))
                return "the point (" + platform::GeneralNumberText(p.X) + ", " +
                       platform::GeneralNumberText(p.Y) +
                       ") lies beyond the pole: no latitude is more than 90 degrees";
    // The zone is the start's own, not the measuring zone of the map's settings.
    const long zone = GetUTMZone(a.Y, a.X);
    const bool south = IsNegativeValue(a.Y);
    metres = MeasuredDistance(a, b, zone, south, settings) * unit;
    return {};
}

ShpPoint ProjectPoint(ShpPoint point, long zone, bool south, const MeasureSettings& settings) {
    if (!projects(settings)) return point;
    const UTMPair r = LatLonToUTM(point.Y, point.X, zone, south, settings.MeasureCrs);
    return ShpPoint{r.x, r.y};
}

double ProjectPointX(double x, double y, long zone, bool south, const MeasureSettings& settings) {
    return ProjectPoint(ShpPoint{x, y}, zone, south, settings).X;
}

double ProjectPointY(double x, double y, long zone, bool south, const MeasureSettings& settings) {
    return ProjectPoint(ShpPoint{x, y}, zone, south, settings).Y;
}

void LayerBoxLatLongToUTM(long layer, long zone, bool south, long system) {
    if (!IsLayerSlot(layer)) return;
    convertBox(LayerTable[layer].Shape.ShpHeader, toUTM, zone, south, system);
}

void FeatureLatLongToUTM(long layer, long feature, long zone, bool south, long system) {
    projectFeatureVertices(layer, feature, toUTM, zone, south, system);
}

void LayerBoxUTMToLatLong(long layer, long system, long zone, bool south) {
    if (!IsLayerSlot(layer)) return;
    convertBox(LayerTable[layer].Shape.ShpHeader, toLatLong, zone, south, system);
}

void FeatureUTMToLatLong(long layer, long feature, long system, long zone, bool south) {
    projectFeatureVertices(layer, feature, toLatLong, zone, south, system);
}

} // namespace model
