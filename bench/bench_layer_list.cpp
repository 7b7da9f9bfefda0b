// Rebuilding the layer list of n layers (points, lines and polygons in turn, each with its class-0
// symbology), as a project open does. Each added item draws its own icon, so a rebuild draws n legend
// icons and costs n times one item: the target is under one second for 4,000 layers.
#include "model/layer_table.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "qt_bench_main.h"
#include "view/layer_list.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

void makeLayers(long n) {
    model::ClearLayerTable();
    model::LayerCount = n;
    model::ResizeLayerTable();
    const long types[] = {model::ShapeTypeCode::Point, model::ShapeTypeCode::PolyLine,
                          model::ShapeTypeCode::Polygon};
    for (long k = 1; k <= n; ++k) {
        model::InitLayerDefaults(k);
        model::LayerRecord& r = model::LayerTable[k];
        r.Name = "layer" + std::to_string(k) + ".shp";
        r.Path = "/data/" + r.Name;
        r.LoadState = model::LayerShapeLoaded;
        r.Visible = k % 2 == 0;
        r.Shape.WorkShapeType = types[k % 3];
        r.ClassPenColor = {0x0000ffL * (k % 2)};
        r.ClassFillColor = {0x00ff00L};
        r.ClassFillStyle = {0};
        r.ClassPenWidth = {2};
        r.ClassPenStyle = {0};
        r.ClassDrawMode = {13};
    }
}

void BM_RebuildLayerList(benchmark::State& state) {
    const long n = state.range(0);
    makeLayers(n);
    auto list = std::make_unique<platform::ListView>();
    auto pic16 = std::make_unique<platform::PictureBox>();
    view::SetLayerListControls(list.get(), pic16.get());
    view::RebuildLayerList();
    if (list->ItemCount() != n ||
        list->Text(static_cast<int>(n)).toStdString() != model::LayerTable[n].Name ||
        list->Checked(1) != model::LayerTable[1].Visible || model::ActiveLayer != 1) {
        state.SkipWithError("the rebuilt list does not show the layers");
        return;
    }
    for (auto _ : state) {
        view::RebuildLayerList();
        benchmark::DoNotOptimize(list->ItemCount());
    }
    state.counters["icons_drawn"] = static_cast<double>(n);
    view::SetLayerListControls(nullptr, nullptr);
    model::ClearLayerTable();
}

BENCHMARK(BM_RebuildLayerList)->Arg(300)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runQtBenchmarks<QApplication>(argc, argv);
}
