// Speed of the canvas hit tests on large layers: a box selection over one million point features
// (every feature tested, the hit ones toggled) and one snap search over ten line layers of 100,000
// vertices each, the pointer over one shared spot. Budgets on this machine class: the box selection
// under 100 ms, a snap press under 50 ms.
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "view/map_view_state.h"
#include "view/picking.h"
#include "view/snapping.h"

#include <benchmark/benchmark.h>

namespace {

class QuietHost : public model::UserMessages {
public:
    void doEvents() override {}
};
QuietHost quietHost;

void freshMap() {
    model::InstallModelHostRoles(&quietHost);
    model::LayerTable.redim(model::FirstTempLayer, 0);
    model::ClearLayerTable();
    model::InitSelBitMasks();
    view::MapViewState = view::MapViewStateRecord{};
    view::MapViewStateRecord& s = view::MapViewState;
    s.UnitsPerPixel = 1;
    s.MapWindowExtent = {0, 1000, 1000, 0};
    s.VisibleExtent = {0, 1000, 1000, 0};
}

long addLayer(long shapeType, long features) {
    model::LayerCount += 1;
    model::ResizeLayerTable();
    const long i = model::LayerCount;
    model::LayerRecord& r = model::LayerTable[i];
    r = model::LayerRecord{};
    r.Visible = true;
    r.LoadState = model::LayerShapeLoaded;
    r.Selectable = true;
    r.Editable = true;
    r.EditVertexWidth = 3;
    r.Shape.WorkShapeType = shapeType;
    model::AllocFeatures(i, features);
    return i;
}

void BM_BoxSelectMillionPoints(benchmark::State& state) {
    freshMap();
    const long n = 1000000;
    const long layer = addLayer(1, n);
    for (long k = 0; k < n; ++k) {
        model::AddNewFeature(layer);
        model::AddPart(layer, k + 1);
        model::AppendVertex(layer, k + 1, 0, static_cast<double>(k % 1000), static_cast<double>(k / 1000), 0,
                            0);
    }
    view::MapViewStateRecord& s = view::MapViewState;
    s.LastPickMode = 7;
    s.PickBox = {100, 600, 600, 100}; // a quarter of the points
    s.PickCentre = {350, 350};
    for (auto _ : state) {
        view::PickAllFeatures(layer);
        benchmark::DoNotOptimize(s.PickResult);
    }
    if (model::CountSelectedFeatures(layer) != (state.iterations() % 2 ? 251001 : 0))
        state.SkipWithError("wrong number of selected points");
}
BENCHMARK(BM_BoxSelectMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(10);

// Ten layers of 1,000 lines of 100 vertices each (100,000 vertices a layer) over the whole map; one
// press snaps layer by layer, as the edit tool does. The pointer lies between two rows of lines and
// finds nothing, so every feature of every layer is tested: the worst press.
void BM_SnapTenLayers(benchmark::State& state) {
    freshMap();
    for (int l = 0; l < 10; ++l) {
        const long layer = addLayer(3, 1000);
        for (long f = 1; f <= 1000; ++f) {
            model::AddNewFeature(layer);
            model::AddPart(layer, f);
            const double y = (f - 1) % 50 * 20 + l * 0.7 + 2;
            const double x0 = (f - 1) / 50 * 50;
            for (int v = 0; v < 100; ++v)
                model::AppendVertex(layer, f, 0, x0 + v * 0.5, y, 0, 0);
        }
    }
    view::MapViewStateRecord& s = view::MapViewState;
    s.LastPickMode = 14;
    s.MapMouseState.KeyState = 1;
    const double y = 20 * 20 + 15;
    s.PickBox = {949.5, y + 2, 953.5, y - 2};
    s.PickCentre = {951.5, y};
    for (auto _ : state) {
        s.SnapResult = view::PickHit{};
        for (long layer = 1; layer <= model::LayerCount && s.SnapResult.Kind == 0; ++layer)
            view::FindSnapTarget(14, layer, 1, 1, 0, 0);
        benchmark::DoNotOptimize(s.SnapResult);
    }
    if (s.SnapResult.Kind != 0) state.SkipWithError("the pointer was meant to find nothing");
}
BENCHMARK(BM_SnapTenLayers)->Unit(benchmark::kMillisecond);

} // namespace
