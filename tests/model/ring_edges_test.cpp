// The edges of a ring as the canvas, the pick and the command language name them: stored closed or
// open, vertex 0 and the last distinct vertex are the ends of the closing edge, and a closed ring's
// closing copy is vertex 0 itself.
#include "model/ring_edges.h"

#include <gtest/gtest.h>

namespace {

model::ShpPart ring(std::vector<model::ShpPoint> points) {
    model::ShpPart p;
    p.NumPoints = static_cast<long>(points.size());
    p.Points = std::move(points);
    return p;
}

TEST(RingEdgesTest, TheClosingEdgeIsAnEdgeAndTheClosingCopyIsVertexZero) {
    const model::ShpPart closed = ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
    const model::ShpPart open = ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const struct {
        const model::ShpPart* part;
        long a, b;
        bool edge;
    } cases[] = {
        {&closed, 0, 3, true},  {&closed, 3, 0, true},   {&closed, 3, 4, true},  {&closed, 0, 1, true},
        {&closed, 4, 1, true},  {&closed, 0, 4, false},  {&closed, 0, 2, false}, {&closed, 1, 3, false},
        {&closed, 0, 5, false}, {&closed, -1, 0, false}, {&open, 0, 3, true},    {&open, 3, 0, true},
        {&open, 1, 2, true},    {&open, 0, 2, false},    {&open, 1, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model::RingEdgeEnds(*c.part, c.a, c.b), c.edge)
            << (c.part == &closed ? "closed " : "open ") << c.a << "-" << c.b;
    EXPECT_EQ(model::RingVertex(closed, 4), 0);
    EXPECT_EQ(model::RingVertex(open, 3), 3);
}

} // namespace
