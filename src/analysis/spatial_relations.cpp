/*
 * Decides how two stored features relate by testing single points and segments of A against B. The
 * dispatchers look up B's shape family on every call and forward to the test that fits it. The
 * containment and overlap relations first pass the pair through relationPrologue, then scan A's
 * elements and stop at the first one that settles the answer. FeatureIntersects hands its
 * dispatchers to resumableWalk instead, which supplies the place in B to start from. Nothing is
 * kept between calls here; a result is the return value plus, where the chosen test takes record,
 * the snap records.
 */
#include "analysis/spatial_relations.h"

#include "analysis/spatial_feature_tests.h"
#include "analysis/spatial_walk.h"

namespace analysis {

using detail::Family;
using detail::partCount;
using detail::partPoints;
using detail::PartPoints;

namespace {

// An index that names no stored feature becomes Family::None, which the dispatchers answer with
// False, so none of them needs a null check of its own.
Family familyOfStored(long layer, long feature) {
    const model::ShpFeature* f = detail::storedFeature(layer, feature);
    return f ? detail::familyOf(f->ShapeType) : Family::None;
}

} // namespace

// Parts from PointIntersectDispatch only for lines and polygons, which go to the vertex tests
// here. Points and multipoints have no segments, so both dispatchers share their tests.
bool PointVertexSnapDispatch(long layer, long feature, double px, double py, bool record, double tol,
                             long startPart, long startVertex) {
    switch (familyOfStored(layer, feature)) {
    case Family::Point:
        return PointNearPoint(layer, feature, px, py, record, tol);
    case Family::Line:
        return PointNearLineVertex(layer, feature, px, py, record, tol, startPart, startVertex);
    case Family::Polygon:
        return PointNearPolygonVertex(layer, feature, px, py, record, tol, startPart, startVertex);
    case Family::MultiPoint:
        return PointNearMultipoint(layer, feature, px, py, record, tol, startVertex);
    case Family::None:
        // The switch has no default label, so a compiler that checks enum switches can report a
        // Family value added without a case. None leaves through the common False below.
        break;
    }
    return false;
}

bool PointIntersectDispatch(long layer, long feature, double px, double py, bool record, double tol,
                            long startPart, long startVertex) {
    switch (familyOfStored(layer, feature)) {
    case Family::Point:
        return PointNearPoint(layer, feature, px, py, record, tol);
    case Family::Line:
        return PointNearLine(layer, feature, px, py, record, tol, startPart, startVertex);
    case Family::Polygon:
        return PointOnPolygonEdge(layer, feature, px, py, record, tol, startPart, startVertex);
    case Family::MultiPoint:
        // startPart is dropped for a multipoint: its points are addressed by vertex alone, just as
        // eachElement reads them from part 0.
        return PointNearMultipoint(layer, feature, px, py, record, tol, startVertex);
    case Family::None:
        break;
    }
    return false;
}

namespace {

// orOn matters only for a polygon B. Points, lines and multipoints have no interior, so being
// inside them means contact within tol, and both variants give the same answer. The zero starts
// scan B from its beginning.
bool pointInside(long layer, long feature, double px, double py, bool record, double tol, bool orOn) {
    switch (familyOfStored(layer, feature)) {
    case Family::Point:
        return PointNearPoint(layer, feature, px, py, record, tol);
    case Family::Line:
        return PointNearLine(layer, feature, px, py, record, tol, 0, 0);
    case Family::Polygon:
        // Neither polygon test takes record, so the flag has no effect on this branch and a True
        // result here does not mean that the snap records describe this point.
        return orOn ? PointInOrOnPolygon(layer, feature, px, py, tol)
                    : PointInPolygon(layer, feature, px, py, tol);
    case Family::MultiPoint:
        return PointNearMultipoint(layer, feature, px, py, record, tol, 0);
    case Family::None:
        break;
    }
    return false;
}

// Which polygon test segInside picks; the other families ignore it.
enum class SegInside { Inside, InsideOrOn, Partly };

// With a line B all three modes ask the same contact question, so a polyline A counts as
// completely inside a line B once each of its segments meets B, even if only at one point.
bool segInside(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
               double tol, SegInside how) {
    switch (familyOfStored(layer, feature)) {
    case Family::Point:
        return SegNearPoint(layer, feature, ax1, ay1, ax2, ay2, record, tol, 0);
    case Family::Line:
        return SegIntersectsPolyline(layer, feature, ax1, ay1, ax2, ay2, record, tol, 0, 0);
    case Family::Polygon:
        switch (how) {
        case SegInside::Inside:
            return SegInPolygon(layer, feature, ax1, ay1, ax2, ay2, record, tol);
        case SegInside::InsideOrOn:
            // Unlike its two neighbours this test takes no record, so the or-on mode cannot pass
            // the request to record on to it.
            return SegInOrOnPolygon(layer, feature, ax1, ay1, ax2, ay2, tol);
        case SegInside::Partly:
            return SegPartlyInPolygon(layer, feature, ax1, ay1, ax2, ay2, record, tol);
        }
        // Reached only if how holds a value outside the enumerators; without it control would run
        // on into the multipoint case.
        return false;
    case Family::MultiPoint:
        return SegNearMultipoint(layer, feature, ax1, ay1, ax2, ay2, record, tol, 0);
    case Family::None:
        break;
    }
    return false;
}

} // namespace

bool PointInsideDispatch(long layer, long feature, double px, double py, bool record, double tol) {
    return pointInside(layer, feature, px, py, record, tol, false);
}

bool PointInsideOrOnDispatch(long layer, long feature, double px, double py, bool record, double tol) {
    return pointInside(layer, feature, px, py, record, tol, true);
}

// Here startVertex also goes to the test for a point feature, while the point dispatchers call
// theirs without a start. A caller that wants a fresh search must therefore pass 0 whatever B's
// family is.
bool SegIntersectDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                          bool record, double tol, long startPart, long startVertex) {
    switch (familyOfStored(layer, feature)) {
    case Family::Point:
        return SegNearPoint(layer, feature, ax1, ay1, ax2, ay2, record, tol, startVertex);
    case Family::Line:
        return SegIntersectsPolyline(layer, feature, ax1, ay1, ax2, ay2, record, tol, startPart, startVertex);
    case Family::Polygon:
        return SegIntersectsPolygon(layer, feature, ax1, ay1, ax2, ay2, record, tol, startPart, startVertex);
    case Family::MultiPoint:
        return SegNearMultipoint(layer, feature, ax1, ay1, ax2, ay2, record, tol, startVertex);
    case Family::None:
        break;
    }
    return false;
}

// The arguments that count depend on B's family: the line and multipoint tests take neither record
// nor tol, the polygon test takes tol alone, and only a point B uses both. Raising tol thus cannot
// turn a near miss of a line into an overlap.
bool SegOverlapDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                        double tol, long startPart, long startVertex) {
    switch (familyOfStored(layer, feature)) {
    case Family::Point:
        return SegNearPoint(layer, feature, ax1, ay1, ax2, ay2, record, tol, startVertex);
    case Family::Line:
        return SegCrossesPolyline(layer, feature, ax1, ay1, ax2, ay2, startPart, startVertex);
    case Family::Polygon:
        return SegCrossesPolygon(layer, feature, ax1, ay1, ax2, ay2, tol, startPart, startVertex);
    case Family::MultiPoint:
        return SegCrossesMultipointSegs(layer, feature, ax1, ay1, ax2, ay2, startVertex);
    case Family::None:
        break;
    }
    return false;
}

bool SegInsideDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                       double tol) {
    return segInside(layer, feature, ax1, ay1, ax2, ay2, record, tol, SegInside::Inside);
}

bool SegInsideOrOnDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                           bool record, double tol) {
    return segInside(layer, feature, ax1, ay1, ax2, ay2, record, tol, SegInside::InsideOrOn);
}

bool SegPartlyInsideDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                             bool record, double tol) {
    return segInside(layer, feature, ax1, ay1, ax2, ay2, record, tol, SegInside::Partly);
}

bool FeatureIntersects(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                       long startPartA, long startVertexA, long startPartB, long startVertexB) {
    // The pair does not go through relationPrologue here; both start positions and the tolerance
    // are handed to the walk, which calls back with one element of A at a time.
    return detail::resumableWalk(
        layerA, featureA, layerB, featureB, record, tol, startPartA, startVertexA, startPartB, startVertexB,
        detail::Walk::Segments,
        [&](bool point, double x1, double y1, double x2, double y2, long bp, long bv) {
            // For a point element only x1, y1 are used. bp and bv come from the walk, not from
            // startPartB and startVertexB directly, so the walk decides where in B each element's
            // search begins.
            if (point) return PointIntersectDispatch(layerB, featureB, x1, y1, record, tol, bp, bv);
            return SegIntersectDispatch(layerB, featureB, x1, y1, x2, y2, record, tol, bp, bv);
        });
}

namespace {

// Each element of A in scan order: the point of a point feature, the points of a multipoint (or,
// with chain, the segments between consecutive points), the segments of a polyline, the edges of a
// polygon. test returns True to stop; the walk returns whether it stopped, and counts the elements.
template <class PointTest, class SegTest>
bool eachElement(const model::ShpFeature& a, bool chain, long& elements, PointTest pointTest,
                 SegTest segTest) {
    // The counter advances after a test, so the element that stops the walk is not counted: a stop
    // at the third element leaves 2. It is the full number of elements only when the walk returns
    // False.
    elements = 0;
    const Family family = detail::familyOf(a.ShapeType);
    const long parts = partCount(a);
    if (family == Family::Point || family == Family::MultiPoint) {
        if (parts == 0) return false;
        const PartPoints pts = partPoints(a, 0);
        // A point feature contributes one point at most, even if its part holds more; an empty
        // part gives count 0 and no element.
        const long count = family == Family::Point ? std::min(pts.count, 1L) : pts.count;
        if (chain && family == Family::MultiPoint) {
            // Five points give four segments, and a lone point gives none, so a chained multipoint
            // of one point never calls a test.
            for (long i = 1; i < count; ++i, ++elements)
                if (segTest(pts[i - 1], pts[i])) return true;
            return false;
        }
        for (long i = 0; i < count; ++i, ++elements)
            if (pointTest(pts[i])) return true;
        return false;
    }
    // Parts are walked separately, so no segment joins the end of one part to the start of the
    // next.
    for (long p = 0; p < parts; ++p) {
        const PartPoints pts = partPoints(a, p);
        if (family == Family::Polygon) {
            // Three vertices give the edges 0-1, 1-2 and 2-0. A ring that stores its first vertex
            // again at the end also yields a closing edge of zero length, and a part of one vertex
            // yields an edge from that vertex to itself.
            for (long v = 0; v < pts.count; ++v, ++elements)
                if (segTest(pts[v], pts[v + 1 < pts.count ? v + 1 : 0])) return true;
        } else {
            // Starting at 1 leaves the line open, and a part with a single vertex contributes no
            // element.
            for (long v = 1; v < pts.count; ++v, ++elements)
                if (segTest(pts[v - 1], pts[v])) return true;
        }
    }
    return false;
}

using model::ShpPoint;

// Every element passes, and there is at least one.
template <class PointTest, class SegTest>
bool allElements(const model::ShpFeature& a, PointTest pointTest, SegTest segTest) {
    long elements = 0;
    // Both tests are negated so that the walk stops at the first element that fails, and a stop
    // means failure.
    const bool failed = eachElement(
        a, false, elements, [&](const ShpPoint& q) { return !pointTest(q); },
        [&](const ShpPoint& p, const ShpPoint& q) { return !segTest(p, q); });
    // Without the count an empty A, or a polyline whose parts have one vertex each, would pass
    // because nothing failed.
    return !failed && elements > 0;
}

} // namespace

bool FeatureCompletelyInside(long layerA, long featureA, long layerB, long featureB, bool record,
                             double tol) {
    const model::ShpFeature* a = detail::relationPrologue(layerA, featureA, layerB, featureB, tol);
    if (!a) return false;
    // With record, elements that pass before a later one fails may already have written the snap
    // records, so they are meaningful only after a True result.
    return allElements(
        *a, [&](const ShpPoint& q) { return PointInsideDispatch(layerB, featureB, q.X, q.Y, record, tol); },
        [&](const ShpPoint& p, const ShpPoint& q) {
            return SegInsideDispatch(layerB, featureB, p.X, p.Y, q.X, q.Y, record, tol);
        });
}

bool FeatureInsideOrOn(long layerA, long featureA, long layerB, long featureB, bool record, double tol) {
    const model::ShpFeature* a = detail::relationPrologue(layerA, featureA, layerB, featureB, tol);
    if (!a) return false;
    return allElements(
        *a,
        [&](const ShpPoint& q) { return PointInsideOrOnDispatch(layerB, featureB, q.X, q.Y, record, tol); },
        [&](const ShpPoint& p, const ShpPoint& q) {
            return SegInsideOrOnDispatch(layerB, featureB, p.X, p.Y, q.X, q.Y, record, tol);
        });
}

// One passing element is enough, so the walk's own result is the answer and the count is not
// needed: an A without elements never stops the walk and gives False.
bool FeaturePartlyInsideOrOn(long layerA, long featureA, long layerB, long featureB, bool record,
                             double tol) {
    const model::ShpFeature* a = detail::relationPrologue(layerA, featureA, layerB, featureB, tol);
    if (!a) return false;
    long elements = 0;
    return eachElement(
        *a, false, elements,
        [&](const ShpPoint& q) { return PointInsideOrOnDispatch(layerB, featureB, q.X, q.Y, record, tol); },
        [&](const ShpPoint& p, const ShpPoint& q) {
            return SegPartlyInsideDispatch(layerB, featureB, p.X, p.Y, q.X, q.Y, record, tol);
        });
}

// The point test serves only a point feature A, since chain turns a multipoint into segments. The
// zero starts make each segment search the whole of B.
bool FeatureOverlaps(long layerA, long featureA, long layerB, long featureB, bool record, double tol) {
    const model::ShpFeature* a = detail::relationPrologue(layerA, featureA, layerB, featureB, tol);
    if (!a) return false;
    long elements = 0;
    // A multipoint forms no segment for its point 0: its chain starts at the segment from point 0 to 1.
    return eachElement(
        *a, true, elements,
        [&](const ShpPoint& q) { return PointInsideDispatch(layerB, featureB, q.X, q.Y, record, tol); },
        [&](const ShpPoint& p, const ShpPoint& q) {
            return SegOverlapDispatch(layerB, featureB, p.X, p.Y, q.X, q.Y, record, tol, 0, 0);
        });
}

} // namespace analysis
