// Opening and saving a large shapefile layer: 20,000 polylines of two parts, 2.4 million vertices
// in all, generated with a fixed seed and written once by the writer (with a one-field table, so
// that GDAL can copy the set). BM_OpenAndSave opens the layer and saves it under a new name;
// BM_Ogr2ogrCopy times `ogr2ogr -f "ESRI Shapefile"` copying the same file, for comparison.
//
// The world-countries-sized layer of large_layer.h (250 features, 920,808 rings, about 8.1 million
// vertices), as polygons (argument 0) and as polylines (1): BM_OpenLargeLayer opens shapes and
// table as the program loads a layer, BM_SaveLargeLayer saves the shapes under a new name, and
// BM_Ogr2ogrCopyLarge copies the same file with ogr2ogr; BM_OpenLargeLayerMemory gives the memory the
// open takes over the size of the .shp.
#include "large_layer.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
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
#include <malloc.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace model;

namespace {

constexpr long kFeatures = 20000;
constexpr long kPartVertices = 60;

struct BigLayer {
    fs::path folder;
    std::string shp;
    BigLayer() {
        folder = fs::temp_directory_path() / ("vexil-bench-shp-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shp = (folder / "big.shp").string();
        InitSelBitMasks();
        bench_data::emptyLayerSlot();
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
        bench_data::writeIdTable((folder / "big.dbf").string(), kFeatures);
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

// The vertices of layer 1 as read.
long vertexCount() {
    long n = 0;
    for (long r = 1; r <= LayerTable[1].Shape.FeatureCount; ++r)
        n += LayerTable[1].Shape.Features[static_cast<std::size_t>(r)].NumPoints;
    return n;
}

// The resident set of this process now, or its highest point (in bytes), from /proc.
double residentBytes(const char* field = "VmRSS:") {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    double kb = 0;
    if (f) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::atof(line + std::strlen(field));
        std::fclose(f);
    }
    return kb * 1024;
}

// Sets the highest point of the resident set to what it is now (the child would otherwise inherit
// this program's).
void resetResidentPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

const std::string& largeFile(const benchmark::State& state) {
    const auto& files = bench_data::largeLayerFiles();
    return state.range(0) == 0 ? files.polygons : files.polylines;
}

void largeCounters(benchmark::State& state) {
    const auto& files = bench_data::largeLayerFiles();
    state.counters["rings"] = static_cast<double>(files.rings);
    state.counters["vertices"] = static_cast<double>(files.vertices);
    state.counters["shp_MB"] = files.shpBytes(largeFile(state)) / 1e6;
}

void BM_OpenLargeLayer(benchmark::State& state) {
    const std::string& shp = largeFile(state);
    // Checked once: every feature and vertex is read.
    bench_data::emptyLayerSlot();
    LoadShapeLayer(1, shp);
    if (LayerLoadResult != 0 || LayerTable[1].Shape.FeatureCount != bench_data::LargeLayerFiles::kFeatures ||
        vertexCount() != bench_data::largeLayerFiles().vertices) {
        state.SkipWithError("the large layer did not read back whole");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench_data::emptyLayerSlot();
        state.ResumeTiming();
        LoadShapeLayer(1, shp);
    }
    largeCounters(state);
    ClearLayerTable();
}
BENCHMARK(BM_OpenLargeLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SaveLargeLayer(benchmark::State& state) {
    const std::string& shp = largeFile(state);
    const std::string out = (bench_data::largeLayerFiles().folder / "saved.shp").string();
    bench_data::emptyLayerSlot();
    LoadShapeLayer(1, shp);
    SaveShapeLayer(1, out);
    if (ShpIOError != 0 || fs::file_size(out) != fs::file_size(shp)) {
        state.SkipWithError("the saved layer differs in size");
        return;
    }
    for (auto _ : state) {
        SaveShapeLayer(1, out);
        if (ShpIOError != 0) state.SkipWithError("save failed");
    }
    largeCounters(state);
    ClearLayerTable();
}
BENCHMARK(BM_SaveLargeLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Memory of the open, in a child process so that nothing this program held before counts: the
// growth of the resident set from before the open to its highest point, and the heap bytes in
// use once the layer is open, each over the size of the .shp.
void BM_OpenLargeLayerMemory(benchmark::State& state) {
    const std::string& shp = largeFile(state);
    double peakRatio = 0, heapRatio = 0;
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            bench_data::emptyLayerSlot();
            ::malloc_trim(0);
            resetResidentPeak();
            const double before = residentBytes();
            const auto heapBefore = static_cast<double>(::mallinfo2().uordblks + ::mallinfo2().hblkhd);
            LoadShapeLayer(1, shp);
            const auto heapAfter = static_cast<double>(::mallinfo2().uordblks + ::mallinfo2().hblkhd);
            const double result[2] = {residentBytes("VmHWM:") - before, heapAfter - heapBefore};
            const bool whole =
                LayerLoadResult == 0 && vertexCount() == bench_data::largeLayerFiles().vertices;
            if (whole && ::write(channel[1], result, sizeof result) != sizeof result) ::_exit(2);
            ::_exit(whole ? 0 : 1);
        }
        ::close(channel[1]);
        double result[2] = {0, 0};
        const bool got = ::read(channel[0], result, sizeof result) == sizeof result;
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not read the layer whole");
            return;
        }
        const double bytes = bench_data::largeLayerFiles().shpBytes(shp);
        peakRatio = result[0] / bytes;
        heapRatio = result[1] / bytes;
    }
    state.counters["peak_rss_over_shp"] = peakRatio;
    state.counters["heap_over_shp"] = heapRatio;
    largeCounters(state);
}
BENCHMARK(BM_OpenLargeLayerMemory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_Ogr2ogrCopyLarge(benchmark::State& state) {
    const std::string& shp = largeFile(state);
    const std::string out = (bench_data::largeLayerFiles().folder / "ogr").string();
    // GDAL's default nesting of the rings of a polygon (an inner ring looked up among the outer ones)
    // takes many minutes on features of 100,000 rings; like our reader, it is told to skip it. Even so
    // its copy of the polygon file runs for many minutes, so a copy is given up after five.
    const std::string command = "timeout 300 ogr2ogr -q --config OGR_ORGANIZE_POLYGONS SKIP -overwrite -f "
                                "\"ESRI Shapefile\" '" +
                                out + "' '" + shp + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ogr2ogr failed or ran over five minutes");
            break;
        }
    }
    largeCounters(state);
}
BENCHMARK(BM_Ogr2ogrCopyLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
