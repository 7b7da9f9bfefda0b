#pragma once
// Where a cut met a polygon's outline, the divide put a vertex on the outline's edge: within rounding
// of it, never on it exactly (no double lies there in general). Once the pieces are one polygon again,
// such a vertex only bends the border the polygon shares with neighbours that were never divided, a
// hair into them or away from them; it goes, and the border is the edge it was, shared to the bit.
// The divide drops such a vertex where no border between its pieces starts (a crumb joined its
// neighbour there), and both ways of joining pieces (Combine Parts' union and Combine Feature's join
// along an edge) drop the ends of the borders they remove.
#include "analysis/geos_polygons.h"

#include <functional>
#include <set>
#include <utility>

namespace analysis {

using PointKey = std::pair<double, double>;

// True when v lies within two cells of grid of the segment from before to after, strictly between
// its ends.
bool LiesOnEdgeWithinRounding(const model::ShpPoint& before, const model::ShpPoint& v,
                              const model::ShpPoint& after, double grid);

// ring (closed or open) without the vertices that lie on the edge between their neighbours within
// rounding and that isEnd takes (asked of those alone), one after another, three vertices kept at
// least: true and out filled when one went, else false and out left alone.
bool DropCutEnds(const RingPoints& ring, const std::function<bool(const model::ShpPoint&)>& isEnd,
                 double grid, RingPoints& out);

// Every polygon of polygons with DropCutEnds applied to its rings; a polygon that would not stay valid
// so keeps its rings. isEnd is first asked before anything changes.
void StraightenAtCutEnds(std::vector<PolygonRings>& polygons,
                         const std::function<bool(const model::ShpPoint&)>& isEnd, double grid);

// The ends of the borders between polygons that their union merged has removed: the end points of
// the polygons' edges that merged holds no more.
std::set<PointKey> RemovedBorderEnds(const std::vector<PolygonRings>& polygons,
                                     const std::vector<PolygonRings>& merged);

// The vertices of the pieces cut from polygon that the polygon does not hold and only one piece holds:
// nodes on the outline where no border between pieces starts.
std::set<PointKey> LoneNewVertices(const PolygonRings& polygon, const std::vector<PolygonRings>& pieces);

} // namespace analysis
