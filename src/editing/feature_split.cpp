#include "editing/feature_split.h"

#include "analysis/offset_geometry.h"
#include "editing/combine.h"
#include "editing/convert_feature.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/feature_copy.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_types.h"
#include "view/layer_list.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace editing {

namespace {

bool isLoaded(long layer) {
    return model::IsLayerSlot(layer) && model::LayerTable[layer].LoadState != model::LayerNotLoaded;
}

// The live vertex count of a part of a stored record; -1 when the layer, record or part names nothing.
long liveCount(long layer, long record, long part) {
    if (!isLoaded(layer) || record < 1) return -1;
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return -1;
    model::ShpPart* p = model::CountedPart(*f, part);
    return p ? static_cast<long>(model::LiveVertexCount(*p)) : -1;
}

long partCount(long layer, long record) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    return f ? f->NumParts : 0;
}

// Two ring vertices that a chord can join: distinct, inside the ring, and not neighbours along it
// (the last vertex and vertex 0 are neighbours too).
bool ringPairSplits(long n, long a, long b) {
    if (a < 0 || b < 0 || a >= n || b >= n || a == b) return false;
    const long gap = std::labs(b - a);
    return gap != 1 && gap != n - 1;
}

// The second piece's record: appended with its attribute row (-1 or past the count), or the piece
// copied over an existing record whose row stays as it is. It is selected when the divided record is.
long makeNewRecord(long layer, long record, long newRecord) {
    if (newRecord == -1 || newRecord > model::LayerTable[layer].Shape.FeatureCount) {
        ConvertFeature(layer, record, layer, -1, true, false, ConvertCopyAttributes, true);
        newRecord = model::LayerTable[layer].Shape.FeatureCount;
    } else {
        model::CopyFeatureToLayer(layer, record, layer, newRecord, false);
    }
    if (model::IsFeatureSelected(layer, record)) model::SelectFeature(layer, newRecord);
    return newRecord;
}

// Keeps only the parts from `first` to `last` of the record (removed ones are emptied softly).
void keepParts(long layer, long record, long first, long last) {
    if (first > 0) model::DeletePartRange(layer, record, 0, first - 1, false);
    const long parts = partCount(layer, record);
    if (last + 1 <= parts - 1) model::DeletePartRange(layer, record, last + 1, parts - 1, false);
}

// After a split both pieces carry their true boxes, so box prefilters and drawing see them.
void finishPieces(long layer, long record, long newRecord) {
    for (long r : {record, newRecord}) {
        model::RecalcFeatureExtent(layer, r);
        if (model::ShpFeature* f = model::CountedFeature(layer, r)) f->LabelValid = false;
    }
    model::LayerTable[layer].Shape.ShapesModified = true;
    view::MarkLayerModified(layer);
}

// Keeps the ring's run from `from` forward to `to` (both kept; they are no neighbours): the vertices
// to + 1 .. from - 1 go, wrapping past the last vertex. A run that ends on the last vertex or starts
// on vertex 0 leaves only the other side to remove.
void keepRingRun(long layer, long record, long part, long from, long to, long n) {
    long first = to + 1, last = from - 1;
    if (first > n - 1) first = 0;
    if (last < 0) last = n - 1;
    model::DeleteVertexRangeWrap(layer, record, part, first, last, false);
}

struct CutVertex {
    double X, Y;
};

// The cutting vertices between the two crossings, from the first crossing's end to the second's,
// and the direction (+1 or -1) the side of the buffer is measured along.
struct CutRun {
    std::vector<CutVertex> vertices;
    int step = 1;
    long fromAfter = 0; // cutFrom after choosing the run
};

CutRun chooseRun(long layer, long record, long part, long cutLayer, long cutRecord, long cutPart,
                 long cutFrom, long cutTo) {
    const model::ShpPart& c = model::LayerTable[cutLayer].Shape.Features[cutRecord].Parts[cutPart];
    const long last = static_cast<long>(model::LiveVertexCount(c)) - 1;
    auto outside = [&](long k) {
        const model::ShpPoint& p = c.Points[static_cast<std::size_t>(k)];
        return analysis::PointOutsideRing(layer, record, part, p.X, p.Y, 0);
    };
    CutRun run;
    auto take = [&](long from, long to, long dir) {
        for (long k = from; dir > 0 ? k <= to : k >= to; k += dir) {
            const model::ShpPoint& p = c.Points[static_cast<std::size_t>(k)];
            run.vertices.push_back({p.X, p.Y});
        }
    };
    if (cutFrom < cutTo) {
        if (!outside(cutFrom + 1) || !outside(cutTo - 1)) {
            take(cutFrom + 1, cutTo, 1);
            run.fromAfter = cutFrom + 1;
        } else {
            // The stretch between the crossings leaves the ring: the cutting ring the other way.
            take(cutFrom, 0, -1);
            take(last, cutTo + 1, -1);
            run.fromAfter = cutFrom;
        }
        run.step = 1;
    } else if (cutFrom > cutTo) {
        if (!outside(cutFrom - 1) || !outside(cutTo + 1)) {
            take(cutFrom, cutTo + 1, -1);
            run.fromAfter = cutFrom;
        } else {
            take(cutFrom + 1, last, 1);
            take(0, cutTo, 1);
            run.fromAfter = cutFrom + 1;
        }
        run.step = -1;
    } else {
        run.fromAfter = cutFrom + 1;
        run.step = 1;
    }
    return run;
}

// Inserts the vertices at index `at`, one after another in the order given.
void insertRun(long layer, long record, long part, long at, const std::vector<CutVertex>& vertices) {
    for (const CutVertex& v : vertices)
        model::InsertVertexRefresh(layer, record, part, at++, v.X, v.Y, 0, 0);
}

} // namespace

void SplitPolylineAtVertex(long layer, long record, long part, long vertex, long newRecord) {
    const long n = liveCount(layer, record, part);
    if (n < 0 || !(vertex > 0 && vertex < n - 1)) return;
    const long piece = makeNewRecord(layer, record, newRecord);
    model::DeleteVertexRangeWrap(layer, record, part, 0, vertex - 1, false);
    keepParts(layer, record, part, partCount(layer, record) - 1);
    model::DeleteVertexRangeWrap(layer, piece, part, vertex + 1, n - 1, false);
    keepParts(layer, piece, 0, part);
    finishPieces(layer, record, piece);
}

void SplitRingBetweenVertices(long layer, long record, long part, long vertexA, long vertexB,
                              long newRecord) {
    const long n = liveCount(layer, record, part);
    if (n < 0 || !ringPairSplits(n, vertexA, vertexB)) return;
    const long piece = makeNewRecord(layer, record, newRecord);
    keepRingRun(layer, record, part, vertexA, vertexB, n);
    keepParts(layer, record, part, partCount(layer, record) - 1);
    keepRingRun(layer, piece, part, vertexB, vertexA, n);
    keepParts(layer, piece, 0, part);
    finishPieces(layer, record, piece);
}

void SplitPolygonAlongLine(long layer, long record, long part, long vertexA, long vertexB, long newRecord,
                           long cutLayer, long cutRecord, long cutPart, long cutFrom, long cutTo,
                           double buffer) {
    const long n = liveCount(layer, record, part);
    if (n < 0 || !ringPairSplits(n, vertexA, vertexB)) return;
    const long cutCount = liveCount(cutLayer, cutRecord, cutPart);
    if (cutCount < 1 || cutFrom < 0 || cutTo < 0 || cutFrom >= cutCount || cutTo >= cutCount) return;
    const CutRun run = chooseRun(layer, record, part, cutLayer, cutRecord, cutPart, cutFrom, cutTo);
    const long piece = makeNewRecord(layer, record, newRecord);
    int side = 1;
    if (buffer > 0)
        side = analysis::PartVertexOffset(layer, record, part, vertexA + 2, cutLayer, cutRecord, cutPart,
                                          run.fromAfter - run.step, run.fromAfter, buffer) *
               run.step;

    // The run goes from the first crossing (vertexA) to the second (vertexB). The piece that keeps
    // the lower..higher crossing range closes from the higher crossing back to the lower one, so it
    // takes the run oriented from the higher end at its front; the other piece takes it from the
    // lower end right after the lower crossing vertex.
    std::vector<CutVertex> fromLower = run.vertices;
    if (vertexA > vertexB) std::reverse(fromLower.begin(), fromLower.end());
    const std::vector<CutVertex> fromHigher(fromLower.rbegin(), fromLower.rend());
    const long lower = std::min(vertexA, vertexB);

    keepRingRun(layer, record, part, vertexA, vertexB, n);
    keepParts(layer, record, part, partCount(layer, record) - 1);
    keepRingRun(layer, piece, part, vertexB, vertexA, n);
    keepParts(layer, piece, 0, part);
    const long inner = vertexA < vertexB ? record : piece; // keeps lower..higher
    const long outer = vertexA < vertexB ? piece : record;
    insertRun(layer, inner, part, 0, fromHigher);
    insertRun(layer, outer, part, lower + 1, fromLower);
    if (buffer > 0) {
        analysis::OffsetPartByDistance(layer, record, cutLayer, cutRecord, buffer, side);
        analysis::OffsetPartByDistance(layer, piece, cutLayer, cutRecord, buffer, -side);
    }
    finishPieces(layer, record, piece);
}

void DivideFeatureAtVertex(long layer, long record, long part, long vertex1, long vertex2, long newRecord) {
    if (!model::IsLayerSlot(layer) || record < 1 || record > model::LayerTable[layer].Shape.FeatureCount)
        return;
    // Called without a busy check of its own (the Edit menu checks, a replayed line does not): the
    // layer's earlier busy state comes back afterwards.
    model::LayerBusyGuard busy(layer, "Divide Feature", model::BusyEnd::Restore);
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    const long type = f ? f->ShapeType : 0;
    if (model::IsPolyLineShapeType(type))
        SplitPolylineAtVertex(layer, record, part, vertex1, newRecord);
    else if (model::IsPolygonShapeType(type))
        SplitRingBetweenVertices(layer, record, part, vertex1, vertex2, newRecord);
}

void UndivideFeature(long layer, long recordA, long recordB) {
    const long layerA = RestoreUndoCopy(layer, recordA);
    // The restored record itself is never the piece to delete.
    if (layerA != 0 && (layerA != layer || recordA != recordB)) model::DeleteFeature(layer, recordB, false);
}

} // namespace editing
