/*
 * Both searches give the shared walk a question about one vertex of A and return at its first
 * accepted hit. The walk owns the scan of A, the start positions and the self-contact rule, and
 * each lambda only forwards the point and B's current start to a dispatcher.
 */
#include "analysis/spatial_vertex_search.h"

#include "analysis/spatial_relations.h"
#include "analysis/spatial_walk.h"

namespace analysis {

bool FindVertexNearVertex(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                          long startPartA, long startVertexA, long startPartB, long startVertexB) {
    return detail::resumableWalk(
        layerA, featureA, layerB, featureB, record, tol, startPartA, startVertexA, startPartB, startVertexB,
        detail::Walk::Vertices, [&](bool, double x, double y, double, double, long bp, long bv) {
            // The unnamed arguments are the point flag and the element's second end, which for a
            // vertex repeats x and y.
            return PointVertexSnapDispatch(layerB, featureB, x, y, record, tol, bp, bv);
        });
}

bool FindVertexNearLine(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                        long startPartA, long startVertexA, long startPartB, long startVertexB) {
    return detail::resumableWalk(
        layerA, featureA, layerB, featureB, record, tol, startPartA, startVertexA, startPartB, startVertexB,
        detail::Walk::Vertices, [&](bool, double x, double y, double, double, long bp, long bv) {
            return PointIntersectDispatch(layerB, featureB, x, y, record, tol, bp, bv);
        });
}

} // namespace analysis
