#include "editing/combine.h"

#include "analysis/cut_ends.h"
#include "analysis/geos_polygons.h"
#include "analysis/polygon_rings.h"
#include "analysis/selection_choices.h"
#include "editing/checked_union.h"
#include "editing/combine_lines.h"
#include "editing/polygon_rewrite.h"
#include "editing/vertex_holders.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/feature_copy.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/part_operations.h"
#include "model/ring_edges.h"
#include "model/selection_bits.h"
#include "model/shapefile_format.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"
#include "view/undo_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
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

// Every vertex of the polygons.
std::set<analysis::PointKey> vertexSet(const std::vector<analysis::PolygonRings>& polygons) {
    std::set<analysis::PointKey> out;
    for (const analysis::PolygonRings& polygon : polygons)
        for (const analysis::RingPoints& ring : polygon)
            for (const model::ShpPoint& p : ring)
                out.insert({p.X, p.Y});
    return out;
}

// Logs that feature record of layer was left as it is, and why.
void logLeftAsItIs(long layer, long record, const std::string& why) {
    model::LogMessage("Feature " + std::to_string(record) + " of Layer " + model::LayerTable[layer].Name +
                      " has been left as it is : " + why);
}

// Where a removed border met the outline, the outline is the edge it was: the border's end goes when
// it lies on that edge within rounding, unless heldElsewhere (a third polygon's border meets there).
void straightenAtRemovedBorders(const std::vector<analysis::PolygonRings>& polygons,
                                std::vector<analysis::PolygonRings>& merged,
                                const std::function<bool(const model::ShpPoint&)>& heldElsewhere) {
    // The borders' ends are found only once a vertex lies where one could (before merged changes).
    std::optional<std::set<analysis::PointKey>> ends;
    analysis::StraightenAtCutEnds(
        merged,
        [&](const model::ShpPoint& v) {
            if (!ends) ends = analysis::RemovedBorderEnds(polygons, merged);
            return ends->count({v.X, v.Y}) > 0 && !heldElsewhere(v);
        },
        RoundingOf(polygons));
}

// merged, the union of polygons, made ready to store: straightened, then checked; where it fails the
// check the careful union is taken in its place if it passes. "" when merged may be stored, else why
// not.
std::string storableUnion(const std::vector<analysis::PolygonRings>& polygons,
                          std::vector<analysis::PolygonRings>& merged,
                          const std::function<bool(const model::ShpPoint&)>& heldElsewhere) {
    straightenAtRemovedBorders(polygons, merged, heldElsewhere);
    const std::string fault = UnionFault(polygons, merged);
    if (fault.empty()) return "";
    std::vector<analysis::PolygonRings> careful;
    if (!CarefulUnion(polygons, careful)) return fault;
    straightenAtRemovedBorders(polygons, careful, heldElsewhere);
    if (!UnionFault(polygons, careful).empty()) return fault;
    merged = std::move(careful);
    return "";
}

// The rings of a polygon feature become their union (holes kept, neighbours sharing one edge or
// many merged into one valid ring). Pieces that meet along edges equal within rounding join in one
// run, whatever the tolerance; the tolerance snaps only where the union without it leaves polygons
// apart. Nothing changes, and false comes back, when no two polygons of the feature meet; a union
// that cannot be stored is named in the log with the reason.
bool combineRings(long layer, long record, double tolerance, OtherFeaturesVertices& others) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return false;
    const std::vector<analysis::PolygonRings> polygons = analysis::FeaturePolygons(*f);
    if (polygons.size() < 2) return false;
    const bool wasOpen = RingsStoredOpen(*f);
    std::vector<analysis::PolygonRings> merged;
    // The polygons the union was made of: the record's own, or those snapped within the tolerance.
    const std::vector<analysis::PolygonRings>* united = &polygons;
    std::vector<analysis::PolygonRings> snapped;
    bool unitedOk = UnionAsFewAsItCan(polygons, merged);
    if (tolerance > 0 && (!unitedOk || merged.size() > 1)) {
        std::vector<analysis::PolygonRings> snappedUnion;
        snapped = snappedWithin(polygons, tolerance);
        if (UnionAsFewAsItCan(snapped, snappedUnion) && (!unitedOk || snappedUnion.size() < merged.size())) {
            merged = std::move(snappedUnion);
            united = &snapped;
            unitedOk = true;
        }
    }
    if (!unitedOk) {
        logLeftAsItIs(layer, record, "GEOS could not unite its polygons");
        return false;
    }
    if (merged.size() >= polygons.size()) return false;
    std::optional<std::set<analysis::PointKey>> joined;
    const auto joinedVertices = [&]() -> const std::set<analysis::PointKey>& {
        if (!joined) joined = vertexSet(polygons);
        return *joined;
    };
    const std::string why = storableUnion(*united, merged, [&](const model::ShpPoint& v) {
        return others.heldByOther(v, {record}, joinedVertices);
    });
    if (!why.empty()) {
        logLeftAsItIs(layer, record, why);
        return false;
    }
    if (wasOpen) OpenRings(merged);
    ReplaceFeaturePolygons(layer, record, merged);
    return true;
}

// The index, among the feature's polygons (FeaturePolygons), of the polygon that holds the part; -1
// when none does (an emptied part).
long polygonHolding(const model::ShpFeature& f, long part) {
    long index = 0;
    for (const std::vector<long>& group : analysis::PolygonPartGroups(f)) {
        if (model::LiveVertexCount(f.Parts[static_cast<std::size_t>(group[0])]) == 0) continue;
        if (std::find(group.begin(), group.end(), part) != group.end()) return index;
        ++index;
    }
    return -1;
}

// Polygon B (the one holding partB) and polygon A (holding partA) become their union in A's record,
// in A's place; B's other polygons come along from another record, which is deleted. Whatever edge
// was clicked, the whole border they share goes. "" when joined; else why not, with nothing changed.
std::string joinRings(long layerB, long recordB, long partB, long layerA, long recordA, long partA,
                      bool sameRecord) {
    const model::ShpFeature* a = model::CountedFeature(layerA, recordA);
    const model::ShpFeature* b = model::CountedFeature(layerB, recordB);
    if (!a || !b) return "a feature is missing";
    const std::vector<analysis::PolygonRings> polygonsA = analysis::FeaturePolygons(*a);
    const std::vector<analysis::PolygonRings> polygonsB =
        sameRecord ? polygonsA : analysis::FeaturePolygons(*b);
    const long iA = polygonHolding(*a, partA), iB = polygonHolding(*b, partB);
    if (iA < 0 || iB < 0) return "a part to join is empty";
    if (sameRecord && iA == iB) return "the two parts belong to one polygon";
    const std::vector<analysis::PolygonRings> pair{polygonsA[static_cast<std::size_t>(iA)],
                                                   polygonsB[static_cast<std::size_t>(iB)]};
    std::vector<analysis::PolygonRings> merged;
    if (!UnionAsFewAsItCan(pair, merged)) return "GEOS could not unite the two polygons";
    if (merged.size() != 1) return "the two polygons do not share a border: their union is not one polygon";
    OtherFeaturesVertices others(layerA);
    const std::vector<long> joined =
        layerA == layerB ? std::vector<long>{recordA, recordB} : std::vector<long>{recordA};
    std::optional<std::set<analysis::PointKey>> held;
    const auto heldVertices = [&]() -> const std::set<analysis::PointKey>& {
        if (!held) held = vertexSet(pair);
        return *held;
    };
    if (const std::string why = storableUnion(
            pair, merged,
            [&](const model::ShpPoint& v) { return others.heldByOther(v, joined, heldVertices); });
        !why.empty())
        return why;
    std::vector<analysis::PolygonRings> result;
    for (std::size_t i = 0; i < polygonsA.size(); ++i) {
        if (static_cast<long>(i) == iA)
            result.push_back(merged[0]);
        else if (!(sameRecord && static_cast<long>(i) == iB))
            result.push_back(polygonsA[i]);
    }
    // The heights and measures of B's vertices come with them.
    model::ShpFeature values = *a;
    if (!sameRecord) {
        for (std::size_t i = 0; i < polygonsB.size(); ++i)
            if (static_cast<long>(i) != iB) result.push_back(polygonsB[i]);
        for (long p = 0; p < b->NumParts && static_cast<std::size_t>(p) < b->Parts.size(); ++p)
            values.Parts.push_back(b->Parts[static_cast<std::size_t>(p)]);
        values.NumParts = static_cast<long>(values.Parts.size());
    }
    if (RingsStoredOpen(*a)) OpenRings(result);
    ReplaceFeaturePolygons(layerA, recordA, result, &values);
    if (!sameRecord) model::DeleteFeature(layerB, recordB, false);
    return "";
}

std::string combinedCaption(long layer) {
    return std::to_string(CombinedFeatureCount) + " Features have been Combined Successfully in Layer " +
           model::LayerTable[layer].Name;
}

} // namespace

std::string JoinFeatureParts(long layerB, long recordB, long partB, long vertexB1, long vertexB2, long layerA,
                             long recordA, long partA, long vertexA1, long vertexA2) {
    (void)vertexB2, (void)vertexA2;
    model::ShpFeature* a = model::CountedFeature(layerA, recordA);
    model::ShpFeature* b = model::CountedFeature(layerB, recordB);
    if (!a || !b || recordA < 1 || recordB < 1 || !model::IsLineOrPolygonType(b->ShapeType)) return "";
    const bool sameRecord = layerA == layerB && recordA == recordB;
    // A part joined onto itself would be copied and then emptied.
    if (sameRecord && partA == partB) return "";
    const long type = a->ShapeType;
    if (model::IsPolyLineShapeType(type)) {
        if (joinLines(layerB, recordB, partB, vertexB1, layerA, recordA, partA, vertexA1, sameRecord))
            markJoined(layerA, recordA);
        return "";
    }
    if (!model::IsPolygonShapeType(type)) return "";
    const std::string why = joinRings(layerB, recordB, partB, layerA, recordA, partA, sameRecord);
    if (why.empty()) markJoined(layerA, recordA);
    return why;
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

// The two vertices are the ends of one edge of the side's ring, its closing edge included.
bool boundsEdge(const JoinSide& side, long v1, long v2) {
    model::ShpFeature* f = model::CountedFeature(side.layer, side.record);
    const model::ShpPart* p = f ? model::CountedPart(*f, side.part) : nullptr;
    return p && model::RingEdgeEnds(*p, v1, v2);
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
    for (const auto& [side, v1, v2] : {std::tuple{b, vertexB1, vertexB2}, std::tuple{a, vertexA1, vertexA2}})
        if (!boundsEdge(side, v1, v2))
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

void CombineFeatureParts(long layer, long record, double tolerance, OtherFeaturesVertices& others) {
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
        any = combineRings(layer, record, tolerance, others);
    }
    if (!any) return;
    model::FeaturesRewrittenOutsideHistory(layer, {record});
    CombinedFeatureCount += 1;
}

void CombineFeatureParts(long layer, long record, double tolerance) {
    OtherFeaturesVertices others(layer);
    CombineFeatureParts(layer, record, tolerance, others);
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
    // The layer's boxes are placed once for the whole run, when a first join asks about a vertex.
    OtherFeaturesVertices others(layer);
    long r = 1;
    for (; r <= n; ++r) {
        if (analysis::CriteriaTakes(layer, r, criteria)) CombineFeatureParts(layer, r, tolerance, others);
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
