#pragma once
// The edges of a ring as the user sees them. A ring is stored closed (its last vertex a copy of its
// first) or open (the closing edge implied); either way vertex 0 and the last distinct vertex are the
// ends of one edge, and a closed ring's closing copy is vertex 0 itself, not a neighbour of it.
#include "model/shape_types.h"

namespace model {

// The vertex that index stands for: a closed ring's closing copy stands for vertex 0.
long RingVertex(const ShpPart& part, long index);
// True when vertices a and b (live indexes of the part) are the two ends of one edge of the ring.
bool RingEdgeEnds(const ShpPart& part, long a, long b);

} // namespace model
