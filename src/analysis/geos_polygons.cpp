#include "analysis/geos_polygons.h"

#include "analysis/geos_context.h"
#include "analysis/polygon_rings.h"

#include <geos_c.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace analysis {

namespace {

GEOSContextHandle_t context() {
    return GeosContext();
}

struct GeometryDeleter {
    void operator()(GEOSGeometry* g) const {
        if (g) GEOSGeom_destroy_r(context(), g);
    }
};
using Geometry = std::unique_ptr<GEOSGeometry, GeometryDeleter>;

static_assert(sizeof(model::ShpPoint) == 2 * sizeof(double), "points are read as x, y pairs");

// A closed ring of at least four points; nullptr for a ring too short to bound an area.
GEOSGeometry* makeRing(const RingPoints& ring) {
    RingPoints closed = ring;
    if (!closed.empty() && !(closed.front() == closed.back())) closed.push_back(closed.front());
    if (closed.size() < 4) return nullptr;
    GEOSCoordSequence* seq =
        GEOSCoordSeq_copyFromBuffer_r(context(), reinterpret_cast<const double*>(closed.data()),
                                      static_cast<unsigned>(closed.size()), 0, 0);
    return seq ? GEOSGeom_createLinearRing_r(context(), seq) : nullptr;
}

Geometry makePolygon(const PolygonRings& rings) {
    if (rings.empty()) return nullptr;
    GEOSGeometry* shell = makeRing(rings[0]);
    if (!shell) return nullptr;
    std::vector<GEOSGeometry*> holes;
    for (std::size_t k = 1; k < rings.size(); ++k)
        if (GEOSGeometry* h = makeRing(rings[k])) holes.push_back(h);
    return Geometry(
        GEOSGeom_createPolygon_r(context(), shell, holes.data(), static_cast<unsigned>(holes.size())));
}

// The polygons as one collection (which may overlap, as the input of a union may).
Geometry makeCollection(const std::vector<PolygonRings>& polygons) {
    std::vector<GEOSGeometry*> parts;
    for (const PolygonRings& p : polygons)
        if (Geometry g = makePolygon(p)) parts.push_back(g.release());
    return Geometry(GEOSGeom_createCollection_r(context(), GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                static_cast<unsigned>(parts.size())));
}

// The ring's points, turned clockwise (outer) or counterclockwise (hole).
RingPoints readRing(const GEOSGeometry* ring, bool clockwise) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(context(), ring);
    unsigned size = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(context(), seq, &size)) return {};
    RingPoints points(size);
    if (size == 0 ||
        !GEOSCoordSeq_copyToBuffer_r(context(), seq, reinterpret_cast<double*>(points.data()), 0, 0))
        return {};
    char ccw = 0;
    if (GEOSCoordSeq_isCCW_r(context(), seq, &ccw) && (ccw != 0) == clockwise)
        std::reverse(points.begin(), points.end());
    return points;
}

void readPolygons(const GEOSGeometry* g, std::vector<PolygonRings>& out) {
    const int type = GEOSGeomTypeId_r(context(), g);
    if (type == GEOS_POLYGON) {
        if (GEOSisEmpty_r(context(), g)) return;
        PolygonRings rings{readRing(GEOSGetExteriorRing_r(context(), g), true)};
        const int holes = GEOSGetNumInteriorRings_r(context(), g);
        for (int k = 0; k < holes; ++k)
            rings.push_back(readRing(GEOSGetInteriorRingN_r(context(), g, k), false));
        out.push_back(std::move(rings));
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        const int n = GEOSGetNumGeometries_r(context(), g);
        for (int k = 0; k < n; ++k)
            readPolygons(GEOSGetGeometryN_r(context(), g, k), out);
    }
}

Geometry makeLines(const std::vector<RingPoints>& lines) {
    std::vector<GEOSGeometry*> parts;
    for (const RingPoints& line : lines) {
        if (line.size() < 2) continue;
        GEOSCoordSequence* seq =
            GEOSCoordSeq_copyFromBuffer_r(context(), reinterpret_cast<const double*>(line.data()),
                                          static_cast<unsigned>(line.size()), 0, 0);
        if (GEOSGeometry* g = seq ? GEOSGeom_createLineString_r(context(), seq) : nullptr) parts.push_back(g);
    }
    return Geometry(GEOSGeom_createCollection_r(context(), GEOS_MULTILINESTRING, parts.data(),
                                                static_cast<unsigned>(parts.size())));
}

// The boundary of polygons as a chain of segments: each segment counted +1 run with the inside on its
// right, -1 the other way, so that a border two neighbours share cancels out. Two sets of polygons
// with the same chain cover the same area, each point as many times (a valid union: once).
class BoundaryChain {
public:
    // A ring given closed or open; outer rings and holes may run either way.
    void addRing(const model::ShpPoint* points, std::size_t n, bool hole) {
        while (n > 1 && points[n - 1] == points[0])
            --n;
        double area2 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const model::ShpPoint& a = points[i];
            const model::ShpPoint& b = points[i + 1 == n ? 0 : i + 1];
            area2 += (a.X - b.X) * (a.Y + b.Y);
        }
        // Clockwise (inside on the right) for outer rings, counterclockwise for holes.
        const int sign = (area2 < 0) == hole ? 1 : -1;
        for (std::size_t i = 0; i < n; ++i)
            addSegment(points[i], points[i + 1 == n ? 0 : i + 1], sign);
    }

    void addPolygons(const std::vector<PolygonRings>& polygons) {
        for (const PolygonRings& p : polygons)
            for (std::size_t k = 0; k < p.size(); ++k)
                addRing(p[k].data(), p[k].size(), k > 0);
    }

    bool operator==(const BoundaryChain& other) const {
        return live() == other.live() &&
               std::all_of(counts_.begin(), counts_.end(), [&other](const auto& entry) {
                   if (entry.second == 0) return true;
                   const auto found = other.counts_.find(entry.first);
                   return found != other.counts_.end() && found->second == entry.second;
               });
    }

private:
    struct Segment {
        double x1, y1, x2, y2; // (x1, y1) the lesser end
        bool operator==(const Segment& o) const {
            return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
        }
    };
    struct SegmentHash {
        std::size_t operator()(const Segment& s) const {
            std::size_t h = 0;
            for (double v : {s.x1, s.y1, s.x2, s.y2})
                h = h * 1000003u ^ std::hash<double>{}(v);
            return h;
        }
    };

    void addSegment(model::ShpPoint a, model::ShpPoint b, int sign) {
        if (a == b) return;
        // +0.0 for -0.0, which compares equal but hashes apart.
        a = {a.X + 0.0, a.Y + 0.0};
        b = {b.X + 0.0, b.Y + 0.0};
        if (b.X < a.X || (b.X == a.X && b.Y < a.Y)) {
            std::swap(a, b);
            sign = -sign;
        }
        counts_[{a.X, a.Y, b.X, b.Y}] += sign;
    }

    std::size_t live() const {
        return static_cast<std::size_t>(std::count_if(counts_.begin(), counts_.end(),
                                                      [](const auto& entry) { return entry.second != 0; }));
    }

    std::unordered_map<Segment, int, SegmentHash> counts_;
};

// GEOS's coverage union, linear in the edges where the unary union nodes and overlays them all, is
// right only for polygons that do not overlap and share their borders vertex for vertex (the cells
// of a partition). Taken only when its result is valid and has the polygons' own boundary chain, which
// proves the polygons cover its area once and nothing else; otherwise nullptr. rings receives the
// result as rings.
Geometry coverageUnion(const GEOSGeometry* all, const std::vector<PolygonRings>& polygons,
                       std::vector<PolygonRings>& rings) {
    rings.clear();
    Geometry merged(GEOSCoverageUnion_r(context(), all));
    if (!merged || GEOSisValid_r(context(), merged.get()) != 1) return nullptr;
    readPolygons(merged.get(), rings);
    BoundaryChain source, result;
    source.addPolygons(polygons);
    result.addPolygons(rings);
    if (source == result) return merged;
    rings.clear();
    return nullptr;
}

// The union of a collection of polygons: a valid area to subtract from or to measure. rings, when
// given, receives it as rings.
Geometry unionOf(const std::vector<PolygonRings>& polygons, std::vector<PolygonRings>* rings = nullptr) {
    const Geometry all = makeCollection(polygons);
    if (!all) return nullptr;
    std::vector<PolygonRings> covered;
    if (Geometry merged = coverageUnion(all.get(), polygons, covered)) {
        if (rings) *rings = std::move(covered);
        return merged;
    }
    Geometry merged(GEOSUnaryUnion_r(context(), all.get()));
    if (merged && rings) readPolygons(merged.get(), *rings);
    return merged;
}

double areaOf(const GEOSGeometry* g) {
    double a = 0;
    return GEOSArea_r(context(), g, &a) == 1 ? a : 0;
}

// The length of the border two faces of one polygonized linework share (their edges are the same
// noded segments, so the intersection is exact).
double sharedBorder(const GEOSGeometry* a, const GEOSGeometry* b) {
    const Geometry ba(GEOSBoundary_r(context(), a)), bb(GEOSBoundary_r(context(), b));
    if (!ba || !bb) return 0;
    const Geometry shared(GEOSIntersection_r(context(), ba.get(), bb.get()));
    double length = 0;
    return shared && GEOSLength_r(context(), shared.get(), &length) == 1 ? length : 0;
}

// Faces smaller than minArea join the neighbour they share the longest border with (a sliver that
// touches none stays as it is).
void mergeSlivers(std::vector<Geometry>& faces, double minArea) {
    std::vector<bool> alone(faces.size(), false);
    while (faces.size() > 1) {
        std::size_t smallest = faces.size();
        double least = minArea;
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (!alone[k] && areaOf(faces[k].get()) < least) {
                least = areaOf(faces[k].get());
                smallest = k;
            }
        if (smallest == faces.size()) return;
        std::size_t best = faces.size();
        double longest = 0;
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (k != smallest)
                if (const double d = sharedBorder(faces[smallest].get(), faces[k].get()); d > longest) {
                    longest = d;
                    best = k;
                }
        Geometry joined(best < faces.size() ? GEOSUnion_r(context(), faces[best].get(), faces[smallest].get())
                                            : nullptr);
        if (!joined || GEOSGeomTypeId_r(context(), joined.get()) != GEOS_POLYGON) {
            alone[smallest] = true;
            continue;
        }
        faces[best] = std::move(joined);
        faces.erase(faces.begin() + static_cast<std::ptrdiff_t>(smallest));
        alone.erase(alone.begin() + static_cast<std::ptrdiff_t>(smallest));
    }
}

bool subtract(const std::vector<PolygonRings>& polygons, const GEOSGeometry* cut,
              std::vector<PolygonRings>& out) {
    const Geometry area = unionOf(polygons);
    if (!area || !cut) return false;
    const Geometry rest(GEOSDifference_r(context(), area.get(), cut));
    if (!rest) return false;
    readPolygons(rest.get(), out);
    return true;
}

} // namespace

std::vector<PolygonRings> FeaturePolygons(const model::ShpFeature& feature) {
    std::vector<PolygonRings> out;
    for (const std::vector<long>& group : PolygonPartGroups(feature)) {
        PolygonRings rings;
        for (long p : group) {
            const model::ShpPart& part = feature.Parts[static_cast<std::size_t>(p)];
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(part.NumPoints, 0)),
                                                        part.Points.size());
            rings.emplace_back(part.Points.begin(), part.Points.begin() + static_cast<std::ptrdiff_t>(n));
        }
        if (!rings[0].empty()) out.push_back(std::move(rings));
    }
    return out;
}

bool UnionPolygons(const std::vector<PolygonRings>& polygons, std::vector<PolygonRings>& out) {
    out.clear();
    return unionOf(polygons, &out) != nullptr;
}

bool UnionPolygonsOnGrid(const std::vector<PolygonRings>& polygons, double gridSize,
                         std::vector<PolygonRings>& out) {
    out.clear();
    const Geometry all = makeCollection(polygons);
    if (!all) return false;
    const Geometry merged(GEOSUnaryUnionPrec_r(context(), all.get(), gridSize));
    if (!merged) return false;
    readPolygons(merged.get(), out);
    return true;
}

bool SubtractLineBuffer(const std::vector<PolygonRings>& polygons, const std::vector<RingPoints>& lines,
                        double distance, int quadrantSegments, std::vector<PolygonRings>& out) {
    out.clear();
    const Geometry cut = makeLines(lines);
    if (!cut) return false;
    const Geometry band(GEOSBuffer_r(context(), cut.get(), distance, quadrantSegments));
    return subtract(polygons, band.get(), out);
}

bool SubtractPolygons(const std::vector<PolygonRings>& polygons, const std::vector<PolygonRings>& others,
                      std::vector<PolygonRings>& out) {
    out.clear();
    if (others.empty()) return UnionPolygons(polygons, out);
    const Geometry cut = unionOf(others);
    return subtract(polygons, cut.get(), out);
}

bool PolygonsValid(const std::vector<PolygonRings>& polygons) {
    for (const PolygonRings& p : polygons) {
        const Geometry g = makePolygon(p);
        if (!g || GEOSisValid_r(context(), g.get()) != 1) return false;
    }
    return true;
}

std::string PolygonInvalidReason(const PolygonRings& polygon) {
    const Geometry g = makePolygon(polygon);
    if (!g) return "Too few points in its outer ring";
    if (GEOSisValid_r(context(), g.get()) == 1) return "";
    char* reason = GEOSisValidReason_r(context(), g.get());
    std::string text = reason ? reason : "Invalid";
    if (reason) GEOSFree_r(context(), reason);
    return text;
}

bool PolygonsWithin(const std::vector<PolygonRings>& polygons, const std::vector<PolygonRings>& others,
                    double tolerance) {
    const Geometry inner = makeCollection(polygons), outer = unionOf(others);
    if (!inner || !outer) return false;
    const Geometry grown(GEOSBuffer_r(context(), outer.get(), tolerance, 8));
    return grown && GEOSCovers_r(context(), grown.get(), inner.get()) == 1;
}

double DistanceToLines(const std::vector<PolygonRings>& polygons, const std::vector<RingPoints>& lines) {
    const Geometry area = makeCollection(polygons), cut = makeLines(lines);
    if (!area || !cut || GEOSisEmpty_r(context(), area.get()) == 1 ||
        GEOSisEmpty_r(context(), cut.get()) == 1)
        return -1;
    double d = -1;
    return GEOSDistance_r(context(), area.get(), cut.get(), &d) == 1 ? d : -1;
}

double PolygonsArea(const std::vector<PolygonRings>& polygons) {
    double sum = 0;
    for (const PolygonRings& p : polygons)
        if (const Geometry g = makePolygon(p)) sum += areaOf(g.get());
    return sum;
}

bool SplitPolygonByLines(const PolygonRings& polygon, const std::vector<RingPoints>& lines,
                         double sliverShare, std::vector<PolygonRings>& pieces, double leastArea) {
    pieces.clear();
    const Geometry shape = makePolygon(polygon);
    if (!shape || GEOSisValid_r(context(), shape.get()) != 1) return false;
    // The outline and the lines noded together (every crossing a node, overlaps dissolved); the
    // faces of that linework are the pieces, those outside the polygon (its holes, loops of the
    // lines beyond it) left out.
    std::vector<RingPoints> linework;
    for (RingPoints ring : polygon) {
        if (!ring.empty() && !(ring.front() == ring.back())) ring.push_back(ring.front());
        linework.push_back(std::move(ring));
    }
    linework.insert(linework.end(), lines.begin(), lines.end());
    const Geometry all = makeLines(linework);
    const Geometry noded(all ? GEOSUnaryUnion_r(context(), all.get()) : nullptr);
    if (!noded) return false;
    const GEOSGeometry* input = noded.get();
    const Geometry faces(GEOSPolygonize_r(context(), &input, 1));
    if (!faces) return false;
    // A face lies wholly inside or wholly outside the polygon; which, its overlap with the polygon
    // tells (a point inside a face can fall within rounding of the outline, where a point test is
    // no answer: a thin pocket between the line and the outline).
    std::vector<Geometry> inside;
    for (int k = 0, n = GEOSGetNumGeometries_r(context(), faces.get()); k < n; ++k) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(context(), faces.get(), k);
        const Geometry common(GEOSIntersection_r(context(), face, shape.get()));
        if (!common) return false;
        if (areaOf(common.get()) > 0.5 * areaOf(face)) inside.emplace_back(GEOSGeom_clone_r(context(), face));
    }
    mergeSlivers(inside, std::max(sliverShare * areaOf(shape.get()), leastArea));
    for (const Geometry& face : inside)
        readPolygons(face.get(), pieces);
    // The piece that keeps the outer ring's first vertex (noding keeps the input's vertices) first.
    const model::ShpPoint first = polygon[0].empty() ? model::ShpPoint{} : polygon[0][0];
    const auto holds = std::find_if(pieces.begin(), pieces.end(), [&first](const PolygonRings& p) {
        return std::find(p[0].begin(), p[0].end(), first) != p[0].end();
    });
    if (holds != pieces.end()) std::rotate(pieces.begin(), holds, holds + 1);
    return true;
}

bool SegmentInsidePolygon(const PolygonRings& polygon, const model::ShpPoint& a, const model::ShpPoint& b) {
    if (a == b) return false;
    const Geometry shape = makePolygon(polygon),
                   segment = makeLines(std::vector<RingPoints>{RingPoints{a, b}});
    // Interior of the segment within the polygon's interior, nowhere on its boundary or outside it.
    return shape && segment && GEOSRelatePattern_r(context(), segment.get(), shape.get(), "1FF******") == 1;
}

} // namespace analysis
