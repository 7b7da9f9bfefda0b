// Elevation tiles to point shapefiles: a 3-arc-second (1201 x 1201) and a 1-arc-second
// (3601 x 3601) tile made by gdal_translate from the Luxembourg height raster of the test data,
// each converted whole, beside the same work done by GDAL: gdal_translate to XYZ text, then ogr2ogr
// of that text to a point shapefile.
#include "model/layer_table.h"
#include "terrain/elevation_tiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Makes the two input tiles in a folder named by process id and removes that folder, with whatever
// the benchmarks wrote there, on destruction. Both benchmarks reach the one shared instance
// through tiles() before their timed loops, so making the tiles is never part of a measurement.
struct DemBenchTiles {
    fs::path folder;

    DemBenchTiles() {
        folder = fs::temp_directory_path() / ("vexil-bench-dem-" + std::to_string(::getpid()));
        for (int n : {1201, 3601}) {
            fs::create_directories(folder / std::to_string(n));
            // Half a sample step in degrees, 1/2400 for n = 1201. Widening the window by it on
            // each side gives 1201 cells of 1/1200 degree, whose centres fall exactly on the
            // whole-degree edges.
            const double h = 0.5 / (n - 1);
            std::ostringstream command;
            // The default six digits would print 6 - h as 5.99958 and shift the window.
            command.precision(17);
            command << "gdal_translate -q -of SRTMHGT -ot Int16 -projwin " << 6 - h << ' ' << 50 + h << ' '
                    << 7 + h << ' ' << 49 - h << " -outsize " << n << ' ' << n << " '" << VEXIL_BENCH_DIR
                    << "/../tests/data/raster/terra-elev.tif' '" << tile(n) << "' > /dev/null 2>&1";
            if (std::system(command.str().c_str()) != 0 || !fs::exists(tile(n))) std::abort();
        }
    }
    ~DemBenchTiles() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Both sizes need the same file name, since GDAL's SRTMHGT driver takes the tile's corner from
    // it; hence a subfolder per size.
    std::string tile(int n) const { return (folder / std::to_string(n) / "N49E006.hgt").string(); }
};

DemBenchTiles& tiles() {
    static DemBenchTiles t;
    return t;
}

void BM_HgtToPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string hgt = tiles().tile(n);
    const long expected = static_cast<long>(n) * n;
    model::ClearLayerTable();
    for (auto _ : state) {
        // The spacing is in arc-seconds: 3600 / 1200 = 3 for n = 1201, 1 for n = 3601.
        terrain::ConvertDemToPointShape(hgt, 6, 49, 3600.0 / (n - 1), n, 0, 0, 0, 0, 0, nullptr);
        if (terrain::DemPointTotal != expected) state.SkipWithError("wrong point count");
    }
    state.counters["points"] = static_cast<double>(expected);
}
BENCHMARK(BM_HgtToPoints)->Arg(1201)->Arg(3601)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GdalXyzOgr2ogrPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string hgt = tiles().tile(n);
    const std::string csv = (tiles().folder / std::to_string(n) / "xyz.csv").string();
    const std::string shp = (tiles().folder / std::to_string(n) / "peer.shp").string();
    // The header line names the columns X and Y, which ogr2ogr then picks as coordinates.
    const std::string command =
        "gdal_translate -q -of XYZ -co COLUMN_SEPARATOR=, -co ADD_HEADER_LINE=YES '" + hgt + "' '" + csv +
        "' && ogr2ogr -overwrite -f 'ESRI Shapefile' '" + shp + "' '" + csv +
        "' -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo AUTODETECT_TYPE=YES > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("gdal_translate or ogr2ogr failed");
    fs::remove(csv);
}
// Wall time is needed here, as the work runs in child processes.
BENCHMARK(BM_GdalXyzOgr2ogrPoints)
    ->Arg(1201)
    ->Arg(3601)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
