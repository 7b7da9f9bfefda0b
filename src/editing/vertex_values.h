#pragma once
// The M and Z values of points that an edit puts between existing vertices (a crossing made a
// vertex, the cutting vertices that close the pieces of a divided polygon): interpolated along the
// line they lie on, so that a cut keeps the heights and measures of its neighbours instead of 0.
// A part without Z or M arrays gives 0 for what it lacks.
#include "model/shape_types.h"

#include <map>
#include <utility>
#include <vector>

namespace editing {

struct VertexValues {
    double M = 0, Z = 0;
};

// The values at the point's projection onto the segment from vertex a to vertex b of the part.
VertexValues ValuesOnSegment(const model::ShpPart& part, long a, long b, double x, double y);

// The values of the points of a run that goes from vertex a to vertex b of the part (the points
// strictly between them, in order), linear in the length walked along the run.
std::vector<VertexValues> ValuesAlongRun(const model::ShpPart& part, long a, long b,
                                         const std::vector<model::ShpPoint>& run);

// The values of points of a geometry rebuilt from a feature (a union, a buffer): a point that is a
// vertex of the feature keeps that vertex's values, any other takes them from the nearest segment.
class FeatureValues {
public:
    explicit FeatureValues(const model::ShpFeature& source);
    VertexValues At(double x, double y) const;

private:
    const model::ShpFeature& source_;
    std::map<std::pair<double, double>, VertexValues> vertices_;
};

} // namespace editing
