#pragma once
// The rings of a polygon feature grouped into polygons with holes. Shapefiles store outer rings
// clockwise and holes counter-clockwise; each hole belongs to the smallest outer ring that contains
// it. A hole inside no outer ring stands as a polygon of its own (after the others), and when a
// feature has no clockwise ring every ring is an outer ring of its own.
#include "model/shape_types.h"

#include <cstddef>
#include <vector>

namespace exchange {

// Part indexes per polygon: the outer ring first, then its holes in part order; polygons in the
// order of their outer rings. Parts without vertices are left out.
std::vector<std::vector<std::size_t>> GroupPolygonRings(const model::ShpFeature& feature);

} // namespace exchange
