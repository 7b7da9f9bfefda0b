#pragma once
// Polygon overlay through GEOS (its reentrant C API, one context for the program): the union that
// combines rings, the differences that cut holes out of divided pieces and pull pieces back from a
// cut by a buffer, where walking the rings vertex by vertex cannot give a valid result (rings sharing
// several edges, holes, offsets that cross themselves).
//
// Polygons travel as plain rings of points: the outer ring first, then its holes. Results come back
// as a shapefile stores them: every ring closed (its last point repeats its first), outer rings
// clockwise, holes counterclockwise.
#include "model/shape_types.h"

#include <string>
#include <vector>

namespace analysis {

using RingPoints = std::vector<model::ShpPoint>;
using PolygonRings = std::vector<RingPoints>; // [0] the outer ring, then its holes

// The live parts of a polygon feature as polygons (PolygonPartGroups), in part order.
std::vector<PolygonRings> FeaturePolygons(const model::ShpFeature& feature);

// The union of the polygons (overlapping and neighbouring ones merged): GEOS's coverage union where
// the polygons tile it without overlap, sharing their borders vertex for vertex, else its unary union.
// False when GEOS refuses the input; out is then empty. byCoverage, when given, tells whether the
// coverage union made it (out then holds the input's vertices only, none moved or added).
bool UnionPolygons(const std::vector<PolygonRings>& polygons, std::vector<PolygonRings>& out,
                   bool* byCoverage = nullptr);
// The same with every vertex taken to a grid of gridSize map units: pieces whose shared edges differ
// by rounding (a vertex on one that the other lacks, 1e-16 off its edge) join. False when GEOS refuses.
bool UnionPolygonsOnGrid(const std::vector<PolygonRings>& polygons, double gridSize,
                         std::vector<PolygonRings>& out);
// True when two of the polygons come within distance of each other (GEOS, for the pairs whose
// extents do), and where GEOS cannot measure such a pair.
bool AnyTwoPolygonsWithin(const std::vector<PolygonRings>& polygons, double distance);
// A grid of rounding for the rings: a power of two just above 2^-48 of their largest coordinate
// (2^-47 at least). Snap-rounding on it moves a point by a few units of rounding only, keeps every
// coordinate an exact multiple within the 53 bits of a double, and moves nodes by a few billionths
// of a millimetre on a continent.
double RoundingGrid(const std::vector<RingPoints>& rings);

// The polygons without what lies closer than distance to the lines (GEOS buffer of the lines, round
// ends and joins of quadrantSegments segments a quarter circle, then the difference). False when
// GEOS refuses the input.
bool SubtractLineBuffer(const std::vector<PolygonRings>& polygons, const std::vector<RingPoints>& lines,
                        double distance, int quadrantSegments, std::vector<PolygonRings>& out);

// The polygons without the area of the others (GEOS difference). False when GEOS refuses the input.
bool SubtractPolygons(const std::vector<PolygonRings>& polygons, const std::vector<PolygonRings>& others,
                      std::vector<PolygonRings>& out);

// Every polygon is valid in GEOS's sense (closed simple rings, holes inside, no crossing).
bool PolygonsValid(const std::vector<PolygonRings>& polygons);

// Why GEOS finds the polygon invalid, in its own words ("Self-intersection[x y]"); "" when it is valid.
std::string PolygonInvalidReason(const PolygonRings& polygon);

// Every point of the polygons lies inside the others or within tolerance of them. False when GEOS
// refuses the input.
bool PolygonsWithin(const std::vector<PolygonRings>& polygons, const std::vector<PolygonRings>& others,
                    double tolerance);

// The least distance between the polygons and the lines; -1 when either is empty or GEOS fails.
double DistanceToLines(const std::vector<PolygonRings>& polygons, const std::vector<RingPoints>& lines);

// The pieces into which the lines cut the polygon: its rings noded with the lines and polygonized,
// the faces that lie inside the polygon (what shapely.ops.split gives; each face valid, the faces
// tiling the polygon). A sliver (a face whose area is below a hundred-millionth of its perimeter
// squared) joins the neighbour it shares the longest border with: whether a face is a piece follows
// from its own outline alone, so the saved pieces of a run that divides nothing are divided by
// nothing in any later session. pieces[0] is the piece that holds the outer
// ring's first vertex. A polygon GEOS finds invalid is not cut: its rings would be cut where they
// cross themselves. False when the polygon is invalid or GEOS refuses the input; pieces is then
// empty. With fewer than two faces that are no slivers (a sliver touching the rest at a point only),
// pieces holds the polygon whole. Where GEOS's noding moved the outline (the faces do not add up to
// the polygon's area), the linework is noded on a fine grid instead, the polygon's own vertices kept
// exactly. Lines that nowhere go inside farther than rounding (2^-40 of the coordinates) from the
// outline (a line that made the outline by an earlier cut) leave the polygon whole without noding.
bool SplitPolygonByLines(const PolygonRings& polygon, const std::vector<RingPoints>& lines,
                         std::vector<PolygonRings>& pieces);

// The area of the polygons together (each counted on its own); 0 when GEOS refuses them.
double PolygonsArea(const std::vector<PolygonRings>& polygons);

// The segment a-b runs through the polygon's inside, meeting its boundary at most at its two ends.
bool SegmentInsidePolygon(const PolygonRings& polygon, const model::ShpPoint& a, const model::ShpPoint& b);

} // namespace analysis
