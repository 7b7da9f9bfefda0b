#pragma once
// The vertices that the other features of a layer hold. Where a join removes a border, the vertex at
// the border's end may go only when it is a node a cut made: one that a third polygon's border also
// meets is a vertex of the data, and without it the joined outline would cut across that neighbour.
#include "analysis/feature_box_grid.h"
#include "model/shape_types.h"

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace editing {

class OtherFeaturesVertices {
public:
    explicit OtherFeaturesVertices(long layer) : layer_(layer) {}

    // True when a live feature of the layer other than the records in except holds a vertex at v.
    // A feature all of whose vertices the joined polygons hold (joined: a copy of one of the pieces
    // left in the layer) is no third polygon. The layer's boxes are placed on the first question only.
    // joined is asked only when such a feature is met.
    using VertexSet = std::set<std::pair<double, double>>;
    bool heldByOther(const model::ShpPoint& v, const std::vector<long>& except,
                     const std::function<const VertexSet&()>& joined);

private:
    long layer_;
    std::optional<analysis::FeatureBoxGrid> grid_;
};

} // namespace editing
