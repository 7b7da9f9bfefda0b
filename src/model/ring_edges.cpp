/*
 * Decides whether two vertices of a ring are neighbours by folding a stored closing copy onto
 * vertex 0, then measuring their distance around the cycle of distinct vertices.
 */
#include "model/ring_edges.h"

#include "model/feature_access.h"

namespace model {

namespace {

bool storedClosed(const ShpPart& part, long n) {
    return n > 1 && part.Points[0] == part.Points[static_cast<std::size_t>(n - 1)];
}

} // namespace

long RingVertex(const ShpPart& part, long index) {
    const long n = static_cast<long>(LiveVertexCount(part));
    return storedClosed(part, n) && index == n - 1 ? 0 : index;
}

bool RingEdgeEnds(const ShpPart& part, long a, long b) {
    const long n = static_cast<long>(LiveVertexCount(part));
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    const long distinct = storedClosed(part, n) ? n - 1 : n;
    if (distinct < 2) return false;
    a = RingVertex(part, a), b = RingVertex(part, b);
    if (a == b) return false;
    // Adding distinct keeps the remainder from going negative: with 4 distinct vertices, a = 0 and
    // b = 3 give (0 - 3 + 4) % 4 = 1, an edge.
    const long d = (a - b + distinct) % distinct;
    return d == 1 || d == distinct - 1;
}

} // namespace model
