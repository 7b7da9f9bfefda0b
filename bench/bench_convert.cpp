// Converting a point layer into polylines grouped by a key field, beside a peer tool.
//
// BM_ConvertGroupedPoints: 200,000 seeded points whose KEY field takes 50,000 values in a shuffled
// order, written once by pyshp, converted into a PolyLine shapefile grouped by KEY (one line per key,
// its vertices the key's points in record order). The counter ogr2ogr_ms is
// `ogr2ogr -dialect SQLite -sql "SELECT KEY, MakeLine(geometry) ... GROUP BY KEY"` writing the same
// lines as a shapefile (timed once), and ratio our time over its.
#include "large_layer.h"

#include "editing/convert_feature.h"
#include "editing/convert_layer.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/shape_layer_files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr long kPoints = 200'000;
constexpr long kKeys = 50'000;

struct BenchFolder {
    fs::path path = fs::temp_directory_path() / ("vexil-bench-convert-" + std::to_string(::getpid()));
    BenchFolder() { fs::create_directories(path); }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

fs::path benchFolder() {
    static const BenchFolder folder;
    return folder.path;
}

// The seeded points, written once by pyshp: every key appears four times.
const std::string& pointFile() {
    static const std::string shp = [] {
        const fs::path path = benchFolder() / "pts.shp", script = benchFolder() / "make.py";
        {
            std::ofstream py(script);
            py << "import random, sys, shapefile\n"
                  "rnd = random.Random(20261215)\n"
                  "keys = [k % "
               << kKeys << " for k in range(" << kPoints
               << ")]\n"
                  "rnd.shuffle(keys)\n"
                  "w = shapefile.Writer(sys.argv[1], shapeType=1)\n"
                  "w.field('KEY', 'C', 8)\n"
                  "for k in keys:\n"
                  "    w.point(rnd.uniform(0, 1e5), rnd.uniform(0, 1e5))\n"
                  "    w.record('k%d' % k)\n"
                  "w.close()\n";
        }
        const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + path.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        return path.string();
    }();
    return shp;
}

void openSource() {
    bench_data::emptyLayerSlot();
    model::LoadShapeLayer(1, pointFile());
    if (model::LayerLoadResult != 0) std::abort();
}

// MakeConvertShapeFile and ConvertLayerShapes grouped by the first field into a PolyLine file.
bool convertGrouped(const std::string& out) {
    editing::MakeConvertShapeFile(1, out, 3);
    if (model::ShpIOError != 0 || model::DbfError != 0) return false;
    editing::ConvertLayerShapes(1, out, 1, nullptr, 1, editing::ConvertCopyAttributes);
    return true;
}

void BM_ConvertGroupedPoints(benchmark::State& state) {
    openSource();
    const std::string out = (benchFolder() / "lines.shp").string();
    // Checked once: one line per key.
    if (!convertGrouped(out) || editing::ConvertedCount != kKeys) {
        state.SkipWithError("the points did not group into one line per key");
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        convertGrouped(out);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun = ours / static_cast<double>(state.iterations());
    // The peer, timed once.
    const std::string peer = (benchFolder() / "ogr").string();
    const std::string command =
        "ogr2ogr -overwrite -f \"ESRI Shapefile\" -nlt LINESTRING -nln lines '" + peer + "' '" + pointFile() +
        "' -dialect SQLite -sql \"SELECT KEY, MakeLine(geometry) AS geometry FROM pts "
        "GROUP BY KEY\" > /dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ogr =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ours_ms"] = perRun;
    state.counters["ogr2ogr_ms"] = status == 0 ? ogr : -1;
    state.counters["ratio"] = status == 0 ? perRun / ogr : 0;
}
BENCHMARK(BM_ConvertGroupedPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
