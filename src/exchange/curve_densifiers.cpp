#include "exchange/curve_densifiers.h"

#include "model/measures.h"
#include "model/pivot_angle.h"
#include "model/shape_store.h"

#include <algorithm>
#include <cmath>

namespace exchange {

namespace {

constexpr double Pi = 3.14159265358979;

// Degrees between vertices of a circle or arc of this radius.
double arcStep(double radius) {
    return std::max(1.0, std::min(5.0, 360.0 / (2.0 * Pi * radius)));
}

// The point at angle degrees on the circle.
void appendOnCircle(long layer, long feature, long part, double cx, double cy, double z, double radius,
                    double degrees) {
    const double a = degrees * Pi / 180.0;
    model::AppendVertex(layer, feature, part, cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0, z);
}

// A chain from start to end degrees that a file can ask for without bound is refused: more than two
// turns, or angles so large that adding a step leaves them unchanged.
bool boundedSweep(double start, double end, double step) {
    return std::isfinite(start) && std::isfinite(end) && end - start <= 720.0 && start + step != start &&
           end + step != end;
}

} // namespace

bool AddCircleVertices(long layer, long feature, long part, double cx, double cy, double z, double radius) {
    return AddArcVertices(layer, feature, part, cx, cy, z, radius, 0.0, 0.0);
}

bool AddArcVertices(long layer, long feature, long part, double cx, double cy, double z, double radius,
                    double startAngle, double endAngle) {
    if (endAngle <= startAngle) endAngle += 360.0;
    const double step = arcStep(radius);
    if (!boundedSweep(startAngle, endAngle, step)) return false;
    // The accumulator decides the count exactly as stepping would; each vertex is computed from its
    // own angle, so rounding does not build up along the chain.
    for (double acc = startAngle; acc < endAngle; acc += step)
        appendOnCircle(layer, feature, part, cx, cy, z, radius, acc);
    appendOnCircle(layer, feature, part, cx, cy, z, radius, endAngle);
    return true;
}

bool AddEllipseArcVertices(long layer, long feature, long part, double cx, double cy, double majorX,
                           double majorY, double z, double ratio, double startParameter, double endParameter,
                           int halfSteps) {
    if (halfSteps <= 0) return false;
    if (endParameter < startParameter) endParameter += 2.0 * Pi;
    const double step = Pi / halfSteps;
    if (!std::isfinite(startParameter) || !std::isfinite(endParameter) ||
        endParameter - startParameter > 4.0 * Pi || startParameter + step == startParameter)
        return false;
    const double a = std::sqrt(majorX * majorX + majorY * majorY), b = a * ratio;
    const double theta = std::atan2(majorY, majorX);
    const double c = std::cos(theta), s = std::sin(theta);
    auto append = [&](double t) {
        const double ox = a * std::cos(t), oy = b * std::sin(t);
        model::AppendVertex(layer, feature, part, cx + c * ox - s * oy, cy + s * ox + c * oy, 0.0, z);
    };
    // Whole steps while they stay clearly before the end, then the end parameter itself, so the arc
    // ends where the drawing says also when its span is no multiple of the step.
    const double before = endParameter - step * 1e-6;
    for (long k = 0;; ++k) {
        const double t = startParameter + static_cast<double>(k) * step;
        if (!(t < before)) break;
        append(t);
    }
    append(endParameter);
    return true;
}

void AddCircleThroughPoint(long layer, long feature, long part, double cx, double cy, double spare,
                           double pointX, double pointY) {
    (void)spare;
    double angle = model::AngleAtPivot(cx, cy, pointX, cy, pointX, pointY);
    if (angle < 0) angle += 360.0;
    const double radius = model::Distance2D(cx, cy, pointX, pointY);
    AddArcVertices(layer, feature, part, cx, cy, 0.0, radius, angle, angle);
}

} // namespace exchange
