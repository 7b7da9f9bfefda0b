#pragma once
// Writes polygons computed from a feature (a union of its parts, the pieces of a cut) back into the
// feature's record: its parts are replaced by the rings in order (each polygon's outer ring, then its
// holes), M and Z taken from what the feature held before (FeatureValues). The feature's box and
// label are renewed and its layer marked modified.
#include "analysis/geos_polygons.h"

#include <vector>

namespace editing {

// valuesFrom, when given, stands for the record's own parts as the source of M and Z.
void ReplaceFeaturePolygons(long layer, long record, const std::vector<analysis::PolygonRings>& polygons,
                            const model::ShpFeature* valuesFrom = nullptr);

// The record's rings are stored open (the last vertex does not repeat the first): what is written
// back into it (pieces of a cut, a union of its parts) is stored the same way.
bool RingsStoredOpen(const model::ShpFeature& f);
// Drops the closing vertex of every ring (GEOS gives them closed).
void OpenRings(std::vector<analysis::PolygonRings>& polygons);

} // namespace editing
