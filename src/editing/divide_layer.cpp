#include "editing/divide_layer.h"

#include "analysis/feature_box_grid.h"
#include "analysis/selection_choices.h"
#include "analysis/spatial_primitives.h"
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
#include <vector>

namespace editing {

namespace {

// Kinds of a contact on a segment, as the crossing tests record them.
constexpr std::uint8_t KindInside = 1;    // between the segment's ends
constexpr std::uint8_t KindFirstEnd = 2;  // at its first vertex (or a vertex itself)
constexpr std::uint8_t KindSecondEnd = 4; // at its second vertex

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

// Where the recorded crossing cuts the divided feature: at an existing vertex, or at a point inside
// the segment that starts at SnapSource's vertex, to be inserted after it. A crossing inside A's
// segment within rounding of either end is that vertex. A contact at the second vertex is taken
// there rather than left to the next segment: the vertex may lie a rounding step past the line (the
// crossing point kept on the segment lands on it), where the next segment does not meet the line at
// all. SnapSource then stays on the segment, so the search goes on from there and never back.
struct CutPlace {
    long vertex = -1;    // the vertex cut at (after the insertion, when insert)
    bool insert = false; // the crossing point becomes a new vertex at index vertex
    model::ShpPoint point{};
};

CutPlace crossingPlace() {
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    CutPlace c;
    auto atIndex = [&](const model::ShpPoint* v) {
        c.point = *v;
        c.vertex = v == partVertex(source, source.Vertex + 1, false) ? source.Vertex + 1 : 0;
    };
    if (source.Kind == KindInside) {
        if (const model::ShpPoint* v = partVertex(source, source.Vertex, false);
            atVertex(v, target.X, target.Y)) {
            c.vertex = source.Vertex;
            c.point = *v;
        } else if (const model::ShpPoint* next = partVertex(source, source.Vertex, true);
                   atVertex(next, target.X, target.Y)) {
            atIndex(next);
        } else {
            c.vertex = source.Vertex + 1;
            c.insert = true;
            c.point = {target.X, target.Y};
        }
    } else if (source.Kind == KindSecondEnd) {
        if (const model::ShpPoint* next = partVertex(source, source.Vertex, true)) atIndex(next);
    } else if (source.Kind == KindFirstEnd) {
        if (const model::ShpPoint* v = partVertex(source, source.Vertex, false)) {
            c.vertex = source.Vertex;
            c.point = *v;
        }
    }
    return c;
}

// Makes the place a vertex of the divided feature (SnapSource then names an inserted one).
long placeAsVertex(const CutPlace& c) {
    view::PickHit& source = view::MapViewState.SnapSource;
    if (!c.insert) return c.vertex;
    const VertexValues v = crossingValues(source, c.point.X, c.point.Y);
    source.Vertex += 1;
    model::InsertVertex(source.Layer, source.Feature, source.Part, source.Vertex, c.point.X, c.point.Y, v.M,
                        v.Z);
    return source.Vertex;
}

double distance(const model::ShpPoint& a, const model::ShpPoint& b) {
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// Calls visit(c, d) for each segment of the feature (a polygon's closing edge too) until it answers
// true; whether one did.
template <class Visit> bool anySegment(long layer, long feature, Visit visit) {
    const model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return false;
    const bool ring = model::IsPolygonShapeType(f->ShapeType);
    for (const model::ShpPart& part : f->Parts) {
        const std::size_t n = model::LiveVertexCount(part);
        for (std::size_t k = 0; k + 1 < n || (ring && n > 2 && k + 1 == n); ++k)
            if (visit(part.Points[k], part.Points[k + 1 < n ? k + 1 : 0])) return true;
    }
    return false;
}

// From the cut point toward `toward` (a neighbouring vertex of the polyline) the polyline runs along
// a segment of the cutting feature: both within rounding of that segment's line, and the segment going
// on from the point in that direction.
bool runsAlongCut(const model::ShpPoint& at, const model::ShpPoint& toward, const view::PickHit& target,
                  double rounding) {
    return anySegment(target.Layer, target.Feature, [&](const model::ShpPoint& c, const model::ShpPoint& d) {
        const double length = distance(c, d);
        if (!(length > 0)) return false;
        auto offLine = [&](const model::ShpPoint& p) {
            return std::fabs((d.X - c.X) * (p.Y - c.Y) - (d.Y - c.Y) * (p.X - c.X)) / length;
        };
        if (offLine(at) > rounding || offLine(toward) > rounding) return false;
        auto along = [&](const model::ShpPoint& p) {
            return ((p.X - c.X) * (d.X - c.X) + (p.Y - c.Y) * (d.Y - c.Y)) / (length * length);
        };
        const double ta = along(at), tb = along(toward), slack = rounding / length;
        if (ta < -slack || ta > 1 + slack || tb == ta) return false;
        return tb > ta ? ta < 1 - slack : ta > slack;
    });
}

// The point lies on a segment of the feature, within rounding.
bool onFeature(const model::ShpPoint& p, long layer, long feature, double rounding) {
    return anySegment(layer, feature, [&](const model::ShpPoint& c, const model::ShpPoint& d) {
        return analysis::PointNearSegment(p.X, p.Y, c.X, c.Y, d.X, d.Y, rounding);
    });
}

// The point lies on a selected feature of the cutting layer other than the one cutting now: a
// part's end that an earlier cut made there.
bool onAnotherCuttingFeature(const model::ShpPoint& p, const view::PickHit& target, double rounding) {
    const long count = featureCount(target.Layer);
    for (long t = 1; t <= count; ++t) {
        if (t == target.Feature || !model::IsFeatureSelected(target.Layer, t)) continue;
        const model::ShpFeature* f = model::CountedFeature(target.Layer, t);
        if (!f || p.X < f->Xmin - rounding || p.X > f->Xmax + rounding || p.Y < f->Ymin - rounding ||
            p.Y > f->Ymax + rounding)
            continue;
        if (onFeature(p, target.Layer, t, rounding)) return true;
    }
    return false;
}

// A cut the polyline should take. A cut that would leave a piece shorter than a millionth of the part
// is taken only between two cutting lines, where another line's cut made the part's end micrometres
// away (as it would be in any run after, whichever line came first). Any other such piece is refused:
// a line crossing beside the polyline's own end, or a cutting line nearly parallel to a segment that
// meets it again beside the vertex its own cut inserted. Where the polyline runs along the cutting
// feature it is cut only at the two ends of that stretch, never inside it.
bool cutWanted(const CutPlace& c) {
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    model::ShpFeature* f = model::CountedFeature(source.Layer, source.Feature);
    const model::ShpPart* p = f ? model::CountedPart(*f, source.Part) : nullptr;
    if (!p) return false;
    const long n = static_cast<long>(model::LiveVertexCount(*p));
    // The vertices on either side of the cut point.
    const long before = c.vertex - 1, after = c.insert ? c.vertex : c.vertex + 1;
    if (before < 0 || after >= n) return false;
    const auto& v = p->Points;
    auto at = [&](long k) -> const model::ShpPoint& { return v[static_cast<std::size_t>(k)]; };
    double head = distance(at(before), c.point), tail = 0, scale = 1;
    for (long k = 0; k < n; ++k) {
        scale = std::max({scale, std::fabs(at(k).X), std::fabs(at(k).Y)});
        if (k == 0) continue;
        const double d = distance(at(k - 1), at(k));
        if (k <= before) head += d;
        if (k > after) tail += d;
    }
    tail += distance(c.point, at(after));
    if (!(head > 0 && tail > 0)) return false;
    const double least = 1e-6 * (head + tail), rounding = 1e-13 * scale;
    // A short side, from the part's end (end) up to the cut: kept only when no vertex of it lies on
    // this cutting feature and its end lies on another.
    auto shortSideKept = [&](long from, long to, long end) {
        for (long k = from; k <= to; ++k)
            if (onFeature(at(k), target.Layer, target.Feature, rounding)) return false;
        return onAnotherCuttingFeature(at(end), target, rounding);
    };
    if (head < least && !shortSideKept(0, before, 0)) return false;
    if (tail < least && !shortSideKept(after, n - 1, n - 1)) return false;
    return !(runsAlongCut(c.point, at(before), target, rounding) &&
             runsAlongCut(c.point, at(after), target, rounding));
}

// A feature's box (empty for none).
struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool within(const Box& o) const {
        return xmin >= o.xmin && ymin >= o.ymin && xmax <= o.xmax && ymax <= o.ymax;
    }
};

Box boxOf(long layer, long record) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    return f ? Box{f->Xmin, f->Ymin, f->Xmax, f->Ymax} : Box{};
}

// A resumable search of feature A against feature B from the given starts (FeatureIntersects,
// FindVertexNearVertex).
using Search = bool (*)(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                        long startPartA, long startVertexA, long startPartB, long startVertexB);

bool intersects(long layerA, long featureA, long layerB, long featureB, bool record, double tol, long pa,
                long va, long pb, long vb) {
    return analysis::FeatureIntersects(layerA, featureA, layerB, featureB, record, tol, pa, va, pb, vb);
}

// A candidate's record, its part and its vertices each lie somewhere in a large layer, and each is
// found only through the one before: they are fetched a few candidates ahead, in steps, so that the
// waits for memory overlap instead of adding up.
void fetchAhead(long layer, const std::vector<long>& candidates, std::size_t k) {
    const auto& features = model::LayerTable[layer].Shape.Features;
    auto feature = [&](std::size_t ahead) -> const model::ShpFeature* {
        if (k + ahead >= candidates.size()) return nullptr;
        const auto j = static_cast<std::size_t>(candidates[k + ahead]);
        return j < features.size() ? &features[j] : nullptr;
    };
    if (const model::ShpFeature* f = feature(12)) {
        __builtin_prefetch(f);
        __builtin_prefetch(&f->Parts);
    }
    if (const model::ShpFeature* f = feature(6); f && !f->Parts.empty()) __builtin_prefetch(f->Parts.data());
    if (const model::ShpFeature* f = feature(3); f && !f->Parts.empty() && f->Parts[0].Points.size() > 0)
        __builtin_prefetch(f->Parts[0].Points.data());
}

// The run both engines share: both layers busy under functionName; every selected target t of
// toLayer against every source s of layer that criteria takes (the source count read when t's pass
// begins, so records appended by splits wait for the next target); each hit handed to onHit and the
// search resumed after it, unless onHit answers that the source is done with this target; a yield and a stop
// poll after each source, a stop poll on toLayer after each target. count is the run's split counter; the end
// appends the re-divide request when it is above 0 and redraws unless a stop was asked for on layer.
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
    // the boxes of its pieces, which their old placement still covers; a source whose box grew all the same
    // is placed again as it stands, and appended records are placed as they come, so the grid always holds
    // every source box that can meet.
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
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                const long s = candidates[k];
                if (s > sources) break;
                fetchAhead(layer, candidates, k);
                if (!analysis::CriteriaTakes(layer, s, criteria)) continue;
                if (!(skipSelf && layer == toLayer && s == t)) {
                    const Box before = boxOf(layer, s);
                    bool hit = search(layer, s, toLayer, t, true, tolerance, 0, 0, 0, 0);
                    while (hit) {
                        if (onHit()) break;
                        hit = search(layer, s, toLayer, t, true, tolerance, source.Part, source.Vertex,
                                     target.Part, target.Vertex + 1);
                    }
                    if (!boxOf(layer, s).within(before)) grid.add(s);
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
    const CutPlace place = crossingPlace();
    if (place.vertex < 0) return;
    const view::PickHit& source = view::MapViewState.SnapSource;
    if (cutWanted(place)) {
        const long vertex = placeAsVertex(place);
        const long before = featureCount(source.Layer);
        SplitPolylineAtVertex(source.Layer, source.Feature, source.Part, vertex, -1);
        if (featureCount(source.Layer) > before) {
            DividedLineCount += 1;
            // The record now starts at the cut: the search goes on from there, so the crossings
            // further along the same part are met in this run rather than in the next ones.
            view::MapViewState.SnapSource.Vertex = 0;
        }
    }
    // Without a window nobody reads the caption.
    if (window)
        showCaption(window, std::to_string(DividedLineCount) +
                                " PolyLine(s) have been Divided Successfully in Layer " +
                                layerName(source.Layer));
}

void DividePolygonAtCrossing(double buffer, model::ProgressPanel* window) {
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;
    // The whole feature against the whole cutting feature: every crossing of this pair is cut at once.
    const long added =
        SplitPolygonByFeature(source.Layer, source.Feature, target.Layer, target.Feature, buffer);
    if (added > 0) {
        DivideCrossState = 0;
        DividedPolygonCount += added;
    } else {
        // Nothing cut (a line that ends inside, one along the outline): the crossing stays held.
        DivideCrossState = 1;
        view::MapViewState.DivideHits = {source, target};
    }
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
                  if (relation == RelationLines && view::MapViewState.SnapTarget.Kind != KindInside)
                      return false;
                  DividePolylineAtCrossing(window);
                  return false;
              });
}

void DividePolygonsOnLayer(long layer, long toLayer, int criteria, model::ProgressPanel* window,
                           double buffer) {
    DividedPolygonCount = 0;
    DivideCrossState = 0;
    runDivide(layer, toLayer, criteria, window, "Divide Polygons on", DividedPolygonCount,
              " Please Re-Divide again until \"0 Polygon(s) have been Divided\"", &intersects, 0.0, true,
              [&] {
                  DividePolygonAtCrossing(buffer, window);
                  return true;
              });
}

} // namespace editing
