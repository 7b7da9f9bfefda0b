// Triangulation: Delaunay against qhull, the matrix cut, grid invariants, and the indexed searches
// against the plain scans.
#include "surface_fixture.h"

#include "terrain/triangle_measures.h"

#include <algorithm>
#include <set>

namespace surface_test {
namespace {

using TriangulationTest = SurfaceFixture;

// The oracle's input: one point per line, without its height. Seventeen digits keep the doubles
// exact, so both sides triangulate the same points.
std::string xyLines(const std::vector<Xyz>& points) {
    std::ostringstream out;
    out.precision(17);
    for (const Xyz& p : points)
        out << p.x << " " << p.y << "\n";
    return out.str();
}

// Our triangles as sorted triples of the input's point numbers (0-based), found by coordinates.
std::set<Triple> asInputTriples(const std::vector<Xyz>& input) {
    // Points are looked up by exact coordinates, so the surface must hold the input's values
    // unchanged; for any other value at() throws further down. If two input points coincide, the
    // later number is kept.
    std::map<std::pair<double, double>, long> number;
    for (std::size_t k = 0; k < input.size(); ++k)
        number[{input[k].x, input[k].y}] = static_cast<long>(k);
    // The surface keeps its points in its own order, counted from 1. They are copied here into a
    // list from 0, with a height of 0 because only x and y are looked up.
    const std::vector<Xyz> loaded = [] {
        std::vector<Xyz> out;
        const auto& s = terrain::SurfaceState;
        for (long k = 1; k <= s.SurfacePointCount; ++k)
            out.push_back({s.SurfacePoints[static_cast<std::size_t>(k)].X,
                           s.SurfacePoints[static_cast<std::size_t>(k)].Y, 0});
        return out;
    }();
    std::set<Triple> out;
    for (const Triple& t : SurfaceFixture::triangles()) {
        Triple r{};
        for (int c = 0; c < 3; ++c) {
            const Xyz& p = loaded[static_cast<std::size_t>(t[static_cast<std::size_t>(c)] - 1)];
            r[static_cast<std::size_t>(c)] = number.at({p.x, p.y});
        }
        // Sorting removes the corner order, so {7, 2, 5} and {5, 7, 2} both become {2, 5, 7} and
        // can be compared with the oracle's triples.
        std::sort(r.begin(), r.end());
        out.insert(r);
    }
    return out;
}

// Reads until three numbers can no longer be taken, so empty text gives an empty set. The corners
// are not sorted here: the oracle must already list them in ascending order for the sets to match.
std::set<Triple> parseTriples(const std::string& text) {
    std::set<Triple> out;
    std::istringstream in(text);
    Triple t{};
    while (in >> t[0] >> t[1] >> t[2])
        out.insert(t);
    return out;
}

TEST_F(TriangulationTest, DelaunayMatchesQhullOnSeededRandomPoints) {
    for (unsigned seed : {7u, 21u}) {
        SCOPED_TRACE(seed);
        const std::vector<Xyz> points = randomPoints(seed, 150, 1000, false);
        const long l = addPointLayer("random" + std::to_string(seed) + ".shp", points);
        runStages(l, terrain::MethodDelaunay);
        const std::set<Triple> ours = asInputTriples(points);
        // A set drops repeats, so equal sizes show that no triangle was listed twice.
        EXPECT_EQ(ours.size(), static_cast<std::size_t>(terrain::SurfaceState.SurfaceTriangleCount));
        EXPECT_EQ(ours, parseTriples(oracle("delaunay", xyLines(points))));
    }
}

TEST_F(TriangulationTest, DenseProjectedPointsMatchQhull) {
    // Map units (scale 1) with points a few tenths apart: circles of a few hundredths of a square
    // unit, where a fixed margin let points just inside a circle count as outside, giving
    // overlapping triangles (one more than a triangulation of the points can have).
    for (unsigned seed : {5u, 6u}) {
        SCOPED_TRACE(seed);
        std::vector<Xyz> points = randomPoints(seed, 300, 4, false);
        for (Xyz& p : points)
            p.x += 1000, p.y += 1000;
        const long l = addPointLayer("dense" + std::to_string(seed) + ".shp", points);
        runStages(l, terrain::MethodDelaunay);
        // At another scale the surface's coordinates would differ from the input's, and the lookup
        // in asInputTriples would fail.
        ASSERT_EQ(terrain::SurfaceState.SurfaceScale, 1.0);
        const std::set<Triple> expected = parseTriples(oracle("delaunay", xyLines(points)));
        // Compares the list's own count, since a repeated triangle would vanish in the set
        // comparison below.
        EXPECT_EQ(terrain::SurfaceState.SurfaceTriangleCount, static_cast<long>(expected.size()));
        EXPECT_EQ(asInputTriples(points), expected);
    }
}

TEST_F(TriangulationTest, UnitSquareGivesTwoTrianglesAndCollinearPointsNone) {
    // The square's four corners lie on one circle, so either diagonal is a valid cut and only the
    // count is checked. The other two inputs lie on the lines y = 2x and y = x.
    struct Case {
        const char* name;
        std::vector<Xyz> points;
        long triangles;
    } cases[] = {
        {"square.shp", {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}}, 2},
        {"line.shp", {{0, 0, 1}, {1, 2, 2}, {2, 4, 3}, {3, 6, 4}}, 0},
        {"three.shp", {{0, 0, 1}, {5, 5, 2}, {10, 10, 3}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs both kinds of search. The prefix "l" or "i" keeps the two layers' file names apart.
        for (bool literal : {false, true}) {
            terrain::SurfaceLiteralScans = literal;
            runStages(addPointLayer(std::string(literal ? "l" : "i") + c.name, c.points),
                      terrain::MethodDelaunay);
            EXPECT_EQ(terrain::SurfaceState.SurfaceTriangleCount, c.triangles);
            // Finding no triangles is a normal result, not an abort.
            EXPECT_EQ(terrain::SurfaceState.SurfaceAbort, 0);
        }
    }
}

TEST_F(TriangulationTest, MatrixCutsEachCellFromUpperRightToLowerLeft) {
    // Given row by row (stored as they come) and shuffled (through the sorter): the same list.
    const std::vector<Xyz> grid = gridPoints(3, 3, 1, 1);
    // The second input is the grid in reverse, last point first, which gives the sorter a fixed
    // order to undo.
    std::vector<Xyz> shuffled = grid;
    std::reverse(shuffled.begin(), shuffled.end());
    for (const auto& [name, points] : {std::pair{"grid.shp", grid}, std::pair{"shuffled.shp", shuffled}}) {
        SCOPED_TRACE(name);
        runStages(addPointLayer(name, points), terrain::MethodMatrix);
        // Points 1..9: (0,2) (1,2) (2,2) / (0,1) (1,1) (2,1) / (0,0) (1,0) (2,0).
        EXPECT_EQ(
            triangles(),
            (std::vector<Triple>{
                {1, 2, 4}, {2, 4, 5}, {2, 3, 5}, {3, 5, 6}, {4, 5, 7}, {5, 7, 8}, {5, 6, 8}, {6, 8, 9}}));
    }
}

TEST_F(TriangulationTest, GridInvariantsAgreeWithTheHull) {
    // A DEM-like grid of 12 x 9 points: 2n - 2 - h triangles (h points on the hull's border) whose
    // plan areas add up to the hull's area, by either method.
    const std::vector<Xyz> grid = gridPoints(9, 12, 30, 5);
    const long l = addPointLayer("dem.shp", grid);
    const double hull = std::stod(oracle("hull-area", xyLines(grid)));
    // The four corners belong to two sides each, hence the -4: h = 2 * 21 - 4 = 38. The formula
    // gives 216 - 2 - 38 = 176 triangles, which is two for each of the 11 * 8 cells.
    const long n = 108, h = 2 * (12 + 9) - 4;
    for (int method : {terrain::MethodDelaunay, terrain::MethodMatrix}) {
        SCOPED_TRACE(method);
        runStages(l, method);
        EXPECT_EQ(terrain::SurfaceState.SurfaceTriangleCount, 2 * n - 2 - h);
        double area = 0;
        for (long t = 1; t <= terrain::SurfaceState.SurfaceTriangleCount; ++t) {
            // The plane lies far below the grid, so side 1 keeps each triangle whole and Area2D is
            // its full plan area.
            terrain::TrianglePartMeasures(t, -1e9f, 1);
            area += terrain::SurfaceState.TriangleMeasures.Area2D;
        }
        // Together with the count above, an equal area would be upset by a gap or an overlap. The
        // tolerance is relative to the hull's area because many terms are summed.
        EXPECT_NEAR(area, hull, 1e-6 * hull);
    }
}

// The indexed searches give exactly the plain scans' triangles, corner order included.
TEST_F(TriangulationTest, IndexedSearchesGiveThePlainScansTriangles) {
    struct Input {
        std::string name;
        std::vector<Xyz> points;
        int method;
    };
    std::vector<Input> inputs;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Sizes vary with the seed: seed 1 gives 4 + 7 = 11 points and seed 8 gives 4 + 56 % 50 =
        // 10. The result is at least 4, which the check for an empty list at the end relies on.
        const int n = 4 + static_cast<int>(seed * 7 % 50);
        // Whole coordinates on a small square: many collinear and cocircular points.
        inputs.push_back({"whole" + std::to_string(seed), randomPoints(seed, n, 12, true), 1});
        inputs.push_back({"frac" + std::to_string(seed), randomPoints(seed + 100, n, 100, false), 1});
        // Circles below the emptiness search's window (radius under about 0.26).
        inputs.push_back({"tiny" + std::to_string(seed), randomPoints(seed + 200, n, 2, false), 1});
    }
    for (int rows = 2; rows <= 6; rows += 2)
        for (int cols = 2; cols <= 7; cols += 5)
            for (int method : {1, 2}) {
                std::vector<Xyz> g = gridPoints(rows, cols, 2.5, static_cast<unsigned>(rows * cols));
                // The 2 x 2 grid stays whole with its four points. Larger ones lose the entry at
                // the middle index, so 2 x 7 drops index 7 of 14.
                if (rows * cols > 6) g.erase(g.begin() + rows * cols / 2); // a hole in the grid
                std::vector<Xyz> shuffled = g;
                // The fixed seed gives the same shuffle on each run.
                std::shuffle(shuffled.begin(), shuffled.end(),
                             std::mt19937(static_cast<unsigned>(rows + cols)));
                inputs.push_back({"grid" + std::to_string(rows) + "x" + std::to_string(cols), g, method});
                inputs.push_back(
                    {"gridshuffled" + std::to_string(rows) + "x" + std::to_string(cols), shuffled, method});
            }
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name + " method " + std::to_string(in.method));
        // The method is part of the file name, because the grid inputs come up once for each
        // method under the same name.
        const long l = addPointLayer(in.name + "_" + std::to_string(in.method) + ".shp", in.points);
        runStages(l, in.method, 0, 1, false);
        // A full copy of the state after the preparing stages and before any triangle is made.
        // Triangulating changes the shared state, so the indexed run must start again from this
        // copy for the two lists to be comparable.
        const terrain::SurfaceStateRecord prepared = terrain::SurfaceState;
        terrain::SurfaceLiteralScans = true;
        terrain::BuildTinByMethod(l, in.method, form);
        const std::vector<Triple> literal = triangles();
        terrain::SurfaceState = prepared;
        terrain::SurfaceLiteralScans = false;
        terrain::BuildTinByMethod(l, in.method, form);
        // Compares the lists as they stand, so a difference in the order of triangles or of
        // corners fails too.
        EXPECT_EQ(triangles(), literal);
        // Two empty lists would also be equal; this makes sure that the Delaunay inputs gave
        // something to compare.
        if (in.method == 1 && in.points.size() >= 4) {
            EXPECT_FALSE(literal.empty());
        }
    }
}

TEST_F(TriangulationTest, StopDuringDelaunayEmptiesBothListsAndAborts) {
    const long l = addPointLayer("stop.shp", randomPoints(3, 60, 100, false));
    // The last argument leaves out the triangulation, so the hook installed below counts only the
    // yields of the direct call.
    runStages(l, terrain::MethodDelaunay, 0, 1, false);
    int yields = 0;
    platform::setDoEventsHook([&] {
        // The stop is raised at the twentieth yield, when the search is already under way.
        if (++yields == 20) terrain::SurfaceState.SurfaceStop = true;
    });
    terrain::BuildTinDelaunay(l, form);
    EXPECT_EQ(terrain::SurfaceState.SurfaceAbort, 1);
    // The points are emptied along with the triangles, so a caller cannot go on with half a
    // surface.
    EXPECT_EQ(terrain::SurfaceState.SurfacePointCount, 0);
    EXPECT_EQ(terrain::SurfaceState.SurfaceTriangleCount, 0);
}

} // namespace
} // namespace surface_test
