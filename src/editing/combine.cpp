#include "editing/combine.h"

#include "analysis/geos_polygons.h"
#include "analysis/selection_choices.h"
#include "editing/polygon_rewrite.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/feature_copy.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/part_operations.h"
#include "model/selection_bits.h"
#include "model/shapefile_format.h"
#include "platform/do_events.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"
#include "view/undo_store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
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
    model::CopyVertexRunToFeature(layerB, recordB, partB, vertexB1, vertexB2, layerA, recordA, partA,
                                  vertexA1, !sameRecord);
    consume(sameRecord, layerB, recordB, partB);
    model::RecalcFeatureExtent(layerA, recordA);
    return true;
}

bool meets(const model::ShpPoint& p, const model::ShpPoint& q, double tolerance) {
    return std::fabs(p.X - q.X) <= tolerance && std::fabs(p.Y - q.Y) <= tolerance;
}

// One vertex of a joined line with its values, as a run copy would insert it.
struct LineVertex {
    model::ShpPoint point;
    double m = 0, z = 0;
};

// A part joined onto the receiving part: its vertices from the end that touches the line outward.
// The touching vertex itself is left out: the receiving line's end stands for it.
struct JoinedRun {
    long part;
    bool forward; // taken from vertex 0 on
};

// Receiving part p becomes the runs at its front (outward, the last taken first), its own vertices
// and the runs at its back, all turned round when p ended reversed; the runs' parts are emptied
// softly. Values follow the run copies' rules: p's own missing values read 0, a joined part's
// missing M reads "no measure"; the feature box grows by each vertex joined.
void buildJoinedLine(long layer, long record, long p, const std::vector<JoinedRun>& front,
                     const std::vector<JoinedRun>& back, bool reversed) {
    model::ShpFeature& f = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)];
    const long type = f.ShapeType;
    const bool withM = model::HasMValues(type), withZ = model::HasZValues(type);
    auto vertexOf = [&](const model::ShpPart& part, long k, double missingM) {
        const auto uk = static_cast<std::size_t>(k);
        LineVertex v{part.Points[uk], missingM, 0};
        if (uk < part.M.size()) v.m = part.M[uk];
        if (uk < part.Z.size()) v.z = part.Z[uk];
        return v;
    };
    // A run's vertices outward from the touching one, which is left out.
    auto appendRun = [&](const JoinedRun& run, std::vector<LineVertex>& out) {
        const model::ShpPart& part = f.Parts[static_cast<std::size_t>(run.part)];
        const long n = static_cast<long>(model::LiveVertexCount(part));
        for (long k = 1; k < n; ++k)
            out.push_back(vertexOf(part, run.forward ? k : n - 1 - k, model::NoMeasure));
    };
    std::vector<LineVertex> line;
    for (auto run = front.rbegin(); run != front.rend(); ++run) {
        std::vector<LineVertex> outward;
        appendRun(*run, outward);
        line.insert(line.end(), outward.rbegin(), outward.rend());
    }
    const long frontCount = static_cast<long>(line.size());
    model::ShpPart& own = f.Parts[static_cast<std::size_t>(p)];
    const long ownCount = static_cast<long>(model::LiveVertexCount(own));
    for (long k = 0; k < ownCount; ++k)
        line.push_back(vertexOf(own, k, 0));
    for (const JoinedRun& run : back)
        appendRun(run, line);
    for (std::size_t k = 0; k < line.size(); ++k)
        if (static_cast<long>(k) < frontCount || static_cast<long>(k) >= frontCount + ownCount)
            model::ExpandFeatureBox(f, line[k].point.X, line[k].point.Y);
    if (reversed) std::reverse(line.begin(), line.end());

    std::vector<model::ShpPoint> points;
    std::vector<double> m, z;
    for (const LineVertex& v : line) {
        points.push_back(v.point);
        m.push_back(v.m);
        z.push_back(v.z);
    }
    own.Points = points;
    if (withM) own.M = m;
    if (withZ) own.Z = z;
    f.NumPoints += static_cast<long>(line.size()) - own.NumPoints;
    own.NumPoints = static_cast<std::int32_t>(line.size());
    for (const std::vector<JoinedRun>* runs : {&front, &back})
        for (const JoinedRun& run : *runs)
            model::DeletePart(layer, record, run.part, false);
    markJoined(layer, record);
}

// The ends of the live parts of a line feature in a grid of cells no smaller than the tolerance, so
// that the parts meeting an end are found among the ends in its cell and the eight around it.
class EndGrid {
public:
    EndGrid(double tolerance, double extent, std::size_t ends)
        // Cells of at least a millionth of a millionth of the extent keep every cell index well
        // within range. At tolerance 0 ends meet only when equal, so in one cell: no neighbours.
        : cell_(std::max({tolerance, extent * 1e-12, std::numeric_limits<double>::min()})),
          reach_(tolerance > 0 ? 1 : 0) {
        heads_.reserve(ends);
        entries_.reserve(ends);
    }

    void add(const model::ShpPoint& end, long part) {
        if (!std::isfinite(end.X) || !std::isfinite(end.Y)) return;
        long& head = heads_.try_emplace(key(end), -1).first->second;
        entries_.push_back({part, head});
        head = static_cast<long>(entries_.size()) - 1;
    }
    // Every part with an end filed in the cells around p (a part may come more than once).
    template <typename Visit> void near(const model::ShpPoint& p, Visit visit) const {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
        const auto [cx, cy] = key(p);
        for (long long i = cx - reach_; i <= cx + reach_; ++i)
            for (long long j = cy - reach_; j <= cy + reach_; ++j) {
                const auto found = heads_.find({i, j});
                if (found == heads_.end()) continue;
                for (long e = found->second; e >= 0; e = entries_[static_cast<std::size_t>(e)].next)
                    visit(entries_[static_cast<std::size_t>(e)].part);
            }
    }

private:
    using Cell = std::pair<long long, long long>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            return std::hash<long long>()(c.first) * 0x9E3779B97F4A7C15ull ^ std::hash<long long>()(c.second);
        }
    };
    struct Entry {
        long part, next; // next: the entry filed before it in the same cell, -1 at the end
    };
    Cell key(const model::ShpPoint& p) const {
        return {static_cast<long long>(std::floor(p.X / cell_)),
                static_cast<long long>(std::floor(p.Y / cell_))};
    }
    double cell_;
    long long reach_;
    std::unordered_map<Cell, long, CellHash> heads_;
    std::vector<Entry> entries_;
};

// Joins the parts of a line feature that meet end to end, in the order a pass-by-pass scan takes
// them: for each part p in turn, the first part q (in part order, from where the last join left
// the pass, then again from part 0 while a pass still joins) whose end meets one of p's ends is
// joined onto p: after p's last vertex (p's last meets q's first: q in order; p's last meets q's
// last: q reversed) or, p turned round first, after p's first vertex (p's first meets q's last, or
// q's first). The meeting ends are found through a grid of part ends, and each receiving part is
// built once from the runs it took. False when nothing meets.
bool combineLines(long layer, long record, double tolerance) {
    model::ShpFeature& f = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)];
    const long parts = f.NumParts;
    std::vector<long> count(static_cast<std::size_t>(parts));
    std::vector<model::ShpPoint> first(count.size()), last(count.size());
    double extent = 0;
    for (long q = 0; q < parts; ++q) {
        const auto uq = static_cast<std::size_t>(q);
        count[uq] = livePointCount(layer, record, q);
        if (count[uq] < 1) continue;
        first[uq] = f.Parts[uq].Points[0];
        last[uq] = f.Parts[uq].Points[static_cast<std::size_t>(count[uq] - 1)];
        for (const model::ShpPoint& e : {first[uq], last[uq]})
            if (std::isfinite(e.X) && std::isfinite(e.Y))
                extent = std::max({extent, std::fabs(e.X), std::fabs(e.Y)});
    }
    EndGrid grid(tolerance, extent, 2 * count.size());
    for (long q = 0; q < parts; ++q)
        if (count[static_cast<std::size_t>(q)] > 0) {
            grid.add(first[static_cast<std::size_t>(q)], q);
            grid.add(last[static_cast<std::size_t>(q)], q);
        }

    bool any = false;
    for (long p = 0; p < parts; ++p) {
        const auto up = static_cast<std::size_t>(p);
        if (count[up] < 1) continue;
        // p as it grows: runs joined at its stored first vertex's side (front) and at its stored last
        // vertex's side (back), and whether it now runs the other way round.
        std::vector<JoinedRun> front, back;
        bool reversed = false;
        model::ShpPoint frontEnd = first[up], backEnd = last[up];
        // The meeting rule of part q against p's ends now: 1 to 4 in the order above, 0 for none.
        auto meeting = [&](long q) {
            const auto uq = static_cast<std::size_t>(q);
            if (q == p || count[uq] < 1) return 0;
            const model::ShpPoint& pFirst = reversed ? backEnd : frontEnd;
            const model::ShpPoint& pLast = reversed ? frontEnd : backEnd;
            if (meets(pLast, first[uq], tolerance)) return 1;
            if (meets(pLast, last[uq], tolerance)) return 2;
            if (meets(pFirst, last[uq], tolerance)) return 3;
            if (meets(pFirst, first[uq], tolerance)) return 4;
            return 0;
        };
        long from = 0;
        bool joinedInPass = false;
        for (;;) {
            // The first part from `from` on that meets p; else, after a pass that joined, from 0.
            long next = -1, lowest = -1;
            auto consider = [&](long q) {
                if (meeting(q) == 0) return;
                if (q >= from && (next < 0 || q < next)) next = q;
                if (lowest < 0 || q < lowest) lowest = q;
            };
            grid.near(frontEnd, consider);
            grid.near(backEnd, consider);
            if (next < 0) {
                if (!joinedInPass || lowest < 0) break;
                next = lowest;
                joinedInPass = false;
            }
            const int rule = meeting(next);
            const auto un = static_cast<std::size_t>(next);
            if (rule >= 3) reversed = !reversed;
            // Appended after p's last vertex, which is its stored back unless p runs reversed.
            const bool forward = rule == 1 || rule == 4;
            (reversed ? front : back).push_back({next, forward});
            // A part of one vertex adds nothing: that vertex is the touching one.
            if (count[un] > 1) (reversed ? frontEnd : backEnd) = forward ? last[un] : first[un];
            count[un] = 0;
            from = next + 1;
            joinedInPass = true;
        }
        if (front.empty() && back.empty()) continue;
        any = true;
        first[up] = reversed ? backEnd : frontEnd;
        last[up] = reversed ? frontEnd : backEnd;
        grid.add(first[up], p);
        grid.add(last[up], p);
        buildJoinedLine(layer, record, p, front, back, reversed);
    }
    return any;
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
                            if (meets(p, q, tolerance)) {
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

// The rings of a polygon feature become their union (holes kept, neighbours sharing one edge or
// many merged into one valid ring). Nothing changes, and false comes back, when no two polygons of
// the feature meet.
bool combineRings(long layer, long record, double tolerance) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return false;
    std::vector<analysis::PolygonRings> polygons = analysis::FeaturePolygons(*f);
    if (polygons.size() < 2) return false;
    if (tolerance > 0) snapMeetingVertices(polygons, tolerance);
    std::vector<analysis::PolygonRings> merged;
    if (!analysis::UnionPolygons(polygons, merged) || merged.empty() || merged.size() >= polygons.size())
        return false;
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
        any = combineLines(layer, record, tolerance);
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
    busy.release();
    if (!model::IsLayerStopRequested(layer)) view::RedrawToWindow();
}

} // namespace editing
