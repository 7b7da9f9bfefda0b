// The five relations and the vertex searches: prologue (indexes, deleted and unknown types, the box
// test with tolerance), element walks, the self-contact rule with record, resuming, and walking the
// vertex searches by the resume rule against a brute-force list of contacts.
#include "analysis/spatial_primitives.h"
#include "analysis/spatial_relations.h"
#include "analysis/spatial_vertex_search.h"
#include "model/measures.h"
#include "model/number_services.h"
#include "spatial_fixture.h"

#include <cstdlib>
#include <random>
#include <tuple>

using namespace analysis;
using spatial_testing::Parts;
using spatial_testing::SpatialFixture;

namespace {

// Checks five relations between two features, and two vertex searches, on small shapes placed
// around one 10 by 10 square. The fixture adds a layer for each of four shape types and stores the
// square in the polygon layer; a test adds its own features and passes layer and feature numbers
// to the functions. A recording search leaves its hit in the shared view::MapViewState, and walk
// reads it from there to build the next start position, so nothing may overwrite it between two
// calls. The last test compares such walks with nested loops over the same stored vertices.
class SpatialRelations : public SpatialFixture {
protected:
    void SetUp() override {
        SpatialFixture::SetUp();
        points = addLayer(1);
        multipoints = addLayer(8);
        lines = addLayer(3);
        polygons = addLayer(5);
        // The ring repeats its first corner, so vertices 0 and 4 are both (0, 0). Edge k runs from
        // vertex k to k + 1: 0 is left, 1 top, 2 right and 3 bottom. Later expectations on vertex
        // and edge numbers rest on this order.
        square = addFeature(polygons, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
    }
    long points = 0, multipoints = 0, lines = 0, polygons = 0, square = 0;
};

using Contact = std::tuple<long, long, long, long>; // A's part and vertex, B's part and vertex

// Every contact of the search walked by the resume rule, in the order found.
template <class Search> std::vector<Contact> walk(Search search, double tol) {
    std::vector<Contact> found;
    long ap = 0, av = 0, bp = 0, bv = 0;
    // The search must be called with record on, since the next start position is read back from
    // the snap state it fills.
    while (search(tol, ap, av, bp, bv)) {
        const view::PickHit& s = view::MapViewState.SnapSource;
        const view::PickHit& t = view::MapViewState.SnapTarget;
        found.emplace_back(s.Part, s.Vertex, t.Part, t.Vertex);
        // A's position stays and B's moves one vertex on, so the same pair is not found twice and
        // further contacts of the same A vertex are still reached. After a hit at (0, 2, 0, 3) the
        // next call starts at (0, 2, 0, 4).
        ap = s.Part, av = s.Vertex, bp = t.Part, bv = t.Vertex + 1;
        // Stops a search that fails to advance from looping forever; the oversized list then fails
        // the comparison in the test.
        if (found.size() > 100000) break;
    }
    return found;
}

} // namespace

TEST_F(SpatialRelations, PrologueRejectsWhatTakesPartInNoRelation) {
    const long inside = addFeature(lines, {{{2, 2}, {8, 8}}});
    const long apart = addFeature(lines, {{{10.5, 0}, {12, 0}}}); // box 0.5 right of the square's
    const long deleted = addFeature(lines, {{{2, 2}, {8, 8}}});
    // Shape type 0 marks a feature as deleted. Its points are the same as those of inside, so the
    // type alone accounts for the different answer.
    model::LayerTable[lines].Shape.Features[static_cast<std::size_t>(deleted)].ShapeType = 0;
    const long patches = addLayer(31);
    const long patch = addFeature(patches, {{{2, 2}, {8, 8}, {2, 8}}});
    const long pt = addFeature(points, {{{5, 5}}});

    EXPECT_TRUE(FeatureCompletelyInside(lines, inside, polygons, square, false, 0));
    EXPECT_FALSE(FeatureCompletelyInside(lines, deleted, polygons, square, false, 0));
    // The square is feature 1 of its layer, so square + 1 is the first number past the end.
    EXPECT_FALSE(FeatureCompletelyInside(lines, inside, polygons, square + 1, false, 0))
        << "B past the count";
    EXPECT_FALSE(FeatureCompletelyInside(lines, inside + 9, polygons, square, false, 0))
        << "A past the count";
    EXPECT_FALSE(FeatureCompletelyInside(patches, patch, polygons, square, false, 0));
    // The unsupported type is refused as B as well as A; the triangle lies inside the square, so
    // its position is not the reason.
    EXPECT_FALSE(FeaturePartlyInsideOrOn(polygons, square, patches, patch, false, 0));
    model::LayerTable[polygons].Shape.Features[1].ShapeType = 0;
    EXPECT_FALSE(FeaturePartlyInsideOrOn(points, pt, polygons, square, false, 0)) << "deleted B";
    // The square has to be restored, because the two checks below use it again as B.
    model::LayerTable[polygons].Shape.Features[1].ShapeType = 5;

    // The box test widens B by tol; 0.5 apart passes with tol 0.5 and the segments then meet.
    EXPECT_TRUE(FeatureIntersects(lines, apart, polygons, square, false, 0.5));
    // Widened by 0.4, the square's box ends at x = 10.4, short of the line's start at 10.5.
    EXPECT_FALSE(FeatureIntersects(lines, apart, polygons, square, false, 0.4));
}

TEST_F(SpatialRelations, InsideRelationsOnTouchingAndDegenerateLines) {
    // Each row gives a line and the expected answers of the five relations against the square.
    // Intersects counts a mere touch, while overlaps needs a crossing away from vertices: (5,
    // 5)-(15, 5) leaves through the edge at (10, 5) and overlaps, but (-5, -5)-(5, 5) enters
    // exactly at corner (0, 0) and does not. Parts of one point have no segment and give false
    // throughout, though (5, 5) and (6, 6) lie inside.
    struct Case {
        const char* what;
        Parts line;
        bool completely, insideOrOn, partly, intersects, overlaps;
    } cases[] = {
        {"inside", {{{2, 2}, {5, 5}, {8, 2}}}, true, true, true, false, false},
        {"inside, touching the boundary at an end vertex",
         {{{0, 5}, {5, 5}, {8, 2}}},
         false,
         true,
         true,
         true,
         false},
        {"touching at an interior vertex", {{{2, 2}, {5, 0}, {8, 2}}}, false, true, true, true, false},
        {"crossing out away from vertices", {{{5, 5}, {15, 5}}}, false, false, true, true, true},
        {"through a vertex, ending inside", {{{-5, -5}, {5, 5}}}, false, false, true, true, false},
        {"single-point parts only", {{{5, 5}}, {{6, 6}}}, false, false, false, false, false},
        {"outside", {{{12, 2}, {15, 5}}}, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Features pile up in the lines layer, so the number returned here must be used and not
        // the loop position.
        const long f = addFeature(lines, c.line);
        EXPECT_EQ(FeatureCompletelyInside(lines, f, polygons, square, false, 0), c.completely);
        EXPECT_EQ(FeatureInsideOrOn(lines, f, polygons, square, false, 0), c.insideOrOn);
        EXPECT_EQ(FeaturePartlyInsideOrOn(lines, f, polygons, square, false, 0), c.partly);
        EXPECT_EQ(FeatureIntersects(lines, f, polygons, square, false, 0), c.intersects);
        EXPECT_EQ(FeatureOverlaps(lines, f, polygons, square, false, 0), c.overlaps);
    }
}

TEST_F(SpatialRelations, PointsAndMultipointsAsA) {
    const long inside = addFeature(points, {{{5, 5}}});
    const long onEdge = addFeature(points, {{{10, 5}}});
    EXPECT_TRUE(FeatureCompletelyInside(points, inside, polygons, square, false, 0));
    EXPECT_FALSE(FeatureIntersects(points, inside, polygons, square, false, 0)) << "outlines do not meet";
    // A point inside counts as overlapping although a line wholly inside does not, as the "inside"
    // row of the line test shows.
    EXPECT_TRUE(FeatureOverlaps(points, inside, polygons, square, false, 0));
    EXPECT_FALSE(FeatureCompletelyInside(points, onEdge, polygons, square, false, 0));
    EXPECT_TRUE(FeatureInsideOrOn(points, onEdge, polygons, square, false, 0));
    EXPECT_TRUE(FeatureIntersects(points, onEdge, polygons, square, false, 0));
    // The last four arguments are the start position: A's part and vertex, then B's part and
    // vertex. The point does touch the edge, yet a start at B's vertex 1 gives false.
    EXPECT_FALSE(FeatureIntersects(points, onEdge, polygons, square, false, 0, 0, 0, 0, 1))
        << "non-zero start";

    // One point lies inside and one outside, enough for the partly relation but not for the
    // complete one.
    const long some = addFeature(multipoints, {{{5, 5}, {20, 5}}});
    EXPECT_FALSE(FeatureCompletelyInside(multipoints, some, polygons, square, false, 0));
    EXPECT_TRUE(FeaturePartlyInsideOrOn(multipoints, some, polygons, square, false, 0));
    // Walked as a chain, (5, 5)-(20, 5) crosses the square's edge. No segment closes the chain back
    // to point 0: of (-5, 5), (-5, 20), (15, 22) only that closing segment would cross the square.
    EXPECT_TRUE(FeatureOverlaps(multipoints, some, polygons, square, false, 0));
    // Here it is the second segment, (8, 5)-(20, 5), that crosses x = 10, so the walk has to go
    // past the first one.
    const long chain = addFeature(multipoints, {{{5, 5}, {8, 5}, {20, 5}}});
    // A closing segment from (15, 22) to (-5, 5) would cut the left edge at (0, 9.25), which is
    // what makes this shape tell an open chain from a closed one.
    const long open = addFeature(multipoints, {{{-5, 5}, {-5, 20}, {15, 22}}});
    EXPECT_TRUE(FeatureOverlaps(multipoints, chain, polygons, square, false, 0));
    EXPECT_FALSE(FeatureOverlaps(multipoints, open, polygons, square, false, 0)) << "no segment for point 0";
}

TEST_F(SpatialRelations, SelfContactRuleWithRecord) {
    // A zigzag whose segments 0 and 3 cross at (2, 1); consecutive segments meet at shared vertices.
    const long zigzag = addFeature(lines, {{{0, 0}, {4, 2}, {4, 0}, {0, 2}}});
    // This path has no crossing apart from the vertices its consecutive segments share, so it
    // isolates the neighbour rule.
    const long path = addFeature(lines, {{{0, 0}, {1, 1}, {2, 0}, {3, 1}}});
    EXPECT_TRUE(FeatureIntersects(lines, path, lines, path, false, 0))
        << "without record every contact counts";
    EXPECT_FALSE(FeatureIntersects(lines, path, lines, path, true, 0)) << "only neighbours meet";
    // ASSERT is used because the checks below read the recorded hit, which means nothing if the
    // search found none.
    ASSERT_TRUE(FeatureIntersects(lines, zigzag, lines, zigzag, true, 0));
    EXPECT_EQ(source().Part, 0);
    EXPECT_EQ(source().Vertex, 0);
    EXPECT_EQ(target().Vertex, 2) << "segment 2 (4, 0)-(0, 2)";
    // Segment 0 follows y = x / 2 and segment 2 follows y = 2 - x / 2; they are equal at x = 2, y
    // = 1.
    EXPECT_DOUBLE_EQ(target().X, 2);
    EXPECT_DOUBLE_EQ(target().Y, 1);
    EXPECT_EQ(source().Layer, lines);
    EXPECT_EQ(source().Feature, zigzag);

    // A multipoint never meets its own point, but two coincident points meet.
    const long single = addFeature(multipoints, {{{1, 1}, {5, 5}}});
    // The equal points are vertices 0 and 2. Their numbers differ by two, which is the smallest
    // gap the self-contact rule accepts within one part.
    const long twin = addFeature(multipoints, {{{1, 1}, {5, 5}, {1, 1}}});
    EXPECT_FALSE(FindVertexNearVertex(multipoints, single, multipoints, single, true, 0, 0, 0, 0, 0));
    ASSERT_TRUE(FindVertexNearVertex(multipoints, twin, multipoints, twin, true, 0, 0, 0, 0, 0));
    EXPECT_EQ(source().Vertex, 0);
    EXPECT_EQ(target().Vertex, 2);
}

TEST_F(SpatialRelations, ResumingScansTheRestOfAAndB) {
    // Resumed at A's part 0, vertex 3, a two-part polygon meets the square only through part 1.
    const long two = addFeature(polygons, {{{-1, 5}, {-2, 5}, {-2, 6}, {-1, 6}, {-1, 5}},
                                           {{9, 5}, {11, 5}, {11, 6}, {9, 6}, {9, 5}}});
    // Part 0 stays left of x = -1, clear of the square. Part 1 crosses the right edge x = 10 with
    // its edge 0, (9, 5)-(11, 5).
    ASSERT_TRUE(FeatureIntersects(polygons, two, polygons, square, true, 0, 0, 3, 0, 0));
    EXPECT_EQ(source().Part, 1);
    // The start vertex 3 applies to part 0 alone; the scan of the next part begins again at vertex
    // 0.
    EXPECT_EQ(source().Vertex, 0);
    // Vertex 4 repeats vertex 0 at (9, 5), which lies inside the square and off its outline, so no
    // contact is left.
    EXPECT_FALSE(FeatureIntersects(polygons, two, polygons, square, true, 0, 1, 4, 0, 0));
    // Edge 3 of part 1 ((9, 6)-(9, 5)) lies inside the square: nothing from it on meets.
    EXPECT_FALSE(FeatureIntersects(polygons, two, polygons, square, true, 0, 1, 3, 0, 0));

    // The vertex searches: tol borders and kinds.
    const long near = addFeature(lines, {{{5, 10.3}, {5, 20}}, {{10, 0}, {20, 0}}});
    // Vertex (5, 10.3) is 0.3 from the top edge, within 0.5. The recorded target is the nearest
    // point on that edge, (5, 10), not the vertex itself.
    ASSERT_TRUE(FindVertexNearLine(lines, near, polygons, square, true, 0.5, 0, 0, 0, 0));
    EXPECT_EQ(target().Kind, 1);
    EXPECT_DOUBLE_EQ(target().X, 5);
    EXPECT_DOUBLE_EQ(target().Y, 10);
    ASSERT_TRUE(FindVertexNearLine(lines, near, polygons, square, true, 0.2, 0, 0, 0, 0));
    EXPECT_EQ(source().Part, 1) << "(5, 10.3) lies beyond tol 0.2 of the edge";
    ASSERT_TRUE(FindVertexNearVertex(lines, near, polygons, square, true, 0, 0, 0, 0, 0));
    EXPECT_EQ(source().Part, 1);
    // Corner (10, 0) is vertex 3 of the square, and part 1 of the line starts exactly there, so
    // tolerance 0 is enough.
    EXPECT_EQ(target().Vertex, 3);
    ASSERT_TRUE(FindVertexNearLine(lines, near, polygons, square, true, 0, 1, 0, 0, 0));
    EXPECT_EQ(target().Kind, 4) << "(10, 0) is the second end of edge 2";
    // For a hit on a segment, the target vertex is the number of the segment's first end. Edge 2
    // is met before edge 3, which also holds (10, 0).
    EXPECT_EQ(target().Vertex, 2);
    // No feature 99 exists in the points layer; the search answers false and does not read past
    // the end.
    EXPECT_FALSE(FindVertexNearLine(points, 99, polygons, square, true, 1, 0, 0, 0, 0));
    const long pt = addFeature(points, {{{0, 0}}});
    EXPECT_TRUE(FindVertexNearVertex(points, pt, polygons, square, true, 0, 0, 0, 0, 0));
    // The square's closing vertex 4 is also (0, 0), so a scan from vertex 1 would find a contact.
    // The expected false shows that a point as A gives nothing from a non-zero start.
    EXPECT_FALSE(FindVertexNearVertex(points, pt, polygons, square, true, 0, 0, 0, 0, 1));
}

TEST_F(SpatialRelations, ResumeWalkEqualsBruteForce) {
    // Seeded features on a coarse grid, so that vertices meet vertices and segments often.
    std::mt19937 random(20261214);
    // Halved below, these give coordinates from 0 to 6 in steps of 0.5. The seed is fixed, and the
    // expected lists are computed from whatever shapes result, so no contact is written down by
    // hand.
    std::uniform_int_distribution<int> coordinate(0, 12);
    auto randomParts = [&](int parts, int vertices) {
        Parts out(static_cast<std::size_t>(parts));
        for (auto& part : out)
            for (int k = 0; k < vertices; ++k)
                part.emplace_back(coordinate(random) / 2.0, coordinate(random) / 2.0);
        return out;
    };
    struct Pair {
        long layerA, featureA, layerB, featureB;
    };
    // Six rounds give 24 pairs: line against polygon, the reverse, and each feature against itself
    // to bring in the self-contact rule.
    std::vector<Pair> pairs;
    for (int k = 0; k < 6; ++k) {
        const long a = addFeature(lines, randomParts(2, 7));
        const long b = addFeature(polygons, randomParts(2, 6));
        pairs.push_back({lines, a, polygons, b});
        pairs.push_back({polygons, b, lines, a});
        pairs.push_back({lines, a, lines, a});
        pairs.push_back({polygons, b, polygons, b});
    }

    // Reads the vertices back from the layer, so the loops see the same data as the searches. It
    // returns a reference, and no feature is added while one is held.
    auto parts = [](long layer, long feature) -> const decltype(model::ShpFeature::Parts)& {
        return model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(feature)].Parts;
    };
    std::size_t vertexContacts = 0, lineContacts = 0;
    // Distinct grid vertices are at least 0.5 apart, so 0.3 adds no vertex contacts but does add
    // segment ones: (0.5, 0) is about 0.22 from (0, 0)-(1, 0.5).
    for (const double tol : {0.0, 0.3}) {
        for (const Pair& pr : pairs) {
            SCOPED_TRACE(testing::Message() << "A " << pr.layerA << "/" << pr.featureA << " B " << pr.layerB
                                            << "/" << pr.featureB << " tol " << tol);
            const bool same = pr.layerA == pr.layerB && pr.featureA == pr.featureB;
            const bool polygonB = pr.layerB == polygons;
            std::vector<Contact> nearVertex, nearLine;
            const auto& a = parts(pr.layerA, pr.featureA);
            const auto& b = parts(pr.layerB, pr.featureB);
            // The nesting order (A's part, A's vertex, B's part, B's vertex) is part of the
            // expectation, because the lists are compared element by element.
            for (long p = 0; p < static_cast<long>(a.size()); ++p)
                for (long v = 0; v < static_cast<long>(a[p].Points.size()); ++v) {
                    const model::ShpPoint& q = a[p].Points[v];
                    for (long bp = 0; bp < static_cast<long>(b.size()); ++bp) {
                        const auto& pts = b[bp].Points;
                        const long n = static_cast<long>(pts.size());
                        for (long w = 0; w < n; ++w) {
                            // Within one part of the same feature, positions less than two apart
                            // are skipped: vertex 3 ignores segments 2, 3 and 4. The numbers do
                            // not wrap, so vertex 0 of a six-point ring does meet closing segment
                            // 5.
                            const bool accepted = !same || p != bp || std::abs(v - w) >= 2;
                            if (accepted && model::Distance2D(q.X, q.Y, pts[w].X, pts[w].Y) <= tol)
                                nearVertex.emplace_back(p, v, bp, w);
                            const long last = polygonB ? n - 1 : n - 2;
                            if (w > last) continue;
                            const model::ShpPoint& s = pts[w];
                            const model::ShpPoint& e = pts[w + 1 < n ? w + 1 : 0];
                            // The vertex must fall within the segment's box widened by tol before
                            // the distance to the segment is tested.
                            if (accepted && model::IsBetweenTol(q.X, s.X, e.X, tol) &&
                                model::IsBetweenTol(q.Y, s.Y, e.Y, tol) &&
                                SnapPointToSegment(q.X, q.Y, s.X, s.Y, e.X, e.Y, false, tol))
                                nearLine.emplace_back(p, v, bp, w);
                        }
                    }
                }
            EXPECT_EQ(walk(
                          [&](double t, long ap, long av, long bp, long bv) {
                              return FindVertexNearVertex(pr.layerA, pr.featureA, pr.layerB, pr.featureB,
                                                          true, t, ap, av, bp, bv);
                          },
                          tol),
                      nearVertex);
            EXPECT_EQ(walk(
                          [&](double t, long ap, long av, long bp, long bv) {
                              return FindVertexNearLine(pr.layerA, pr.featureA, pr.layerB, pr.featureB, true,
                                                        t, ap, av, bp, bv);
                          },
                          tol),
                      nearLine);
            vertexContacts += nearVertex.size();
            lineContacts += nearLine.size();
            // Checked in one direction only, since without record a feature's contacts with itself
            // count too, and the search may answer true where the recorded list is empty.
            if (!nearLine.empty()) {
                EXPECT_TRUE(FindVertexNearLine(pr.layerA, pr.featureA, pr.layerB, pr.featureB, false, tol, 0,
                                               0, 0, 0));
            }
        }
    }
    // Two empty lists also compare equal, so these minimum totals over both tolerances make sure
    // that real contacts were compared.
    EXPECT_GT(vertexContacts, 30u);
    EXPECT_GT(lineContacts, 200u);
}
