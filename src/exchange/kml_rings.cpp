#include "exchange/kml_rings.h"

#include "analysis/polygon_rings.h"
#include "model/feature_access.h"

namespace exchange {

std::vector<std::vector<std::size_t>> GroupPolygonRings(const model::ShpFeature& feature) {
    // The editing engines' grouping, with the parts that have no vertices left out.
    std::vector<std::vector<std::size_t>> polygons;
    for (const std::vector<long>& group : analysis::PolygonPartGroups(feature)) {
        std::vector<std::size_t> rings;
        for (long part : group)
            if (model::LiveVertexCount(feature.Parts[static_cast<std::size_t>(part)]) > 0)
                rings.push_back(static_cast<std::size_t>(part));
        if (!rings.empty()) polygons.push_back(rings);
    }
    return polygons;
}

} // namespace exchange
