#include "editing/feature_split.h"

#include "analysis/geos_polygons.h"
#include "analysis/offset_geometry.h"
#include "analysis/polygon_rings.h"
#include "analysis/spatial_orientation.h"
#include "editing/combine.h"
#include "editing/convert_feature.h"
#include "editing/polygon_rewrite.h"
#include "editing/vertex_values.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/feature_copy.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/ring_edges.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "model/shape_types.h"
#include "model/shapefile_format.h"
#include "view/layer_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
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

// The live vertices of a part.
analysis::RingPoints liveRing(const model::ShpPart& part) {
    const std::size_t n = model::LiveVertexCount(part);
    return analysis::RingPoints(part.Points.begin(), part.Points.begin() + static_cast<std::ptrdiff_t>(n));
}

// Two ring vertices that a chord can join: distinct vertices of the ring (a closed ring's closing
// copy is vertex 0) that are not the two ends of one edge; n is the part's live vertex count.
bool ringPairSplits(long layer, long record, long part, long n, long a, long b) {
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    const model::ShpPart& p = model::LayerTable[layer].Shape.Features[record].Parts[part];
    return model::RingVertex(p, a) != model::RingVertex(p, b) && !model::RingEdgeEnds(p, a, b);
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

// The cutting vertices between the two crossings, from the first crossing's end to the second's,
// and the direction (+1 or -1) the side of the buffer is measured along.
struct CutRun {
    std::vector<model::ShpPoint> vertices;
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
            run.vertices.push_back(p);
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

// The closed segments p1-p2 and q1-q2 touch or cross (exact orientation signs). touches gets the
// ends of either segment that lie on the other one (where they touch, and the ends of a collinear
// overlap); it stays empty for a proper crossing.
bool segmentsMeet(const model::ShpPoint& p1, const model::ShpPoint& p2, const model::ShpPoint& q1,
                  const model::ShpPoint& q2, std::vector<model::ShpPoint>& touches) {
    touches.clear();
    if (std::max(p1.X, p2.X) < std::min(q1.X, q2.X) || std::max(q1.X, q2.X) < std::min(p1.X, p2.X) ||
        std::max(p1.Y, p2.Y) < std::min(q1.Y, q2.Y) || std::max(q1.Y, q2.Y) < std::min(p1.Y, p2.Y))
        return false;
    const int o1 = analysis::orientationSign(p1.X, p1.Y, p2.X, p2.Y, q1.X, q1.Y);
    const int o2 = analysis::orientationSign(p1.X, p1.Y, p2.X, p2.Y, q2.X, q2.Y);
    const int o3 = analysis::orientationSign(q1.X, q1.Y, q2.X, q2.Y, p1.X, p1.Y);
    const int o4 = analysis::orientationSign(q1.X, q1.Y, q2.X, q2.Y, p2.X, p2.Y);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    auto on = [](const model::ShpPoint& x, const model::ShpPoint& a, const model::ShpPoint& b) {
        return std::min(a.X, b.X) <= x.X && x.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= x.Y &&
               x.Y <= std::max(a.Y, b.Y);
    };
    if (o1 == 0 && on(q1, p1, p2)) touches.push_back(q1);
    if (o2 == 0 && on(q2, p1, p2)) touches.push_back(q2);
    if (o3 == 0 && on(p1, q1, q2)) touches.push_back(p1);
    if (o4 == 0 && on(p2, q1, q2)) touches.push_back(p2);
    return !touches.empty();
}

double distanceToSegment(const model::ShpPoint& p, const model::ShpPoint& a, const model::ShpPoint& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// The cut path (the first crossing, the cutting vertices between, the second crossing; both crossings
// vertices of the ring) divides the ring: it meets the ring only at its two ends and runs through
// the ring's inside, clear of its edges by more than rounding. A path that lies within rounding of
// the ring's edges all along (a piece's own cut edge, met again along the same line) cuts nothing.
bool cutDividesRing(const analysis::RingPoints& ring, std::vector<model::ShpPoint> path) {
    // A crossing at a cutting vertex repeats that vertex at the run's end.
    path.erase(std::unique(path.begin(), path.end()), path.end());
    const std::size_t n = ring.size(), m = path.size();
    if (n < 3 || m < 2 || path.front() == path.back()) return false;
    double scale = 1;
    for (const model::ShpPoint& p : path)
        scale = std::max({scale, std::fabs(p.X), std::fabs(p.Y)});
    std::vector<model::ShpPoint> touches;
    model::ShpPoint clearest{};
    double clearance = -1;
    for (std::size_t j = 0; j + 1 < m; ++j) {
        const model::ShpPoint &s1 = path[j], &s2 = path[j + 1]; // distinct
        for (std::size_t i = 0; i < n; ++i) {
            const model::ShpPoint &r1 = ring[i], &r2 = ring[i + 1 < n ? i + 1 : 0];
            if (r1 == r2 || !segmentsMeet(s1, s2, r1, r2, touches)) continue;
            if (touches.empty()) return false; // a crossing between the ends
            for (const model::ShpPoint& t : touches)
                if (!((j == 0 && t == path.front()) || (j + 2 == m && t == path.back()))) return false;
        }
        const model::ShpPoint middle{(s1.X + s2.X) / 2, (s1.Y + s2.Y) / 2};
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < n; ++i)
            nearest = std::min(nearest, distanceToSegment(middle, ring[i], ring[i + 1 < n ? i + 1 : 0]));
        if (nearest > clearance) {
            clearance = nearest;
            clearest = middle;
        }
    }
    if (!(clearance > 1e-12 * scale)) return false;
    bool inside = false; // even-odd, the point being clear of every edge
    for (std::size_t i = 0, k = n - 1; i < n; k = i++) {
        const model::ShpPoint &a = ring[i], &b = ring[k];
        if ((a.Y > clearest.Y) != (b.Y > clearest.Y) &&
            clearest.X < (b.X - a.X) * (clearest.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

// Inserts the vertices at index `at`, one after another in the order given, with their values.
void insertRun(long layer, long record, long part, long at, const std::vector<model::ShpPoint>& vertices,
               const std::vector<VertexValues>& values) {
    for (std::size_t k = 0; k < vertices.size(); ++k)
        model::InsertVertexRefresh(layer, record, part, at++, vertices[k].X, vertices[k].Y, values[k].M,
                                   values[k].Z);
}

// ---- Pieces of polygons with holes, pieces pulled back by a buffer -----------------------------

// The feature's parts followed by those of another, as one source of M and Z values.
model::ShpFeature withParts(model::ShpFeature feature, const model::ShpFeature& more) {
    for (const model::ShpPart& p : more.Parts)
        feature.Parts.push_back(p);
    feature.NumParts = static_cast<long>(feature.Parts.size());
    return feature;
}

// A ring split of a feature with holes: the divided ring's polygon (its outer ring and the holes
// it holds) and the feature's other polygons, as they were before the split.
struct HoledSplit {
    bool active = false;
    model::ShpFeature original;
    std::vector<analysis::PolygonRings> holes;  // the split polygon's holes, each as a polygon
    std::vector<analysis::PolygonRings> before; // other polygons whose outer ring precedes the part
    std::vector<analysis::PolygonRings> after;  // those whose outer ring follows it
};

HoledSplit holedSplit(long layer, long record, long part) {
    HoledSplit h;
    const model::ShpFeature& f = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)];
    if (!analysis::FeatureHasHoles(f)) return h;
    h.active = true;
    h.original = f;
    for (const std::vector<long>& group : analysis::PolygonPartGroups(f)) {
        analysis::PolygonRings rings;
        for (long p : group)
            rings.push_back(liveRing(f.Parts[static_cast<std::size_t>(p)]));
        if (group[0] == part) {
            for (std::size_t k = 1; k < rings.size(); ++k)
                h.holes.push_back({rings[k]});
        } else if (!rings[0].empty()) {
            (group[0] < part ? h.before : h.after).push_back(rings);
        }
    }
    return h;
}

// Rebuilds a piece of a split with holes: its ring (part `part` as the split left it) without the
// holes, which so stay inside the piece that holds them or are cut with it, and the polygons the
// piece keeps beside it.
void rebuildHoledPiece(long layer, long record, long part, const HoledSplit& h,
                       const std::vector<analysis::PolygonRings>& kept) {
    const model::ShpFeature& f = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)];
    if (part >= static_cast<long>(f.Parts.size())) return;
    std::vector<analysis::PolygonRings> pieces;
    if (!analysis::SubtractPolygons({{liveRing(f.Parts[static_cast<std::size_t>(part)])}}, h.holes, pieces))
        return;
    pieces.insert(pieces.end(), kept.begin(), kept.end());
    const model::ShpFeature values = withParts(f, h.original);
    ReplaceFeaturePolygons(layer, record, pieces, &values);
}

// The cutting feature's parts as lines (a ring closed on itself).
std::vector<analysis::RingPoints> cuttingLines(long cutLayer, long cutRecord) {
    std::vector<analysis::RingPoints> lines;
    const model::ShpFeature* c = model::CountedFeature(cutLayer, cutRecord);
    if (!c) return lines;
    for (const model::ShpPart& p : c->Parts) {
        analysis::RingPoints line = liveRing(p);
        if (model::IsPolygonShapeType(c->ShapeType) && line.size() > 2 && !(line.front() == line.back()))
            line.push_back(line.front());
        if (line.size() >= 2) lines.push_back(line);
    }
    return lines;
}

// A piece pulled back along the cut must be valid and keep the buffer's distance from the cutting
// feature. Where the vertex offset could not give that (crossing edges on a winding cut), the piece
// as it was before the offset loses what lies within the buffer of the cutting feature instead.
void ensurePulledBack(long layer, long record, const model::ShpFeature& unshifted, long cutLayer,
                      long cutRecord, double buffer) {
    const std::vector<analysis::RingPoints> lines = cuttingLines(cutLayer, cutRecord);
    const model::ShpFeature& f = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)];
    const std::vector<analysis::PolygonRings> shifted = analysis::FeaturePolygons(f);
    // GEOS's arcs run on chords of the circle; the offset's corners lie on it. Nor may the offset
    // leave the piece as it was cut (a re-joined corner beyond a short outline edge would).
    if (analysis::PolygonsValid(shifted) &&
        analysis::DistanceToLines(shifted, lines) >= buffer * (1 - 1e-9) &&
        analysis::PolygonsWithin(shifted, analysis::FeaturePolygons(unshifted), buffer * 1e-6))
        return;
    std::vector<analysis::PolygonRings> rest;
    if (!analysis::SubtractLineBuffer(analysis::FeaturePolygons(unshifted), lines, buffer, 8, rest)) return;
    ReplaceFeaturePolygons(layer, record, rest, &unshifted);
}

// Repeats the first vertex of each ring of the record that a split left open, so that the piece is
// a valid polygon before any save (an export at once writes what the store holds).
void closeRings(long layer, long record) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || !model::IsPolygonShapeType(f->ShapeType)) return;
    for (std::size_t k = 0; k < f->Parts.size(); ++k) {
        const model::ShpPart& p = f->Parts[k];
        const std::size_t n = model::LiveVertexCount(p);
        if (n < 3 || p.Points[0] == p.Points[n - 1]) continue;
        const model::ShpPoint first = p.Points[0];
        const double m = p.M.empty() ? model::NoMeasure : p.M[0];
        const double z = p.Z.empty() ? 0 : p.Z[0];
        model::AppendVertex(layer, record, static_cast<long>(k), first.X, first.Y, m, z);
        f = model::CountedFeature(layer, record);
    }
}

// Closes the rings of both pieces of a split, unless the record held its rings open: its pieces are
// then stored as it was.
void closePieces(long layer, long record, long piece, bool wasOpen) {
    if (wasOpen) return;
    closeRings(layer, record);
    closeRings(layer, piece);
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
    if (n < 0 || !ringPairSplits(layer, record, part, n, vertexA, vertexB) ||
        !DivideFeatureRefusal(layer, record, part, vertexA, vertexB).empty())
        return;
    const HoledSplit holes = holedSplit(layer, record, part);
    const bool wasOpen = RingsStoredOpen(model::LayerTable[layer].Shape.Features[record]);
    const long piece = makeNewRecord(layer, record, newRecord);
    keepRingRun(layer, record, part, vertexA, vertexB, n);
    keepParts(layer, record, part, partCount(layer, record) - 1);
    keepRingRun(layer, piece, part, vertexB, vertexA, n);
    keepParts(layer, piece, 0, part);
    if (holes.active) {
        rebuildHoledPiece(layer, record, part, holes, holes.after);
        rebuildHoledPiece(layer, piece, part, holes, holes.before);
    }
    closePieces(layer, record, piece, wasOpen);
    finishPieces(layer, record, piece);
}

void SplitPolygonAlongLine(long layer, long record, long part, long vertexA, long vertexB, long newRecord,
                           long cutLayer, long cutRecord, long cutPart, long cutFrom, long cutTo,
                           double buffer) {
    const long n = liveCount(layer, record, part);
    if (n < 0 || !ringPairSplits(layer, record, part, n, vertexA, vertexB)) return;
    const long cutCount = liveCount(cutLayer, cutRecord, cutPart);
    if (cutCount < 1 || cutFrom < 0 || cutTo < 0 || cutFrom >= cutCount || cutTo >= cutCount) return;
    const CutRun run = chooseRun(layer, record, part, cutLayer, cutRecord, cutPart, cutFrom, cutTo);
    // A cut that meets the ring between the two crossings (another crossing lies between them along
    // the cutting line), or runs outside the ring or along its edges (a piece's own cut edge, a
    // notch left by a hole), would fold the pieces over each other or leave one without area.
    {
        const model::ShpPart& ring = model::LayerTable[layer].Shape.Features[record].Parts[part];
        std::vector<model::ShpPoint> path{ring.Points[static_cast<std::size_t>(vertexA)]};
        path.insert(path.end(), run.vertices.begin(), run.vertices.end());
        path.push_back(ring.Points[static_cast<std::size_t>(vertexB)]);
        if (!cutDividesRing(liveRing(ring), path)) return;
    }
    const HoledSplit holes = holedSplit(layer, record, part);
    // A piece that lies wholly within the buffer would be left empty: no split then.
    if (buffer > 0 && !analysis::CutPiecesOutlastBuffer(
                          liveRing(model::LayerTable[layer].Shape.Features[record].Parts[part]), vertexA,
                          vertexB, run.vertices, holes.holes, cuttingLines(cutLayer, cutRecord), buffer))
        return;
    const bool wasOpen = RingsStoredOpen(model::LayerTable[layer].Shape.Features[record]);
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
    std::vector<model::ShpPoint> fromLower = run.vertices;
    if (vertexA > vertexB) std::reverse(fromLower.begin(), fromLower.end());
    const std::vector<model::ShpPoint> fromHigher(fromLower.rbegin(), fromLower.rend());
    const long lower = std::min(vertexA, vertexB);
    // Heights and measures of the cutting vertices run from the lower crossing to the higher one.
    const std::vector<VertexValues> lowerValues =
        ValuesAlongRun(model::LayerTable[layer].Shape.Features[record].Parts[part], lower,
                       std::max(vertexA, vertexB), fromLower);
    const std::vector<VertexValues> higherValues(lowerValues.rbegin(), lowerValues.rend());

    keepRingRun(layer, record, part, vertexA, vertexB, n);
    keepParts(layer, record, part, partCount(layer, record) - 1);
    keepRingRun(layer, piece, part, vertexB, vertexA, n);
    keepParts(layer, piece, 0, part);
    const long inner = vertexA < vertexB ? record : piece; // keeps lower..higher
    const long outer = vertexA < vertexB ? piece : record;
    insertRun(layer, inner, part, 0, fromHigher, higherValues);
    insertRun(layer, outer, part, lower + 1, fromLower, lowerValues);
    if (holes.active) {
        rebuildHoledPiece(layer, record, part, holes, holes.after);
        rebuildHoledPiece(layer, piece, part, holes, holes.before);
    }
    if (buffer > 0) {
        const model::ShpFeature dividedAsCut =
            model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)];
        const model::ShpFeature pieceAsCut =
            model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(piece)];
        analysis::OffsetPartByDistance(layer, record, cutLayer, cutRecord, buffer, side);
        analysis::OffsetPartByDistance(layer, piece, cutLayer, cutRecord, buffer, -side);
        ensurePulledBack(layer, record, dividedAsCut, cutLayer, cutRecord, buffer);
        ensurePulledBack(layer, piece, pieceAsCut, cutLayer, cutRecord, buffer);
    }
    closePieces(layer, record, piece, wasOpen);
    finishPieces(layer, record, piece);
}

long SplitPolygonByFeature(long layer, long record, long cutLayer, long cutRecord, double buffer,
                           std::string* invalidReason) {
    if (invalidReason) invalidReason->clear();
    if (!isLoaded(layer) || record < 1) return 0;
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || !model::IsPolygonShapeType(f->ShapeType)) return 0;
    const std::vector<analysis::RingPoints> lines = cuttingLines(cutLayer, cutRecord);
    if (lines.empty()) return 0;
    const model::ShpFeature original = *f;
    // The record's polygons as they stand; each polygon cut leaves its first piece here with the
    // polygons after it, as one split after another would.
    std::vector<analysis::PolygonRings> kept = analysis::FeaturePolygons(original);
    std::vector<std::vector<analysis::PolygonRings>> made; // the other records' polygons
    for (std::size_t at = 0; at < kept.size(); ++at) {
        std::vector<analysis::PolygonRings> faces;
        if (!analysis::SplitPolygonByLines(kept[at], lines, faces)) {
            // Reported only where the lines reach the polygon left whole.
            if (invalidReason && invalidReason->empty() && analysis::DistanceToLines({kept[at]}, lines) == 0)
                *invalidReason = analysis::PolygonInvalidReason(kept[at]);
            continue;
        }
        if (faces.size() < 2) continue;
        std::vector<std::vector<analysis::PolygonRings>> pieces;
        for (const analysis::PolygonRings& face : faces) {
            std::vector<analysis::PolygonRings> rest{face};
            if (buffer > 0 && !analysis::SubtractLineBuffer({face}, lines, buffer, 8, rest)) rest.clear();
            // Where the buffer parts a face (a line running within the buffer of the outline or of
            // another line), each part is a piece of its own, as if the line had cut there.
            for (analysis::PolygonRings& part : rest)
                pieces.push_back({std::move(part)});
        }
        if (pieces.size() < 2) continue;
        std::vector<analysis::PolygonRings> first(kept.begin(),
                                                  kept.begin() + static_cast<std::ptrdiff_t>(at));
        first.insert(first.end(), pieces[1].begin(), pieces[1].end());
        made.push_back(std::move(first));
        for (std::size_t k = 2; k < pieces.size(); ++k)
            made.push_back(std::move(pieces[k]));
        std::vector<analysis::PolygonRings> rest = std::move(pieces[0]);
        const std::size_t later = rest.size();
        rest.insert(rest.end(), kept.begin() + static_cast<std::ptrdiff_t>(at) + 1, kept.end());
        kept = std::move(rest);
        at = later - 1;
    }
    if (made.empty()) return 0;
    if (RingsStoredOpen(original)) {
        OpenRings(kept);
        for (std::vector<analysis::PolygonRings>& polygons : made)
            OpenRings(polygons);
    }
    for (const std::vector<analysis::PolygonRings>& polygons : made) {
        const long piece = makeNewRecord(layer, record, -1);
        ReplaceFeaturePolygons(layer, piece, polygons, &original);
        finishPieces(layer, piece, piece);
    }
    ReplaceFeaturePolygons(layer, record, kept, &original);
    finishPieces(layer, record, record);
    return static_cast<long>(made.size());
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

std::string DivideFeatureRefusal(long layer, long record, long part, long vertex1, long vertex2) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || !model::IsPolygonShapeType(f->ShapeType)) return "";
    if (analysis::IsHolePart(*f, part))
        return "Part " + std::to_string(part) + " of Feature " + std::to_string(record) +
               " is a hole: divide the polygon across its outer ring";
    // Pairs the split's own guard refuses (neighbours, out of range) are left to it.
    const long n = liveCount(layer, record, part);
    if (vertex1 < 0 || vertex2 < 0 || n < 0 || !ringPairSplits(layer, record, part, n, vertex1, vertex2))
        return "";
    for (const std::vector<long>& group : analysis::PolygonPartGroups(*f)) {
        if (group[0] != part) continue;
        analysis::PolygonRings rings;
        for (long p : group)
            rings.push_back(liveRing(f->Parts[static_cast<std::size_t>(p)]));
        const model::ShpPart& ring = f->Parts[static_cast<std::size_t>(part)];
        const model::ShpPoint& a = ring.Points[static_cast<std::size_t>(vertex1)];
        const model::ShpPoint& b = ring.Points[static_cast<std::size_t>(vertex2)];
        if (analysis::SegmentInsidePolygon(rings, a, b)) return "";
        const std::string chord = "The chord from vertex " + std::to_string(vertex1) + " to vertex " +
                                  std::to_string(vertex2) + " of Part " + std::to_string(part) +
                                  " of Feature " + std::to_string(record);
        // Inside the outer ring alone, it is a hole that the chord meets.
        if (rings.size() > 1 && analysis::SegmentInsidePolygon({rings[0]}, a, b))
            return chord + " crosses a hole";
        return chord + " does not lie inside the polygon";
    }
    return "";
}

std::string DivideFeatureAtVertexRefusal(long layer, long record, long part, long vertex1, long vertex2) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    const long type = f ? f->ShapeType : 0;
    const std::string feature = "Feature " + std::to_string(record);
    if (!model::IsPolyLineShapeType(type) && !model::IsPolygonShapeType(type))
        return feature + " is no line or polygon";
    const long n = liveCount(layer, record, part);
    if (n <= 0) return feature + " has no Part " + std::to_string(part);
    const std::string ofPart = " of Part " + std::to_string(part) + " of " + feature;
    if (model::IsPolyLineShapeType(type)) {
        if (vertex1 > 0 && vertex1 < n - 1) return "";
        if (n < 3)
            return "Part " + std::to_string(part) + " of " + feature +
                   " has no inner vertex, where a line divides";
        return "Vertex " + std::to_string(vertex1) + ofPart + " is no inner vertex (1 to " +
               std::to_string(n - 2) + "), where a line divides";
    }
    if (!ringPairSplits(layer, record, part, n, vertex1, vertex2))
        return "Vertices " + std::to_string(vertex1) + " and " + std::to_string(vertex2) + ofPart +
               " are one vertex, neighbours or beyond the ring (vertices 0 to " + std::to_string(n - 1) +
               "): a ring divides between two vertices that are not neighbours";
    return DivideFeatureRefusal(layer, record, part, vertex1, vertex2);
}

void UndivideFeature(long layer, long recordA, long recordB) {
    const long layerA = RestoreUndoCopy(layer, recordA);
    // The restored record itself is never the piece to delete.
    if (layerA != 0 && (layerA != layer || recordA != recordB)) model::DeleteFeature(layer, recordB, false);
}

} // namespace editing
