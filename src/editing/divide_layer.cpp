#include "editing/divide_layer.h"

#include "analysis/feature_box_grid.h"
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
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace editing {

namespace {

// Kinds of a contact on a segment, as the crossing tests record them.
constexpr std::uint8_t KindInside = 1;    // between the segment's ends
constexpr std::uint8_t KindFirstEnd = 2;  // at its first vertex (or a vertex itself)
constexpr std::uint8_t KindSecondEnd = 4; // at its second vertex

// The caption txtFunc shows now; the end of a run appends the re-divide request to it.
std::string caption;

// The crossings of the ring and cutting part of the held one that a polygons run has met since the
// ring's last split, in the order met (the held one last), as copies of SnapSource (at the crossing's
// ring vertex) and SnapTarget. A forward scan inserts vertices only after them, so their vertex
// numbers stay right until the ring is split.
std::vector<std::array<view::PickHit, 2>> ringCrossings;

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

// Vertex `vertex` of the part a hit names (the divided or the cutting feature's), or with next the
// one after it (vertex 0 after a polygon ring's last one); nullptr when there is none.
const model::ShpPoint* partVertex(const view::PickHit& hit, long vertex, bool next) {
    model::ShpFeature* f = model::CountedFeature(hit.Layer, hit.Feature);
    const model::ShpPart* p = f ? model::CountedPart(*f, hit.Part) : nullptr;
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

// Makes the recorded crossing a vertex of the divided feature and gives its index (-1: no crossing
// to cut at). A crossing inside A's segment is inserted after the segment's first vertex and
// SnapSource then names it; one at either end of the segment, or within rounding of it, is that
// vertex. A contact at the second vertex is taken there rather than left to the next segment: the
// vertex may lie a rounding step past the line (the crossing point kept on the segment lands on
// it), where the next segment does not meet the line at all. SnapSource then stays on the segment,
// so the search goes on from there and never back.
long crossingAsVertex() {
    view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    if (source.Kind == KindInside) {
        if (atVertex(partVertex(source, source.Vertex, false), target.X, target.Y)) return source.Vertex;
        if (const model::ShpPoint* next = partVertex(source, source.Vertex, true);
            atVertex(next, target.X, target.Y))
            return next == partVertex(source, source.Vertex + 1, false) ? source.Vertex + 1 : 0;
        const VertexValues v = crossingValues(source, target.X, target.Y);
        source.Vertex += 1;
        model::InsertVertex(source.Layer, source.Feature, source.Part, source.Vertex, target.X, target.Y, v.M,
                            v.Z);
        return source.Vertex;
    }
    if (source.Kind == KindSecondEnd) {
        const model::ShpPoint* next = partVertex(source, source.Vertex, true);
        if (!next) return -1;
        return next == partVertex(source, source.Vertex + 1, false) ? source.Vertex + 1 : 0;
    }
    return source.Kind == KindFirstEnd ? source.Vertex : -1;
}

// The recorded crossing lies inside a segment of the divided ring that runs along the cutting
// segment, both its ends within rounding of the cutting line: a piece's own cut edge, whose ends were
// computed on that line. By exact signs it may cross the line anywhere along its length, but it
// divides nothing there.
bool crossesAlongItsOwnEdge() {
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    if (source.Kind != KindInside) return false;
    const model::ShpPoint* a = partVertex(source, source.Vertex, false);
    const model::ShpPoint* b = partVertex(source, source.Vertex, true);
    const model::ShpPoint* c = partVertex(target, target.Vertex, false);
    const model::ShpPoint* d = partVertex(target, target.Vertex, true);
    if (!a || !b || !c || !d) return false;
    const double length = std::hypot(d->X - c->X, d->Y - c->Y);
    if (!(length > 0)) return false;
    const double scale = std::max({1.0, std::fabs(a->X), std::fabs(a->Y), std::fabs(b->X), std::fabs(b->Y)});
    auto offLine = [&](const model::ShpPoint& p) {
        return std::fabs((d->X - c->X) * (p.Y - c->Y) - (d->Y - c->Y) * (p.X - c->X)) / length;
    };
    return offLine(*a) <= 1e-12 * scale && offLine(*b) <= 1e-12 * scale;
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
    // Only sources whose box lies near the target's own lines (within the tolerance) can be hit, so
    // each target asks the grid of source boxes along its lines instead of every source. A split only shrinks
    // the boxes of its pieces; a source that was hit is placed again as it stands, and appended records are
    // placed as they come, so the grid always holds every source box that can meet.
    long placed = featureCount(layer);
    analysis::FeatureBoxGrid grid(layer, placed);
    std::vector<long> candidates;
    long t = 1;
    for (; t <= targets; ++t) {
        const model::ShpFeature* cut = model::CountedFeature(toLayer, t);
        if (cut && model::IsFeatureSelected(toLayer, t)) {
            const long sources = featureCount(layer);
            candidates = grid.queryAlong(*cut, tolerance);
            bool yielded = false;
            for (long s : candidates) {
                if (s > sources) break;
                if (!analysis::CriteriaTakes(layer, s, criteria)) continue;
                if (!(skipSelf && layer == toLayer && s == t)) {
                    bool hit = search(layer, s, toLayer, t, true, tolerance, 0, 0, 0, 0);
                    const bool changed = hit;
                    while (hit) {
                        onHit();
                        hit = search(layer, s, toLayer, t, true, tolerance, source.Part, source.Vertex,
                                     target.Part, target.Vertex + 1);
                    }
                    if (changed) grid.add(s);
                    while (placed < featureCount(layer))
                        grid.add(++placed);
                }
                platform::DoEvents();
                yielded = true;
                if (model::CheckLayerStop(layer)) break;
            }
            if (!yielded) platform::DoEvents();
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
    const long vertex = crossingAsVertex();
    if (vertex < 0) return;
    const view::PickHit& source = view::MapViewState.SnapSource;
    const long before = featureCount(source.Layer);
    SplitPolylineAtVertex(source.Layer, source.Feature, source.Part, vertex, -1);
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
    if (crossesAlongItsOwnEdge()) return;
    const long vertex = crossingAsVertex();
    if (vertex < 0) return;
    // The crossing as held and paired: at its ring vertex.
    view::PickHit source = view::MapViewState.SnapSource;
    source.Vertex = static_cast<std::int32_t>(vertex);
    const view::PickHit& target = view::MapViewState.SnapTarget;
    view::PickHit& heldSource = view::MapViewState.DivideHits[0];
    view::PickHit& heldTarget = view::MapViewState.DivideHits[1];
    const bool sameRing = DivideCrossState == 1 && heldSource.Layer == source.Layer &&
                          heldSource.Feature == source.Feature && heldSource.Part == source.Part &&
                          heldTarget.Layer == target.Layer && heldTarget.Feature == target.Feature &&
                          heldTarget.Part == target.Part;
    if (!sameRing)
        ringCrossings.clear();
    else if (ringCrossings.empty()) // held before this run's list began
        ringCrossings.push_back({heldSource, heldTarget});
    const long before = featureCount(source.Layer);
    bool split = false;
    // The held crossing first, then the earlier ones of this ring, latest first: a crossing where
    // the line only touches the ring (a piece's cut vertex) may stand between two that pair.
    for (auto k = ringCrossings.rbegin(); sameRing && !split && k != ringCrossings.rend(); ++k) {
        const view::PickHit& from = (*k)[0];
        if (from.Vertex == source.Vertex) continue;
        SplitPolygonAlongLine(from.Layer, from.Feature, from.Part, from.Vertex, source.Vertex, -1,
                              (*k)[1].Layer, (*k)[1].Feature, (*k)[1].Part, (*k)[1].Vertex, target.Vertex,
                              buffer);
        split = featureCount(source.Layer) > before;
    }
    if (split) {
        DivideCrossState = 0;
        ringCrossings.clear();
    } else {
        // Nothing held yet, or no earlier crossing pairs with this one (another ring or cutting part,
        // another crossing between them along the cutting line, the line outside the ring between
        // them): this one is held, and a later crossing may pair with it.
        DivideCrossState = 1;
        heldSource = source;
        heldTarget = target;
        ringCrossings.push_back({source, target});
    }
    if (split) DividedPolygonCount += 1;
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
    ringCrossings.clear();
    runDivide(layer, toLayer, criteria, window, "Divide Polygons on", DividedPolygonCount,
              " Please Re-Divide again until \"0 Polygon(s) have been Divided\"", &intersects, 0.0, true,
              [&] { DividePolygonAtCrossing(buffer, window); });
}

} // namespace editing
