/*
 * Compares the first and last live vertex of each part exactly, with no tolerance, and has
 * AppendVertex close the parts where they differ.
 */
#include "editing/close_edges.h"

#include "model/feature_access.h"
#include "model/shape_store.h"

namespace editing {

void CloseFeatureEdges(long layer, long feature, bool& changed) {
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return;
    for (long p = 0; p < f->NumParts; ++p) {
        model::ShpPart* part = model::CountedPart(*f, p);
        if (!part) continue;
        const std::size_t n = model::LiveVertexCount(*part);
        if (n == 0) continue;
        // With a single live vertex, first and last are the same point, so the part counts as
        // closed.
        const model::ShpPoint first = part->Points[0], last = part->Points[n - 1];
        if (first.X == last.X && first.Y == last.Y) continue;
        // A part without Z or M values passes 0 for them.
        const double z = part->Z.empty() ? 0.0 : part->Z[0];
        const double m = part->M.empty() ? 0.0 : part->M[0];
        model::AppendVertex(layer, feature, p, first.X, first.Y, m, z);
        changed = true;
        // AppendVertex may have grown the arrays: refresh the pointer before the next part.
        f = model::CountedFeature(layer, feature);
        if (!f) return;
    }
}

} // namespace editing
