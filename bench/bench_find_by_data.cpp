// Find by Data over a seeded 1,000,000-row point layer (NAME C(12) of 10,000 distinct "name<k>",
// NUM N(10) in 0..99999): " Like" on the text field, "   >" on the number field, and the distinct
// values of NAME with their sort keys in key order (what "Update Unique Values" lists). The map is
// not drawn (the output target is not the screen), so no zoom or redraw is timed. Peers, run by hand
// on the same files: ogrinfo -sql "SELECT COUNT(*) FROM big WHERE ..." and "SELECT DISTINCT NAME".
#include "../tests/analysis/seeded_points.h"

#include "analysis/find_by_data.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/unique_values.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr long kRows = 1'000'000;
constexpr long kNames = 10'000;

struct BigLayer {
    fs::path folder;
    long layer = 0;
    std::vector<seeded_points::DrawnRow> drawn;

    BigLayer() {
        folder = fs::temp_directory_path() / ("vexil-bench-query-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string base = (folder / "big").string();
        seeded_points::writeSeededPoints(base, kRows, kNames, 20261214, &drawn);
        model::ClearLayerTable();
        model::InitSelBitMasks();
        model::AddLayerFromFile(base + ".shp");
        if (model::LayerLoadResult != 0) std::abort();
        layer = model::LayerCount;
        view::MapViewState.ViewRecord.OutputTarget = view::OutputImage;
        std::fprintf(stderr, "layer files in %s\n", folder.c_str());
    }
    ~BigLayer() {
        if (!std::getenv("VEXIL_BENCH_KEEP")) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
};

BigLayer& big() {
    static BigLayer b;
    return b;
}

long runFind(int field, int op, const std::string& value) {
    std::vector<analysis::QueryCondition> conds(1);
    conds[0].Layer = big().layer;
    conds[0].Field = field;
    conds[0].Operator = op;
    conds[0].Value = value;
    analysis::FindByDataQuery(big().layer, 1, 1, 0, conds, 0, nullptr);
    return model::CountSelectedFeatures(big().layer);
}

void check(bool ok, benchmark::State& state, const char* what) {
    if (!ok) state.SkipWithError(what);
}

void BM_FindLikeOnText(benchmark::State& state) {
    // name12 occurs in name12, name120..name129, name1200..name1299 and the like.
    long expected = 0;
    for (const auto& d : big().drawn)
        expected += ("name" + std::to_string(d.name)).find("name12") != std::string::npos;
    check(runFind(1, analysis::OpLike, "name12") == expected, state, "wrong count");
    for (auto _ : state)
        benchmark::DoNotOptimize(runFind(1, analysis::OpLike, "name12"));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FindLikeOnText)->Unit(benchmark::kMillisecond);

void BM_FindGreaterOnNumber(benchmark::State& state) {
    const long expected = std::count_if(big().drawn.begin(), big().drawn.end(),
                                        [](const seeded_points::DrawnRow& d) { return d.num > 50000; });
    check(runFind(2, analysis::OpGreater, "50000") == expected, state, "wrong count");
    for (auto _ : state)
        benchmark::DoNotOptimize(runFind(2, analysis::OpGreater, "50000"));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FindGreaterOnNumber)->Unit(benchmark::kMillisecond);

// The distinct values and their keys in key order: the list "Update Unique Values" shows.
std::size_t uniqueValues() {
    model::UniqueValueStore values;
    std::vector<analysis::QueryCondition> conds(1);
    conds[0].Layer = big().layer;
    conds[0].Field = 1;
    analysis::CollectUniqueValues(values, big().layer, 0, conds, 1, analysis::UniqueFilterAll, "", nullptr);
    std::vector<std::pair<std::string, std::size_t>> keyed;
    keyed.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        keyed.emplace_back(model::BuildUniqueSortKeys(values.item(i)), i);
    std::sort(keyed.begin(), keyed.end());
    return keyed.size();
}

void BM_UpdateUniqueValues(benchmark::State& state) {
    check(uniqueValues() == static_cast<std::size_t>(kNames), state, "wrong distinct count");
    for (auto _ : state)
        benchmark::DoNotOptimize(uniqueValues());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_UpdateUniqueValues)->Unit(benchmark::kMillisecond);

} // namespace
