#include "editing/vertex_holders.h"

#include "model/feature_access.h"
#include "model/layer_table.h"

#include <algorithm>

namespace editing {

namespace {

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
                                        const std::set<std::pair<double, double>>& joined) {
    if (!model::IsLayerSlot(layer_)) return false;
    if (!grid_) grid_.emplace(layer_, model::LayerTable[layer_].Shape.FeatureCount);
    for (long r : grid_->query(v.X, v.Y, v.X, v.Y)) {
        if (std::find(except.begin(), except.end(), r) != except.end()) continue;
        const model::ShpFeature* f = model::CountedFeature(layer_, r);
        if (!f || f->ShapeType == 0 || v.X < f->Xmin || v.X > f->Xmax || v.Y < f->Ymin || v.Y > f->Ymax)
            continue;
        for (long p = 0; p < f->NumParts && static_cast<std::size_t>(p) < f->Parts.size(); ++p) {
            const model::ShpPart& part = f->Parts[static_cast<std::size_t>(p)];
            const std::size_t n = model::LiveVertexCount(part);
            for (std::size_t k = 0; k < n; ++k)
                if (part.Points[k].X == v.X && part.Points[k].Y == v.Y) return !allHeldBy(*f, joined);
        }
    }
    return false;
}

} // namespace editing
