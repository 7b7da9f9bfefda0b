// Find by Location over seeded layers written by pyshp (tests/analysis/location_fixtures.py):
// 100,000 points over North Carolina's box (plus points on county outlines) "Completely inside" the
// 100 nc counties, and 20,000 short polylines "Intersect" 500 squares over 0..1000. Each runs the
// engine (the quick-reject mask on) and the same all-pairs loop of relation tests without the mask.
// The map is not drawn (the output target is not the screen), so no zoom or redraw is timed.
// Peer, run by hand on the same files (the layer files stay with VEXIL_BENCH_KEEP=1):
//   ogr2ogr -f CSV /vsistdout/ -dialect SQLite -sql "SELECT count(*) FROM pts a WHERE EXISTS
//     (SELECT 1 FROM nc b WHERE ST_Within(a.geometry, b.geometry))" <folder>
//   ... "FROM lines a WHERE EXISTS (SELECT 1 FROM squares b WHERE ST_Intersects(a.geometry,
//     ST_Boundary(b.geometry)))" <folder>
#include "analysis/find_by_location.h"
#include "analysis/spatial_relations.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "view/map_view_state.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = VEXIL_BENCH_DIR "/../tests/analysis/location_fixtures.py";

struct Layers {
    fs::path folder;
    long nc = 0, pts = 0, lines = 0, squares = 0;

    Layers() {
        folder = fs::temp_directory_path() / ("vexil-bench-location-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(VEXIL_BENCH_DIR "/../tests/data/shp/nc"))
            fs::copy_file(entry.path(), folder / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        const std::string py = "/usr/bin/python3 " + kFixtures + " ";
        const std::string at = folder.string() + "/";
        if (std::system((py + "points " + at + "nc.shp " + at + "pts 100000 7").c_str()) != 0 ||
            std::system((py + "lines " + at + "lines 20000 7").c_str()) != 0 ||
            std::system((py + "squares " + at + "squares 500 7").c_str()) != 0)
            std::abort();
        model::ClearLayerTable();
        model::InitSelBitMasks();
        nc = add(at + "nc.shp");
        pts = add(at + "pts.shp");
        lines = add(at + "lines.shp");
        squares = add(at + "squares.shp");
        view::MapViewState.ViewRecord.OutputTarget = view::OutputImage;
        std::fprintf(stderr, "layer files in %s\n", folder.c_str());
    }
    ~Layers() {
        if (!std::getenv("VEXIL_BENCH_KEEP")) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
    static long add(const std::string& path) {
        model::AddLayerFromFile(path);
        if (model::LayerLoadResult != 0) std::abort();
        return model::LayerCount;
    }
};

Layers& layers() {
    static Layers l;
    return l;
}

long findCount(long a, long b, int relation) {
    analysis::FindByLocation(a, b, 1, 1, relation, true, nullptr, 0, 0);
    return model::CountSelectedFeatures(a);
}

// Every candidate against every reference feature with the exact tests alone: features of a for
// which the test holds against some b.
template <class Test> long allPairsCount(long a, long b, Test test) {
    const long na = model::LayerTable[a].Shape.FeatureCount, nb = model::LayerTable[b].Shape.FeatureCount;
    std::vector<char> hit(static_cast<std::size_t>(na) + 1, 0);
    for (long j = 1; j <= nb; ++j)
        for (long i = 1; i <= na; ++i)
            if (test(a, i, b, j)) hit[static_cast<std::size_t>(i)] = 1;
    long n = 0;
    for (char h : hit)
        n += h;
    return n;
}

long insideCount(bool mask) {
    if (mask) return findCount(layers().pts, layers().nc, analysis::RelCompletelyInside);
    return allPairsCount(layers().pts, layers().nc, [](long a, long i, long b, long j) {
        return analysis::FeatureCompletelyInside(a, i, b, j, false, 0);
    });
}

long intersectCount(bool mask) {
    if (mask) return findCount(layers().lines, layers().squares, analysis::RelIntersect);
    return allPairsCount(layers().lines, layers().squares, [](long a, long i, long b, long j) {
        return analysis::FeatureIntersects(a, i, b, j, false, 0);
    });
}

// Arg 1: the engine with the mask; 0: the loop without it. Both must find the same features.
void BM_PointsCompletelyInsideCounties(benchmark::State& state) {
    const bool mask = state.range(0) != 0;
    const long expected = insideCount(!mask);
    if (insideCount(mask) != expected || expected == 0) state.SkipWithError("counts differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(insideCount(mask));
    state.counters["found"] = static_cast<double>(expected);
}
BENCHMARK(BM_PointsCompletelyInsideCounties)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LinesIntersectSquares(benchmark::State& state) {
    const bool mask = state.range(0) != 0;
    const long expected = intersectCount(!mask);
    if (intersectCount(mask) != expected || expected == 0) state.SkipWithError("counts differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(intersectCount(mask));
    state.counters["found"] = static_cast<double>(expected);
}
BENCHMARK(BM_LinesIntersectSquares)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
