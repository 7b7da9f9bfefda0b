#pragma once
// Read access to stored features for the spatial tests: a feature that an index names, its live
// parts and vertices, its shape-type family, and the filling of the snap records' feature fields.
#include "model/feature_access.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <cstddef>

namespace analysis::detail {

// The shape-type families that take part in spatial relations; None for deleted features, types
// outside 1..100 and types of no family (multipatch).
enum class Family { None, Point, Line, Polygon, MultiPoint };

inline Family familyOf(long type) {
    if (type < 1 || type > 100) return Family::None;
    if (model::IsPointShapeType(type)) return Family::Point;
    if (model::IsPolyLineShapeType(type) || type == model::ShapeTypeCode::RasterImage ||
        type == model::ShapeTypeCode::MaskLayer)
        return Family::Line;
    if (model::IsPolygonShapeType(type)) return Family::Polygon;
    if (model::IsMultiPointShapeType(type)) return Family::MultiPoint;
    return Family::None;
}

inline const model::ShpFeature* storedFeature(long layer, long feature) {
    return model::CountedFeature(layer, feature);
}

inline long partCount(const model::ShpFeature& f) {
    return std::max(0L, std::min<long>(f.NumParts, static_cast<long>(f.Parts.size())));
}

// The live vertices of part p (p within partCount).
struct PartPoints {
    const model::ShpPoint* points = nullptr;
    long count = 0;
    const model::ShpPoint& operator[](long i) const { return points[i]; }
};

inline PartPoints partPoints(const model::ShpFeature& f, long p) {
    const model::ShpPart& part = f.Parts[static_cast<std::size_t>(p)];
    return {part.Points.data(), static_cast<long>(model::LiveVertexCount(part))};
}

// The feature fields of SnapTarget for a hit at part and vertex of B.
inline void recordTarget(long layer, long feature, const model::ShpFeature& f, long part, long vertex) {
    view::PickHit& t = view::MapViewState.SnapTarget;
    t.Layer = static_cast<std::int32_t>(layer);
    t.ShapeType = static_cast<std::int32_t>(f.ShapeType);
    t.Feature = static_cast<std::int32_t>(feature);
    t.Part = static_cast<std::int32_t>(part);
    t.Vertex = static_cast<std::int32_t>(vertex);
}

} // namespace analysis::detail
