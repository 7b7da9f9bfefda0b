#include "editing/divide_layer.h"

#include "analysis/polygon_rings.h"
#include "analysis/selection_choices.h"
#include "analysis/spatial_relations.h"
#include "analysis/spatial_vertex_search.h"
#include "editing/feature_split.h"
#include "editing/vertex_values.h"
#include "model/busy_stop.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace editing {

namespace {

// Kinds of a contact on a segment, as the crossing tests record them.
constexpr std::uint8_t KindInside = 1;   // between the segment's ends
constexpr std::uint8_t KindFirstEnd = 2; // at its first vertex (or a vertex itself)

// The caption txtFunc shows now; the end of a run appends the re-divide request to it.
std::string caption;

void showCaption(model::ProgressPanel* window, const std::string& text) {
    caption = text;
    if (window) window->setStatusText(text);
}

long featureCount(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Shape.FeatureCount : 0;
}

std::string layerName(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
}

// Vertex `vertex` of the divided feature's part, or with next the one after it (vertex 0 after a
// polygon ring's last one); nullptr when there is none.
const model::ShpPoint* sourceVertex(const view::PickHit& source, long vertex, bool next) {
    model::ShpFeature* f = model::CountedFeature(source.Layer, source.Feature);
    const model::ShpPart* p = f ? model::CountedPart(*f, source.Part) : nullptr;
    if (!p) return nullptr;
    const long n = static_cast<long>(model::LiveVertexCount(*p));
    if (vertex < 0 || vertex >= n) return nullptr;
    if (next) {
        if (vertex + 1 < n)
            vertex += 1;
        else if (model::IsPolygonShapeType(f->ShapeType))
            vertex = 0;
        else
            return nullptr;
    }
    return &p->Points[static_cast<std::size_t>(vertex)];
}

// A crossing point computed at tolerance 0 that differs from a vertex only by rounding. A cut made
// at such a point leaves a piece of no length (a crossing found again beside the vertex a previous
// cut inserted), so it counts as the vertex itself.
bool atVertex(const model::ShpPoint* v, double x, double y) {
    if (!v) return false;
    const double scale = std::max({1.0, std::fabs(x), std::fabs(y)});
    return std::fabs(v->X - x) <= 1e-12 * scale && std::fabs(v->Y - y) <= 1e-12 * scale;
}

// M and Z at a crossing inside the segment that starts at the source vertex, from its two ends.
VertexValues crossingValues(const view::PickHit& source, double x, double y) {
    model::ShpFeature* f = model::CountedFeature(source.Layer, source.Feature);
    const model::ShpPart* p = f ? model::CountedPart(*f, source.Part) : nullptr;
    if (!p) return {};
    const long n = static_cast<long>(model::LiveVertexCount(*p));
    return ValuesOnSegment(*p, source.Vertex, source.Vertex + 1 < n ? source.Vertex + 1 : 0, x, y);
}

// Makes the recorded crossing a vertex of the divided feature: a crossing inside A's segment is
// inserted after the segment's first vertex and SnapSource then names it. False for a crossing at
// the segment's second vertex, which the next segment meets again as its first.
bool crossingAsVertex() {
    view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    if (source.Kind == KindInside) {
        if (atVertex(sourceVertex(source, source.Vertex, false), target.X, target.Y)) return true;
        if (atVertex(sourceVertex(source, source.Vertex, true), target.X, target.Y)) return false;
        const VertexValues v = crossingValues(source, target.X, target.Y);
        source.Vertex += 1;
        model::InsertVertex(source.Layer, source.Feature, source.Part, source.Vertex, target.X, target.Y, v.M,
                            v.Z);
        return true;
    }
    return source.Kind == KindFirstEnd;
}

// A resumable search of feature A against feature B from the given starts (FeatureIntersects,
// FindVertexNearVertex).
using Search = bool (*)(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                        long startPartA, long startVertexA, long startPartB, long startVertexB);

bool intersects(long layerA, long featureA, long layerB, long featureB, bool record, double tol, long pa,
                long va, long pb, long vb) {
    return analysis::FeatureIntersects(layerA, featureA, layerB, featureB, record, tol, pa, va, pb, vb);
}

// The run both engines share: both layers busy under functionName; every selected target t of
// toLayer against every source s of layer that criteria takes (the source count read when t's pass
// begins, so records appended by splits wait for the next target); each hit handed to onHit and the
// search resumed after it; a yield and a stop poll after each source, a stop poll on toLayer after
// each target. count is the run's split counter; the end appends the re-divide request when it is
// above 0 and redraws unless a stop was asked for on layer.
template <class OnHit>
void runDivide(long layer, long toLayer, int criteria, model::ProgressPanel* window, const char* functionName,
               const long& count, const char* rerunText, Search search, double tolerance, bool skipSelf,
               OnHit onHit) {
    if (!model::IsLayerSlot(layer) || !model::IsLayerSlot(toLayer)) return;
    model::LayerBusyGuard busyLayer(layer, functionName);
    model::LayerBusyGuard busyToLayer(toLayer, functionName);
    const long targets = featureCount(toLayer);
    if (window) {
        window->setProgressRange(0, static_cast<int>(targets + 1));
        window->setProgressValue(0);
        showCaption(window, std::to_string(count) + " Vertexes have been Divided Successfully in Layer " +
                                layerName(layer));
        window->setProgressVisible(true);
    }
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    long t = 1;
    for (; t <= targets; ++t) {
        if (model::IsFeatureSelected(toLayer, t)) {
            const long sources = featureCount(layer);
            for (long s = 1; s <= sources; ++s) {
                if (!analysis::CriteriaTakes(layer, s, criteria)) continue;
                if (!(skipSelf && layer == toLayer && s == t)) {
                    bool hit = search(layer, s, toLayer, t, true, tolerance, 0, 0, 0, 0);
                    while (hit) {
                        onHit();
                        hit = search(layer, s, toLayer, t, true, tolerance, source.Part, source.Vertex,
                                     target.Part, target.Vertex + 1);
                    }
                }
                platform::DoEvents();
                if (model::CheckLayerStop(layer)) break;
            }
        }
        if (model::IsLayerStopRequested(toLayer)) break;
        if (window) window->setProgressValue(static_cast<int>(t));
    }
    if (window) {
        window->setProgressValue(static_cast<int>(t));
        if (count > 0) showCaption(window, caption + "\r\n" + rerunText);
        window->setProgressVisible(false);
    }
    busyLayer.release();
    busyToLayer.release();
    if (!model::IsLayerStopRequested(layer)) view::RedrawToWindow();
}

} // namespace

void DividePolylineAtCrossing(model::ProgressPanel* window) {
    if (!crossingAsVertex()) return;
    const view::PickHit& source = view::MapViewState.SnapSource;
    const long before = featureCount(source.Layer);
    SplitPolylineAtVertex(source.Layer, source.Feature, source.Part, source.Vertex, -1);
    if (featureCount(source.Layer) > before) DividedLineCount += 1;
    showCaption(window, std::to_string(DividedLineCount) +
                            " PolyLine(s) have been Divided Successfully in Layer " +
                            layerName(source.Layer));
}

void DividePolygonAtCrossing(double buffer, model::ProgressPanel* window) {
    // A hole is cut together with the outer ring that holds it, never on its own.
    {
        const view::PickHit& hit = view::MapViewState.SnapSource;
        const model::ShpFeature* f = model::CountedFeature(hit.Layer, hit.Feature);
        if (f && analysis::IsHolePart(*f, hit.Part)) return;
    }
    if (!crossingAsVertex()) return;
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    view::PickHit& heldSource = view::MapViewState.DivideHits[0];
    view::PickHit& heldTarget = view::MapViewState.DivideHits[1];
    const long before = featureCount(source.Layer);
    if (DivideCrossState == 0) {
        DivideCrossState = 1;
        heldSource = source;
        heldTarget = target;
    } else if (heldSource.Layer == source.Layer && heldSource.Feature == source.Feature &&
               heldSource.Part == source.Part && heldSource.Vertex != source.Vertex &&
               heldTarget.Layer == target.Layer && heldTarget.Feature == target.Feature &&
               heldTarget.Part == target.Part) {
        DivideCrossState = 0;
        SplitPolygonAlongLine(heldSource.Layer, heldSource.Feature, heldSource.Part, heldSource.Vertex,
                              source.Vertex, -1, heldTarget.Layer, heldTarget.Feature, heldTarget.Part,
                              heldTarget.Vertex, target.Vertex, buffer);
    } else {
        // The held crossing cannot pair with this one (another ring or cutting part): this one is
        // held instead.
        heldSource = source;
        heldTarget = target;
    }
    if (featureCount(source.Layer) > before) DividedPolygonCount += 1;
    showCaption(window, std::to_string(DividedPolygonCount) +
                            " Polygon(s) have been Divided Successfully in Layer " + layerName(source.Layer));
}

void DivideLinesOnLayer(long layer, long toLayer, int criteria, int relation, model::ProgressPanel* window,
                        double tolerance) {
    DividedLineCount = 0;
    const Search search = relation == RelationVertexes ? &analysis::FindVertexNearVertex : &intersects;
    runDivide(layer, toLayer, criteria, window, "Divide Lines on", DividedLineCount,
              " Please Re-Divide again until \"0 Vertexe(s) have been Divided\"", search, tolerance, false,
              [&] {
                  // Contacts at the cutting feature's own vertices do not cut for "Lines".
                  if (relation == RelationLines && view::MapViewState.SnapTarget.Kind != KindInside) return;
                  DividePolylineAtCrossing(window);
              });
}

void DividePolygonsOnLayer(long layer, long toLayer, int criteria, model::ProgressPanel* window,
                           double buffer) {
    DividedPolygonCount = 0;
    DivideCrossState = 0;
    runDivide(layer, toLayer, criteria, window, "Divide Polygons on", DividedPolygonCount,
              " Please Re-Divide again until \"0 Polygon(s) have been Divided\"", &intersects, 0.0, true,
              [&] { DividePolygonAtCrossing(buffer, window); });
}

} // namespace editing
