// Opening and saving a large shapefile layer: 20,000 polylines of two parts, 2.4 million vertices
// in all, generated with a fixed seed and written once by the writer (with a one-field table, so
// that GDAL can copy the set). BM_OpenAndSave opens the layer and saves it under a new name;
// BM_Ogr2ogrCopy times `ogr2ogr -f "ESRI Shapefile"` copying the same file, for comparison.
//
// The world-countries-sized layer of large_layer.h (250 features, 920,808 rings, about 8.1 million
// vertices), as polygons (argument 0) and as polylines (1): BM_OpenLargeLayer opens shapes and
// table as the program loads a layer (repeatedly, in one warm process), BM_SaveLargeLayer saves the
// shapes under a new name, and BM_Ogr2ogrCopyLarge copies the same file with ogr2ogr;
// BM_OpenLargeLayerMemory gives the memory the open takes over the size of the .shp, and
// BM_OpenLargeLayerFirst times the user's first open in a fresh process beside GDAL's read of the file.
// The first open is bound by the kernel handing out fresh pages, so its time depends on the state of
// the machine's memory: run it once right after a large build and once on a quiet machine.
// large_page_MB tells how much of the layer came in large pages (the reader asks for none; a kernel
// set to give them to every mapping may still do so).
#include "large_layer.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "python_peer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// What one open in a fresh child process cost: wall and CPU time, page faults, the growth of the
// resident set from before the open to its highest point, the heap bytes in use once the layer is
// open, and the bytes of the process in large pages then (the last three in bytes).
struct ChildOpen {
    double wallMs = 0, userMs = 0, sysMs = 0, minorFaults = 0, majorFaults = 0, peakGrowth = 0,
           heapGrowth = 0, largePageBytes = 0;
};

// Anonymous memory of this process in large pages, from /proc (bytes).
double largePageBytes() {
    std::FILE* f = std::fopen("/proc/self/smaps_rollup", "r");
    double kb = 0;
    if (f) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "AnonHugePages:", 14) == 0) kb = std::atof(line + 14);
        std::fclose(f);
    }
    return kb * 1024;
}

double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// The open itself, in this process (a fresh one that runs nothing else): as the program adds a
// layer (AddLayerFromFile, into an empty table) or only its shapes and table (LoadShapeLayer into
// slot 1). False when the layer did not read back with all its vertices.
bool openHere(const std::string& shp, bool addLayer, long vertices, ChildOpen& r) {
    InitSelBitMasks();
    if (addLayer)
        ClearLayerTable();
    else
        bench_data::emptyLayerSlot();
    ::malloc_trim(0);
    resetResidentPeak();
    const double before = residentBytes();
    const auto heapBefore = static_cast<double>(::mallinfo2().uordblks + ::mallinfo2().hblkhd);
    rusage usageBefore{}, usageAfter{};
    ::getrusage(RUSAGE_SELF, &usageBefore);
    const auto start = std::chrono::steady_clock::now();
    if (addLayer)
        AddLayerFromFile(shp);
    else
        LoadShapeLayer(1, shp);
    r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &usageAfter);
    const auto heapAfter = static_cast<double>(::mallinfo2().uordblks + ::mallinfo2().hblkhd);
    r.userMs = milliseconds(usageAfter.ru_utime) - milliseconds(usageBefore.ru_utime);
    r.sysMs = milliseconds(usageAfter.ru_stime) - milliseconds(usageBefore.ru_stime);
    r.minorFaults = static_cast<double>(usageAfter.ru_minflt - usageBefore.ru_minflt);
    r.majorFaults = static_cast<double>(usageAfter.ru_majflt - usageBefore.ru_majflt);
    r.peakGrowth = residentBytes("VmHWM:") - before;
    r.heapGrowth = heapAfter - heapBefore;
    r.largePageBytes = largePageBytes();
    return LayerLoadResult == 0 && LayerCount == 1 && vertexCount() == vertices;
}

constexpr const char* kOpenOption = "--open-layer-here";

// A layer of a few small polylines beside the large ones: opened first, it brings the program's
// reading code into memory, so that what is measured after it is the memory of the data.
const std::string& warmUpLayer() {
    static const std::string path = [] {
        const std::string p = (bench_data::largeLayerFiles().folder / "warm-up.shp").string();
        bench_data::buildWalkLayer(p, 20, 50, 0, 10, 0, 10, 0.1);
        bench_data::emptyLayerSlot();
        return p;
    }();
    return path;
}

// Opens shp in a new process of this program (started afresh, not forked, so that neither the heap
// nor the page tables of this one come along), which reports through a pipe. With a warm-up layer
// the child opens that one first. False when the child did not read the layer whole.
bool openInChild(const std::string& shp, bool addLayer, ChildOpen& out, const std::string& warmUp = "") {
    int channel[2];
    if (::pipe(channel) != 0) return false;
    const std::string mode = addLayer ? "add" : "load";
    const std::string vertices = std::to_string(bench_data::largeLayerFiles().vertices);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::dup2(channel[1], STDOUT_FILENO) < 0) ::_exit(3);
        ::execl("/proc/self/exe", "bench_shapefile", kOpenOption, mode.c_str(), shp.c_str(), vertices.c_str(),
                warmUp.empty() ? static_cast<char*>(nullptr) : warmUp.c_str(), static_cast<char*>(nullptr));
        ::_exit(4);
    }
    ::close(channel[1]);
    const bool got = ::read(channel[0], &out, sizeof out) == sizeof out;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Memory of the open, in a child process that has opened a small layer before: the growth of the
// resident set to its highest point and the heap in use once the layer is open, each over the size
// of the .shp. (BM_OpenLargeLayerFirst gives the peak of a child that opens nothing before.)
void BM_OpenLargeLayerMemory(benchmark::State& state) {
    const std::string& shp = largeFile(state);
    ChildOpen open;
    for (auto _ : state) {
        if (!openInChild(shp, false, open, warmUpLayer())) {
            state.SkipWithError("the child did not read the layer whole");
            return;
        }
    }
    const double bytes = bench_data::largeLayerFiles().shpBytes(shp);
    state.counters["peak_rss_over_shp"] = open.peakGrowth / bytes;
    state.counters["heap_over_shp"] = open.heapGrowth / bytes;
    largeCounters(state);
}
BENCHMARK(BM_OpenLargeLayerMemory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Reads the files of the layer through once, so that the open finds them in the page cache.
void cacheLayerFiles(const std::string& shp) {
    std::vector<char> buffer(1 << 20);
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
        std::FILE* f = std::fopen(fs::path(shp).replace_extension(extension).c_str(), "rb");
        if (!f) continue;
        while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
        }
        std::fclose(f);
    }
}

// The user's first open: a fresh process adds the layer (shapes and table) with the files in the page
// cache, timed as a whole (the median of nine such processes), with its CPU time, page faults and peak
// memory. Beside it, from the same run, GDAL's Python bindings read every geometry and attribute of the same
// file.
void BM_OpenLargeLayerFirst(benchmark::State& state) {
    const std::string& shp = largeFile(state);
    cacheLayerFiles(shp);
    ChildOpen open;
    for (auto _ : state) {
        // The median of nine fresh processes: one open alone varies by a tenth from run to run with
        // the kernel's handing out of pages, more than the differences this is run to tell.
        std::vector<ChildOpen> opens(9);
        for (ChildOpen& o : opens)
            if (!openInChild(shp, true, o)) {
                state.SkipWithError("the child did not read the layer whole");
                return;
            }
        std::nth_element(opens.begin(), opens.begin() + 4, opens.end(),
                         [](const ChildOpen& a, const ChildOpen& b) { return a.wallMs < b.wallMs; });
        open = opens[4];
        state.SetIterationTime(open.wallMs / 1e3);
    }
    const std::vector<double> gdal =
        bench_data::runPythonPeer(fs::path(VEXIL_BENCH_DIR) / "shapefile_read_peer.py", shp);
    // GDAL prints its wall and CPU milliseconds, the features and the parts it read.
    const bool gdalWhole = gdal.size() == 4 && gdal[2] == bench_data::LargeLayerFiles::kFeatures &&
                           gdal[3] == static_cast<double>(bench_data::largeLayerFiles().rings);
    const double ourCpu = open.userMs + open.sysMs;
    state.counters["ours_ms"] = open.wallMs;
    state.counters["user_ms"] = open.userMs;
    state.counters["sys_ms"] = open.sysMs;
    state.counters["minor_faults"] = open.minorFaults;
    state.counters["major_faults"] = open.majorFaults;
    state.counters["peak_rss_over_shp"] = open.peakGrowth / bench_data::largeLayerFiles().shpBytes(shp);
    state.counters["large_page_MB"] = open.largePageBytes / 1e6;
    state.counters["gdal_ms"] = gdalWhole ? gdal[0] : -1;
    state.counters["gdal_cpu_ms"] = gdalWhole ? gdal[1] : -1;
    state.counters["ratio"] = gdalWhole ? open.wallMs / gdal[0] : 0;
    state.counters["cpu_ratio"] = gdalWhole ? ourCpu / gdal[1] : 0;
    largeCounters(state);
}
BENCHMARK(BM_OpenLargeLayerFirst)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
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

// `bench_shapefile --open-layer-here add|load LAYER.shp VERTICES [WARM-UP.shp]` is the child of
// openInChild: it opens the warm-up layer if given, then the layer, and writes its ChildOpen to standard
// output. Otherwise the benchmarks run.
int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], kOpenOption) == 0) {
        ChildOpen r;
        const bool addLayer = std::strcmp(argv[2], "add") == 0;
        if (argc == 6) {
            ChildOpen warmUp;
            if (!openHere(argv[5], addLayer, 20 * 50, warmUp)) return 1;
        }
        if (!openHere(argv[3], addLayer, std::atol(argv[4]), r)) return 1;
        return ::write(STDOUT_FILENO, &r, sizeof r) == sizeof r ? 0 : 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
