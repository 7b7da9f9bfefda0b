#include "exchange/kml_rings.h"

#include "model/feature_access.h"

#include <algorithm>
#include <cmath>

namespace exchange {

namespace {

// Twice the signed area (shoelace), positive for a counter-clockwise ring with Y up.
double signedArea2(const model::ShpPart& p) {
    const std::size_t n = model::LiveVertexCount(p);
    double sum = 0;
    for (std::size_t k = 0; k + 1 < n; ++k)
        sum += p.Points[k].X * p.Points[k + 1].Y - p.Points[k + 1].X * p.Points[k].Y;
    if (n > 1) sum += p.Points[n - 1].X * p.Points[0].Y - p.Points[0].X * p.Points[n - 1].Y;
    return sum;
}

// Even-odd ray test of (x, y) against the ring.
bool inside(const model::ShpPart& ring, double x, double y) {
    const std::size_t n = model::LiveVertexCount(ring);
    bool in = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const model::ShpPoint& a = ring.Points[i];
        const model::ShpPoint& b = ring.Points[j];
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
    }
    return in;
}

// A point of the hole away from its vertices (the middle of its first edge of some length), which
// may touch the outer ring.
model::ShpPoint samplePoint(const model::ShpPart& hole) {
    const std::size_t n = model::LiveVertexCount(hole);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const model::ShpPoint& a = hole.Points[k];
        const model::ShpPoint& b = hole.Points[k + 1];
        if (a.X != b.X || a.Y != b.Y) return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    }
    return hole.Points[0];
}

} // namespace

std::vector<std::vector<std::size_t>> GroupPolygonRings(const model::ShpFeature& feature) {
    const std::size_t parts =
        std::min(static_cast<std::size_t>(std::max(feature.NumParts, 0L)), feature.Parts.size());
    std::vector<std::size_t> outers, holes;
    for (std::size_t k = 0; k < parts; ++k) {
        if (model::LiveVertexCount(feature.Parts[k]) == 0) continue;
        (signedArea2(feature.Parts[k]) < 0 ? outers : holes).push_back(k);
    }
    std::vector<std::vector<std::size_t>> polygons;
    if (outers.empty()) {
        for (std::size_t k : holes)
            polygons.push_back({k});
        return polygons;
    }
    for (std::size_t k : outers)
        polygons.push_back({k});
    std::vector<std::vector<std::size_t>> orphans;
    for (std::size_t h : holes) {
        const model::ShpPoint at = samplePoint(feature.Parts[h]);
        std::size_t best = polygons.size();
        double bestArea = 0;
        for (std::size_t i = 0; i < outers.size(); ++i) {
            const model::ShpPart& outer = feature.Parts[outers[i]];
            if (!inside(outer, at.X, at.Y)) continue;
            const double area = std::fabs(signedArea2(outer));
            if (best == polygons.size() || area < bestArea) {
                best = i;
                bestArea = area;
            }
        }
        if (best == polygons.size())
            orphans.push_back({h});
        else
            polygons[best].push_back(h);
    }
    polygons.insert(polygons.end(), orphans.begin(), orphans.end());
    return polygons;
}

} // namespace exchange
