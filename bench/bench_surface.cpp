// The surface engine's triangulation: the Delaunay method on 100,000 and 1,000,000 seeded uniform
// points (in the distance order the point loading hands over), and the matrix method on a grid of
// 1000 x 1000 points given row by row. Each result is checked once before timing: a Delaunay
// triangulation of n points in general position has 2n - 2 - h triangles (h points on the hull), a
// grid of r x c points 2 (r - 1)(c - 1). The Delaunay result is also checked against scipy's
// (qhull) on the same points, whose time is shown beside ours (scipy_ms).
//
// With VEXIL_SURFACE_BENCH_EXPORT=<file> the uniform points of the largest run are also written as
// "x y" lines, so that other tools can be timed on the same points, for example:
//   python3 -c "import numpy, time; from scipy.spatial import Delaunay;
//       p = numpy.loadtxt('<file>'); t = time.time(); Delaunay(p); print(time.time() - t)"
#include "model/measures.h"
#include "python_peer.h"
#include "terrain/surface_state.h"
#include "terrain/triangulation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using terrain::SurfacePoint;
using terrain::SurfaceState;

// Seeded uniform points on a square of 1,000,000 map units (scale 1), sorted by rising distance
// from the upper-left corner of their extent, as the point loading of mode 1 leaves them.
std::vector<SurfacePoint> uniformPoints(long n) {
    std::mt19937_64 gen(20240611);
    std::uniform_real_distribution<double> u(0, 1000000);
    std::vector<SurfacePoint> p(static_cast<std::size_t>(n));
    for (SurfacePoint& q : p)
        q = {u(gen), u(gen), static_cast<float>(u(gen) / 1000)};
    return p;
}

void loadSorted(const std::vector<SurfacePoint>& points) {
    terrain::ClearSurfaceState();
    double minX = points[0].X, maxY = points[0].Y;
    for (const SurfacePoint& q : points) {
        minX = std::min(minX, q.X);
        maxY = std::max(maxY, q.Y);
    }
    SurfaceState.SortOriginX = std::round(minX);
    SurfaceState.SortOriginY = std::round(maxY);
    std::vector<std::pair<double, SurfacePoint>> keyed;
    keyed.reserve(points.size());
    for (const SurfacePoint& q : points)
        keyed.push_back({model::Distance2D(SurfaceState.SortOriginX, SurfaceState.SortOriginY, q.X, q.Y), q});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    SurfaceState.SurfacePoints.assign(1, SurfacePoint{});
    for (const auto& k : keyed)
        SurfaceState.SurfacePoints.push_back(k.second);
    SurfaceState.SurfacePointCount = static_cast<long>(points.size());
}

// Points on the convex hull's border (monotone chain, collinear border points counted).
long hullPointCount(std::vector<SurfacePoint> p) {
    std::sort(p.begin(), p.end(), [](const SurfacePoint& a, const SurfacePoint& b) {
        return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    auto cross = [](const SurfacePoint& o, const SurfacePoint& a, const SurfacePoint& b) {
        return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
    };
    std::vector<SurfacePoint> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) < 0)
            --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) < 0)
            --k;
        h[k++] = p[i - 1];
    }
    return static_cast<long>(k) - 1;
}

// The plan area of the triangles; equal to the hull's area when none overlaps another.
double triangleAreaSum() {
    double sum = 0;
    for (long t = 1; t <= SurfaceState.SurfaceTriangleCount; ++t) {
        const terrain::SurfaceTriangle& tri = SurfaceState.SurfaceTriangles[static_cast<std::size_t>(t)];
        const SurfacePoint& a = SurfaceState.SurfacePoints[static_cast<std::size_t>(tri.A)];
        const SurfacePoint& b = SurfaceState.SurfacePoints[static_cast<std::size_t>(tri.B)];
        const SurfacePoint& c = SurfaceState.SurfacePoints[static_cast<std::size_t>(tri.C)];
        sum += std::abs((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X)) / 2;
    }
    return sum;
}

// scipy's Delaunay (qhull) on the same points: its milliseconds, triangle count and plan area.
std::vector<double> scipyDelaunay(const std::vector<SurfacePoint>& points) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::filesystem::path data = dir / ("vexil-bench-surface-" + std::to_string(::getpid()) + ".txt");
    const std::filesystem::path script = dir / ("vexil-bench-surface-" + std::to_string(::getpid()) + ".py");
    if (FILE* out = std::fopen(data.c_str(), "w")) {
        for (const SurfacePoint& q : points)
            std::fprintf(out, "%.17g %.17g\n", q.X, q.Y);
        std::fclose(out);
    }
    if (FILE* py = std::fopen(script.c_str(), "w")) {
        std::fputs("import sys, time, numpy\nfrom scipy.spatial import Delaunay\n"
                   "p = numpy.loadtxt(sys.argv[1])\nt = time.perf_counter()\nd = Delaunay(p)\n"
                   "ms = (time.perf_counter() - t) * 1000\ns = p[d.simplices]\n"
                   "a = "
                   "numpy.abs((s[:,1,0]-s[:,0,0])*(s[:,2,1]-s[:,0,1])-(s[:,1,1]-s[:,0,1])*(s[:,2,0]-s[:,0,0])"
                   ").sum()/2\n"
                   "print(ms, len(d.simplices), repr(float(a)))\n",
                   py);
        std::fclose(py);
    }
    std::vector<double> printed = bench_data::runPythonPeer(script, data);
    std::error_code ignored;
    std::filesystem::remove(data, ignored);
    std::filesystem::remove(script, ignored);
    return printed;
}

void BM_BuildTinDelaunay(benchmark::State& state) {
    const long n = state.range(0);
    const std::vector<SurfacePoint> points = uniformPoints(n);
    if (const char* file = std::getenv("VEXIL_SURFACE_BENCH_EXPORT"); file && n == 1000000) {
        if (FILE* out = std::fopen(file, "w")) {
            for (const SurfacePoint& q : points)
                std::fprintf(out, "%.17g %.17g\n", q.X, q.Y);
            std::fclose(out);
        }
    }
    terrain::SurfaceForm form;
    loadSorted(points);
    terrain::BuildTinDelaunay(0, form);
    const long expected = 2 * n - 2 - hullPointCount(points);
    if (SurfaceState.SurfaceTriangleCount != expected) {
        state.SkipWithError(("wrong triangle count " + std::to_string(SurfaceState.SurfaceTriangleCount) +
                             " for " + std::to_string(expected))
                                .c_str());
        return;
    }
    // Checked once against qhull: the same count, and the same area (no triangle overlaps another).
    const std::vector<double> scipy = scipyDelaunay(points);
    const double area = triangleAreaSum();
    if (scipy.size() >= 3 && (static_cast<long>(scipy[1]) != SurfaceState.SurfaceTriangleCount ||
                              std::abs(area - scipy[2]) > 1e-9 * scipy[2])) {
        state.SkipWithError("triangles differ from scipy's");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        loadSorted(points);
        state.ResumeTiming();
        terrain::BuildTinDelaunay(0, form);
        benchmark::DoNotOptimize(SurfaceState.SurfaceTriangleCount);
    }
    state.counters["triangles"] = static_cast<double>(SurfaceState.SurfaceTriangleCount);
    if (scipy.size() >= 3) {
        state.counters["scipy_ms"] = scipy[0];
        state.counters["scipy_triangles"] = scipy[1];
    }
}
BENCHMARK(BM_BuildTinDelaunay)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildTinMatrix(benchmark::State& state) {
    const long side = state.range(0);
    auto load = [side] {
        terrain::ClearSurfaceState();
        SurfaceState.SurfacePoints.assign(1, SurfacePoint{});
        for (long r = side - 1; r >= 0; --r)
            for (long c = 0; c < side; ++c)
                SurfaceState.SurfacePoints.push_back({static_cast<double>(c) * 30,
                                                      static_cast<double>(r) * 30,
                                                      static_cast<float>((r * 7 + c * 3) % 100)});
        SurfaceState.SurfacePointCount = side * side;
    };
    terrain::SurfaceForm form;
    load();
    terrain::BuildTinMatrix(form);
    if (SurfaceState.SurfaceTriangleCount != 2 * (side - 1) * (side - 1)) {
        state.SkipWithError("wrong triangle count");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        load();
        state.ResumeTiming();
        terrain::BuildTinMatrix(form);
        benchmark::DoNotOptimize(SurfaceState.SurfaceTriangleCount);
    }
}
BENCHMARK(BM_BuildTinMatrix)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
