// ConvertLayerCoords on a seeded point layer of one million points in zone 33 north, lon/lat to UTM
// on WGS 84 and back (each iteration converts the whole layer once, alternating directions). The
// peer is ogr2ogr -s_srs EPSG:4326 -t_srs EPSG:32633 on the same shapefile, timed by hand; set
// VEXIL_BENCH_OUT to a folder to keep the shapefile there for that.
#include "coords/layer_conversion.h"
#include "large_layer.h"
#include "model/feature_access.h"
#include "model/layer_lifecycle.h"
#include "model/spheroid_table.h"
#include "model/utm.h"

#include <benchmark/benchmark.h>

namespace {

constexpr long PointCount = 1000000;

template <typename T> void put(std::FILE* f, T v, bool bigEndian) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if (bigEndian) std::reverse(b, b + sizeof(T));
    std::fwrite(b, 1, sizeof(T), f);
}

void header(std::FILE* f, std::int32_t words, double xmin, double ymin, double xmax, double ymax) {
    put<std::int32_t>(f, 9994, true);
    for (int i = 0; i < 5; ++i)
        put<std::int32_t>(f, 0, true);
    put<std::int32_t>(f, words, true);
    put<std::int32_t>(f, 1000, false);
    put<std::int32_t>(f, 1, false);
    for (double v : {xmin, ymin, xmax, ymax, 0.0, 0.0, 0.0, 0.0})
        put<double>(f, v, false);
}

// A Point shapefile with its index and table; returns the .shp path.
std::string writePoints(const std::filesystem::path& folder) {
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> lon(12, 18), lat(0, 80);
    std::vector<std::pair<double, double>> pts(PointCount);
    for (auto& p : pts)
        p = {lon(rng), lat(rng)};
    const std::string base = (folder / "points").string();
    std::FILE* shp = std::fopen((base + ".shp").c_str(), "wb");
    std::FILE* shx = std::fopen((base + ".shx").c_str(), "wb");
    if (!shp || !shx) std::abort();
    header(shp, 50 + PointCount * 14, 12, 0, 18, 80);
    header(shx, 50 + PointCount * 4, 12, 0, 18, 80);
    for (long i = 0; i < PointCount; ++i) {
        put<std::int32_t>(shx, 50 + i * 14, true);
        put<std::int32_t>(shx, 10, true);
        put<std::int32_t>(shp, i + 1, true);
        put<std::int32_t>(shp, 10, true);
        put<std::int32_t>(shp, 1, false);
        put<double>(shp, pts[static_cast<std::size_t>(i)].first, false);
        put<double>(shp, pts[static_cast<std::size_t>(i)].second, false);
    }
    std::fclose(shp);
    std::fclose(shx);
    bench_data::writeIdTable(base + ".dbf", PointCount);
    return base + ".shp";
}

void BM_ConvertLayerCoords(benchmark::State& state) {
    model::InitSpheroidTable();
    const char* keep = std::getenv("VEXIL_BENCH_OUT");
    const std::filesystem::path folder =
        keep ? std::filesystem::path(keep)
             : std::filesystem::temp_directory_path() / ("vexil_bench_coords_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string shp = writePoints(folder);
    bench_data::emptyLayerSlot();
    model::LoadShapeLayer(1, shp);
    if (model::LayerTable[1].Shape.FeatureCount != PointCount) {
        state.SkipWithError("layer not loaded");
        return;
    }
    // Checked once before timing: a point lands where the point conversion puts it.
    const model::ShpPoint p0 = model::CountedFeature(1, 7)->Parts[0].Points[0];
    coords::ConvertLayerCoords(1, 0, model::WGS84System, 33, false, nullptr);
    const model::UTMPair want = model::LatLonToUTM(p0.Y, p0.X, 33, false, model::WGS84System);
    const model::ShpPoint got = model::CountedFeature(1, 7)->Parts[0].Points[0];
    if (coords::CoordsConvertFailed || got.X != want.x || got.Y != want.y) {
        state.SkipWithError("conversion result differs");
        return;
    }
    bool toUtm = false;
    for (auto _ : state) {
        if (toUtm)
            coords::ConvertLayerCoords(1, 0, model::WGS84System, 33, false, nullptr);
        else
            coords::ConvertLayerCoords(1, model::WGS84System, 0, 33, false, nullptr);
        toUtm = !toUtm;
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
    model::ClearLayerTable();
    if (!keep) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ConvertLayerCoords)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
