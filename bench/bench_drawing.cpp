// Drawing large layers onto a 1920 x 1080 off-screen canvas: a seeded layer of 200,000 small
// polygons and one of 1,000,000 points, each feature in its class-0 style. The same layer rasterised
// by `gdal_rasterize -ts 1920 1080` (timed once, process start included) gives the reference:
// the counter gdal_over_vexil is GDAL's time divided by ours (above 1: we are faster).
//
// BM_DrawLargeLayer opens the world-countries-sized layer of large_layer.h (about 920,000 rings and
// 8.1 million vertices) and draws the whole world at 1920 x 1080, its rings as polygons (argument 0)
// and as polylines (1), in a one-pixel black pen; gdal_rasterize burns the same file at that size.
#include "large_layer.h"
#include "model/layer_lifecycle.h"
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

// One visible class of a one-pixel solid pen and a solid fill, no labels or vertex marks.
void plainClassStyle(model::LayerRecord& r) {
    r.Visible = true;
    r.ScaleMode = 0;
    r.ShowLabels = false;
    r.ShowVertices = false;
    r.ClassField = 0;
    r.ClassPenStyle[0] = 0;
    r.ClassPenWidth[0] = 1;
    r.ClassFillStyle[0] = 0;
}

// Layer 1 of the given type with n seeded features inside the canvas (map units = pixels).
void makeLayer(long type, long n) {
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::InitLayerDefaults(1);
    model::LayerRecord& r = model::LayerTable[1];
    r.LoadState = model::LayerShapeLoaded;
    plainClassStyle(r);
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

// Seconds of one gdal_rasterize of the shapefile to the canvas size over the extent "xmin ymin xmax ymax".
double gdalRasterizeSeconds(benchmark::State& state, const std::string& shp, const std::string& extent,
                            const std::string& tif) {
    // Ring nesting is skipped, as in our reader (GDAL's default takes minutes on 100,000-ring polygons).
    const std::string command =
        "gdal_rasterize --config OGR_ORGANIZE_POLYGONS SKIP -q -ot Byte -of GTiff -burn 255 -ts " +
        std::to_string(kWidth) + " " + std::to_string(kHeight) + " -te " + extent + " '" + shp + "' '" + tif +
        "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) {
        state.SkipWithError("gdal_rasterize failed");
        return 0;
    }
    return seconds;
}

// Seconds of one gdal_rasterize of layer 1 written as a shapefile, to the canvas size.
double gdalSeconds(benchmark::State& state, const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("vexil-bench-drawing-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string shp = (dir / (name + ".shp")).string();
    model::SaveShapeLayer(1, shp);
    const double seconds =
        gdalRasterizeSeconds(state, shp, "0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight),
                             (dir / (name + ".tif")).string());
    fs::remove_all(dir);
    return seconds;
}

// Times DrawLayer(1) on the prepared canvas; seconds per pass, 0 when nothing was drawn.
double timeDrawLayer(benchmark::State& state) {
    // Checked once before timing: something was drawn.
    view::DrawLayer(1);
    long inked = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            inked += platform::GetPixel(view::GrphCanvasDC, x, y) != 0xFFFFFF;
    if (inked == 0) {
        state.SkipWithError("nothing drawn");
        return 0;
    }
    double seconds = 0;
    long passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view::DrawLayer(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    return passes > 0 ? seconds / passes : 0;
}

void drawLayerBenchmark(benchmark::State& state, long type, long n, const std::string& name) {
    makeLayer(type, n);
    prepareCanvas();
    const double seconds = timeDrawLayer(state);
    const double gdal = gdalSeconds(state, name);
    state.counters["features"] = static_cast<double>(n);
    if (seconds > 0) state.counters["gdal_over_vexil"] = gdal / seconds;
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

void BM_DrawLargeLayer(benchmark::State& state) {
    const auto& files = bench_data::largeLayerFiles();
    const std::string& shp = state.range(0) == 0 ? files.polygons : files.polylines;
    bench_data::emptyLayerSlot();
    model::InitLayerDefaults(1);
    model::LoadShapeLayer(1, shp);
    if (model::LayerLoadResult != 0) {
        state.SkipWithError("the large layer did not open");
        return;
    }
    model::LayerRecord& r = model::LayerTable[1];
    plainClassStyle(r);
    r.ClassPenColor[0] = 0;
    r.ClassFillColor[0] = 0xC8C8C8;
    view::ClearDrawingLayer();
    view::MapViewState.DrawTarget = view::OutputImage;
    view::CreateGrphCanvas(kWidth, kHeight);
    using L = bench_data::LargeLayerFiles;
    auto& s = view::MapViewState;
    s.UnitsPerPixel = (L::kRight - L::kLeft) / kWidth;
    s.MapWindowExtent = {L::kLeft, L::kRight, L::kTop, L::kBottom};
    s.VisibleExtent = {L::kLeft, L::kRight, L::kTop, L::kBottom};
    s.MapScale = 1000;
    const double seconds = timeDrawLayer(state);
    const double gdal =
        gdalRasterizeSeconds(state, shp, "-180 -101.25 180 101.25", (files.folder / "burnt.tif").string());
    state.counters["rings"] = static_cast<double>(files.rings);
    state.counters["vertices"] = static_cast<double>(files.vertices);
    state.counters["gdal_seconds"] = gdal;
    if (seconds > 0) state.counters["gdal_over_vexil"] = gdal / seconds;
    view::ClearDrawingLayer();
    model::ClearLayerTable();
}
BENCHMARK(BM_DrawLargeLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
