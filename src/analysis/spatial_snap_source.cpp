/*
 * Copies one stored vertex into the shared snap source record, checking feature, part and vertex
 * in that order because each lookup relies on the one before.
 */
#include "analysis/spatial_snap_source.h"

#include "analysis/spatial_store_access.h"

namespace analysis {

using detail::partCount;
using detail::partPoints;
using detail::PartPoints;

void SetSnapSource(long layer, long feature, long part, long vertex) {
    const model::ShpFeature* f = detail::storedFeature(layer, feature);
    if (!f || part < 0 || part >= partCount(*f)) return;
    const PartPoints pts = partPoints(*f, part);
    if (vertex < 0 || vertex >= pts.count) return;
    // Nothing is written until every check has passed, so a bad index leaves the previous record
    // whole.
    view::PickHit& s = view::MapViewState.SnapSource;
    s.Layer = static_cast<std::int32_t>(layer);
    s.ShapeType = static_cast<std::int32_t>(f->ShapeType);
    s.Feature = static_cast<std::int32_t>(feature);
    s.Part = static_cast<std::int32_t>(part);
    s.Vertex = static_cast<std::int32_t>(vertex);
    s.X = pts[vertex].X;
    s.Y = pts[vertex].Y;
}

} // namespace analysis
