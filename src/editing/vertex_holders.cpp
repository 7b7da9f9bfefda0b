/*
 * Answers whether a position is also a vertex of a feature outside a given set of records. A box
 * grid over the layer narrows the search to candidate records, and exact coordinate comparison in
 * their parts decides. The grid is built at the first question that needs it and kept for later
 * ones, while the features' vertices are read again each time.
 */
#include "editing/vertex_holders.h"

#include "model/feature_access.h"
#include "model/layer_table.h"

#include <algorithm>

namespace editing {

namespace {

// Stops at the first vertex missing from the set; a feature with no live vertices counts as wholly
// held.
bool allHeldBy(const model::ShpFeature& f, const std::set<std::pair<double, double>>& joined) {
    for (long p = 0; p < f.NumParts && static_cast<std::size_t>(p) < f.Parts.size(); ++p) {
        const model::ShpPart& part = f.Parts[static_cast<std::size_t>(p)];
        const std::size_t n = model::LiveVertexCount(part);
        for (std::size_t k = 0; k < n; ++k)
            if (!joined.count({part.Points[k].X, part.Points[k].Y})) return false;
    }
    return true;
}

} // namespace

bool OtherFeaturesVertices::heldByOther(const model::ShpPoint& v, const std::vector<long>& except,
                                        const std::function<const VertexSet&()>& joined) {
    if (!model::IsLayerSlot(layer_)) return false;
    // A layer of no other record (one feature combining its parts) is asked nothing.
    const long count = model::LayerTable[layer_].Shape.FeatureCount;
    if (count <= 1 && std::all_of(except.begin(), except.end(), [](long r) { return r == 1; })) return false;
    if (!grid_) grid_.emplace(layer_, count);
    // The query box has no width or height, just the point itself. Its records are only
    // candidates, so the feature's own extent and then its vertices are still tested.
    for (long r : grid_->query(v.X, v.Y, v.X, v.Y)) {
        if (std::find(except.begin(), except.end(), r) != except.end()) continue;
        const model::ShpFeature* f = model::CountedFeature(layer_, r);
        if (!f || f->ShapeType == 0 || v.X < f->Xmin || v.X > f->Xmax || v.Y < f->Ymin || v.Y > f->Ymax)
            continue;
        for (long p = 0; p < f->NumParts && static_cast<std::size_t>(p) < f->Parts.size(); ++p) {
            const model::ShpPart& part = f->Parts[static_cast<std::size_t>(p)];
            const std::size_t n = model::LiveVertexCount(part);
            for (std::size_t k = 0; k < n; ++k)
                if (part.Points[k].X == v.X && part.Points[k].Y == v.Y) return !allHeldBy(*f, joined());
        }
    }
    return false;
}

} // namespace editing
