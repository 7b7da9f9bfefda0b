#include "editing/combine.h"

#include "analysis/cut_ends.h"
#include "analysis/geos_polygons.h"
#include "analysis/polygon_rings.h"
#include "analysis/selection_choices.h"
#include "editing/combine_lines.h"
#include "editing/polygon_rewrite.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/feature_copy.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/part_operations.h"
#include "model/selection_bits.h"
#include "model/shapefile_format.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"
#include "view/undo_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace editing {

namespace {

long livePointCount(long layer, long record, long part) {
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return 0;
    model::ShpPart* p = model::CountedPart(*f, part);
    return p ? static_cast<long>(model::LiveVertexCount(*p)) : 0;
}

// The consumed part (same record) or feature (another record) goes softly, without extent refresh.
void consume(bool sameRecord, long layerB, long recordB, long partB) {
    if (sameRecord)
        model::DeletePart(layerB, recordB, partB, false);
    else
        model::DeleteFeature(layerB, recordB, false);
}

void markJoined(long layerA, long recordA) {
    model::LayerTable[layerA].Shape.ShapesModified = true;
    if (model::ShpFeature* a = model::CountedFeature(layerA, recordA)) a->LabelValid = false;
    view::MarkLayerModified(layerA);
}

bool joinLines(long layerB, long recordB, long partB, long vertexB1, long layerA, long recordA, long partA,
               long vertexA1, bool sameRecord) {
    const long nA = livePointCount(layerA, recordA, partA);
    const long nB = livePointCount(layerB, recordB, partB);
    if (nA == 0 || nB == 0) return false;
    // B's run leaves out its touching vertex: A's end stands for it. Copy bounds are exclusive.
    long a = 0, b = 0;
    if (vertexB1 == 0) {
        a = 0, b = nB;
    } else if (vertexB1 == nB - 1) {
        a = nB - 1, b = -1;
    } else {
        return false;
    }
    if (vertexA1 == 0) {
        model::ReversePartDirection(layerA, recordA, partA);
        vertexA1 = nA - 1;
    }
    model::CopyVertexRunToFeature(layerB, recordB, partB, a, b, layerA, recordA, partA, vertexA1,
                                  !sameRecord);
    consume(sameRecord, layerB, recordB, partB);
    return true;
}

// The ends of the edge two rings were joined along go where they lie on the border the joined ring
// runs along within rounding (DropCutEnds), as Combine Parts drops them: the same pieces joined either
// way give the same ring.
void dropJoinedEdgeEnds(long layer, long record, long part, const std::set<analysis::PointKey>& ends) {
    model::ShpFeature* f = model::CountedFeature(layer, record);
    model::ShpPart* p = f ? model::CountedPart(*f, part) : nullptr;
    if (!p) return;
    const long n = static_cast<long>(model::LiveVertexCount(*p));
    const analysis::RingPoints before(p->Points.begin(), p->Points.begin() + n);
    const bool closed = n > 1 && before.front() == before.back();
    analysis::RingPoints ring;
    const auto isEnd = [&ends](const model::ShpPoint& v) { return ends.count({v.X, v.Y}) > 0; };
    if (!analysis::DropCutEnds(before, isEnd, analysis::RoundingGrid({before}), ring)) return;
    // The vertices that went, by index; a closed ring's closing copy is matched by none of them.
    const long span = closed ? n - 1 : n, keptSpan = static_cast<long>(ring.size()) - (closed ? 1 : 0);
    std::vector<long> gone;
    for (long k = 0, kept = 0; k < span; ++k) {
        if (kept < keptSpan && p->Points[static_cast<std::size_t>(k)] == ring[static_cast<std::size_t>(kept)])
            ++kept;
        else
            gone.push_back(k);
    }
    for (auto k = gone.rbegin(); k != gone.rend(); ++k)
        model::DeleteVertices(layer, record, part, *k, 1);
    if (closed && !gone.empty() && gone.front() == 0) {
        // The first vertex went: the ring closes on the new first, whose values the closing copy takes.
        const std::size_t last = model::LiveVertexCount(*p) - 1;
        p->Points[last] = p->Points[0];
        if (p->M.size() > last) p->M[last] = p->M[0];
        if (p->Z.size() > last) p->Z[last] = p->Z[0];
    }
}

bool joinRings(long layerB, long recordB, long partB, long vertexB1, long vertexB2, long layerA, long recordA,
               long partA, long vertexA1, long vertexA2, bool sameRecord) {
    const long nA = livePointCount(layerA, recordA, partA);
    if (nA == 0 || livePointCount(layerB, recordB, partB) == 0) return false;
    // A's pair in ring order, B's pair following it so that vertexB1 stays vertexA1's partner.
    const long last = nA - 1;
    const bool wrapEdge = vertexA1 == last && vertexA2 == 0;
    if ((vertexA1 == 0 && vertexA2 == last) || (vertexA1 > vertexA2 && !wrapEdge)) {
        std::swap(vertexA1, vertexA2);
        std::swap(vertexB1, vertexB2);
    }
    model::ShpFeature* receiving = model::CountedFeature(layerA, recordA);
    const model::ShpPart* ringA = receiving ? model::CountedPart(*receiving, partA) : nullptr;
    if (!ringA || vertexA1 < 0 || vertexA2 < 0 || vertexA1 >= nA || vertexA2 >= nA) return false;
    const std::set<analysis::PointKey> edgeEnds = {{ringA->Points[static_cast<std::size_t>(vertexA1)].X,
                                                    ringA->Points[static_cast<std::size_t>(vertexA1)].Y},
                                                   {ringA->Points[static_cast<std::size_t>(vertexA2)].X,
                                                    ringA->Points[static_cast<std::size_t>(vertexA2)].Y}};
    model::CopyVertexRunToFeature(layerB, recordB, partB, vertexB1, vertexB2, layerA, recordA, partA,
                                  vertexA1, !sameRecord);
    consume(sameRecord, layerB, recordB, partB);
    // The two runs meet at the shared edge's ends, which each ring held: a stored ring never holds
    // one vertex twice in a row.
    if (model::ShpFeature* f = model::CountedFeature(layerA, recordA))
        if (const model::ShpPart* p = model::CountedPart(*f, partA))
            for (long k = static_cast<long>(model::LiveVertexCount(*p)) - 1; k >= 1; --k) {
                const model::ShpPoint& at = p->Points[static_cast<std::size_t>(k)];
                const model::ShpPoint& before = p->Points[static_cast<std::size_t>(k - 1)];
                if (at.X == before.X && at.Y == before.Y) model::DeleteVertices(layerA, recordA, partA, k, 1);
            }
    dropJoinedEdgeEnds(layerA, recordA, partA, edgeEnds);
    model::RecalcFeatureExtent(layerA, recordA);
    return true;
}

// Vertices of later polygons within the tolerance (each axis) of a vertex of an earlier polygon take
// that vertex's place, so that rings meeting within the tolerance share their edges exactly.
void snapMeetingVertices(std::vector<analysis::PolygonRings>& polygons, double tolerance) {
    using Cell = std::pair<long long, long long>;
    std::map<Cell, std::vector<model::ShpPoint>> grid;
    auto cellOf = [tolerance](double v) { return static_cast<long long>(std::floor(v / tolerance)); };
    for (analysis::PolygonRings& polygon : polygons) {
        for (analysis::RingPoints& ring : polygon)
            for (model::ShpPoint& p : ring) {
                const long long cx = cellOf(p.X), cy = cellOf(p.Y);
                bool found = false;
                for (long long i = cx - 1; i <= cx + 1 && !found; ++i)
                    for (long long j = cy - 1; j <= cy + 1 && !found; ++j) {
                        const auto cell = grid.find({i, j});
                        if (cell == grid.end()) continue;
                        for (const model::ShpPoint& q : cell->second)
                            if (VerticesMeet(p, q, tolerance)) {
                                p = q;
                                found = true;
                                break;
                            }
                    }
            }
        for (const analysis::RingPoints& ring : polygon)
            for (const model::ShpPoint& p : ring)
                grid[{cellOf(p.X), cellOf(p.Y)}].push_back(p);
    }
}

// Twice the area of a ring, either orientation.
double ringArea2(const analysis::RingPoints& ring) {
    return std::fabs(analysis::PointsSignedArea2(ring.data(), ring.size()));
}

// Drops the rings of no area (below a millionth of a millionth of the whole): a hole or an outline
// left where the pieces' edges differ by rounding encloses nothing, and stored it makes the polygon
// invalid (a ring of no area has no orientation to tell a hole from an outline).
void dropRingsWithoutArea(std::vector<analysis::PolygonRings>& polygons) {
    double total = 0;
    for (const analysis::PolygonRings& p : polygons)
        if (!p.empty()) total += ringArea2(p[0]);
    const double least = 1e-12 * total;
    std::erase_if(polygons,
                  [least](const analysis::PolygonRings& p) { return p.empty() || ringArea2(p[0]) <= least; });
    for (analysis::PolygonRings& p : polygons)
        p.erase(
            std::remove_if(p.begin() + 1, p.end(),
                           [least](const analysis::RingPoints& hole) { return ringArea2(hole) <= least; }),
            p.end());
}

// The grid of rounding of all the polygons: the coarsest of theirs (that of the largest coordinate).
double roundingOf(const std::vector<analysis::PolygonRings>& polygons) {
    double grid = 0;
    for (const analysis::PolygonRings& p : polygons)
        grid = std::max(grid, analysis::RoundingGrid(p));
    return grid;
}

// The union of polygons as few polygons as it can be: the exact union, and where pieces whose shared
// edges differ by rounding (a vertex one holds that its neighbour lacks, a hair off the neighbour's
// edge) stay apart in it, the union on a grid of rounding, which moves no vertex further than that.
// False when GEOS refuses both.
bool unionOf(const std::vector<analysis::PolygonRings>& polygons,
             std::vector<analysis::PolygonRings>& merged) {
    merged.clear();
    bool byCoverage = false;
    const bool exact = analysis::UnionPolygons(polygons, merged, &byCoverage);
    if (exact) dropRingsWithoutArea(merged);
    if (exact && merged.size() == 1) return true;
    const double grid = roundingOf(polygons);
    // Snapping to the grid moves a point by about a cell: polygons of the exact union that stay
    // farther apart than a few cells (the islands of a county) cannot join on it.
    if (exact && !merged.empty() && !analysis::AnyTwoPolygonsWithin(merged, 8 * grid)) return true;
    // What the coverage union joined holds the input's own vertices: the grid needs only the borders
    // it left (where one piece holds a vertex its neighbour lacks).
    const std::vector<analysis::PolygonRings>& left = byCoverage && !merged.empty() ? merged : polygons;
    std::vector<analysis::PolygonRings> onGrid;
    if (analysis::UnionPolygonsOnGrid(left, grid, onGrid)) {
        dropRingsWithoutArea(onGrid);
        if (!onGrid.empty() && analysis::PolygonsValid(onGrid) &&
            (!exact || merged.empty() || onGrid.size() < merged.size()))
            merged = std::move(onGrid);
    }
    return !merged.empty();
}

// The polygons with the vertices of later ones snapped onto earlier ones within the tolerance; a
// polygon the snap would fold (two of its own vertices onto one, a ring across itself) keeps its own
// vertices: a snap never makes an outline invalid.
std::vector<analysis::PolygonRings> snappedWithin(const std::vector<analysis::PolygonRings>& polygons,
                                                  double tolerance) {
    std::vector<analysis::PolygonRings> snapped = polygons;
    snapMeetingVertices(snapped, tolerance);
    for (std::size_t k = 0; k < snapped.size(); ++k)
        if (!analysis::PolygonsValid({snapped[k]})) snapped[k] = polygons[k];
    return snapped;
}

// Logs that feature record of layer was left as it is, and why.
void logLeftAsItIs(long layer, long record, const std::string& why) {
    model::LogMessage("Feature " + std::to_string(record) + " of Layer " + model::LayerTable[layer].Name +
                      " has been left as it is : " + why);
}

// The rings of a polygon feature become their union (holes kept, neighbours sharing one edge or
// many merged into one valid ring). Pieces that meet along edges equal within rounding join in one
// run, whatever the tolerance; the tolerance snaps only where the union without it leaves polygons
// apart. Nothing changes, and false comes back, when no two polygons of the feature meet; a union
// that cannot be stored is named in the log with the reason.
bool combineRings(long layer, long record, double tolerance) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return false;
    const std::vector<analysis::PolygonRings> polygons = analysis::FeaturePolygons(*f);
    if (polygons.size() < 2) return false;
    const bool wasOpen = RingsStoredOpen(*f);
    std::vector<analysis::PolygonRings> merged;
    bool united = unionOf(polygons, merged);
    if (tolerance > 0 && (!united || merged.size() > 1)) {
        std::vector<analysis::PolygonRings> snapped;
        if (unionOf(snappedWithin(polygons, tolerance), snapped) &&
            (!united || snapped.size() < merged.size())) {
            merged = std::move(snapped);
            united = true;
        }
    }
    if (!united) {
        logLeftAsItIs(layer, record, "GEOS could not unite its polygons");
        return false;
    }
    if (merged.size() >= polygons.size()) return false;
    {
        // Where the borders between the pieces met the outline, the outline is the edge it was. The
        // borders' ends are found only once a vertex lies where one could (before merged changes).
        std::optional<std::set<analysis::PointKey>> ends;
        analysis::StraightenAtCutEnds(
            merged,
            [&](const model::ShpPoint& v) {
                if (!ends) ends = analysis::RemovedBorderEnds(polygons, merged);
                return ends->count({v.X, v.Y}) > 0;
            },
            roundingOf(polygons));
    }
    // What is stored is a valid outline: one GEOS finds invalid is not stored.
    if (!analysis::PolygonsValid(merged)) {
        logLeftAsItIs(layer, record, "the union of its polygons is not a valid outline");
        return false;
    }
    if (wasOpen) OpenRings(merged);
    ReplaceFeaturePolygons(layer, record, merged);
    return true;
}

std::string combinedCaption(long layer) {
    return std::to_string(CombinedFeatureCount) + " Features have been Combined Successfully in Layer " +
           model::LayerTable[layer].Name;
}

} // namespace

void JoinFeatureParts(long layerB, long recordB, long partB, long vertexB1, long vertexB2, long layerA,
                      long recordA, long partA, long vertexA1, long vertexA2) {
    model::ShpFeature* a = model::CountedFeature(layerA, recordA);
    model::ShpFeature* b = model::CountedFeature(layerB, recordB);
    if (!a || !b || recordA < 1 || recordB < 1 || !model::IsLineOrPolygonType(b->ShapeType)) return;
    const bool sameRecord = layerA == layerB && recordA == recordB;
    // A part joined onto itself would be copied and then emptied.
    if (sameRecord && partA == partB) return;
    const long type = a->ShapeType;
    bool joined = false;
    if (model::IsPolyLineShapeType(type))
        joined = joinLines(layerB, recordB, partB, vertexB1, layerA, recordA, partA, vertexA1, sameRecord);
    else if (model::IsPolygonShapeType(type))
        joined = joinRings(layerB, recordB, partB, vertexB1, vertexB2, layerA, recordA, partA, vertexA1,
                           vertexA2, sameRecord);
    if (joined) markJoined(layerA, recordA);
}

namespace {

// One side of a join as the refusal names it: "part 2 of feature 7 of roads.shp".
struct JoinSide {
    long layer, record, part;
    std::string words() const {
        return "part " + std::to_string(part) + " of feature " + std::to_string(record) + " of " +
               model::LayerTable[layer].Name;
    }
};

// Why one side cannot take part in a join ("" when it can); its live vertex count in n.
std::string sideRefusal(const JoinSide& s, long& n) {
    n = 0;
    const std::string layer = model::LayerTable[s.layer].Name;
    const model::ShpFeature* f = s.record >= 1 ? model::CountedFeature(s.layer, s.record) : nullptr;
    if (!f) return layer + " has no feature " + std::to_string(s.record);
    if (f->ShapeType == 0) return "feature " + std::to_string(s.record) + " of " + layer + " is deleted";
    n = livePointCount(s.layer, s.record, s.part);
    if (n == 0)
        return "feature " + std::to_string(s.record) + " of " + layer + " has no part " +
               std::to_string(s.part);
    return "";
}

bool boundsEdge(long v1, long v2, long n) {
    if (v1 < 0 || v2 < 0 || v1 >= n || v2 >= n) return false;
    return std::labs(v1 - v2) == 1 || (std::min(v1, v2) == 0 && std::max(v1, v2) == n - 1);
}

} // namespace

std::string JoinFeaturePartsRefusal(long layerB, long recordB, long partB, long vertexB1, long vertexB2,
                                    long layerA, long recordA, long partA, long vertexA1, long vertexA2) {
    if (layerA < 1 || !model::IsLayerSlot(layerA) ||
        model::LayerTable[layerA].LoadState != model::LayerShapeLoaded)
        return "there is no loaded shape layer number " + std::to_string(layerA);
    if (layerB < 1 || !model::IsLayerSlot(layerB))
        return "there is no layer number " + std::to_string(layerB);
    const JoinSide a{layerA, recordA, partA}, b{layerB, recordB, partB};
    long nA = 0, nB = 0;
    if (std::string why = sideRefusal(b, nB); !why.empty()) return why;
    if (std::string why = sideRefusal(a, nA); !why.empty()) return why;
    const long typeA = model::CountedFeature(layerA, recordA)->ShapeType;
    const long typeB = model::CountedFeature(layerB, recordB)->ShapeType;
    const bool lines = model::IsPolyLineShapeType(typeA) && model::IsPolyLineShapeType(typeB);
    const bool rings = model::IsPolygonShapeType(typeA) && model::IsPolygonShapeType(typeB);
    if (!lines && !rings)
        return "feature " + std::to_string(recordB) + " of " + model::LayerTable[layerB].Name +
               " and feature " + std::to_string(recordA) + " of " + model::LayerTable[layerA].Name +
               " are not both lines or both polygons";
    if (layerA == layerB && recordA == recordB && partA == partB)
        return b.words() + " would be joined onto itself";
    if (lines) {
        for (const auto& [side, v, n] : {std::tuple{b, vertexB1, nB}, std::tuple{a, vertexA1, nA}})
            if (v != 0 && v != n - 1) return "vertex " + std::to_string(v) + " is no end of " + side.words();
        return "";
    }
    for (const auto& [side, v1, v2, n] :
         {std::tuple{b, vertexB1, vertexB2, nB}, std::tuple{a, vertexA1, vertexA2, nA}})
        if (!boundsEdge(v1, v2, n))
            return "vertices " + std::to_string(v1) + " and " + std::to_string(v2) + " of " + side.words() +
                   " are not the ends of one edge";
    return "";
}

long RestoreUndoCopy(long layer, long record) {
    const long snapshotLayer = view::UndoFeatureLayer();
    const long copyLayer = snapshotLayer != 0 ? snapshotLayer : layer;
    if (!model::IsLayerSlot(copyLayer) || record < 1 ||
        record > model::LayerTable[copyLayer].Shape.FeatureCount)
        return 0;
    view::RestoreUndoFeature(copyLayer, record);
    return copyLayer;
}

void UncombineFeature(long layer, long recordA, long recordB) {
    const long layerA = RestoreUndoCopy(layer, recordA);
    if (layerA != 0 && (layerA != layer || recordA != recordB)) model::UndeleteFeature(layer, recordB, false);
}

void CombineFeatureParts(long layer, long record, double tolerance) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || record < 1) return;
    const long type = f->ShapeType;
    const bool lines = model::IsPolyLineShapeType(type);
    if (!lines && !model::IsPolygonShapeType(type)) return;
    bool any = false;
    if (lines) {
        any = CombineLineParts(layer, record, tolerance);
        if (any) markJoined(layer, record);
    } else {
        any = combineRings(layer, record, tolerance);
    }
    if (!any) return;
    view::DropFeatureUndoSteps(layer, record);
    CombinedFeatureCount += 1;
}

void CombineLayerParts(long layer, int criteria, model::ProgressPanel* window, double tolerance) {
    if (!model::IsLayerSlot(layer)) return;
    CombinedFeatureCount = 0;
    model::LayerBusyGuard busy(layer, "Combine Parts into one Parts");
    const long n = model::LayerTable[layer].Shape.FeatureCount;
    if (window) {
        window->setProgressRange(0, static_cast<int>(n + 1));
        window->setProgressValue(0);
        window->setStatusText(combinedCaption(layer));
        window->setProgressVisible(true);
    }
    long r = 1;
    for (; r <= n; ++r) {
        if (analysis::CriteriaTakes(layer, r, criteria)) CombineFeatureParts(layer, r, tolerance);
        platform::DoEvents();
        if (model::CheckLayerStop(layer)) break;
        if (window) window->setProgressValue(static_cast<int>(r));
    }
    // A layer removed meanwhile has no name left to show.
    if (window && model::IsLayerSlot(layer)) {
        window->setProgressValue(static_cast<int>(r));
        window->setStatusText(combinedCaption(layer));
    }
    // The bar shows a run in progress only: the caption keeps the count.
    if (window) window->setProgressVisible(false);
    busy.release();
    if (!model::IsLayerStopRequested(layer)) view::RedrawToWindow();
}

} // namespace editing
