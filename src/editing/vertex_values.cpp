/*
 * Works out M and Z for points placed on or between existing vertices. The functions here find a
 * fraction t between two vertices, either by projecting onto the segment or by length walked along
 * a run, and pass it to one shared linear interpolation. FeatureValues first looks for an exact
 * vertex match and falls back to the nearest segment over all parts of the feature.
 */
#include "editing/vertex_values.h"

#include <algorithm>
#include <cmath>

namespace editing {

namespace {

// An index outside the array reads as 0, which covers parts that have no M or Z values at all.
double valueAt(const model::ValueArray& values, long k) {
    return k >= 0 && static_cast<std::size_t>(k) < values.size() ? values[static_cast<std::size_t>(k)] : 0.0;
}

// With M 10 at a and 20 at b, t = 0.25 gives 12.5. Passing the same index twice with t = 0 reads
// that vertex's own values.
VertexValues mix(const model::ShpPart& part, long a, long b, double t) {
    const double ma = valueAt(part.M, a), za = valueAt(part.Z, a);
    return {ma + t * (valueAt(part.M, b) - ma), za + t * (valueAt(part.Z, b) - za)};
}

model::ShpPoint pointAt(const model::ShpPart& part, long k) {
    return k >= 0 && static_cast<std::size_t>(k) < part.Points.size()
               ? part.Points[static_cast<std::size_t>(k)]
               : model::ShpPoint{};
}

} // namespace

VertexValues ValuesOnSegment(const model::ShpPart& part, long a, long b, double x, double y) {
    const model::ShpPoint p = pointAt(part, a), q = pointAt(part, b);
    const double dx = q.X - p.X, dy = q.Y - p.Y, len2 = dx * dx + dy * dy;
    // The clamp keeps a point beyond either end at that end's values, and a segment of no length
    // takes those of a. For a = (0, 0), b = (10, 0) and the point (4, 3), t is 40 / 100 = 0.4.
    const double t = len2 > 0 ? std::clamp(((x - p.X) * dx + (y - p.Y) * dy) / len2, 0.0, 1.0) : 0.0;
    return mix(part, a, b, t);
}

std::vector<VertexValues> ValuesAlongRun(const model::ShpPart& part, long a, long b,
                                         const std::vector<model::ShpPoint>& run) {
    std::vector<double> walked;
    walked.reserve(run.size());
    model::ShpPoint previous = pointAt(part, a);
    double total = 0;
    for (const model::ShpPoint& p : run) {
        total += std::hypot(p.X - previous.X, p.Y - previous.Y);
        walked.push_back(total);
        previous = p;
    }
    const model::ShpPoint end = pointAt(part, b);
    // The last leg, from the run's final point to b, belongs to the total; without it that final
    // point would already get b's values. From a = (0, 0) through (3, 0) and (3, 4) to b = (3, 7),
    // the lengths 3 and 7 of 10 give t = 0.3 and 0.7.
    total += std::hypot(end.X - previous.X, end.Y - previous.Y);
    std::vector<VertexValues> out;
    out.reserve(run.size());
    for (double w : walked)
        out.push_back(mix(part, a, b, total > 0 ? w / total : 0.0));
    return out;
}

// Keeps a reference to the source, which must outlive this object. Where several vertices share a
// position, emplace keeps the values of the first one.
FeatureValues::FeatureValues(const model::ShpFeature& source) : source_(source) {
    for (const model::ShpPart& part : source.Parts) {
        const long n = std::min<long>(part.NumPoints, static_cast<long>(part.Points.size()));
        for (long k = 0; k < n; ++k) {
            const model::ShpPoint& p = part.Points[static_cast<std::size_t>(k)];
            vertices_.emplace(std::make_pair(p.X, p.Y), mix(part, k, k, 0));
        }
    }
}

VertexValues FeatureValues::At(double x, double y) const {
    if (const auto found = vertices_.find({x, y}); found != vertices_.end()) return found->second;
    VertexValues best;
    // A negative distance means no segment has been measured yet. On equal distances the earlier
    // segment stays, and a feature without segments leaves M and Z at 0.
    double nearest = -1;
    for (const model::ShpPart& part : source_.Parts) {
        const long n = std::min<long>(part.NumPoints, static_cast<long>(part.Points.size()));
        for (long k = 0; k + 1 < n; ++k) {
            const model::ShpPoint a = part.Points[static_cast<std::size_t>(k)],
                                  b = part.Points[static_cast<std::size_t>(k + 1)];
            const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(x - a.X - t * dx, y - a.Y - t * dy);
            if (nearest >= 0 && d >= nearest) continue;
            nearest = d;
            best = mix(part, k, k + 1, t);
        }
    }
    return best;
}

} // namespace editing
