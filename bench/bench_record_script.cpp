// The record script runner over a seeded 1,000,000-record point layer (NAME C(12), POP_EST N(20)
// with seeded whole numbers, POP2 N(20) blank): POP2 = POP_EST * 2 over every record, then Save
// Layer, on fresh copies of the layer's files (the copy and the opening are not timed). Target: at
// least 1,000,000 records a second. The peer is GDAL writing the same table with the doubled field:
// ogr2ogr -dialect SQLite -sql "SELECT *, pop_est*2 AS pop2 FROM big".
#include "../tests/analysis/seeded_points.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/script_control.h"
#include "tables/record_script.h"
#include "tables/script_object.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr long kRows = 1'000'000;
constexpr int kPopEst = 2, kPop2 = 3;

void resetLayers() {
    model::ClearDbfModule();
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::ClearLayerRecord(1);
}

struct ScriptFolder {
    fs::path folder;
    std::string original, work;

    ScriptFolder() {
        folder = fs::temp_directory_path() / ("vexil-bench-script-" + std::to_string(::getpid()));
        fs::create_directories(folder / "original");
        original = (folder / "original" / "big").string();
        work = (folder / "big").string();
        seeded_points::writeSeededPoints(original, kRows, 10'000, 20261214);
        model::InitSelBitMasks();
        writeTable();
    }
    ~ScriptFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // The table beside the seeded points, replaced by one with the population fields.
    void writeTable() {
        resetLayers();
        std::mt19937 random(20261215);
        std::uniform_int_distribution<long> population(0, 1'400'000'000);
        model::InitDbfHeader(1);
        model::AddDbfField(1, "NAME", "C", 12, 0);
        model::AddDbfField(1, "POP_EST", "N", 20, 0);
        model::AddDbfField(1, "POP2", "N", 20, 0);
        model::WriteDbfHeader(1, original + ".shp");
        for (long r = 0; r < kRows; ++r) {
            model::BlankRecordBuffer(1);
            model::SetFieldValue(1, 1, "name" + std::to_string(r % 10'000));
            model::SetFieldValue(1, kPopEst, std::to_string(population(random)));
            model::WriteDbfRecord(1, r);
        }
        model::SetDbfRecordCount(1, kRows);
        model::CloseDbf(1);
    }
    // Fresh copies of the layer's files opened as layer 1.
    void reload() {
        resetLayers();
        for (const char* ext : {".shp", ".shx", ".dbf"})
            fs::copy_file(original + ext, work + ext, fs::copy_options::overwrite_existing);
        model::OpenLayerFile(1, work + ".shp");
        if (model::LayerLoadResult != 0) std::abort();
        model::LayerTable[1].RecordScript = "POP2 = POP_EST * 2";
    }
};

ScriptFolder& files() {
    static ScriptFolder f;
    return f;
}

bool runAndSave() {
    platform::vbscript::ScriptControl control;
    auto object = std::make_shared<tables::clsVBS>();
    tables::ScriptHostSettings(control, object, 1);
    return tables::RunLayerScript(1, control, *object, nullptr, true, 0, 0,
                                  tables::StartScriptConsent::Refuse) &&
           model::SaveLayerIfModified(1);
}

// Every POP2 twice its POP_EST, in the saved table.
bool doubled() {
    resetLayers();
    model::OpenLayerFile(1, files().work + ".shp");
    if (model::LayerLoadResult != 0 || model::LayerTable[1].Table.RecordCount != kRows) return false;
    for (long r = 0; r < kRows; ++r) {
        model::ReadDbfRecord(1, r);
        const double est = platform::ParseLocaleNumberLenient(model::GetDbfFieldText(1, kPopEst));
        const double pop2 = platform::ParseLocaleNumberLenient(model::GetDbfFieldText(1, kPop2));
        if (pop2 != 2 * est) return false;
    }
    return true;
}

void BM_RunLayerScriptAndSave(benchmark::State& state) {
    files().reload();
    if (!runAndSave() || !doubled()) {
        state.SkipWithError("POP2 is not twice POP_EST");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        files().reload();
        state.ResumeTiming();
        benchmark::DoNotOptimize(runAndSave());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RunLayerScriptAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeerOgr2ogrDoubled(benchmark::State& state) {
    const fs::path out = files().folder / "peer.shp";
    const std::string command =
        "ogr2ogr -overwrite -dialect SQLite -sql 'SELECT *, pop_est*2 AS pop2 FROM big' '" + out.string() +
        "' '" + files().original + ".shp' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("ogr2ogr failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PeerOgr2ogrDoubled)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
