// Physical record sorting of a seeded 1,000,000-record point layer (NAME C(12) of 10,000 distinct
// "name<k>", NUM N(10) in 0..99999): all rows by the number field and by the text field, each run on
// fresh copies of the layer's files (the copy is not timed). The peer is GDAL writing the same rows
// in the same order to a new shapefile: ogr2ogr -sql "SELECT * FROM big ORDER BY <field>".
#include "../tests/analysis/seeded_points.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "tables/record_sort.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr long kRows = 1'000'000;
constexpr int kName = 1, kNum = 2;

struct SortFolder {
    fs::path folder;
    std::string original, work;

    SortFolder() {
        folder = fs::temp_directory_path() / ("vexil-bench-sort-" + std::to_string(::getpid()));
        fs::create_directories(folder / "original");
        original = (folder / "original" / "big").string();
        work = (folder / "big").string();
        seeded_points::writeSeededPoints(original, kRows, 10'000, 20261214);
        model::InitSelBitMasks();
    }
    ~SortFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Fresh copies of the layer's files opened as layer 1.
    void reload() {
        model::ClearDbfModule();
        model::ClearLayerTable();
        model::LayerCount = 1;
        model::ResizeLayerTable();
        model::ClearLayerRecord(1);
        for (const char* ext : {".shp", ".shx", ".dbf"})
            fs::copy_file(original + ext, work + ext, fs::copy_options::overwrite_existing);
        model::OpenLayerFile(1, work + ".shp");
        if (model::LayerLoadResult != 0) std::abort();
    }
};

SortFolder& files() {
    static SortFolder f;
    return f;
}

// Whether the layer's rows stand in ascending order of the field.
bool sortedBy(int field) {
    const long n = model::LayerTable[1].Table.RecordCount;
    std::string last;
    double lastNumber = -1;
    for (long r = 0; r < n; ++r) {
        model::ReadDbfRecord(1, r);
        const std::string t = platform::TrimBlanks(model::GetDbfFieldText(1, field));
        if (field == kNum) {
            const double v = platform::ParseLocaleNumberLenient(t);
            if (v < lastNumber) return false;
            lastNumber = v;
        } else {
            if (t < last) return false;
            last = t;
        }
    }
    return n == kRows;
}

void BM_SortLayerRows(benchmark::State& state) {
    const int field = static_cast<int>(state.range(0));
    files().reload();
    if (!tables::SortLayerRows(1, 1, field, kRows, field, 0, nullptr) || !sortedBy(field)) {
        state.SkipWithError("the rows are not in order");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        files().reload();
        state.ResumeTiming();
        benchmark::DoNotOptimize(tables::SortLayerRows(1, 1, field, kRows, field, 0, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortLayerRows)->Arg(kNum)->Arg(kName)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeerOgr2ogrOrderBy(benchmark::State& state) {
    const char* field = state.range(0) == kNum ? "NUM" : "NAME";
    const fs::path out = files().folder / "peer.shp";
    const std::string command = "ogr2ogr -overwrite -sql 'SELECT * FROM big ORDER BY " + std::string(field) +
                                "' '" + out.string() + "' '" + files().original + ".shp' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("ogr2ogr failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PeerOgr2ogrOrderBy)->Arg(kNum)->Arg(kName)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
