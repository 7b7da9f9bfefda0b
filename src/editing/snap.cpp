#include "editing/snap.h"

#include "analysis/selection_choices.h"
#include "analysis/spatial_vertex_search.h"
#include "editing/move_engine.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "model/shape_types.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace editing {

namespace {

constexpr const char* SnapFunction = "Snap Vertexes to";

// Where each vertex moved in the current run stood before its first move: a vertex snapped again onto
// a later target is still held within the tolerance of where it began.
struct VertexKey {
    long layer, record, part, vertex;
    auto operator<=>(const VertexKey&) const = default;
};
std::map<VertexKey, model::ShpPoint> runOrigins;

std::string snappedCaption(long layer) {
    return std::to_string(SnappedVertexCount) + " Vertexes have been Snaped Successfully in Layer " +
           model::LayerTable[layer].Name;
}

// The search of the relation from the given starts: target vertices (2) or segments (1, 3).
bool search(int relation, long layer, long s, long toLayer, long t, double tolerance, long partA,
            long vertexA, long partB, long vertexB) {
    if (relation == 2)
        return analysis::FindVertexNearVertex(layer, s, toLayer, t, true, tolerance, partA, vertexA, partB,
                                              vertexB);
    return analysis::FindVertexNearLine(layer, s, toLayer, t, true, tolerance, partA, vertexA, partB,
                                        vertexB);
}

// The hit's vertex is a first or last vertex of its part (read from the store now).
bool isPartEnd(const view::PickHit& source) {
    model::ShpFeature* f = model::CountedFeature(source.Layer, source.Feature);
    if (!f) return false;
    model::ShpPart* p = model::CountedPart(*f, source.Part);
    if (!p) return false;
    return source.Vertex == 0 || source.Vertex == static_cast<long>(model::LiveVertexCount(*p)) - 1;
}

// Every accepted contact of source feature s with target feature t.
void snapFeature(long layer, long s, long toLayer, long t, int vertexChoice, int relation, double tolerance,
                 model::ProgressPanel* window) {
    // A feature is never snapped onto itself: its vertices would fold onto its own edges.
    if (layer == toLayer && s == t) return;
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    bool hit = search(relation, layer, s, toLayer, t, tolerance, 0, 0, 0, 0);
    while (hit) {
        const bool skip = (relation == 3 && target.Kind != 1) || (vertexChoice == 1 && !isPartEnd(source));
        if (!skip) SnapVertexToTarget(tolerance, window);
        hit = search(relation, layer, s, toLayer, t, tolerance, source.Part, source.Vertex, target.Part,
                     target.Vertex + 1);
    }
}

// Where vertex k of the source part stood when the run began.
model::ShpPoint runOrigin(const view::PickHit& source, const model::ShpPart& part, long k) {
    const auto known = runOrigins.find({source.Layer, source.Feature, source.Part, k});
    return known == runOrigins.end() ? part.Points[static_cast<std::size_t>(k)] : known->second;
}

// The source part already holds (x, y) next to its vertex k: at the vertex before or after it along
// a line, or around a ring (a ring closed when the run began counts its repeated first vertex once,
// also after one of the two has moved). Moving the vertex there would leave a segment of no length,
// and a part snapped that way vertex by vertex would collapse.
bool neighbourHolds(long shapeType, const view::PickHit& source, const model::ShpPart& part, long k, double x,
                    double y) {
    const long n = static_cast<long>(model::LiveVertexCount(part));
    const auto holds = [&](long i) {
        const model::ShpPoint& v = part.Points[static_cast<std::size_t>(i)];
        return v.X == x && v.Y == y;
    };
    if (model::IsPolyLineShapeType(shapeType)) return (k > 0 && holds(k - 1)) || (k + 1 < n && holds(k + 1));
    if (!model::IsPolygonShapeType(shapeType)) return false;
    const bool closed = n > 1 && runOrigin(source, part, 0) == runOrigin(source, part, n - 1);
    const long ring = closed ? n - 1 : n;
    if (ring < 2) return false;
    const long i = closed && k == n - 1 ? 0 : k;
    return holds((i + ring - 1) % ring) || holds((i + 1) % ring);
}

} // namespace

void SnapVertexToTarget(double tolerance, model::ProgressPanel* window) {
    const view::PickHit source = view::MapViewState.SnapSource;
    const view::PickHit target = view::MapViewState.SnapTarget;
    model::ShpFeature* f = model::CountedFeature(source.Layer, source.Feature);
    if (!f) return;
    model::ShpPart* p = model::CountedPart(*f, source.Part);
    if (!p || source.Vertex < 0 || source.Vertex >= static_cast<long>(model::LiveVertexCount(*p))) return;
    const model::ShpPoint v = p->Points[static_cast<std::size_t>(source.Vertex)];
    // Already in place: neither counted nor marked, so a later contact may still move it.
    if (v.X == target.X && v.Y == target.Y) return;
    // The tolerance is a square about the vertex, its border included.
    if (std::fabs(v.X - target.X) > tolerance || std::fabs(v.Y - target.Y) > tolerance) return;
    // Nor may the snap point lie farther than the tolerance from where the vertex began the run.
    const VertexKey key{source.Layer, source.Feature, source.Part, source.Vertex};
    const auto known = runOrigins.find(key);
    const model::ShpPoint origin = known == runOrigins.end() ? v : known->second;
    if (std::hypot(origin.X - target.X, origin.Y - target.Y) > tolerance) return;
    if (model::IsFeatureMarked(source.Layer, source.Feature)) return;
    if (neighbourHolds(f->ShapeType, source, *p, source.Vertex, target.X, target.Y)) return;
    runOrigins.emplace(key, origin);
    if (source.Layer != target.Layer) model::MarkFeature(source.Layer, source.Feature);
    MoveVertexTo(source.Layer, source.Feature, source.Part, source.Vertex, target.X, target.Y, 3, 0, 0);
    // The count is of vertices away from where they began: a vertex snapped again onto a later
    // target is still one vertex, and one snapped back onto its own place is none.
    const bool wasAway = !(v == origin), isAway = !(target.X == origin.X && target.Y == origin.Y);
    if (wasAway == isAway) return;
    SnappedVertexCount += isAway ? 1 : -1;
    if (window) window->setStatusText(snappedCaption(source.Layer));
}

void SnapLayerVertexes(long layer, long toLayer, int criteria, int vertexChoice, int relation,
                       model::ProgressPanel* window, double tolerance) {
    if (!model::IsLayerSlot(layer) || !model::IsLayerSlot(toLayer)) return;
    SnappedVertexCount = 0;
    runOrigins.clear();
    model::LayerBusyGuard snappedBusy(layer, SnapFunction);
    model::LayerBusyGuard targetBusy(toLayer, SnapFunction);
    model::ClearMarksLyr(layer);
    const long targets = model::LayerTable[toLayer].Shape.FeatureCount;
    if (window) {
        window->setProgressRange(0, static_cast<int>(targets + 1));
        window->setProgressValue(0);
        window->setStatusText(snappedCaption(layer));
        window->setProgressVisible(true);
    }
    std::vector<long> moved;
    long t = 1;
    for (; t <= targets; ++t) {
        if (model::IsFeatureSelected(toLayer, t)) {
            // A layer removed meanwhile has no features left to read.
            const long sources = model::IsLayerSlot(layer) ? model::LayerTable[layer].Shape.FeatureCount : 0;
            for (long s = 1; s <= sources; ++s) {
                if (!analysis::CriteriaTakes(layer, s, criteria)) continue;
                const long snappedBefore = SnappedVertexCount;
                snapFeature(layer, s, toLayer, t, vertexChoice, relation, tolerance, window);
                if (SnappedVertexCount != snappedBefore) moved.push_back(s);
                platform::DoEvents();
                if (model::CheckLayerStop(layer)) break;
            }
        }
        if (model::IsLayerStopRequested(toLayer)) break;
        if (window) window->setProgressValue(static_cast<int>(t));
    }
    if (window) window->setProgressValue(static_cast<int>(t));
    runOrigins.clear();
    if (!model::IsLayerSlot(layer)) return;
    model::ClearMarksLyr(layer);
    if (SnappedVertexCount > 0) model::RecalcLayerExtent(layer);
    model::FeaturesRewrittenOutsideHistory(layer, moved);
    if (window) window->setProgressVisible(false);
    snappedBusy.release();
    targetBusy.release();
    if (!model::IsLayerStopRequested(layer)) view::RedrawToWindow();
}

} // namespace editing
