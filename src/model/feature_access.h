#pragma once
// Checked access to the features and parts of a layer's shape store, for the edit, part and measure
// operations: each answers nullptr where an index names nothing, so that an index from a command
// line or an undo step can never reach outside the arrays.
#include "model/layer_table.h"
#include "model/shape_types.h"

#include <algorithm>
#include <cstddef>

namespace model {

// The feature when layer names a slot and feature is 0..FeatureCount and allocated.
inline ShpFeature* CountedFeature(long layer, long feature) {
    if (!IsLayerSlot(layer) || feature < 0) return nullptr;
    LayerShpState& s = LayerTable[layer].Shape;
    if (feature > s.FeatureCount || static_cast<std::size_t>(feature) >= s.Features.size()) return nullptr;
    return &s.Features[static_cast<std::size_t>(feature)];
}

// The part when it is below the feature's NumParts and allocated.
inline ShpPart* CountedPart(ShpFeature& f, long part) {
    if (part < 0 || part >= f.NumParts || static_cast<std::size_t>(part) >= f.Parts.size()) return nullptr;
    return &f.Parts[static_cast<std::size_t>(part)];
}

// Live vertices of a part: its first NumPoints, as far as the array holds them.
inline std::size_t LiveVertexCount(const ShpPart& p) {
    if (p.NumPoints <= 0) return 0;
    return std::min(static_cast<std::size_t>(p.NumPoints), p.Points.size());
}

// Line, polygon and their Z and M forms: the types that own several parts.
inline bool IsLineOrPolygonType(long t) {
    return IsPolyLineShapeType(t) || IsPolygonShapeType(t);
}

} // namespace model
