// FeatureIntersects over every pair of 20,000 seeded polylines and 500 seeded polygons, with the
// raster mask off and on (each polygon's mask drawn once, as Find by Location does). The result is
// checked once before timing: both ways find the same number of intersecting pairs.
//
// With VEXIL_SPATIAL_BENCH_EXPORT=<folder> the two layers are also written there as lines.shp and
// polygons.shp, so that other tools can be timed on the same data, for example (both count the
// 44,092 pairs whose outlines meet, as FeatureIntersects does):
//   Shapely: STRtree over the lines, query with each polygon's boundary, then intersects;
//   ogrinfo -q -ro <folder> -dialect SQLite -sql "SELECT COUNT(*) FROM lines l, polygons p
//       WHERE ST_Intersects(l.geometry, ST_Boundary(p.geometry))"
#include "analysis/spatial_mask.h"
#include "analysis/spatial_relations.h"
#include "model/extents.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr long kLines = 20'000, kPolygons = 500;
constexpr long kLineLayer = 1, kPolygonLayer = 2;

void addLayer(long layer, long type) {
    model::LayerCount = layer;
    model::ResizeLayerTable();
    model::ClearLayerRecord(layer);
    model::LayerRecord& r = model::LayerTable[layer];
    r.LoadState = model::LayerShapeLoaded;
    r.Shape.WorkShapeType = type;
    r.Shape.ShpHeader.ShapeType = static_cast<std::int32_t>(type);
    r.Shape.ShpHeader.Version = 1000;
}

// Polylines of 2 to 8 vertices wandering over a 1000 x 1000 map; polygons are star-shaped rings of
// 8 to 60 vertices, radius 10 to 60, a quarter of them with a hole.
void makeLayers() {
    model::ClearLayerTable();
    model::LayerTable.redim(model::FirstTempLayer, 0);
    model::InitSelBitMasks();
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> map(0, 1000), step(-20, 20), unit(0, 1);
    addLayer(kLineLayer, model::ShapeTypeCode::PolyLine);
    for (long k = 1; k <= kLines; ++k) {
        model::AddNewFeature(kLineLayer);
        model::AddPart(kLineLayer, k);
        double x = map(random), y = map(random);
        const long n = 2 + static_cast<long>(unit(random) * 7);
        for (long v = 0; v < n; ++v, x += step(random), y += step(random))
            model::AppendVertex(kLineLayer, k, 0, x, y, 0, 0);
        model::RecalcFeatureExtent(kLineLayer, k);
    }
    addLayer(kPolygonLayer, model::ShapeTypeCode::Polygon);
    for (long k = 1; k <= kPolygons; ++k) {
        model::AddNewFeature(kPolygonLayer);
        const double cx = map(random), cy = map(random), radius = 10 + 50 * unit(random);
        const long n = 8 + static_cast<long>(unit(random) * 53);
        const int rings = k % 4 == 0 ? 2 : 1;
        for (int ring = 0; ring < rings; ++ring) {
            model::AddPart(kPolygonLayer, k);
            const double r = ring == 0 ? radius : radius / 5;
            const double turn = ring == 0 ? -1 : 1; // outer rings clockwise, holes counter-clockwise
            double firstX = 0, firstY = 0;
            for (long v = 0; v < n; ++v) {
                const double a =
                    turn * 2 * 3.14159265358979 * static_cast<double>(v) / static_cast<double>(n);
                const double d = r * (0.6 + 0.4 * unit(random));
                const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
                if (v == 0) firstX = x, firstY = y;
                model::AppendVertex(kPolygonLayer, k, ring, x, y, 0, 0);
            }
            model::AppendVertex(kPolygonLayer, k, ring, firstX, firstY, 0, 0);
        }
        model::RecalcFeatureExtent(kPolygonLayer, k);
    }
    if (const char* folder = std::getenv("VEXIL_SPATIAL_BENCH_EXPORT")) {
        model::SaveShapeLayer(kLineLayer, std::string(folder) + "/lines.shp");
        model::SaveShapeLayer(kPolygonLayer, std::string(folder) + "/polygons.shp");
        if (model::ShpIOError != 0) std::fprintf(stderr, "export to %s failed\n", folder);
    }
}

long countIntersecting(bool mask) {
    long hits = 0;
    analysis::SpatialMaskRun run;
    for (long b = 1; b <= kPolygons; ++b) {
        if (mask) analysis::DrawSpatialMask(kPolygonLayer, b, 0);
        for (long a = 1; a <= kLines; ++a)
            hits += analysis::FeatureIntersects(kLineLayer, a, kPolygonLayer, b, false, 0);
        if (mask) analysis::EndSpatialMask();
    }
    return hits;
}

void prepare() {
    static bool made = false;
    if (made) return;
    makeLayers();
    const long off = countIntersecting(false), on = countIntersecting(true);
    if (off != on || off == 0) {
        std::fprintf(stderr, "mask on and off disagree: %ld and %ld pairs\n", on, off);
        std::abort();
    }
    made = true;
}

void BM_FeatureIntersectsPairs(benchmark::State& state) {
    prepare();
    const bool mask = state.range(0) != 0;
    long hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = countIntersecting(mask));
    state.counters["pairs"] = static_cast<double>(kLines * kPolygons);
    state.counters["intersecting"] = static_cast<double>(hits);
    state.SetLabel(mask ? "mask on" : "mask off");
}
BENCHMARK(BM_FeatureIntersectsPairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
