// Speed of the layer store's two bulk paths: inverting the selection of a large layer (one yield
// and one stop poll per feature, as the attribute-table command runs it) and building a long part
// vertex by vertex (the part arrays must grow in amortised constant time).
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// The yield of the event loop is a no-op here: what is timed is the store's own work.
class QuietHost : public model::UserMessages {
public:
    void doEvents() override {}
};

QuietHost quietHost;

void freshTable() {
    model::InstallModelHostRoles(&quietHost);
    model::LayerTable.redim(model::FirstTempLayer, 0);
    model::ClearLayerTable();
    model::InitSelBitMasks();
    model::SeedLayerColorRandom(1);
}

long addLayer(long shapeType) {
    model::LayerCount += 1;
    model::ResizeLayerTable();
    long i = model::LayerCount;
    model::InitLayerDefaults(i);
    model::LayerTable[i].LoadState = model::LayerShapeLoaded;
    model::LayerTable[i].Shape.WorkShapeType = shapeType;
    return i;
}

void BM_InvertSelection(benchmark::State& state) {
    const long n = static_cast<long>(state.range(0));
    freshTable();
    long i = addLayer(model::ShapeTypeCode::Point);
    model::AllocFeatures(i, n);
    for (long r = 1; r <= n; ++r) {
        model::AddNewFeature(i);
        model::AddPart(i, r);
        model::AppendVertex(i, r, 0, static_cast<double>(r), 0, 0, 0);
    }
    for (long r = 1; r <= n; r += 3)
        model::SelectFeature(i, r);
    const long before = model::CountSelectedFeatures(i);
    model::InvertSelectionLyr(i);
    if (model::CountSelectedFeatures(i) != n - before || model::IsLayerBusy(i))
        throw std::logic_error("InvertSelectionLyr gave a wrong selection");
    for (auto _ : state) {
        model::InvertSelectionLyr(i);
        benchmark::DoNotOptimize(model::LayerTable[i].SelBits.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    model::ClearModelHost();
}
BENCHMARK(BM_InvertSelection)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_AppendVertex(benchmark::State& state) {
    const long n = static_cast<long>(state.range(0));
    freshTable();
    long i = addLayer(model::ShapeTypeCode::PolyLine);
    bool checked = false;
    for (auto _ : state) {
        model::AllocFeatures(i, 0);
        model::LayerTable[i].Shape.FeatureCount = 0;
        model::AddNewFeature(i);
        model::AddPart(i, 1);
        for (long k = 0; k < n; ++k)
            model::AppendVertex(i, 1, 0, static_cast<double>(k), static_cast<double>(k & 1023), 0, 0);
        const model::ShpFeature& f = model::LayerTable[i].Shape.Features[1];
        if (!checked) {
            if (f.NumPoints != n || f.Parts[0].Points.size() != static_cast<std::size_t>(n) ||
                f.Xmax != static_cast<double>(n - 1) || f.Ymax != 1023.0)
                throw std::logic_error("AppendVertex built a wrong part");
            checked = true;
        }
        benchmark::DoNotOptimize(f.Parts[0].Points.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    model::ClearModelHost();
}
BENCHMARK(BM_AppendVertex)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace
