// KML export at size: a layer of one million vertices (10,000 seeded random-walk polylines of 100
// vertices in geographic coordinates) written as KML, beside GDAL's ogr2ogr -f KML doing the same
// from the layer's shapefile.
#include "large_layer.h"

#include "exchange/kml_writer.h"
#include "model/shapefile_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct KmlBenchFiles {
    fs::path folder;
    std::string layer; // the 1M-vertex PolyLine shapefile
    static constexpr long kLines = 10'000, kLineVertices = 100;

    KmlBenchFiles() {
        folder = fs::temp_directory_path() / ("vexil-bench-kml-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        layer = (folder / "walks.shp").string();
        bench_data::buildWalkLayer(layer, kLines, kLineVertices, -170, 170, -80, 80, 0.01);
    }
    ~KmlBenchFiles() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

KmlBenchFiles& files() {
    static KmlBenchFiles f;
    return f;
}

void BM_ExportKml(benchmark::State& state) {
    KmlBenchFiles& f = files();
    const std::string out = (f.folder / "walks_out.kml").string();
    // Checked once before timing: every feature written.
    exchange::ExportLayerToKml(1, 1, out, nullptr);
    if (exchange::KmlWrittenCount != KmlBenchFiles::kLines) state.SkipWithError("export failed");
    for (auto _ : state)
        exchange::ExportLayerToKml(1, 1, out, nullptr);
    state.counters["vertices"] = static_cast<double>(KmlBenchFiles::kLines * KmlBenchFiles::kLineVertices);
    state.counters["kml_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_ExportKml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Ogr2ogrExportKml(benchmark::State& state) {
    KmlBenchFiles& f = files();
    const std::string out = (f.folder / "walks_ogr.kml").string();
    const std::string command = "ogr2ogr -overwrite -f KML '" + out + "' '" + f.layer + "' 2> /dev/null";
    for (auto _ : state) {
        fs::remove(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
    state.counters["kml_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_Ogr2ogrExportKml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
