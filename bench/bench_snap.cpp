// Snapping line ends beside a peer tool.
//
// BM_SnapLayerVertexes: the ends of 10,000 seeded polylines (four vertices each, in a 10 km square
// in metres; half of them end within 0.7 m of a target line) snapped onto 1,000 selected target
// lines of three vertices, tolerance 1 m, "Vertexes at Begin and End" onto vertices or lines. The
// counter shapely_ms is shapely.ops.snap snapping each of the same polylines onto the targets (one
// call per line, in one Python process). Its semantics differ (it snaps every vertex, onto target
// vertices first), so only the times compare; ratio is our time over shapely's.
#include "bench_folder.h"
#include "polyline_layer.h"
#include "python_peer.h"

#include "editing/snap.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    return bench_data::benchFolder("snap");
}

struct Scene {
    std::vector<Line> targets, sources;
};

Scene makeScene() {
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> coord(0, 10000), step(-200, 200), near(-0.7, 0.7), unit(0, 1);
    Scene s;
    for (int k = 0; k < 1000; ++k) {
        Line t{{coord(random), coord(random)}};
        for (int v = 1; v < 3; ++v)
            t.emplace_back(t.back().first + step(random), t.back().second + step(random));
        s.targets.push_back(t);
    }
    for (int k = 0; k < 10000; ++k) {
        Line l{{coord(random), coord(random)}};
        for (int v = 1; v < 4; ++v)
            l.emplace_back(l.back().first + step(random), l.back().second + step(random));
        if (k % 2 == 0) {
            // The last vertex placed near a point of a target line.
            const Line& t = s.targets[static_cast<std::size_t>(k / 2 % 1000)];
            const double u = unit(random);
            l.back() = {t[0].first + u * (t[1].first - t[0].first) + near(random),
                        t[0].second + u * (t[1].second - t[0].second) + near(random)};
        }
        s.sources.push_back(l);
    }
    return s;
}

void loadScene(const Scene& s) {
    model::ClearLayerTable();
    model::LayerCount = 2;
    model::ResizeLayerTable();
    bench_data::fillPolylineLayer(1, "targets.shp", s.targets, true);
    bench_data::fillPolylineLayer(2, "roads.shp", s.sources, false);
}

// Milliseconds shapely.ops.snap takes for every source line onto the targets, or -1 on failure.
double shapelyMilliseconds(const Scene& s) {
    const fs::path data = benchFolder() / "lines.txt", script = benchFolder() / "snap.py";
    {
        std::ofstream out(data);
        out.precision(17);
        for (const std::vector<Line>* group : {&s.targets, &s.sources}) {
            for (const Line& l : *group) {
                for (auto [x, y] : l)
                    out << x << ' ' << y << ' ';
                out << '\n';
            }
            out << "--\n";
        }
        std::ofstream py(script);
        py << "import sys, time\n"
              "from shapely.geometry import LineString, MultiLineString\nfrom shapely.ops import snap\n"
              "groups = [[]]\nfor line in open(sys.argv[1]):\n"
              "    if line.startswith('--'): groups.append([]); continue\n"
              "    v = list(map(float, line.split())); groups[-1].append(list(zip(v[0::2], v[1::2])))\n"
              "targets = MultiLineString(groups[0]); sources = [LineString(l) for l in groups[1]]\n"
              "start = time.perf_counter()\nfor l in sources: snap(l, targets, 1.0)\n"
              "print((time.perf_counter() - start) * 1000)\n";
    }
    const std::vector<double> printed = bench_data::runPythonPeer(script, data);
    return printed.empty() ? -1 : printed[0];
}

void BM_SnapLayerVertexes(benchmark::State& state) {
    model::InitSelBitMasks();
    const Scene scene = makeScene();
    // Checked once: a fair share of the ends that were placed near a target moved.
    loadScene(scene);
    editing::SnapLayerVertexes(2, 1, 1, 1, 1, nullptr, 1.0);
    if (editing::SnappedVertexCount < 2500) {
        state.SkipWithError("too few line ends snapped");
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadScene(scene);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        editing::SnapLayerVertexes(2, 1, 1, 1, 1, nullptr, 1.0);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = ours / static_cast<double>(state.iterations());
    const double shapely = shapelyMilliseconds(scene);
    state.counters["snapped"] = static_cast<double>(editing::SnappedVertexCount);
    state.counters["ours_ms"] = perCall;
    state.counters["shapely_ms"] = shapely;
    state.counters["ratio"] = shapely > 0 ? perCall / shapely : 0;
}
BENCHMARK(BM_SnapLayerVertexes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
