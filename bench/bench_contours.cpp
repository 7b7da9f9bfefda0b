// Contours and 2D to 3D on big surfaces, beside their peers:
//  - contours at 50 levels of a 1000 x 1000 grid surface (the matrix method): the triangle ordering,
//    tracing, chaining and the written shapefile, against gdal_contour on the same heights as an
//    ASCII grid (its run includes reading the grid);
//  - 2D to 3D of 100,000 vertices over a Delaunay surface of about 100,000 triangles: the grid
//    lookup of the triangle and the height on it, against scipy's LinearNDInterpolator built and
//    evaluated on the same points (its own triangulation included).
// Each result is checked once before timing. The peers run through std::system and report their own
// time (manual time).
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/shape_layer_files.h"
#include "platform/do_events.h"
#include "terrain/contour_builder.h"
#include "terrain/contour_tracing.h"
#include "terrain/surface_state.h"
#include "terrain/triangle_grid.h"
#include "terrain/triangle_measures.h"
#include "terrain/triangulation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int GridSide = 1000;
constexpr int Levels = 50;

fs::path workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vexil-bench-contours-" + std::to_string(getpid()));
        fs::create_directories(d);
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("vexil-bench-contours-" + std::to_string(getpid())));
        });
        return d;
    }();
    return dir;
}

// Hills and valleys with seeded noise, heights 0..1000 (float).
float gridHeight(int row, int col, std::mt19937& gen) {
    std::uniform_real_distribution<float> noise(-2, 2);
    const double x = col / 100.0, y = row / 100.0;
    return static_cast<float>(500 + 250 * std::sin(x) * std::cos(y * 1.3) + 150 * std::sin(x * 2.1 + y) +
                              noise(gen));
}

// The grid in SurfaceState (rows from the top, left to right) triangulated by the matrix method, and
// the same heights as an ASCII grid for gdal_contour.
void makeGridSurface() {
    static std::vector<terrain::SurfacePoint> points;
    if (points.empty()) {
        std::mt19937 gen(7);
        std::ofstream asc(workDir() / "grid.asc");
        asc << "ncols " << GridSide << "\nnrows " << GridSide
            << "\nxllcorner -0.5\nyllcorner -0.5\ncellsize 1\n";
        points.push_back({});
        for (int r = GridSide - 1; r >= 0; --r) {
            for (int c = 0; c < GridSide; ++c) {
                const float z = gridHeight(r, c, gen);
                points.push_back({static_cast<double>(c), static_cast<double>(r), z});
                asc << z << (c + 1 < GridSide ? " " : "\n");
            }
        }
    }
    terrain::ClearSurfaceState();
    terrain::SurfaceState.SurfacePoints = points;
    terrain::SurfaceState.SurfacePointCount = static_cast<long>(points.size()) - 1;
    terrain::SurfaceState.SurfaceMinZ = 0;
    terrain::SurfaceState.SurfaceMaxZ = 1000;
    terrain::SurfaceForm form;
    terrain::BuildTinMatrix(form);
}

// The level loop of the contour builder into a new contour shapefile; the feature count.
long traceLevels(const std::string& path) {
    terrain::MakeContourShapeFile(path);
    const long slot = model::GetFreeTempLayer();
    model::OpenLayerFile(slot, path);
    terrain::SurfaceForm form;
    const std::vector<float> levels = terrain::ContourLevels(0, 1000, 1000.0f / Levels, 10);
    terrain::OrderTrianglesByLowCorner(levels.front(), 1000);
    for (const float level : levels) {
        terrain::TraceContourSegments(level, form);
        terrain::ChainContourLines(slot, level);
    }
    model::RecalcLayerExtent(slot);
    model::SaveShapeLayer(slot, path);
    model::SaveDbf(slot);
    const long features = model::LayerTable[slot].Shape.FeatureCount;
    model::CloseShapeFiles(slot);
    model::CloseDbf(slot);
    model::ClearLayerRecord(slot);
    terrain::ReleaseContourLists();
    return features;
}

void BM_ContoursGrid1000(benchmark::State& state) {
    platform::setDoEventsHook({});
    makeGridSurface();
    const std::string path = (workDir() / "contours.shp").string();
    if (traceLevels(path) < Levels) state.SkipWithError("too few contour lines");
    for (auto _ : state)
        benchmark::DoNotOptimize(traceLevels(path));
    terrain::ClearSurfaceState();
}
BENCHMARK(BM_ContoursGrid1000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ContoursGrid1000_GdalContour(benchmark::State& state) {
    makeGridSurface();
    terrain::ClearSurfaceState();
    const fs::path out = workDir() / "gdal.shp";
    for (auto _ : state) {
        for (const char* ext : {".shp", ".shx", ".dbf"})
            fs::remove(fs::path(out).replace_extension(ext));
        const std::string command = "gdal_contour -q -i " + std::to_string(1000.0 / Levels) + " -off 10 '" +
                                    (workDir() / "grid.asc").string() + "' '" + out.string() + "'";
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("gdal_contour failed");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ContoursGrid1000_GdalContour)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// 50,000 seeded points on 1000 x 1000 map units (about 100,000 Delaunay triangles) and 100,000
// query vertices over the same square.
struct DrapeData {
    std::vector<terrain::SurfacePoint> points;
    std::vector<std::pair<double, double>> queries;
};

const DrapeData& drapeData() {
    static const DrapeData data = [] {
        DrapeData d;
        std::mt19937_64 gen(11);
        std::uniform_real_distribution<double> u(0, 1000);
        std::vector<terrain::SurfacePoint> raw;
        for (int k = 0; k < 50000; ++k)
            raw.push_back({u(gen), u(gen), static_cast<float>(u(gen) / 10)});
        for (int k = 0; k < 100000; ++k)
            d.queries.push_back({u(gen), u(gen)});
        // Distance order from the upper-left corner, as the point loading hands them over.
        std::stable_sort(raw.begin(), raw.end(), [](const auto& a, const auto& b) {
            return std::hypot(a.X, 1000 - a.Y) < std::hypot(b.X, 1000 - b.Y);
        });
        d.points.push_back({});
        d.points.insert(d.points.end(), raw.begin(), raw.end());
        std::ofstream p(workDir() / "points.txt"), q(workDir() / "queries.txt");
        p.precision(17);
        q.precision(17);
        for (std::size_t k = 1; k < d.points.size(); ++k)
            p << d.points[k].X << ' ' << d.points[k].Y << ' ' << d.points[k].Z << '\n';
        for (const auto& [x, y] : d.queries)
            q << x << ' ' << y << '\n';
        return d;
    }();
    return data;
}

void BM_Drape100k(benchmark::State& state) {
    platform::setDoEventsHook({});
    const DrapeData& d = drapeData();
    terrain::ClearSurfaceState();
    terrain::SurfaceState.SurfacePoints = d.points;
    terrain::SurfaceState.SurfacePointCount = static_cast<long>(d.points.size()) - 1;
    terrain::SurfaceState.SortOriginX = 0;
    terrain::SurfaceState.SortOriginY = 1000;
    terrain::SurfaceForm form;
    terrain::BuildTinDelaunay(0, form);
    state.counters["triangles"] = static_cast<double>(terrain::SurfaceState.SurfaceTriangleCount);
    auto drape = [&] {
        terrain::TriangleGrid grid;
        grid.build();
        double sum = 0;
        long inside = 0;
        for (const auto& [x, y] : d.queries) {
            const long t = grid.find(x, y);
            if (t != 0) {
                sum += terrain::HeightOnTriangle(x, y, t);
                ++inside;
            }
        }
        return std::pair<double, long>(sum, inside);
    };
    // Checked once: almost every query lies inside the hull, and a sample agrees with the plain scan.
    if (drape().second < 99000) state.SkipWithError("queries outside the surface");
    terrain::TriangleGrid grid;
    grid.build();
    for (std::size_t k = 0; k < 200; ++k)
        if (grid.find(d.queries[k].first, d.queries[k].second) !=
            terrain::FindTriangleAt(d.queries[k].first, d.queries[k].second))
            state.SkipWithError("grid and plain scan differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(drape());
    terrain::ClearSurfaceState();
}
BENCHMARK(BM_Drape100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Drape100k_LinearNDInterpolator(benchmark::State& state) {
    drapeData();
    const std::string script = "import numpy, time\n"
                               "from scipy.interpolate import LinearNDInterpolator\n"
                               "p = numpy.loadtxt('" +
                               (workDir() / "points.txt").string() +
                               "')\n"
                               "q = numpy.loadtxt('" +
                               (workDir() / "queries.txt").string() +
                               "')\n"
                               "t = time.perf_counter()\n"
                               "f = LinearNDInterpolator(p[:, :2], p[:, 2])\n"
                               "z = f(q)\n"
                               "print(time.perf_counter() - t)\n";
    const fs::path file = workDir() / "peer.py";
    std::ofstream(file) << script;
    for (auto _ : state) {
        std::FILE* pipe = popen(("/usr/bin/python3 '" + file.string() + "'").c_str(), "r");
        double seconds = 0;
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1)
            state.SkipWithError("python3 with scipy failed");
        if (pipe) pclose(pipe);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_Drape100k_LinearNDInterpolator)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
