// Dividing polylines on the selected lines of another layer, beside shapely.
//
// BM_DivideLinesOnLayer/N/L: N seeded polylines (four to eight vertices, running forward in x so that
// none crosses itself) in a 1000 x 1000 square, L selected straight lines of 100 to 300 units across
// it; DivideLinesOnLayer at tolerance 0 is run again until a run divides nothing (the time is all
// runs together). Each selected line asks a grid of the polylines' boxes for those near its own
// segments, so the time follows the crossings rather than the product of the two counts. The counter
// shapely_ms is shapely.ops.split cutting every polyline by the lines (each polyline given the lines
// an STRtree finds near it), best of three in one Python process (a single run for scenes of more
// than 20,000 polylines, which take shapely minutes); ratio is our time over shapely's. Checked once:
// the piece count equals shapely's (an error names which failed: shapely, or the count).
//
// In that square the scene grows denser with its size: ten times the polylines and ten times the
// lines give each polyline ten times the crossings, so the cuts (pieces less polylines) grow a
// hundredfold while the pieces grow 28 and 76 times (1,251, 35,368 and 2,680,156 pieces; 251, 25,368
// and 2,580,156 cuts). Nearly all the work is per cut (a split, and the searches that meet its ends
// again in the run after), so there us_per_cut is the figure that stays flat; us_per_piece follows
// the share of cut pieces.
//
// BM_DivideLinesOnLayerEvenDensity/N/L is the same scene in a square whose area grows with N (side
// 1000 times the square root of N / 1000), so that ten times the data gives about ten times the
// pieces and cuts (1,251, 12,697 and 127,621 pieces; 251, 2,697 and 27,621 cuts), and us_per_piece is
// the figure to compare. What it still gains from 10,000 on is time spent waiting for memory: the
// instructions per piece stay the same (about 6,400) while the layer outgrows the caches.
//
// BM_DividePolygonsOnLayer (below) divides polygons, beside shapely's polygonize.
#include "bench_folder.h"
#include "polyline_layer.h"
#include "python_peer.h"

#include "editing/divide_layer.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "view/map_view_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench_data::Line;

fs::path benchFolder() {
    return bench_data::benchFolder("divide");
}

struct Scene {
    std::vector<Line> polylines, cutters;
};

Scene makeScene(long polylines, long cutters, double side) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> coordinate(0.0, side), forward(1.0, 12.0), step(-10.0, 10.0),
        angle(0.0, 3.14159265358979), half(50.0, 150.0);
    Scene s;
    for (long k = 0; k < polylines; ++k) {
        Line line{{coordinate(random), coordinate(random)}};
        const int vertices = 4 + static_cast<int>(k % 5);
        while (static_cast<int>(line.size()) < vertices)
            line.emplace_back(line.back().first + forward(random), line.back().second + step(random));
        s.polylines.push_back(line);
    }
    for (long k = 0; k < cutters; ++k) {
        const double cx = coordinate(random), cy = coordinate(random), a = angle(random), h = half(random);
        s.cutters.push_back(
            {{cx - h * std::cos(a), cy - h * std::sin(a)}, {cx + h * std::cos(a), cy + h * std::sin(a)}});
    }
    return s;
}

void loadScene(const Scene& s) {
    model::ClearLayerTable();
    model::LayerCount = 2;
    model::ResizeLayerTable();
    // Clearing the table keeps the records of its layers: the pieces of the last run (and its
    // feature count) would stay ahead of the new lines.
    for (long layer : {1L, 2L})
        model::LayerTable[layer] = model::LayerRecord{};
    bench_data::fillPolylineLayer(1, "lines.shp", s.polylines, false);
    bench_data::fillPolylineLayer(2, "cuts.shp", s.cutters, true);
}

// Runs until a run divides nothing; the number of runs.
int divideUntilDone() {
    int runs = 0;
    do {
        editing::DivideLinesOnLayer(1, 2, 1, 1, nullptr, 0);
        ++runs;
    } while (editing::DividedLineCount > 0 && runs < 1000);
    return runs;
}

long livePieces() {
    long n = 0;
    const model::LayerShpState& shape = model::LayerTable[1].Shape;
    for (long f = 1; f <= shape.FeatureCount; ++f)
        if (shape.Features[static_cast<std::size_t>(f)].ShapeType != 0) ++n;
    return n;
}

// shapely's piece count and its best time of three in milliseconds; {-1, -1} when it fails.
std::pair<long, double> shapelySplit(const Scene& s) {
    const fs::path data = benchFolder() / "scene.txt", script = benchFolder() / "split.py";
    {
        std::ofstream out(data);
        out.precision(17);
        out << s.cutters.size() << '\n';
        for (const auto* lines : {&s.cutters, &s.polylines})
            for (const Line& line : *lines) {
                for (auto [x, y] : line)
                    out << x << ' ' << y << ' ';
                out << '\n';
            }
        std::ofstream py(script);
        py << "import sys, timeit, warnings\nwarnings.simplefilter(\"ignore\")\n"
              "from shapely.geometry import LineString, MultiLineString\n"
              "from shapely.ops import split\nfrom shapely.strtree import STRtree\n"
              "rows = open(sys.argv[1]).read().splitlines()\nn = int(rows[0])\n"
              "def line(r):\n    v = list(map(float, r.split())); return LineString(list(zip(v[0::2], "
              "v[1::2])))\n"
              "cutters = [line(r) for r in rows[1:n + 1]]\npolylines = [line(r) for r in rows[n + 1:]]\n"
              "def run():\n    tree = STRtree(cutters)\n    pieces = 0\n"
              "    for p in polylines:\n"
              "        near = [c for c in tree.query(p) if c.intersects(p)]\n"
              "        pieces += len(split(p, MultiLineString(near)).geoms) if near else 1\n"
              "    return pieces\n"
              "import time\nstart = time.perf_counter()\ncount = run()\n"
              "best = (time.perf_counter() - start) * 1000\n"
              "if len(polylines) <= 20000:\n"
              "    best = min(best, min(timeit.repeat(run, number=1, repeat=2)) * 1000)\n"
              "print(count, best)\n";
    }
    const std::vector<double> printed = bench_data::runPythonPeer(script, data);
    if (printed.size() < 2) return {-1, -1};
    return {static_cast<long>(printed[0]), printed[1]};
}

void divideBeside(benchmark::State& state, double side) {
    view::ClearMapViewState();
    view::InitMapViewValues();
    model::InitSelBitMasks();
    const Scene scene = makeScene(state.range(0), state.range(1), side);
    const auto [theirPieces, shapely] = shapelySplit(scene);
    loadScene(scene);
    const int runs = divideUntilDone();
    // Told apart: shapely giving no answer (it ran out of memory or time, or GEOS threw) is not a
    // wrong result of ours.
    static std::string failure;
    if (theirPieces < 0) {
        state.SkipWithError("shapely failed: its script printed no piece count");
        return;
    }
    if (const long ours = livePieces(); ours != theirPieces) {
        failure = "the pieces differ from shapely's: " + std::to_string(ours) + " against " +
                  std::to_string(theirPieces);
        state.SkipWithError(failure.c_str());
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadScene(scene);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        divideUntilDone();
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = ours / static_cast<double>(state.iterations());
    const double cuts = static_cast<double>(theirPieces - state.range(0));
    state.counters["pieces"] = static_cast<double>(theirPieces);
    state.counters["cuts"] = cuts;
    state.counters["us_per_piece"] = perCall * 1000 / static_cast<double>(theirPieces);
    state.counters["us_per_cut"] = cuts > 0 ? perCall * 1000 / cuts : 0;
    state.counters["runs"] = runs;
    state.counters["ours_ms"] = perCall;
    state.counters["shapely_ms"] = shapely;
    state.counters["ratio"] = shapely > 0 ? perCall / shapely : 0;
}

void BM_DivideLinesOnLayer(benchmark::State& state) {
    divideBeside(state, 1000.0);
}

void BM_DivideLinesOnLayerEvenDensity(benchmark::State& state) {
    divideBeside(state, 1000.0 * std::sqrt(static_cast<double>(state.range(0)) / 1000.0));
}

// Both scenes at the same three sizes, timed once each (the largest takes minutes).
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1000, 50})
        ->Args({10000, 500})
        ->Args({100000, 5000})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}
BENCHMARK(BM_DivideLinesOnLayer)->Apply(sizes);
BENCHMARK(BM_DivideLinesOnLayerEvenDensity)->Apply(sizes);

// BM_DividePolygonsOnLayer/N/K: N seeded polygons (irregular twelve-gons of radius 20 to 40 round
// points of a jittered grid in a square of side 100 times the square root of N) cut by N/10 lines of
// 100 to 300 units, each a zigzag of K vertices (K = 2: straight), run until a run divides nothing.
// us_per_piece is the figure to compare. The peer is what a user would write instead with shapely:
// each polygon's outline and the lines an STRtree finds near it noded together (unary_union) and
// polygonised, the faces inside the polygon kept (best of three in one Python process); ratio is our
// time over its (all runs until "0"; first_run_ratio the first run's). Checked once: the piece count
// equals shapely's.
void fillPolygonLayer(long layer, long count, double side) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> jitter(-10.0, 10.0), radius(20.0, 40.0);
    model::InitLayerDefaults(layer);
    model::LayerRecord& rec = model::LayerTable[layer];
    rec.Name = "parcels.shp";
    rec.LoadState = model::LayerShapeLoaded;
    rec.Shape.WorkShapeType = model::ShapeTypeCode::Polygon;
    model::AllocFeatures(layer, count);
    const long across = std::max(1L, static_cast<long>(std::sqrt(static_cast<double>(count))));
    for (long k = 0; k < count; ++k) {
        const double cx =
            (static_cast<double>(k % across) + 0.5) * side / static_cast<double>(across) + jitter(random);
        const double cy =
            (static_cast<double>(k / across) + 0.5) * side / static_cast<double>(across) + jitter(random);
        model::AddNewFeature(layer);
        const long f = rec.Shape.FeatureCount;
        model::AddPart(layer, f);
        // Clockwise, as a shapefile's outer ring runs, and closed.
        for (int v = 0; v <= 12; ++v) {
            const double a = -2 * M_PI * (v % 12) / 12, r = v % 12 == 0 ? 30.0 : radius(random);
            model::AppendVertex(layer, f, 0, cx + r * std::cos(a), cy + r * std::sin(a), 0, 0);
        }
        model::SelectFeature(layer, f);
    }
}

// count lines of 100 to 300 units across the square, each a zigzag of k vertices: its vertices step
// along the line and alternate 15 units to either side of it.
std::vector<Line> zigzags(long count, long k, double side) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> coordinate(0.0, side), angle(0.0, 3.14159265358979),
        half(50.0, 150.0);
    std::vector<Line> lines;
    for (long n = 0; n < count; ++n) {
        const double cx = coordinate(random), cy = coordinate(random), a = angle(random), h = half(random);
        const double ux = std::cos(a), uy = std::sin(a);
        Line line;
        for (long v = 0; v < k; ++v) {
            const double t = -h + 2 * h * static_cast<double>(v) / static_cast<double>(k - 1);
            const double off = k > 2 && v > 0 && v < k - 1 ? (v % 2 == 0 ? 15.0 : -15.0) : 0.0;
            line.emplace_back(cx + t * ux - off * uy, cy + t * uy + off * ux);
        }
        lines.push_back(line);
    }
    return lines;
}

// shapely's piece count and its best time of three in milliseconds for the polygons of layer 1 cut
// by the lines; {-1, -1} when it fails.
std::pair<long, double> shapelyPolygonize(const std::vector<Line>& cutters) {
    const fs::path data = benchFolder() / "polygons.txt", script = benchFolder() / "polygonize.py";
    {
        std::ofstream out(data);
        out.precision(17);
        out << cutters.size() << '\n';
        for (const Line& line : cutters) {
            for (auto [x, y] : line)
                out << x << ' ' << y << ' ';
            out << '\n';
        }
        const model::LayerShpState& shape = model::LayerTable[1].Shape;
        for (long f = 1; f <= shape.FeatureCount; ++f) {
            for (const model::ShpPoint& p : shape.Features[static_cast<std::size_t>(f)].Parts[0].Points)
                out << p.X << ' ' << p.Y << ' ';
            out << '\n';
        }
        std::ofstream py(script);
        py << "import sys, time, timeit, warnings\nwarnings.simplefilter(\"ignore\")\n"
              "from shapely.geometry import LineString, Polygon\n"
              "from shapely.ops import polygonize, unary_union\nfrom shapely.strtree import STRtree\n"
              "rows = open(sys.argv[1]).read().splitlines()\nn = int(rows[0])\n"
              "def points(r):\n    v = list(map(float, r.split())); return list(zip(v[0::2], v[1::2]))\n"
              "cutters = [LineString(points(r)) for r in rows[1:n + 1]]\n"
              "polygons = [Polygon(points(r)) for r in rows[n + 1:]]\n"
              "def run():\n    tree = STRtree(cutters)\n    pieces = 0\n"
              "    for p in polygons:\n"
              "        near = [c for c in tree.query(p) if c.intersects(p)]\n"
              "        if not near:\n            pieces += 1\n            continue\n"
              "        faces = polygonize(unary_union([p.exterior] + near))\n"
              "        pieces += sum(1 for f in faces if p.contains(f.representative_point()))\n"
              "    return pieces\n"
              "start = time.perf_counter()\ncount = run()\n"
              "best = (time.perf_counter() - start) * 1000\n"
              "best = min(best, min(timeit.repeat(run, number=1, repeat=2)) * 1000)\n"
              "print(count, best)\n";
    }
    const std::vector<double> printed = bench_data::runPythonPeer(script, data);
    if (printed.size() < 2) return {-1, -1};
    return {static_cast<long>(printed[0]), printed[1]};
}

void BM_DividePolygonsOnLayer(benchmark::State& state) {
    view::ClearMapViewState();
    view::InitMapViewValues();
    model::InitSelBitMasks();
    const long n = state.range(0);
    const double side = 100.0 * std::sqrt(static_cast<double>(n));
    const std::vector<Line> cutters = zigzags(n / 10, state.range(1), side);
    auto load = [&] {
        model::ClearLayerTable();
        model::LayerCount = 2;
        model::ResizeLayerTable();
        for (long layer : {1L, 2L})
            model::LayerTable[layer] = model::LayerRecord{};
        fillPolygonLayer(1, n, side);
        bench_data::fillPolylineLayer(2, "cuts.shp", cutters, true);
    };
    load();
    const auto [theirPieces, shapely] = shapelyPolygonize(cutters);
    double ours = 0, first = 0;
    long pieces = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        runs = 0;
        do {
            editing::DividePolygonsOnLayer(1, 2, 1, nullptr, 0);
            if (runs == 0)
                first += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                             .count();
        } while (editing::DividedPolygonCount > 0 && ++runs < 100);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        pieces = livePieces();
    }
    const double perCall = ours / static_cast<double>(state.iterations());
    const double firstRun = first / static_cast<double>(state.iterations());
    static std::string failure;
    if (theirPieces >= 0 && pieces != theirPieces) {
        failure = "the pieces differ from shapely's: " + std::to_string(pieces) + " against " +
                  std::to_string(theirPieces);
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["runs"] = runs + 1;
    state.counters["us_per_piece"] = pieces > 0 ? perCall * 1000 / static_cast<double>(pieces) : 0;
    state.counters["ours_ms"] = perCall;
    state.counters["shapely_ms"] = shapely;
    state.counters["ratio"] = shapely > 0 ? perCall / shapely : 0;
    state.counters["first_run_ms"] = firstRun;
    state.counters["first_run_ratio"] = shapely > 0 ? firstRun / shapely : 0;
}
BENCHMARK(BM_DividePolygonsOnLayer)
    ->Args({1000, 2})
    ->Args({1000, 40})
    ->Args({1000, 200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
