// Opening and saving a large shapefile layer: 20,000 polylines of two parts, 2.4 million vertices
// in all, generated with a fixed seed and written once by the writer (with a one-field table, so
// that GDAL can copy the set). BM_OpenAndSave opens the layer and saves it under a new name;
// BM_Ogr2ogrCopy times `ogr2ogr -f "ESRI Shapefile"` copying the same file, for comparison.
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace model;

namespace {

constexpr long kFeatures = 20000;
constexpr long kPartVertices = 60;

// A dBASE III table with one numeric field ID (10 digits) and a row per feature.
void writeTable(const std::string& path, long rows) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::uint8_t head[32] = {3, 126, 12, 14};
    const std::uint32_t n = static_cast<std::uint32_t>(rows);
    const std::uint16_t headerLength = 32 + 32 + 1, recordLength = 1 + 10;
    std::memcpy(head + 4, &n, 4);
    std::memcpy(head + 8, &headerLength, 2);
    std::memcpy(head + 10, &recordLength, 2);
    std::fwrite(head, 1, 32, f);
    std::uint8_t field[32] = {'I', 'D'};
    field[11] = 'N';
    field[16] = 10;
    std::fwrite(field, 1, 32, f);
    std::fputc(0x0D, f);
    for (long r = 1; r <= rows; ++r)
        std::fprintf(f, " %10ld", r);
    std::fputc(0x1A, f);
    std::fclose(f);
}

struct BigLayer {
    fs::path folder;
    std::string shp;
    BigLayer() {
        folder = fs::temp_directory_path() / ("vexil-bench-shp-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shp = (folder / "big.shp").string();
        InitSelBitMasks();
        ClearLayerTable();
        LayerCount = 1;
        ResizeLayerTable();
        ClearLayerRecord(1);
        LayerRecord& rec = LayerTable[1];
        rec.LoadState = LayerShapeLoaded;
        rec.Shape.WorkShapeType = 3;
        rec.Shape.ShpHeader.ShapeType = 3;
        rec.Shape.ShpHeader.Version = 1000;
        AllocFeatures(1, kFeatures);
        std::mt19937_64 random(20261214);
        std::uniform_real_distribution<double> step(-50.0, 50.0), origin(0.0, 1.0e6);
        for (long r = 1; r <= kFeatures; ++r) {
            AddNewFeature(1);
            for (long p = 0; p < 2; ++p) {
                AddPart(1, r);
                double x = origin(random), y = origin(random);
                for (long k = 0; k < kPartVertices; ++k) {
                    x += step(random);
                    y += step(random);
                    AppendVertex(1, r, p, x, y, 0, 0);
                }
            }
        }
        SaveShapeLayer(1, shp);
        if (ShpIOError != 0) std::abort();
        writeTable((folder / "big.dbf").string(), kFeatures);
    }
    ~BigLayer() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

BigLayer& bigLayer() {
    static BigLayer layer;
    return layer;
}

void BM_OpenAndSave(benchmark::State& state) {
    BigLayer& big = bigLayer();
    const std::string out = (big.folder / "copy.shp").string();
    for (auto _ : state) {
        ClearLayerRecord(1);
        OpenShapeLayer(1, big.shp);
        if (ShpIOError != 0) state.SkipWithError("open failed");
        LayerTable[1].LoadState = LayerShapeLoaded;
        SaveShapeLayer(1, out);
        if (ShpIOError != 0) state.SkipWithError("save failed");
    }
    state.counters["vertices"] = static_cast<double>(kFeatures * 2 * kPartVertices);
}
BENCHMARK(BM_OpenAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ogr2ogrCopy(benchmark::State& state) {
    BigLayer& big = bigLayer();
    const std::string out = (big.folder / "ogr").string();
    const std::string command = "ogr2ogr -overwrite -f \"ESRI Shapefile\" '" + out + "' '" + big.shp + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
}
BENCHMARK(BM_Ogr2ogrCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
