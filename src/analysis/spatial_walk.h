#pragma once
// The resumable walk over the elements of feature A that FeatureIntersects and the vertex searches
// share: the prologue (A names a feature, the boxes overlap within tol, A's type has a family), the
// scan order and start positions, and the self-contact rule applied with record.
#include "analysis/spatial_snap_source.h"
#include "analysis/spatial_store_access.h"

#include <cstdlib>

namespace analysis::detail {

// B's box widened by tol on every side overlaps A's box, borders included.
inline bool boxesMeet(const model::ShpFeature& a, const model::ShpFeature& b, double tol) {
    return b.Xmax + tol >= a.Xmin && b.Ymin - tol <= a.Ymax && b.Xmin - tol <= a.Xmax &&
           b.Ymax + tol >= a.Ymin;
}

// A and B are features that take part in a relation and whose boxes meet; nullptr otherwise.
inline const model::ShpFeature* relationPrologue(long layerA, long featureA, long layerB, long featureB,
                                                 double tol) {
    const model::ShpFeature* a = storedFeature(layerA, featureA);
    const model::ShpFeature* b = storedFeature(layerB, featureB);
    if (!a || !b || !boxesMeet(*a, *b, tol) || familyOf(a->ShapeType) == Family::None) return nullptr;
    return a;
}

// How a polyline or polygon A is walked: its segments or edges, or its stored vertices.
enum class Walk { Segments, Vertices };

// ask(point, x1, y1, x2, y2, startPartB, startVertexB) asks B about one element of A (a point
// element has x2, y2 = x1, y1). With record, a hit is accepted when A and B are different features; for the
// same feature, when the source and target are different points of a multipoint, or lie in
// different parts or two or more vertices apart; a passed-over hit is followed by a new search in B
// after it.
template <class Ask>
bool resumableWalk(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                   long startPartA, long startVertexA, long startPartB, long startVertexB, Walk walk,
                   Ask ask) {
    const model::ShpFeature* a = relationPrologue(layerA, featureA, layerB, featureB, tol);
    if (!a) return false;
    const Family family = familyOf(a->ShapeType);
    const bool same = layerA == layerB && featureA == featureB;
    const view::PickHit& source = view::MapViewState.SnapSource;
    const view::PickHit& target = view::MapViewState.SnapTarget;

    if (family == Family::Point) {
        if (startPartA != 0 || startVertexA != 0 || startPartB != 0 || startVertexB != 0) return false;
        if (partCount(*a) == 0 || partPoints(*a, 0).count == 0) return false;
        const model::ShpPoint& q = partPoints(*a, 0)[0];
        const bool hit = ask(true, q.X, q.Y, q.X, q.Y, 0L, 0L);
        if (hit && record) SetSnapSource(layerA, featureA, 0, 0);
        return hit;
    }

    // One element at part p, vertex v (the vertex SetSnapSource names): asks B from (bp, bv) and
    // then after every passed-over hit.
    auto element = [&](bool point, long p, long v, double x1, double y1, double x2, double y2, long bp,
                       long bv) {
        bool hit = ask(point, x1, y1, x2, y2, bp, bv);
        while (hit) {
            if (!record) return true;
            SetSnapSource(layerA, featureA, p, v);
            if (!same) return true;
            if (family == Family::MultiPoint
                    ? source.Vertex != target.Vertex
                    : source.Part != target.Part || std::abs(source.Vertex - target.Vertex) >= 2)
                return true;
            // The search in B only moves forward; a hit that does not (a stale record) ends it.
            const long nextPart = target.Part, nextVertex = target.Vertex + 1L;
            if (nextPart < bp || (nextPart == bp && nextVertex <= bv)) return false;
            bp = nextPart, bv = nextVertex;
            hit = ask(point, x1, y1, x2, y2, bp, bv);
        }
        return false;
    };

    bool first = true;
    auto startB = [&](long& bp, long& bv) {
        bp = first ? startPartB : 0;
        bv = first ? startVertexB : 0;
        first = false;
    };
    long bp = 0, bv = 0;

    if (family == Family::MultiPoint) {
        if (startPartA != 0 || startPartB != 0 || partCount(*a) == 0) return false;
        const PartPoints pts = partPoints(*a, 0);
        for (long i = std::max(0L, startVertexA); i < pts.count; ++i) {
            startB(bp, bv);
            if (element(true, 0, i, pts[i].X, pts[i].Y, pts[i].X, pts[i].Y, bp, bv)) return true;
        }
        return false;
    }

    const bool polygon = family == Family::Polygon;
    const long parts = partCount(*a);
    for (long p = std::max(0L, startPartA); p < parts; ++p) {
        const PartPoints pts = partPoints(*a, p);
        const long from = p == startPartA ? std::max(0L, startVertexA) : 0;
        if (walk == Walk::Vertices) {
            for (long v = from; v < pts.count; ++v) {
                startB(bp, bv);
                if (element(true, p, v, pts[v].X, pts[v].Y, pts[v].X, pts[v].Y, bp, bv)) return true;
            }
        } else if (polygon) {
            for (long v = from; v < pts.count; ++v) {
                const long w = v + 1 < pts.count ? v + 1 : 0;
                startB(bp, bv);
                if (element(false, p, v, pts[v].X, pts[v].Y, pts[w].X, pts[w].Y, bp, bv)) return true;
            }
        } else {
            for (long v = from + 1; v < pts.count; ++v) {
                startB(bp, bv);
                if (element(false, p, v - 1, pts[v - 1].X, pts[v - 1].Y, pts[v].X, pts[v].Y, bp, bv))
                    return true;
            }
        }
    }
    return false;
}

} // namespace analysis::detail
