// DXF import and export at size: a seeded drawing of about 100 MB (LINEs and LWPOLYLINEs written by
// python3-ezdxf) converted to a shapefile, and a layer of one million vertices written as DXF; each
// beside the same work done by GDAL's ogr2ogr.
#include "large_layer.h"

#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "model/shapefile_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct DxfBenchFiles {
    fs::path folder;
    std::string drawing; // the seeded DXF
    std::string layer;   // the 1M-vertex PolyLine shapefile
    double drawingBytes = 0;
    static constexpr long kLines = 10'000, kLineVertices = 100;

    DxfBenchFiles() {
        folder = fs::temp_directory_path() / ("vexil-bench-dxf-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        drawing = (folder / "drawing.dxf").string();
        const std::string maker = (fs::path(VEXIL_BENCH_DIR) / "make_bench_dxf.py").string();
        if (std::system(("/usr/bin/python3 '" + maker + "' '" + drawing + "' 100 > /dev/null").c_str()) != 0)
            std::abort();
        drawingBytes = static_cast<double>(fs::file_size(drawing));
        buildLayer();
    }
    ~DxfBenchFiles() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // 10,000 seeded random-walk polylines of 100 vertices in slot 1, also saved as a shapefile.
    void buildLayer() {
        layer = (folder / "walks.shp").string();
        bench_data::buildWalkLayer(layer, kLines, kLineVertices, 0, 1e5, 0, 1e5, 20);
    }
};

DxfBenchFiles& files() {
    static DxfBenchFiles f;
    return f;
}

void BM_ImportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string shp = (f.folder / "drawing.shp").string();
    for (auto _ : state) {
        exchange::ImportDxfToShape(f.drawing, model::ShapeTypeCode::PolyLine, nullptr);
        if (exchange::DxfImportFailed != 0) state.SkipWithError("import failed");
    }
    state.counters["entities"] = static_cast<double>(exchange::DxfImportCount);
    state.counters["dxf_MB"] = f.drawingBytes / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(f.drawingBytes) * state.iterations());
}
BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Ogr2ogrImportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string out = (f.folder / "ogr_drawing").string();
    const std::string command =
        "ogr2ogr -overwrite -f \"ESRI Shapefile\" '" + out + "' '" + f.drawing + "' 2> /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
}
BENCHMARK(BM_Ogr2ogrImportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string out = (f.folder / "walks_out.dxf").string();
    for (auto _ : state) {
        exchange::ExportLayerToDxf(1, 1, out, false, nullptr);
        if (exchange::DxfExportFailed != 0 || exchange::DxfExportCount != DxfBenchFiles::kLines)
            state.SkipWithError("export failed");
    }
    state.counters["vertices"] = static_cast<double>(DxfBenchFiles::kLines * DxfBenchFiles::kLineVertices);
    state.counters["dxf_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Ogr2ogrExportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string out = (f.folder / "walks_ogr.dxf").string();
    const std::string command = "ogr2ogr -overwrite -f DXF '" + out + "' '" + f.layer + "' 2> /dev/null";
    for (auto _ : state) {
        fs::remove(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
}
BENCHMARK(BM_Ogr2ogrExportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
