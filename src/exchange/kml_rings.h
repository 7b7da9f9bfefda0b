#pragma once
// The rings of a polygon feature grouped into polygons with holes, as analysis::PolygonPartGroups
// groups them: shapefiles store outer rings clockwise and holes counter-clockwise; each hole belongs
// to the smallest outer ring that contains it, and a counter-clockwise ring inside no outer ring is
// a polygon of its own.
#include "model/shape_types.h"

#include <cstddef>
#include <vector>

namespace exchange {

// Part indexes per polygon: the outer ring first, then its holes in part order; polygons in part
// order of their first ring. Parts without vertices are left out.
std::vector<std::vector<std::size_t>> GroupPolygonRings(const model::ShpFeature& feature);

} // namespace exchange
