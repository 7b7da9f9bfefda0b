// Save Image at A0 portrait (3179 x 4493 pixels): the map drawn on the off-screen canvas with its
// title, scale line and edge coordinates, encoded as PNG and as JPEG (quality 80), and written with
// its world file. The map is a seeded layer of 20,000 small polygons filling the picture. The peer
// is ImageMagick's `convert` encoding the same raster from a BMP of the canvas (timed once, process
// start included): the counter convert_over_vexil is its time divided by ours (above 1: we are
// faster, although our time includes the drawing).
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "qt_bench_main.h"
#include "view/drawing_layer.h"
#include "view/drawing_pass.h"
#include "view/image_codecs.h"
#include "view/map_view_state.h"
#include "view/save_image.h"
#include "view/screen_metrics.h"

#include <QGuiApplication>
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

// Layer 1: n seeded hexagons over 0..width x 0..height metres.
void makeLayer(long n, double width, double height) {
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::InitLayerDefaults(1);
    model::LayerRecord& r = model::LayerTable[1];
    r.LoadState = model::LayerShapeLoaded;
    r.Visible = true;
    r.ShowLabels = false;
    r.ShowVertices = false;
    r.Shape.WorkShapeType = model::ShapeTypeCode::Polygon;
    r.Shape.ShpHeader.ShapeType = model::ShapeTypeCode::Polygon;
    r.Shape.FeatureCount = n;
    r.Shape.Features.assign(static_cast<std::size_t>(n + 1), model::ShpFeature{});
    r.SelBits = model::MakeSelectionBits(n);
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> x(0, width), y(0, height), radius(20, 200);
    for (long k = 1; k <= n; ++k) {
        model::ShpFeature& f = r.Shape.Features[static_cast<std::size_t>(k)];
        f.ShapeType = model::ShapeTypeCode::Polygon;
        f.NumParts = 1;
        f.Parts.resize(1);
        model::ShpPart& p = f.Parts[0];
        const double cx = x(random), cy = y(random), rad = radius(random);
        for (int v = 0; v <= 6; ++v) {
            const double a = -(v % 6) * 3.14159265358979 / 3;
            p.Points.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
        }
        p.NumPoints = 7;
        f.NumPoints = 7;
        f.Xmin = cx - rad, f.Xmax = cx + rad, f.Ymin = cy - rad, f.Ymax = cy + rad;
    }
    r.Shape.ShpHeader.Xmin = 0, r.Shape.ShpHeader.Ymin = 0;
    r.Shape.ShpHeader.Xmax = width, r.Shape.ShpHeader.Ymax = height;
}

double secondsOf(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return code == 0 ? seconds : -1;
}

void saveImageBenchmark(benchmark::State& state, const std::string& ext) {
    static view::FixedScreenMetrics screen{96, 96, 1920, 1080};
    view::setScreenMetrics(&screen);
    view::ClearMapViewState();
    view::InitMapViewValues();
    view::InstallDrawingPass();
    view::GdipStart();
    // A screen of 1000 x 700 pixels showing the whole layer; the image is drawn at the screen's
    // scale about its centre, at A0 portrait.
    makeLayer(20'000, 84'100, 118'900);
    auto& record = view::MapViewState.ViewRecord;
    record.PixelsWide = 1000;
    record.PixelsHigh = 700;
    view::ZoomFullExtent();
    view::InitSaveImageSettings();
    view::SaveImageSettings.PaperSize = 0;
    view::SaveImageSettings.ImageMapScale = view::MapViewState.MapScale * 1000 / 3179;

    const fs::path dir = fs::temp_directory_path() / ("vexil-bench-save-image-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / ("map." + ext)).string();
    // Checked once before timing: the image and its world file are written.
    if (view::SaveMapImage(path, "Quellorn Vexil GIS") != path || fs::file_size(path) == 0 ||
        !fs::exists(dir / (ext == "png" ? "map.pgw" : "map.jgw"))) {
        state.SkipWithError("the image was not saved");
        fs::remove_all(dir);
        return;
    }
    double seconds = 0;
    long passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view::SaveMapImage(path, "Quellorn Vexil GIS");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    // The peer encodes the same raster, taken from a bitmap of the canvas.
    const std::string bmp = (dir / "map-peer.bmp").string();
    view::SaveMapImage(bmp, "Quellorn Vexil GIS");
    const double convert = secondsOf("convert '" + bmp + "' " + (ext == "jpg" ? "-quality 80 " : "") + "'" +
                                     (dir / ("peer." + ext)).string() + "' >/dev/null 2>&1");
    state.counters["pixels"] = 3179.0 * 4493.0;
    state.counters["convert_seconds"] = convert;
    if (passes > 0 && convert > 0) state.counters["convert_over_vexil"] = convert / (seconds / passes);
    fs::remove_all(dir);
    view::ClearDrawingLayer();
    model::ClearLayerTable();
    view::setScreenMetrics(nullptr);
}

void BM_SaveImageA0Png(benchmark::State& state) {
    saveImageBenchmark(state, "png");
}
BENCHMARK(BM_SaveImageA0Png)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveImageA0Jpeg(benchmark::State& state) {
    saveImageBenchmark(state, "jpg");
}
BENCHMARK(BM_SaveImageA0Jpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return bench::runQtBenchmarks<QGuiApplication>(argc, argv);
}
