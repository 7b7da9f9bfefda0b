// Moving, rotating and scaling every feature of a seeded polygon layer of 1,000,000 vertices
// (10,000 rings of 100 vertices), each followed by the layer-box rebuild that ends the command. The
// same layer written as a shapefile and transformed by `ogr2ogr -dialect SQLite` with ShiftCoords,
// RotateCoords or ScaleCoords (timed once, process start and file writing included) gives the
// reference: the counter ogr_over_vexil is GDAL's time divided by ours (above 1: we are faster).
#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "model/extents.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr long kRings = 10'000, kVertices = 100;

// Layer 1: kRings seeded polygons, each a closed ring of kVertices vertices about a random centre.
void makeLayer() {
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::InitLayerDefaults(1);
    model::LayerRecord& r = model::LayerTable[1];
    r.Path = "/bench/polygons.shp";
    r.LoadState = model::LayerShapeLoaded;
    r.Visible = true;
    r.Shape.WorkShapeType = model::ShapeTypeCode::Polygon;
    r.Shape.FeatureCount = kRings;
    r.Shape.Features.assign(static_cast<std::size_t>(kRings + 1), model::ShpFeature{});
    r.SelBits = model::MakeSelectionBits(kRings);
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> centre(0, 100000), radius(5, 50), jitter(0.7, 1.0);
    for (long k = 1; k <= kRings; ++k) {
        model::ShpFeature& f = r.Shape.Features[static_cast<std::size_t>(k)];
        f.ShapeType = model::ShapeTypeCode::Polygon;
        f.NumParts = 1;
        f.Parts.resize(1);
        model::ShpPart& p = f.Parts[0];
        const double cx = centre(random), cy = centre(random), rad = radius(random);
        for (long v = 0; v + 1 < kVertices; ++v) {
            const double a = -2 * 3.14159265358979 * static_cast<double>(v) / (kVertices - 1);
            const double d = rad * jitter(random);
            p.Points.push_back({cx + d * std::cos(a), cy + d * std::sin(a)});
        }
        p.Points.push_back(p.Points.front());
        p.NumPoints = kVertices;
        f.NumPoints = kVertices;
        model::RecalcFeatureExtent(1, k);
    }
    model::RecalcLayerExtent(1);
}

// Seconds of one ogr2ogr run applying sql to layer 1 written as a shapefile.
double ogrSeconds(benchmark::State& state, const std::string& sql) {
    const fs::path dir = fs::temp_directory_path() / ("vexil-bench-move-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string in = (dir / "polygons.shp").string();
    model::SaveShapeLayer(1, in);
    const std::string command = "ogr2ogr -f 'ESRI Shapefile' '" + (dir / "out.shp").string() + "' '" + in +
                                "' -dialect SQLite -sql \"" + sql + "\" >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    if (code != 0) {
        state.SkipWithError("ogr2ogr failed");
        return 0;
    }
    return seconds;
}

const model::ShpPoint& firstVertex() {
    return model::LayerTable[1].Shape.Features[1].Parts[0].Points[0];
}

void transformBenchmark(benchmark::State& state, const std::function<void()>& transform,
                        const std::function<bool(model::ShpPoint, model::ShpPoint)>& check,
                        const std::string& sql) {
    makeLayer();
    // Checked once before timing: the first vertex went where the transform sends it.
    const model::ShpPoint before = firstVertex();
    transform();
    if (!check(before, firstVertex())) {
        state.SkipWithError("transform gave a wrong vertex");
        return;
    }
    double seconds = 0;
    long passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        transform();
        model::RecalcLayerExtent(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    const double ogr = ogrSeconds(state, sql);
    state.counters["vertices"] = static_cast<double>(kRings * kVertices);
    if (passes > 0 && seconds > 0) state.counters["ogr_over_vexil"] = ogr / (seconds / passes);
    state.counters["ogr_seconds"] = ogr;
    model::ClearLayerTable();
}

void BM_MoveAllFeatures(benchmark::State& state) {
    transformBenchmark(
        state, [] { editing::MoveAllFeaturesBy(1, 1, 1.5, -2.5, 3, 0, 0); },
        [](model::ShpPoint a, model::ShpPoint b) { return b.X == a.X + 1.5 && b.Y == a.Y - 2.5; },
        "SELECT ShiftCoords(geometry, 1.5, -2.5) AS geometry FROM polygons");
}
BENCHMARK(BM_MoveAllFeatures)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RotateAllFeatures(benchmark::State& state) {
    transformBenchmark(
        state, [] { editing::RotateAllFeatures(1, 0, 0, 0.5); },
        [](model::ShpPoint a, model::ShpPoint b) {
            return std::fabs(std::hypot(a.X, a.Y) - std::hypot(b.X, b.Y)) < 1e-6 &&
                   std::fabs(std::remainder(std::atan2(b.Y, b.X) - std::atan2(a.Y, a.X) - 0.5,
                                            6.283185307179586)) < 1e-9;
        },
        "SELECT RotateCoords(geometry, 28.64788975654116) AS geometry FROM polygons");
}
BENCHMARK(BM_RotateAllFeatures)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScaleAllFeatures(benchmark::State& state) {
    transformBenchmark(
        state, [] { editing::ScaleAllFeatures(1, 0, 0, 1.25, 0.75); },
        [](model::ShpPoint a, model::ShpPoint b) { return b.X == a.X * 1.25 && b.Y == a.Y * 0.75; },
        "SELECT ScaleCoords(geometry, 1.25, 0.75) AS geometry FROM polygons");
}
BENCHMARK(BM_ScaleAllFeatures)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
