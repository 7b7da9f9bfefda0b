#include "analysis/geos_polygons.h"

#include "analysis/coordinate_hash.h"

#include "analysis/cut_ends.h"
#include "analysis/geos_context.h"
#include "analysis/polygon_rings.h"
#include "analysis/segment_key.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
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

// The polygons as one collection (which may overlap, as the input of a union may), or as one
// multipolygon (valid only where they neither overlap nor share an edge).
Geometry makeCollection(const std::vector<PolygonRings>& polygons, int type = GEOS_GEOMETRYCOLLECTION) {
    std::vector<GEOSGeometry*> parts;
    for (const PolygonRings& p : polygons)
        if (Geometry g = makePolygon(p)) parts.push_back(g.release());
    return Geometry(
        GEOSGeom_createCollection_r(context(), type, parts.data(), static_cast<unsigned>(parts.size())));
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

struct PointHash {
    std::size_t operator()(const model::ShpPoint& p) const { return CombinedHash(CoordinateHash(p.X), p.Y); }
};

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

    // The rings of the chain's segments that do not cancel, followed from segment to segment with the
    // inside on their left (where several leave one vertex, the sharpest turn to the left: the ring
    // of the one face), as polygons (outer rings clockwise, holes counterclockwise, as readRing gives
    // them), the first begun with the first segment added. False where a segment counts twice, a chain
    // does not close, or the rings are several outer rings and holes, which would take telling which
    // hole lies in which. What comes out is still to be proved (its chain, and valid).
    bool assemble(std::vector<PolygonRings>& out) const {
        out.clear();
        struct Edge {
            model::ShpPoint from, to;
            bool used = false;
        };
        std::vector<Edge> edges;
        std::unordered_map<model::ShpPoint, std::vector<std::size_t>, PointHash> leaving;
        for (const Segment& s : order_) {
            const int count = counts_.at(s);
            if (count == 0) continue;
            if (count != 1 && count != -1) return false;
            model::ShpPoint from{s.x1, s.y1}, to{s.x2, s.y2};
            if (count < 0) std::swap(from, to);
            leaving[from].push_back(edges.size());
            edges.push_back({from, to});
        }
        // The edge to take at the end of edge e: the one leaving there that turns most to the left.
        const auto after = [&](std::size_t e) -> std::size_t {
            const std::vector<std::size_t>& options = leaving[edges[e].to];
            if (options.size() == 1) return options[0];
            const model::ShpPoint& at = edges[e].to;
            const double back = std::atan2(edges[e].from.Y - at.Y, edges[e].from.X - at.X);
            std::size_t best = edges.size();
            double least = 0;
            for (std::size_t o : options) {
                if (edges[o].used) continue;
                // Clockwise from the way back: the first edge met is the sharpest left turn.
                double turn = back - std::atan2(edges[o].to.Y - at.Y, edges[o].to.X - at.X);
                if (turn <= 0) turn += 2 * M_PI;
                if (best == edges.size() || turn < least) best = o, least = turn;
            }
            return best;
        };
        std::vector<RingPoints> outer, holes;
        for (std::size_t first = 0; first < edges.size(); ++first) {
            if (edges[first].used) continue;
            RingPoints ring{edges[first].from};
            for (std::size_t e = first;;) {
                edges[e].used = true;
                ring.push_back(edges[e].to);
                const std::size_t next = after(e);
                if (next == first) break;
                if (next >= edges.size() || edges[next].used) return false;
                e = next;
            }
            // A walk that passes a vertex twice (a hole touching its outline there) is two rings.
            for (RingPoints& simple : simpleRings(ring)) {
                double area2 = 0;
                for (std::size_t i = 0; i + 1 < simple.size(); ++i)
                    area2 += simple[i].X * simple[i + 1].Y - simple[i + 1].X * simple[i].Y;
                std::reverse(simple.begin(), simple.end());
                (area2 > 0 ? outer : holes).push_back(std::move(simple));
            }
        }
        if (outer.empty() || (outer.size() > 1 && !holes.empty())) return false;
        if (outer.size() == 1) {
            out.push_back({std::move(outer[0])});
            for (RingPoints& hole : holes)
                out[0].push_back(std::move(hole));
        } else {
            for (RingPoints& ring : outer)
                out.push_back({std::move(ring)});
        }
        return true;
    }

private:
    // The closed walk as rings that pass no vertex twice: each loop back to a vertex already on the
    // way is cut out as a ring of its own.
    static std::vector<RingPoints> simpleRings(const RingPoints& walk) {
        std::vector<RingPoints> rings;
        RingPoints way;
        std::unordered_map<model::ShpPoint, std::size_t, PointHash> at;
        for (std::size_t k = 0; k + 1 < walk.size(); ++k) {
            const auto [seen, fresh] = at.try_emplace(walk[k], way.size());
            if (!fresh) {
                RingPoints loop(way.begin() + static_cast<std::ptrdiff_t>(seen->second), way.end());
                loop.push_back(walk[k]);
                for (std::size_t i = seen->second + 1; i < way.size(); ++i)
                    at.erase(way[i]);
                way.resize(seen->second);
                rings.push_back(std::move(loop));
            }
            way.push_back(walk[k]);
        }
        way.push_back(way.front());
        rings.push_back(std::move(way));
        return rings;
    }

    void addSegment(const model::ShpPoint& a, const model::ShpPoint& b, int sign) {
        if (a == b) return;
        const Segment s = Segment::Of(a, b);
        const auto [at, added] = counts_.try_emplace(s, 0);
        if (added) order_.push_back(s);
        at->second += s.x1 == a.X + 0.0 && s.y1 == a.Y + 0.0 ? sign : -sign;
    }

    std::size_t live() const {
        return static_cast<std::size_t>(std::count_if(counts_.begin(), counts_.end(),
                                                      [](const auto& entry) { return entry.second != 0; }));
    }

    std::unordered_map<Segment, int, SegmentHash> counts_;
    std::vector<Segment> order_; // each segment once, in the order first added
};

// GEOS's coverage union, linear in the edges where the unary union nodes and overlays them all, is
// right only for polygons that do not overlap and share their borders vertex for vertex (the cells
// of a partition). Taken only when its result is valid and has the polygons' own boundary chain, which
// proves the polygons cover its area once and nothing else; otherwise nullptr. rings receives the
// result as rings.
Geometry coverageUnion(const GEOSGeometry* all, const std::vector<PolygonRings>& polygons,
                       std::vector<PolygonRings>& rings) {
    rings.clear();
    BoundaryChain source;
    source.addPolygons(polygons);
    // The chain's own rings where they follow one way: the same proof (its chain, and valid) without
    // GEOS polygonizing the borders again.
    if (source.assemble(rings)) {
        Geometry merged =
            rings.size() == 1 ? makePolygon(rings[0]) : makeCollection(rings, GEOS_MULTIPOLYGON);
        if (merged && GEOSisValid_r(context(), merged.get()) == 1) return merged;
        rings.clear();
    }
    Geometry merged(GEOSCoverageUnion_r(context(), all));
    if (!merged || GEOSisValid_r(context(), merged.get()) != 1) return nullptr;
    readPolygons(merged.get(), rings);
    BoundaryChain result;
    result.addPolygons(rings);
    if (source == result) return merged;
    rings.clear();
    return nullptr;
}

// The union of a collection of polygons: a valid area to subtract from or to measure. rings, when
// given, receives it as rings.
Geometry unionOf(const std::vector<PolygonRings>& polygons, std::vector<PolygonRings>* rings = nullptr,
                 bool* byCoverage = nullptr) {
    if (byCoverage) *byCoverage = false;
    const Geometry all = makeCollection(polygons);
    if (!all) return nullptr;
    std::vector<PolygonRings> covered;
    if (Geometry merged = coverageUnion(all.get(), polygons, covered)) {
        if (rings) *rings = std::move(covered);
        if (byCoverage) *byCoverage = true;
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

// The segments of every ring of a polygon face, as GEOS holds them.
std::vector<Segment> faceSegments(const GEOSGeometry* face) {
    std::vector<Segment> out;
    auto add = [&out](const GEOSGeometry* ring) {
        const RingPoints points = ring ? readRing(ring, true) : RingPoints{};
        for (std::size_t i = 1; i < points.size(); ++i)
            if (!(points[i - 1] == points[i])) out.push_back(Segment::Of(points[i - 1], points[i]));
    };
    add(GEOSGetExteriorRing_r(context(), face));
    for (int k = 0, n = GEOSGetNumInteriorRings_r(context(), face); k < n; ++k)
        add(GEOSGetInteriorRingN_r(context(), face, k));
    return out;
}

// The length of the border two faces of one polygonized linework share. Their common edges are the
// same noded segments, vertex for vertex, so they are matched as such: an overlay of the two
// boundaries can lose the border of a face a few rounding units wide.
double sharedBorder(const GEOSGeometry* a, const GEOSGeometry* b) {
    const std::vector<Segment> of = faceSegments(a);
    const std::unordered_set<Segment, SegmentHash> edges(of.begin(), of.end());
    double length = 0;
    for (const Segment& s : faceSegments(b))
        if (edges.count(s)) length += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    return length;
}

// Two faces that share a border as one polygon: their coverage union (the border dropped edge for
// edge, nothing rounded), else GEOS's overlay. nullptr when neither gives one valid polygon.
Geometry joinFaces(const GEOSGeometry* a, const GEOSGeometry* b) {
    GEOSGeometry* pair[] = {GEOSGeom_clone_r(context(), a), GEOSGeom_clone_r(context(), b)};
    const Geometry both(GEOSGeom_createCollection_r(context(), GEOS_GEOMETRYCOLLECTION, pair, 2));
    auto onePolygon = [](const Geometry& g) {
        return g && GEOSGeomTypeId_r(context(), g.get()) == GEOS_POLYGON &&
               GEOSisValid_r(context(), g.get()) == 1;
    };
    if (both) {
        Geometry covered(GEOSCoverageUnion_r(context(), both.get()));
        if (onePolygon(covered)) return covered;
    }
    Geometry joined(GEOSUnion_r(context(), a, b));
    return onePolygon(joined) ? std::move(joined) : nullptr;
}

// A geometry's extent; all 0 where GEOS gives none (known holds whether it did).
struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool known = false;
    double largest() const {
        return std::max({1.0, std::abs(xmin), std::abs(xmax), std::abs(ymin), std::abs(ymax)});
    }
};
Box boxOf(const GEOSGeometry* g) {
    Box b;
    b.known =
        GEOSGeom_getXMin_r(context(), g, &b.xmin) == 1 && GEOSGeom_getYMin_r(context(), g, &b.ymin) == 1 &&
        GEOSGeom_getXMax_r(context(), g, &b.xmax) == 1 && GEOSGeom_getYMax_r(context(), g, &b.ymax) == 1;
    return b;
}

// The face's outline has the orientation a reader finds from its stored doubles: the shoelace summed
// in ring order, forward and backward as a reader may walk it, is not 0 and has the sign of the
// outline's true orientation (summed about its first vertex, where rounding cannot turn it).
bool orientationDefinite(const GEOSGeometry* face) {
    std::vector<PolygonRings> polygons;
    readPolygons(face, polygons);
    if (polygons.size() != 1 || polygons[0].empty()) return true;
    const RingPoints& r = polygons[0][0];
    const std::size_t n = r.size();
    if (n < 4) return false;
    double forward = 0, backward = 0, about = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        forward += r[i].X * r[i + 1].Y - r[i + 1].X * r[i].Y;
        about += (r[i].X - r[0].X) * (r[i + 1].Y - r[0].Y) - (r[i + 1].X - r[0].X) * (r[i].Y - r[0].Y);
    }
    for (std::size_t i = n - 1; i > 0; --i)
        backward += r[i].X * r[i - 1].Y - r[i - 1].X * r[i].Y;
    return about != 0 && forward != 0 && backward != 0 && (forward > 0) == (about > 0) &&
           (backward > 0) == (about < 0);
}

// A face too thin to be a piece: its area below a hundred-millionth of its perimeter squared (a wedge
// between a line and an edge less than some 1e-7 rad apart, a strip a ten-thousandth as wide as it is
// long; a square has 1/16, a circle 1/(4 pi)), or no area at all. A face is judged by its own shape
// alone, never by the polygon it was cut from: the same face is a sliver in every session, so that
// what one run left whole the next run, in this process or another on the saved files, leaves whole
// too. A small face of a compact shape (a corner cut off) is a piece however small, unless it is a
// crumb: its whole extent within a billionth of its coordinates (under a centimetre on the Earth in
// metres or degrees), the size of what noding leaves where a line crosses an outline twice within
// rounding or three lines meet within rounding, whose shoelace area in doubles may be 0 or of the
// wrong sign. Nor is a face a piece whose area is below a millionth of a millionth of the polygon it
// was cut from (polygonArea; 0 where there is none to ask), or whose outline has no definite
// orientation in its own doubles (orientationDefinite): thinner than any feature, it would be stored
// as a ring no reader can tell from a hole.
bool isSliver(const GEOSGeometry* face, double polygonArea) {
    double perimeter = 0;
    if (GEOSLength_r(context(), face, &perimeter) != 1 || !(perimeter > 0)) return true;
    const double area = areaOf(face);
    if (!(area > 0) || area < 1e-8 * perimeter * perimeter) return true;
    if (area < 1e-12 * polygonArea) return true;
    const Box box = boxOf(face);
    if (box.known && std::max(box.xmax - box.xmin, box.ymax - box.ymin) <= 0x1p-30 * box.largest())
        return true;
    return !orientationDefinite(face);
}

// Slivers (isSliver) join the neighbour they share the longest border with, the smallest first (a
// sliver that touches none stays as it is).
void mergeSlivers(std::vector<Geometry>& faces, double polygonArea) {
    // Each face is judged once, and again only when a sliver joined it.
    std::vector<char> sliver(faces.size());
    std::vector<double> areas(faces.size());
    for (std::size_t k = 0; k < faces.size(); ++k) {
        sliver[k] = isSliver(faces[k].get(), polygonArea);
        areas[k] = areaOf(faces[k].get());
    }
    while (faces.size() > 1) {
        std::size_t smallest = faces.size();
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (sliver[k] && (smallest == faces.size() || areas[k] < areas[smallest])) smallest = k;
        if (smallest == faces.size()) return;
        std::size_t best = faces.size();
        double longest = 0;
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (k != smallest)
                if (const double d = sharedBorder(faces[smallest].get(), faces[k].get()); d > longest) {
                    longest = d;
                    best = k;
                }
        Geometry joined(best < faces.size() ? joinFaces(faces[best].get(), faces[smallest].get()) : nullptr);
        if (!joined) {
            // A sliver that touches none stays as it is.
            sliver[smallest] = 0;
            continue;
        }
        faces[best] = std::move(joined);
        sliver[best] = isSliver(faces[best].get(), polygonArea);
        areas[best] = areaOf(faces[best].get());
        faces.erase(faces.begin() + static_cast<std::ptrdiff_t>(smallest));
        sliver.erase(sliver.begin() + static_cast<std::ptrdiff_t>(smallest));
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(smallest));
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

// The faces of a split may differ from their polygon's area by this share (rounding of the nodes).
constexpr double FacesAreaTolerance = 1e-11;

double facesArea(const std::vector<Geometry>& faces) {
    double sum = 0;
    for (const Geometry& face : faces)
        sum += areaOf(face.get());
    return sum;
}

// The input's vertices by where snap-rounding on a grid puts them (as GEOS rounds: half up), to give
// a face noded on that grid the exact vertices it was made from. None for grid 0.
class ExactVertices {
public:
    ExactVertices(const std::vector<RingPoints>& linework, double grid) {
        if (grid <= 0) return;
        scale_ = 1 / grid;
        for (const RingPoints& line : linework)
            for (const model::ShpPoint& p : line)
                exact_.emplace(rounded(p), p);
    }

    // The face with every vertex that rounding moved put back; nullptr when there is nothing to put
    // back or the face would not stay one valid polygon.
    Geometry restore(const GEOSGeometry* face) const {
        if (exact_.empty()) return nullptr;
        std::vector<PolygonRings> polygons;
        readPolygons(face, polygons);
        if (polygons.size() != 1) return nullptr;
        for (RingPoints& ring : polygons[0])
            for (model::ShpPoint& p : ring)
                if (const auto found = exact_.find({p.X + 0.0, p.Y + 0.0}); found != exact_.end())
                    p = found->second;
        Geometry restored = makePolygon(polygons[0]);
        return restored && GEOSisValid_r(context(), restored.get()) == 1 ? std::move(restored) : nullptr;
    }

private:
    model::ShpPoint rounded(const model::ShpPoint& p) const {
        return {std::floor(p.X * scale_ + 0.5) / scale_ + 0.0, std::floor(p.Y * scale_ + 0.5) / scale_ + 0.0};
    }

    double scale_ = 0;
    std::unordered_map<model::ShpPoint, model::ShpPoint, PointHash> exact_;
};

// A polygon prepared for many point tests.
class PreparedShape {
public:
    explicit PreparedShape(const GEOSGeometry* shape) : prepared_(GEOSPrepare_r(context(), shape)) {}
    ~PreparedShape() {
        if (prepared_) GEOSPreparedGeom_destroy_r(context(), prepared_);
    }
    PreparedShape(const PreparedShape&) = delete;
    PreparedShape& operator=(const PreparedShape&) = delete;

    // Which side of the polygon's outline a face lies on, told by a point inside it that lies farther
    // than margin from the face's border: 1 inside, -1 outside, 0 when no such point answers.
    int side(const GEOSGeometry* face, double margin) const {
        if (!prepared_) return 0;
        const Geometry point(GEOSPointOnSurface_r(context(), face));
        const Geometry border(GEOSBoundary_r(context(), face));
        double d = 0;
        if (!point || !border || GEOSDistance_r(context(), point.get(), border.get(), &d) != 1 ||
            !(d > margin))
            return 0;
        return contains(point.get());
    }

    // 1 when the prepared polygon holds the point, -1 when not, 0 when GEOS gives no answer.
    int containsPoint(double x, double y) const {
        const Geometry point(GEOSGeom_createPointFromXY_r(context(), x, y));
        return point ? contains(point.get()) : 0;
    }

private:
    int contains(const GEOSGeometry* point) const {
        if (!prepared_) return 0;
        const char in = GEOSPreparedContains_r(context(), prepared_, point);
        return in == 1 ? 1 : in == 0 ? -1 : 0;
    }

    const GEOSPreparedGeometry* prepared_;
};

// The parameters t in [0, 1] at which a + t (b - a) lies within margin of the segment c-d (a capsule
// round it, which a line meets in one interval); false when it lies farther everywhere. Distances are
// taken by cross products, which keep their precision however far the points lie from the origin.
bool nearEdge(const model::ShpPoint& a, const model::ShpPoint& b, const model::ShpPoint& c,
              const model::ShpPoint& d, double margin, double& from, double& to) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, dd = dx * dx + dy * dy;
    if (!(dd > 0)) return false;
    double lo = 2, hi = -1;
    const auto take = [&](double t0, double t1) {
        lo = std::min(lo, std::min(t0, t1));
        hi = std::max(hi, std::max(t0, t1));
    };
    // Round each end of the edge: where the line passes within margin of it.
    for (const model::ShpPoint& e : {c, d}) {
        const double ex = e.X - a.X, ey = e.Y - a.Y;
        const double h = std::abs(dx * ey - dy * ex) / std::sqrt(dd);
        if (h > margin) continue;
        const double at = (dx * ex + dy * ey) / dd, half = std::sqrt(margin * margin - h * h) / std::sqrt(dd);
        take(at - half, at + half);
    }
    // Along the edge: within margin of its line, and between its ends.
    const double ux = d.X - c.X, uy = d.Y - c.Y, length = std::sqrt(ux * ux + uy * uy);
    if (length > 0) {
        const double nx = -uy / length, ny = ux / length, vx = ux / length, vy = uy / length;
        const double q0 = (a.X - c.X) * nx + (a.Y - c.Y) * ny, q1 = dx * nx + dy * ny;
        const double s0 = (a.X - c.X) * vx + (a.Y - c.Y) * vy, s1 = dx * vx + dy * vy;
        double t0 = -1e300, t1 = 1e300;
        const auto within = [&](double v0, double v1, double low, double high) {
            if (v1 == 0) {
                if (v0 < low || v0 > high) t0 = 1, t1 = 0;
                return;
            }
            double x0 = (low - v0) / v1, x1 = (high - v0) / v1;
            if (x0 > x1) std::swap(x0, x1);
            t0 = std::max(t0, x0);
            t1 = std::min(t1, x1);
        };
        within(q0, q1, -margin, margin);
        within(s0, s1, 0, length);
        if (t0 <= t1) take(t0, t1);
    }
    from = std::max(lo, 0.0);
    to = std::min(hi, 1.0);
    return from <= to;
}

// Whether a line of the runs goes through the polygon's inside farther than margin from its outline
// anywhere: the parts of each segment that lie farther than margin from every edge lie wholly inside
// or wholly outside (the outline does not come near them), and a point of each tells which. A line
// that only runs along the outline (the one whose earlier cut made the outline) makes no piece of
// more than rounding, and needs no noding.
bool runsEnterInside(const PolygonRings& polygon, const std::vector<RingPoints>& runs, double margin,
                     const PreparedShape& prepared) {
    std::vector<std::pair<double, double>> near;
    for (const RingPoints& run : runs)
        for (std::size_t k = 0; k + 1 < run.size(); ++k) {
            const model::ShpPoint& a = run[k];
            const model::ShpPoint& b = run[k + 1];
            near.clear();
            for (const RingPoints& ring : polygon)
                for (std::size_t e = 0; e + 1 < ring.size(); ++e) {
                    double from = 0, to = 0;
                    if (nearEdge(a, b, ring[e], ring[e + 1], margin, from, to)) near.emplace_back(from, to);
                }
            std::sort(near.begin(), near.end());
            double reached = 0;
            const auto test = [&](double t0, double t1) {
                const double t = (t0 + t1) / 2;
                return prepared.containsPoint(a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)) != -1;
            };
            for (const auto& [from, to] : near) {
                if (from > reached && test(reached, from)) return true;
                reached = std::max(reached, to);
            }
            if (reached < 1 && test(reached, 1)) return true;
        }
    return false;
}

// The faces of the linework noded together (every crossing a node, overlaps dissolved) that lie
// inside the shape; those outside it (its holes, loops of the lines beyond it) are left out. grid 0
// nodes as GEOS does; otherwise the linework is snap-rounded to that grid and each input vertex gets
// its exact value back, so that the pieces keep the polygon's own vertices.
bool insideFaces(const GEOSGeometry* shape, const PreparedShape& prepared,
                 const std::vector<RingPoints>& linework, double grid, std::vector<Geometry>& inside) {
    inside.clear();
    const Geometry all = makeLines(linework);
    if (!all) return false;
    const Geometry noded(grid > 0 ? GEOSUnaryUnionPrec_r(context(), all.get(), grid)
                                  : GEOSUnaryUnion_r(context(), all.get()));
    if (!noded) return false;
    const GEOSGeometry* input = noded.get();
    const Geometry faces(GEOSPolygonize_r(context(), &input, 1));
    if (!faces) return false;
    const ExactVertices exact(linework, grid);
    const Box box = boxOf(shape);
    for (int k = 0, n = GEOSGetNumGeometries_r(context(), faces.get()); k < n; ++k) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(context(), faces.get(), k);
        Geometry restored = exact.restore(face);
        if (!restored) restored.reset(GEOSGeom_clone_r(context(), face));
        // A face lies wholly inside or wholly outside the polygon. One beyond its box is outside; a
        // point well inside the face, farther from the face's border than rounding reaches, lies on
        // the same side of the outline as the whole face (the outline never crosses a face); near
        // the border (a thin pocket between the line and the outline) the overlap with the polygon
        // tells.
        const Box faceBox = boxOf(restored.get());
        if (faceBox.xmin > box.xmax || faceBox.xmax < box.xmin || faceBox.ymin > box.ymax ||
            faceBox.ymax < box.ymin)
            continue;
        const int side = prepared.side(restored.get(), 0x1p-30 * std::max(box.largest(), faceBox.largest()));
        if (side > 0) inside.push_back(std::move(restored));
        if (side != 0) continue;
        const Geometry common(GEOSIntersection_r(context(), restored.get(), shape));
        if (!common) return false;
        if (areaOf(common.get()) > 0.5 * areaOf(restored.get())) inside.push_back(std::move(restored));
    }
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

bool UnionPolygons(const std::vector<PolygonRings>& polygons, std::vector<PolygonRings>& out,
                   bool* byCoverage) {
    out.clear();
    return unionOf(polygons, &out, byCoverage) != nullptr;
}

bool UnionPolygonsOnGrid(const std::vector<PolygonRings>& polygons, double gridSize,
                         std::vector<PolygonRings>& out) {
    out.clear();
    const Geometry all = makeCollection(polygons);
    if (!all) return false;
    const Geometry merged(GEOSUnaryUnionPrec_r(context(), all.get(), gridSize));
    if (!merged) return false;
    // Each polygon of the union gets back the input's exact vertices that the grid moved, as the
    // divide's faces do: the outline stays shared to the bit with every neighbour that was not
    // combined. A polygon that would not stay valid so keeps the grid's vertices.
    std::vector<RingPoints> linework;
    for (const PolygonRings& polygon : polygons)
        linework.insert(linework.end(), polygon.begin(), polygon.end());
    const ExactVertices exact(linework, gridSize);
    for (int k = 0, n = GEOSGetNumGeometries_r(context(), merged.get()); k < n; ++k) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(context(), merged.get(), k);
        const Geometry restored = exact.restore(part);
        readPolygons(restored ? restored.get() : part, out);
    }
    return true;
}

bool AnyTwoPolygonsWithin(const std::vector<PolygonRings>& polygons, double distance) {
    struct Extent {
        double x0, y0, x1, y1;
        std::size_t index;
    };
    std::vector<Extent> extents;
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        const PolygonRings& p = polygons[k];
        if (p.empty() || p[0].empty()) continue;
        Extent e{p[0][0].X, p[0][0].Y, p[0][0].X, p[0][0].Y, k};
        for (const model::ShpPoint& v : p[0])
            e = {std::min(e.x0, v.X), std::min(e.y0, v.Y), std::max(e.x1, v.X), std::max(e.y1, v.Y), k};
        extents.push_back(e);
    }
    // Swept in order of their left edges; only pairs whose extents come that near are measured.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.x0 < b.x0; });
    std::vector<Geometry> made(polygons.size());
    const auto geometry = [&](std::size_t k) -> const GEOSGeometry* {
        if (!made[k]) made[k] = makePolygon(polygons[k]);
        return made[k].get();
    };
    for (std::size_t i = 0; i < extents.size(); ++i)
        for (std::size_t j = i + 1; j < extents.size() && extents[j].x0 <= extents[i].x1 + distance; ++j) {
            const Extent &a = extents[i], &b = extents[j];
            if (b.y0 > a.y1 + distance || a.y0 > b.y1 + distance) continue;
            // A pair GEOS cannot measure counts as near: the caller then takes the careful way.
            const GEOSGeometry *ga = geometry(a.index), *gb = geometry(b.index);
            if (!ga || !gb || GEOSDistanceWithin_r(context(), ga, gb, distance) != 0) return true;
        }
    return false;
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

double RoundingGrid(const std::vector<RingPoints>& rings) {
    double largest = 1;
    for (const RingPoints& ring : rings)
        for (const model::ShpPoint& p : ring)
            largest = std::max({largest, std::abs(p.X), std::abs(p.Y)});
    return std::ldexp(1.0, std::ilogb(largest) + 1 - 48);
}

bool SplitPolygonByLines(const PolygonRings& polygon, const std::vector<RingPoints>& lines,
                         std::vector<PolygonRings>& pieces) {
    pieces.clear();
    const Geometry shape = makePolygon(polygon);
    if (!shape || GEOSisValid_r(context(), shape.get()) != 1) return false;
    std::vector<RingPoints> linework;
    for (RingPoints ring : polygon) {
        if (!ring.empty() && !(ring.front() == ring.back())) ring.push_back(ring.front());
        linework.push_back(std::move(ring));
    }
    // Of the lines, the runs of their own segments that reach the polygon's extent: the faces beyond
    // it are no pieces, and noding them cost more than the pieces (a zigzag line crossing its
    // neighbours far away). Every segment kept is the line's own, so the nodes on the outline are
    // where the whole line puts them.
    const Box box = boxOf(shape.get());
    for (const RingPoints& line : lines) {
        RingPoints run;
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const model::ShpPoint& a = line[k];
            const model::ShpPoint& b = line[k + 1];
            const bool reaches = std::max(a.X, b.X) >= box.xmin && std::min(a.X, b.X) <= box.xmax &&
                                 std::max(a.Y, b.Y) >= box.ymin && std::min(a.Y, b.Y) <= box.ymax;
            if (reaches) {
                if (run.empty()) run.push_back(a);
                run.push_back(b);
            } else if (!run.empty()) {
                linework.push_back(std::move(run));
                run.clear();
            }
        }
        if (!run.empty()) linework.push_back(std::move(run));
    }
    const std::vector<RingPoints> runs(linework.begin() + static_cast<std::ptrdiff_t>(polygon.size()),
                                       linework.end());
    const PreparedShape prepared(shape.get());
    if (!runsEnterInside(polygon, runs, 0x1p-40 * box.largest(), prepared)) {
        pieces.push_back(polygon);
        return true;
    }
    std::vector<Geometry> inside;
    if (!insideFaces(shape.get(), prepared, linework, 0, inside)) return false;
    // GEOS falls back to snapping where a line runs within rounding of an edge, which can move the
    // outline by the gap between them: then the faces no longer add up to the polygon, and a grid
    // finer than that gap nodes them instead.
    const double area = areaOf(shape.get());
    const double missed = std::abs(facesArea(inside) - area);
    if (missed > FacesAreaTolerance * area) {
        std::vector<Geometry> onGrid;
        if (insideFaces(shape.get(), prepared, linework, RoundingGrid(linework), onGrid) &&
            std::abs(facesArea(onGrid) - area) < missed)
            inside = std::move(onGrid);
    }
    mergeSlivers(inside, area);
    // A sliver left on its own touches the rest at a point only (a needle between the line and the
    // outline): with one face of size beside it, the line divides nothing.
    if (std::count_if(inside.begin(), inside.end(),
                      [area](const Geometry& face) { return !isSliver(face.get(), area); }) < 2) {
        pieces.push_back(polygon);
        return true;
    }
    for (const Geometry& face : inside)
        readPolygons(face.get(), pieces);
    // A node on the outline where no border between the pieces starts (a crumb joined its neighbour
    // there) goes where it lies on the outline's edge within rounding: the outline stays the edge it
    // shares with the neighbours.
    std::optional<std::set<PointKey>> lone;
    StraightenAtCutEnds(
        pieces,
        [&](const model::ShpPoint& v) {
            if (!lone) lone = LoneNewVertices(polygon, pieces);
            return lone->count({v.X, v.Y}) > 0;
        },
        RoundingGrid(linework));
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
