#include "editing/divide_layer.h"

#include "analysis/feature_box_grid.h"
#include "analysis/line_cuts.h"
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
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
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

// The records a polygons run has logged as left whole.
std::set<long> leftWhole;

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

// A feature's box (empty for none).
struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool within(const Box& o) const {
        return xmin >= o.xmin && ymin >= o.ymin && xmax <= o.xmax && ymax <= o.ymax;
    }
};

// What a cut changes of a record: its counts of parts and vertices (a cut that appends nothing may
// still insert a vertex or drop a ring).
struct Shape {
    long parts = 0, points = 0;
    bool operator==(const Shape&) const = default;
};

Shape shapeOf(long layer, long record) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    return f ? Shape{f->NumParts, f->NumPoints} : Shape{};
}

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

// Source s against target t by the snap records: each hit handed to onHit and the search resumed
// after it, unless onHit answers that the source is done with this target.
template <class OnHit> auto searchHits(Search search, double tolerance, OnHit onHit) {
    return [search, tolerance, onHit](long layer, long s, long toLayer, long t, const model::ShpFeature*) {
        const view::PickHit& source = view::MapViewState.SnapSource;
        const view::PickHit& target = view::MapViewState.SnapTarget;
        bool hit = search(layer, s, toLayer, t, true, tolerance, 0, 0, 0, 0);
        while (hit) {
            if (onHit()) break;
            hit = search(layer, s, toLayer, t, true, tolerance, source.Part, source.Vertex, target.Part,
                         target.Vertex + 1);
        }
    };
}

// The segments of a cutting feature: a polygon's rings closed, a point's points on their own.
void collectCuttingSegments(const model::ShpFeature* f, analysis::CuttingSegments& out) {
    out.clear();
    if (!f) return;
    const long type = f->ShapeType;
    const bool points = model::IsPointShapeType(type) || model::IsMultiPointShapeType(type);
    const bool ring = model::IsPolygonShapeType(type);
    if (!points && !ring && !model::IsPolyLineShapeType(type) && type != model::ShapeTypeCode::RasterImage &&
        type != model::ShapeTypeCode::MaskLayer)
        return;
    for (long p = 0; p < f->NumParts && static_cast<std::size_t>(p) < f->Parts.size(); ++p) {
        const model::ShpPart& part = f->Parts[static_cast<std::size_t>(p)];
        const std::size_t n = model::LiveVertexCount(part);
        if (n == 0) continue;
        const model::ShpPoint* v = &part.Points[0];
        if (points)
            out.addPoints(v, model::IsPointShapeType(type) ? 1 : n, p);
        else
            out.addChain(v, n, p, ring && !(v[0] == v[n - 1]));
    }
    out.finish();
}

// Cuts every part of the polyline record at the places the cutting segments give (the crossings
// found at once, so a run leaves nothing of this pair to the next); the number of records appended.
// met tells whether the record meets the cutting feature at all.
long cutPolyline(long layer, long record, const analysis::CuttingSegments& cutting,
                 const analysis::LineCutOptions& options, bool& met) {
    long added = 0;
    met = false;
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || !model::IsPolyLineShapeType(f->ShapeType)) return 0;
    const long parts = f->NumParts;
    for (long p = 0; p < parts; ++p) {
        // Each split appends a record: the feature is looked up again.
        f = model::CountedFeature(layer, record);
        const model::ShpPart* part = f ? model::CountedPart(*f, p) : nullptr;
        if (!part) break;
        const std::size_t n = model::LiveVertexCount(*part);
        if (n < 2) continue;
        bool partMet = false;
        const std::vector<analysis::LineCut> cuts =
            analysis::LineCutPlaces(part->Points.data(), n, cutting, options, &partMet);
        met = met || partMet;
        if (cuts.empty()) continue;
        // Heights and measures of the new vertices from their segments, before any is inserted.
        std::vector<VertexValues> values;
        for (const analysis::LineCut& c : cuts)
            values.push_back(c.inside ? ValuesOnSegment(*part, c.vertex, c.vertex + 1, c.point.X, c.point.Y)
                                      : VertexValues{});
        // Inserted from the last to the first, so that each earlier cut keeps its index.
        for (std::size_t k = cuts.size(); k-- > 0;)
            if (cuts[k].inside)
                model::InsertVertex(layer, record, p, cuts[k].vertex + 1, cuts[k].point.X, cuts[k].point.Y,
                                    values[k].M, values[k].Z);
        // Split from the first cut on: the record keeps the rest of the part from each cut.
        long inserted = 0, start = 0;
        for (const analysis::LineCut& c : cuts) {
            const long at = c.vertex + (c.inside ? 1 : 0) + inserted;
            if (c.inside) ++inserted;
            const long before = featureCount(layer);
            SplitPolylineAtVertex(layer, record, p, at - start, -1);
            if (featureCount(layer) > before) {
                ++added;
                start = at;
            }
        }
    }
    return added;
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
// begins, so records appended by splits wait for the next target) handed to dividePair; a yield and a
// stop poll after each source, a stop poll on toLayer after each target. count is the run's split counter;
// the end appends the re-divide request when it is above 0 and redraws unless a stop was asked for on layer.
//
// The cutting features of a layer divided by itself, as the first run of a series found them.
class CuttersAsBegun {
public:
    bool continues(long layer) const {
        return model::IsLayerSlot(layer) && path_ == model::LayerTable[layer].Path &&
               countLeft_ == featureCount(layer) && signatureLeft_ == signature(layer);
    }
    void take(long layer) {
        const auto& features = model::LayerTable[layer].Shape.Features;
        const long count = featureCount(layer);
        features_.assign(features.begin(),
                         features.begin() + std::min<std::ptrdiff_t>(count + 1, features.size()));
        selected_.assign(static_cast<std::size_t>(count) + 1, 0);
        for (long t = 1; t <= count; ++t)
            selected_[static_cast<std::size_t>(t)] = model::IsFeatureSelected(layer, t);
        path_ = model::LayerTable[layer].Path;
    }
    // The layer as a run of the series left it.
    void ended(long layer) {
        countLeft_ = featureCount(layer);
        signatureLeft_ = signature(layer);
    }
    long count() const { return static_cast<long>(features_.size()) - 1; }
    const model::ShpFeature* feature(long t) const {
        return t >= 1 && t < static_cast<long>(features_.size()) ? &features_[static_cast<std::size_t>(t)]
                                                                 : nullptr;
    }
    model::ShpFeature& slot(long t) { return features_[static_cast<std::size_t>(t)]; }
    bool selected(long t) const {
        return t >= 1 && t < static_cast<long>(selected_.size()) && selected_[static_cast<std::size_t>(t)];
    }

private:
    // What the layer holds, record for record: each record's type and live vertices (FNV-1a over
    // their bytes), so that any edit between two runs (a vertex moved too) starts a new series.
    static std::uint64_t signature(long layer) {
        std::uint64_t hash = 14695981039346656037ULL;
        const auto mix = [&hash](const void* data, std::size_t size) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (std::size_t k = 0; k < size; ++k)
                hash = (hash ^ bytes[k]) * 1099511628211ULL;
        };
        const auto& features = model::LayerTable[layer].Shape.Features;
        for (long f = 1; f <= featureCount(layer) && f < static_cast<long>(features.size()); ++f) {
            const model::ShpFeature& g = features[static_cast<std::size_t>(f)];
            mix(&g.ShapeType, sizeof g.ShapeType);
            for (long p = 0; p < g.NumParts && static_cast<std::size_t>(p) < g.Parts.size(); ++p) {
                const model::ShpPart& part = g.Parts[static_cast<std::size_t>(p)];
                mix(part.Points.data(), model::LiveVertexCount(part) * sizeof(model::ShpPoint));
            }
        }
        return hash;
    }
    std::string path_;
    long countLeft_ = -1;
    std::uint64_t signatureLeft_ = 0;
    std::vector<model::ShpFeature> features_;
    std::vector<char> selected_;
};

CuttersAsBegun cuttersAsBegun;

// With asBegun and one layer in both roles, the cutting features are those the layer held when the
// first run of a series began, selected as they were then, as a copy of the layer would give them: a
// cutting feature cut earlier (as a source) would otherwise cut with its new ends, and a piece of an
// overlap would cut its twin again in every later run, where a copy's features stay as they were. The
// runs the window asks for ("Re-Divide again until ...") go on with that copy for as long as the layer
// is the one the last run left (its path, record count and vertex count); anything else starts a new
// series. dividePair then gets the cutting feature it is to use; a pair of two records sees the
// cutting record as begun in the layer itself while it runs.
template <class DividePair>
void runDivide(long layer, long toLayer, int criteria, model::ProgressPanel* window, const char* functionName,
               const long& count, const char* rerunText, double tolerance, bool skipSelf, bool asBegun,
               DividePair dividePair) {
    if (!model::IsLayerSlot(layer) || !model::IsLayerSlot(toLayer)) return;
    model::LayerBusyGuard busyLayer(layer, functionName);
    model::LayerBusyGuard busyToLayer(toLayer, functionName);
    const bool frozen = asBegun && layer == toLayer;
    CuttersAsBegun& begun = cuttersAsBegun;
    if (frozen && !begun.continues(layer)) begun.take(layer);
    if (!frozen) begun = CuttersAsBegun{};
    const long targets = frozen ? begun.count() : featureCount(toLayer);
    const auto cutter = [&](long t) -> const model::ShpFeature* {
        return frozen ? begun.feature(t) : model::CountedFeature(toLayer, t);
    };
    const auto selected = [&](long t) {
        return frozen ? begun.selected(t) : model::IsFeatureSelected(toLayer, t);
    };
    if (window) {
        window->setProgressRange(0, static_cast<int>(targets + 1));
        window->setProgressValue(0);
        showCaption(window, std::to_string(count) + " Vertexes have been Divided Successfully in Layer " +
                                layerName(layer));
        window->setProgressVisible(true);
    }
    // Only sources whose box lies near the target's own lines (within the tolerance) can be hit, so
    // each target asks the grid of source boxes along its lines instead of every source. A split only shrinks
    // the boxes of its pieces, which their old placement still covers; a source whose box grew all the same
    // is placed again as it stands, and appended records are placed as they come, so the grid always holds
    // every source box that can meet.
    long placed = featureCount(layer);
    const long countAsBegun = placed;
    std::vector<long> rewritten;
    analysis::FeatureBoxGrid grid(layer, placed);
    std::vector<long> candidates;
    long t = 1;
    for (; t <= targets; ++t) {
        const model::ShpFeature* cut = cutter(t);
        if (cut && selected(t)) {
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
                    const Shape shapeBefore = shapeOf(layer, s);
                    const long countBefore = featureCount(layer);
                    if (frozen && s != t) {
                        // The cutting record as begun stands in the layer while the pair runs.
                        auto& live = model::LayerTable[toLayer].Shape.Features;
                        std::swap(live[static_cast<std::size_t>(t)], begun.slot(t));
                        dividePair(layer, s, toLayer, t, model::CountedFeature(toLayer, t));
                        std::swap(model::LayerTable[toLayer].Shape.Features[static_cast<std::size_t>(t)],
                                  begun.slot(t));
                    } else {
                        dividePair(layer, s, toLayer, t, cut);
                    }
                    if (!boxOf(layer, s).within(before)) grid.add(s);
                    if (!(shapeOf(layer, s) == shapeBefore) || featureCount(layer) > countBefore)
                        rewritten.push_back(s);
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
    // The run records no undo step: the steps of the records it cut, and of any record number it
    // appended, would replay onto pieces.
    for (long appended = countAsBegun + 1; appended <= featureCount(layer); ++appended)
        rewritten.push_back(appended);
    model::FeaturesRewrittenOutsideHistory(layer, rewritten);
    if (frozen) begun.ended(layer);
    busyLayer.release();
    busyToLayer.release();
    if (!model::IsLayerStopRequested(layer)) view::RedrawToWindow();
}

} // namespace

void DividePolylineAtCrossing(model::ProgressPanel* window) {
    const CutPlace place = crossingPlace();
    if (place.vertex < 0) return;
    const view::PickHit& source = view::MapViewState.SnapSource;
    const long vertex = placeAsVertex(place);
    const long before = featureCount(source.Layer);
    SplitPolylineAtVertex(source.Layer, source.Feature, source.Part, vertex, -1);
    if (featureCount(source.Layer) > before) {
        DividedLineCount += 1;
        // The record now starts at the cut: the search goes on from there, so the contacts further
        // along the same part are met in this run rather than in the next ones.
        view::MapViewState.SnapSource.Vertex = 0;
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
    std::string invalid;
    const long added =
        SplitPolygonByFeature(source.Layer, source.Feature, target.Layer, target.Feature, buffer, &invalid);
    // A polygon GEOS finds invalid stays whole: the log says which and why, once a run.
    if (!invalid.empty() && leftWhole.insert(source.Feature).second)
        model::LogMessage("Feature " + std::to_string(source.Feature) + " of Layer " +
                          layerName(source.Layer) + " has been left whole : its polygon is invalid (" +
                          invalid + ")");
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
    const char* rerun = " Please Re-Divide again until \"0 Vertexe(s) have been Divided\"";
    if (relation == RelationVertexes) {
        runDivide(layer, toLayer, criteria, window, "Divide Lines on", DividedLineCount, rerun, tolerance,
                  false, false, searchHits(&analysis::FindVertexNearVertex, tolerance, [window] {
                      DividePolylineAtCrossing(window);
                      return false;
                  }));
        return;
    }
    // Crossings, touches and stretches along the cutting feature, all of one pair at once; "Lines"
    // leaves out those at the cutting feature's own vertices.
    analysis::CuttingSegments cutting;
    long prepared = 0;
    analysis::LineCutOptions options;
    options.tolerance = tolerance;
    options.linesOnly = relation == RelationLines;
    // A layer divided by itself is divided as by a copy of itself: its cutting features as the run
    // began, none of them a part of the line it cuts.
    runDivide(layer, toLayer, criteria, window, "Divide Lines on", DividedLineCount, rerun, tolerance, false,
              true, [&](long l, long s, long, long t, const model::ShpFeature* cut) {
                  if (t != prepared) {
                      collectCuttingSegments(cut, cutting);
                      prepared = t;
                  }
                  bool met = false;
                  const long added = cutPolyline(l, s, cutting, options, met);
                  if (!met) return;
                  DividedLineCount += added;
                  if (window)
                      showCaption(window, std::to_string(DividedLineCount) +
                                              " PolyLine(s) have been Divided Successfully in Layer " +
                                              layerName(l));
              });
}

void DividePolygonsOnLayer(long layer, long toLayer, int criteria, model::ProgressPanel* window,
                           double buffer) {
    DividedPolygonCount = 0;
    DivideCrossState = 0;
    leftWhole.clear();
    runDivide(layer, toLayer, criteria, window, "Divide Polygons on", DividedPolygonCount,
              " Please Re-Divide again until \"0 Polygon(s) have been Divided\"", 0.0, true, true,
              searchHits(&intersects, 0.0, [buffer, window] {
                  DividePolygonAtCrossing(buffer, window);
                  return true;
              }));
}

} // namespace editing
