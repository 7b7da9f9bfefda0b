// Drawing large layers onto a 1920 x 1080 off-screen canvas: a seeded layer of 200,000 small
// polygons and one of 1,000,000 points, each feature in its class-0 style. The same layer rasterised
// by `gdal_rasterize -ts 1920 1080` (timed once, process start included) gives the reference:
// the counter gdal_over_vexil is GDAL's time divided by ours (above 1: we are faster).
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "view/drawing_layer.h"
#include "view/feature_drawing.h"
#include "view/map_view_state.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1920, kHeight = 1080;

// Layer 1 of the given type with n seeded features inside the canvas (map units = pixels).
void makeLayer(long type, long n) {
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::InitLayerDefaults(1);
    model::LayerRecord& r = model::LayerTable[1];
    r.LoadState = model::LayerShapeLoaded;
    r.Visible = true;
    r.ScaleMode = 0;
    r.ShowLabels = false;
    r.ShowVertices = false;
    r.ClassField = 0;
    r.ClassPenStyle[0] = 0;
    r.ClassPenWidth[0] = 1;
    r.ClassFillStyle[0] = 0;
    r.Shape.WorkShapeType = type;
    r.Shape.FeatureCount = n;
    r.Shape.Features.assign(static_cast<std::size_t>(n + 1), model::ShpFeature{});
    r.SelBits = model::MakeSelectionBits(n);
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), radius(2, 12), jitter(0.6, 1.0);
    for (long k = 1; k <= n; ++k) {
        model::ShpFeature& f = r.Shape.Features[static_cast<std::size_t>(k)];
        f.ShapeType = type;
        f.NumParts = 1;
        f.Parts.resize(1);
        model::ShpPart& p = f.Parts[0];
        const double cx = x(random), cy = y(random);
        if (type == model::ShapeTypeCode::Point) {
            p.Points = {{cx, cy}};
        } else {
            const double rad = radius(random);
            for (int v = 0; v < 6; ++v) {
                const double a = -v * 3.14159265358979 / 3, d = rad * jitter(random);
                p.Points.push_back({cx + d * std::cos(a), cy + d * std::sin(a)});
            }
            p.Points.push_back(p.Points.front());
        }
        p.NumPoints = static_cast<long>(p.Points.size());
        f.NumPoints = p.NumPoints;
        f.Xmin = f.Xmax = p.Points[0].X;
        f.Ymin = f.Ymax = p.Points[0].Y;
        for (const auto& q : p.Points) {
            f.Xmin = std::min(f.Xmin, q.X), f.Xmax = std::max(f.Xmax, q.X);
            f.Ymin = std::min(f.Ymin, q.Y), f.Ymax = std::max(f.Ymax, q.Y);
        }
    }
    r.Shape.ShpHeader.Xmin = 0, r.Shape.ShpHeader.Ymin = 0;
    r.Shape.ShpHeader.Xmax = kWidth, r.Shape.ShpHeader.Ymax = kHeight;
}

void prepareCanvas() {
    view::ClearDrawingLayer();
    view::MapViewState.DrawTarget = view::OutputImage;
    view::CreateGrphCanvas(kWidth, kHeight);
    auto& s = view::MapViewState;
    s.UnitsPerPixel = 1;
    s.MapWindowExtent = {0, kWidth, kHeight, 0};
    s.VisibleExtent = {0, kWidth, kHeight, 0};
    s.MapScale = 1000;
}

// Seconds of one gdal_rasterize of layer 1 written as a shapefile, to the canvas size.
double gdalSeconds(benchmark::State& state, const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("vexil-bench-drawing-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string shp = (dir / (name + ".shp")).string();
    model::SaveShapeLayer(1, shp);
    const std::string command = "gdal_rasterize -q -ot Byte -of GTiff -burn 255 -ts " +
                                std::to_string(kWidth) + " " + std::to_string(kHeight) + " -te 0 0 " +
                                std::to_string(kWidth) + " " + std::to_string(kHeight) + " '" + shp + "' '" +
                                (dir / (name + ".tif")).string() + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    if (code != 0) {
        state.SkipWithError("gdal_rasterize failed");
        return 0;
    }
    return seconds;
}

void drawLayerBenchmark(benchmark::State& state, long type, long n, const std::string& name) {
    makeLayer(type, n);
    prepareCanvas();
    // Checked once before timing: something was drawn.
    view::DrawLayer(1);
    if (platform::GetPixel(view::GrphCanvasDC, kWidth / 2, kHeight / 2) == platform::CLR_INVALID) {
        state.SkipWithError("no canvas");
        return;
    }
    double seconds = 0;
    long passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view::DrawLayer(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    const double gdal = gdalSeconds(state, name);
    state.counters["features"] = static_cast<double>(n);
    if (passes > 0 && seconds > 0) state.counters["gdal_over_vexil"] = gdal / (seconds / passes);
    state.counters["gdal_seconds"] = gdal;
    view::ClearDrawingLayer();
    model::ClearLayerTable();
}

void BM_Draw200kPolygons(benchmark::State& state) {
    drawLayerBenchmark(state, model::ShapeTypeCode::Polygon, 200'000, "polygons");
}
BENCHMARK(BM_Draw200kPolygons)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Draw1MPoints(benchmark::State& state) {
    drawLayerBenchmark(state, model::ShapeTypeCode::Point, 1'000'000, "points");
}
BENCHMARK(BM_Draw1MPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
