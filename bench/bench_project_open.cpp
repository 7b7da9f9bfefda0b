// Opening a project of n layer entries in the main window, as File > Open Project does: the project
// read, each layer loaded and the layer list built once. The entries name one real small layer (a
// stranger's project listing the same file again and again), or files that are missing (named on one
// line). The target: a few seconds for 10,000 entries, growing in proportion to n, whatever else the
// layer's folder holds.
#include "bench_folder.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/project_file.h"
#include "qt_bench_main.h"
#include "view/message_log.h"
#include "view/screen_metrics_qt.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A project of n point layers at layerPath (or, when missing, at paths that do not exist).
std::string writeProject(long n, const std::string& layerPath, bool missing) {
    const std::filesystem::path folder = bench_data::benchFolder("project_open");
    const std::string path = (folder / ("p" + std::to_string(n) + (missing ? "m" : "r") + ".qvx")).string();
    model::ClearLayerTable();
    model::LayerCount = n;
    model::ResizeLayerTable();
    for (long k = 1; k <= n; ++k) {
        model::InitLayerDefaults(k);
        model::LayerRecord& r = model::LayerTable[k];
        r.Path = missing ? (folder / ("gone" + std::to_string(k) + ".shp")).string() : layerPath;
        r.Name = model::GetFileTitle(r.Path);
        r.Shape.WorkShapeType = model::ShapeTypeCode::Point;
    }
    model::SaveProject(path);
    model::ClearLayerTable();
    return path;
}

// crowd: files of no layer made beside the layer first (a folder a project shares with many others).
void openProjects(benchmark::State& state, bool missing, long crowd = 0) {
    const long n = state.range(0);
    const std::filesystem::path folder =
        bench_data::benchFolder(crowd > 0 ? "project_open_crowded" : "project_open");
    for (long k = 0; k < crowd; ++k)
        if (const std::filesystem::path other = folder / ("other" + std::to_string(k) + ".txt");
            !std::filesystem::exists(other))
            std::ofstream(other) << k;
    const std::string layer = (folder / "cities.shp").string();
    for (const char* ext : {"shp", "shx", "dbf"})
        std::filesystem::copy_file(std::string(VEXIL_BENCH_DIR) +
                                       "/../tests/data/shp/naturalearth_cities/"
                                       "naturalearth_cities." +
                                       ext,
                                   model::ChangeFileExt(layer, ext),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string project = writeProject(n, layer, missing);
    view::QtScreenMetrics screen;
    view::setScreenMetrics(&screen);
    {
        mainwindow::frmMap window;
        window.setCommandLine({});
        window.Form_Load();
        for (auto _ : state) {
            window.OpenProjectInMap(project);
            view::ClearMessageLog();
        }
        if (model::LayerCount != n) state.SkipWithError("the project did not open whole");
        model::ClearLayerTable();
    }
    view::setScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_OpenProjectOfOneLayerRepeated(benchmark::State& state) {
    openProjects(state, false);
}
void BM_OpenProjectOfMissingLayers(benchmark::State& state) {
    openProjects(state, true);
}

BENCHMARK(BM_OpenProjectOfOneLayerRepeated)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The same project of one layer repeated, its folder holding 40,000 other files: the folder is read
// for interrupted saves once, not once per entry, so the time stays near the plain folder's.
void BM_OpenProjectInACrowdedFolder(benchmark::State& state) {
    openProjects(state, false, state.range(1));
}
BENCHMARK(BM_OpenProjectInACrowdedFolder)->Args({1000, 40000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenProjectOfMissingLayers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A stranger's project whose one entry has a name (range 1 = 0) or a path (1) of range 0 bytes: the
// message log and the layer list show it in time linear in its length.
void BM_OpenProjectWithALongName(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0));
    const bool longPath = state.range(1) != 0;
    const std::filesystem::path folder = bench_data::benchFolder("project_open");
    const std::string layer = (folder / "cities.shp").string();
    for (const char* ext : {"shp", "shx", "dbf"})
        std::filesystem::copy_file(std::string(VEXIL_BENCH_DIR) +
                                       "/../tests/data/shp/naturalearth_cities/naturalearth_cities." + ext,
                                   model::ChangeFileExt(layer, ext),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string project = (folder / "long.qvx").string();
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::InitLayerDefaults(1);
    model::LayerRecord& r = model::LayerTable[1];
    r.Path = longPath ? (folder / std::string(length, 'p')).string() + ".shp" : layer;
    r.Name = longPath ? model::GetFileTitle(r.Path) : std::string(length, 'n');
    r.Shape.WorkShapeType = model::ShapeTypeCode::Point;
    model::SaveProject(project);
    model::ClearLayerTable();
    view::QtScreenMetrics screen;
    view::setScreenMetrics(&screen);
    {
        mainwindow::frmMap window;
        window.setCommandLine({});
        window.Form_Load();
        for (auto _ : state) {
            window.OpenProjectInMap(project);
            view::ClearMessageLog();
        }
        if (model::LayerCount != 1) state.SkipWithError("the project did not open");
        model::ClearLayerTable();
    }
    view::setScreenMetrics(nullptr);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * length));
}
BENCHMARK(BM_OpenProjectWithALongName)
    ->ArgsProduct({{1 << 20, 4 << 20, 16 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runQtBenchmarks<QApplication>(argc, argv);
}
