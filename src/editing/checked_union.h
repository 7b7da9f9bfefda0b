#pragma once
// The union that a join stores (Combine Feature, Combine Parts), checked before it is stored: GEOS's
// union as it comes can hold a border it should have removed as a slit of no width (where two pieces
// hold a cut's end a unit of rounding apart) or lose a thin wedge of a piece; such a union is never
// stored. The careful union, on the grid of rounding with the data's own vertices put back, is the
// second try.
#include "analysis/geos_polygons.h"

#include <functional>
#include <string>
#include <vector>

namespace editing {

// The grid of rounding of all the polygons: the coarsest of theirs (that of the largest coordinate).
double RoundingOf(const std::vector<analysis::PolygonRings>& polygons);

// The union of polygons as few polygons as it can be: the exact union, and where pieces whose shared
// edges differ by rounding stay apart in it, the union on a grid of rounding. Rings without area are
// dropped. False when GEOS refuses both.
bool UnionAsFewAsItCan(const std::vector<analysis::PolygonRings>& polygons,
                       std::vector<analysis::PolygonRings>& merged);

// The union on the grid of rounding with every vertex that lies within rounding of a vertex of the
// input taken back to that vertex's own coordinates. False when GEOS refuses it.
bool CarefulUnion(const std::vector<analysis::PolygonRings>& polygons,
                  std::vector<analysis::PolygonRings>& merged);

// Why merged cannot be stored as the union of polygons, "" when it can: it is no valid outline, a
// piece is not covered by it to rounding, or a ring comes back within rounding of a place it left (a
// slit of no width).
std::string UnionFault(const std::vector<analysis::PolygonRings>& polygons,
                       const std::vector<analysis::PolygonRings>& merged);

} // namespace editing
