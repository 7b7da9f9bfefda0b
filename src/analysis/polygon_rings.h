#pragma once
// Which rings of a polygon feature belong together. A shapefile polygon lists its rings as parts:
// outer rings run clockwise, holes counterclockwise, and a hole belongs to the outer ring that
// contains it. Editing that moves rings between records (separating, dividing) keeps each hole with
// its outer ring through these groups.
#include "model/shape_types.h"

#include <cstddef>
#include <vector>

namespace analysis {

// Twice the signed area of the ring of n points (shoelace, positive counterclockwise; the last point
// joins the first, whether or not it repeats it).
double PointsSignedArea2(const model::ShpPoint* points, std::size_t n);
// The same for the part's live ring.
double RingSignedArea2(const model::ShpPart& part);

// True when (x, y) lies inside the part's live ring (even-odd; a point on an edge counts either way).
bool PointInRing(const model::ShpPart& part, double x, double y);

// The parts of a feature grouped as polygons, in part order of their first member: each group is an
// outer ring (or an emptied part, alone) followed by the holes it contains. A hole goes to the
// smallest clockwise ring that contains it; a counterclockwise ring that no clockwise ring contains
// is an outer ring of its own. A feature without holes gives one group per part.
std::vector<std::vector<long>> PolygonPartGroups(const model::ShpFeature& feature);

// True when the part is a hole of another part of the feature.
bool IsHolePart(const model::ShpFeature& feature, long part);

// True when the part's ring, placed among the feature's other rings as they stand, is a hole: it
// lies inside an odd number of them (inside an outer ring, and not within a hole of that ring), so
// it must run counterclockwise; otherwise it is an outer ring and runs clockwise.
bool RingPlacedAsHole(const model::ShpFeature& feature, long part);

// True when some part of the feature is a hole of another.
bool FeatureHasHoles(const model::ShpFeature& feature);

} // namespace analysis
