/*
 * Replaces a record's geometry with computed rings in one pass: the old M and Z are secured first,
 * the parts are emptied, each ring is appended as a part of its own, and the box, label and layer
 * marks are renewed last. Two small helpers deal with whether rings repeat their first vertex at
 * the end.
 */
#include "editing/polygon_rewrite.h"

#include "editing/vertex_values.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/shape_store.h"
#include "view/layer_list.h"

#include <optional>

namespace editing {

void ReplaceFeaturePolygons(long layer, long record, const std::vector<analysis::PolygonRings>& polygons,
                            const model::ShpFeature* valuesFrom) {
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return;
    // The values come from a copy: the record's own parts are about to go.
    const bool values = model::HasMValues(f->ShapeType) || model::HasZValues(f->ShapeType);
    // The whole feature is copied only when its type carries M or Z and the caller gave no other
    // source; otherwise an empty feature stands here.
    const model::ShpFeature before = values && !valuesFrom ? *f : model::ShpFeature{};
    std::optional<FeatureValues> lookup;
    if (values) lookup.emplace(valuesFrom ? *valuesFrom : before);
    f->Parts.clear();
    f->NumParts = 0;
    f->NumPoints = 0;
    // Counts across polygons: an outer ring with one hole, then a second outer ring, become parts
    // 0, 1 and 2.
    long part = 0;
    for (const analysis::PolygonRings& polygon : polygons)
        for (const analysis::RingPoints& ring : polygon) {
            model::AddPart(layer, record);
            const model::ShpPoint* last = nullptr;
            for (const model::ShpPoint& p : ring) {
                // A ring stored never holds one vertex twice in a row (a face's node met twice).
                if (last && last->X == p.X && last->Y == p.Y) continue;
                // Points into the source ring, so appending to the record cannot invalidate it.
                last = &p;
                const VertexValues v = lookup ? lookup->At(p.X, p.Y) : VertexValues{};
                model::AppendVertex(layer, record, part, p.X, p.Y, v.M, v.Z);
            }
            ++part;
        }
    model::RecalcFeatureExtent(layer, record);
    if (model::ShpFeature* g = model::CountedFeature(layer, record)) g->LabelValid = false;
    model::LayerTable[layer].Shape.ShapesModified = true;
    view::MarkLayerModified(layer);
}

// The first part with at least two live vertices decides for the whole feature; with no such part
// the answer is false.
bool RingsStoredOpen(const model::ShpFeature& f) {
    for (const model::ShpPart& p : f.Parts) {
        const std::size_t n = model::LiveVertexCount(p);
        if (n > 1) return !(p.Points[0] == p.Points[n - 1]);
    }
    return false;
}

// A B C A becomes A B C, while a ring of one vertex is kept as it is.
void OpenRings(std::vector<analysis::PolygonRings>& polygons) {
    for (analysis::PolygonRings& polygon : polygons)
        for (analysis::RingPoints& ring : polygon)
            if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
}

} // namespace editing
