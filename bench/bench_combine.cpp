// Combining parts and removing deleted features, each beside a peer tool.
//
// BM_CombineFeatureParts: one polyline feature of N chained parts (three vertices each, each part
// starting where the one before ends) stored in a seeded shuffled order, combined into one part at
// tolerance 0; the counter shapely_ms is shapely.ops.linemerge merging the same parts (best of five
// in one Python process, checked to give one line), and ratio our time over shapely's.
// BM_CombinePolygonParts: one polygon feature of N parts, the cells of a jittered grid whose shared
// borders run over three edges each (so neighbours share several edges), combined into one ring at
// tolerance 0; shapely_ms is shapely's unary_union of the same polygons (best of five in one Python
// process, checked to give one polygon without holes), and ratio our time over shapely's.
// BM_RemoveDeletedFeatures: a point layer of 1,000,000 records with a one-field table, every tenth
// feature deleted, packed by RemoveDeletedFeatures; the counter ogr2ogr_ms is ogr2ogr copying the
// same file without the same records (`ogr2ogr -where "ID % 10 <> 0"`), and ratio ours over it.
#include "bench_folder.h"
#include "large_layer.h"
#include "python_peer.h"

#include "editing/combine.h"
#include "editing/selection_operations.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

fs::path benchFolder() {
    return bench_data::benchFolder("combine");
}

struct Chain {
    std::vector<std::vector<std::pair<double, double>>> parts; // in stored (shuffled) order
};

Chain makeChain(long n) {
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    Chain c;
    double x = 0, y = 0;
    for (long p = 0; p < n; ++p) {
        std::vector<std::pair<double, double>> part{{x, y}};
        for (int k = 0; k < 2; ++k) {
            x += 1.0 + std::abs(step(random));
            y += step(random);
            part.emplace_back(x, y);
        }
        c.parts.push_back(part);
    }
    std::shuffle(c.parts.begin(), c.parts.end(), random);
    return c;
}

void loadChain(const Chain& c) {
    bench_data::emptyLayerSlot();
    model::LayerRecord& rec = model::LayerTable[1];
    rec.LoadState = model::LayerShapeLoaded;
    rec.Shape.WorkShapeType = 3;
    model::AllocFeatures(1, 1);
    model::AddNewFeature(1);
    for (std::size_t p = 0; p < c.parts.size(); ++p) {
        model::AddPart(1, 1);
        for (auto [x, y] : c.parts[p])
            model::AppendVertex(1, 1, static_cast<long>(p), x, y, 0, 0);
    }
}

long liveParts() {
    long n = 0;
    for (const model::ShpPart& p : model::LayerTable[1].Shape.Features[1].Parts)
        if (p.NumPoints > 0) ++n;
    return n;
}

// Milliseconds shapely.ops.linemerge takes for the parts (best of five), or -1 when it fails.
double shapelyMilliseconds(const Chain& c) {
    const fs::path data = benchFolder() / "chain.txt", script = benchFolder() / "merge.py";
    {
        std::ofstream out(data);
        out.precision(17);
        for (const auto& part : c.parts) {
            for (auto [x, y] : part)
                out << x << ' ' << y << ' ';
            out << '\n';
        }
        std::ofstream py(script);
        py << "import sys, timeit\n"
              "from shapely.geometry import MultiLineString\nfrom shapely.ops import linemerge\n"
              "parts = []\nfor line in open(sys.argv[1]):\n"
              "    v = list(map(float, line.split())); parts.append(list(zip(v[0::2], v[1::2])))\n"
              "m = MultiLineString(parts)\nassert linemerge(m).geom_type == 'LineString'\n"
              "print(min(timeit.repeat(lambda: linemerge(m), number=1, repeat=5)) * 1000)\n";
    }
    const std::vector<double> printed = bench_data::runPythonPeer(script, data);
    return printed.empty() ? -1 : printed[0];
}

void BM_CombineFeatureParts(benchmark::State& state) {
    const long n = state.range(0);
    const Chain chain = makeChain(n);
    // Checked once: one part of every vertex (each join drops the touching vertex).
    loadChain(chain);
    editing::CombineFeatureParts(1, 1, 0);
    if (liveParts() != 1 || model::LayerTable[1].Shape.Features[1].NumPoints != 2 * n + 1) {
        state.SkipWithError("the chain did not combine into one part");
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadChain(chain);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        editing::CombineFeatureParts(1, 1, 0);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = ours / static_cast<double>(state.iterations());
    const double shapely = shapelyMilliseconds(chain);
    state.counters["ours_ms"] = perCall;
    state.counters["shapely_ms"] = shapely;
    state.counters["ratio"] = shapely > 0 ? perCall / shapely : 0;
}
BENCHMARK(BM_CombineFeatureParts)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

using Ring = std::vector<std::pair<double, double>>;

// The cells of a jittered grid, clockwise, each border of three edges shared by both neighbours.
std::vector<Ring> makeCells(long n) {
    const long side = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(n))));
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> jitter(-0.1, 0.1);
    auto grid = [&](std::size_t count) {
        std::vector<double> v(count);
        for (double& x : v)
            x = jitter(random);
        return v;
    };
    const std::size_t stride = static_cast<std::size_t>(side + 1);
    const std::vector<double> jx = grid(stride * stride), jy = grid(stride * stride);
    // Two inner points of every edge, pushed off the straight line by their own amounts.
    const std::vector<double> bendH = grid(stride * stride * 2), bendV = grid(stride * stride * 2);
    auto corner = [&](long i, long j) {
        const std::size_t k = static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(j);
        return std::pair<double, double>{i + jx[k], j + jy[k]};
    };
    // The edge from lattice point a to b (one step in i or j) with its two inner points, a excluded.
    // The inner points are reckoned from the edge's lower end whichever way the ring runs, so that both
    // neighbours get the very same coordinates (reckoned from either end they differ in the last bit,
    // and the cells would leave slivers between them).
    auto edge = [&](long ai, long aj, long bi, long bj, Ring& ring) {
        const bool horizontal = aj == bj;
        const long li = std::min(ai, bi), lj = std::min(aj, bj);
        const std::size_t k = (static_cast<std::size_t>(li) * stride + static_cast<std::size_t>(lj)) * 2;
        const std::vector<double>& bend = horizontal ? bendH : bendV;
        const auto lo = corner(li, lj), hi = corner(std::max(ai, bi), std::max(aj, bj));
        const bool forward = horizontal ? ai < bi : aj < bj;
        for (int s = 1; s <= 2; ++s) {
            const int inner = forward ? s : 3 - s;
            const double t = static_cast<double>(inner) / 3;
            const double off = bend[k + static_cast<std::size_t>(inner - 1)];
            ring.emplace_back(lo.first + t * (hi.first - lo.first) + (horizontal ? 0 : off),
                              lo.second + t * (hi.second - lo.second) + (horizontal ? off : 0));
        }
        ring.push_back(corner(bi, bj));
    };
    std::vector<Ring> cells;
    for (long c = 0; c < n; ++c) {
        const long i = c / side, j = c % side;
        Ring ring{corner(i, j)};
        edge(i, j, i, j + 1, ring);
        edge(i, j + 1, i + 1, j + 1, ring);
        edge(i + 1, j + 1, i + 1, j, ring);
        edge(i + 1, j, i, j, ring);
        cells.push_back(ring);
    }
    return cells;
}

void loadCells(const std::vector<Ring>& cells) {
    bench_data::emptyLayerSlot();
    model::LayerRecord& rec = model::LayerTable[1];
    rec.LoadState = model::LayerShapeLoaded;
    rec.Shape.WorkShapeType = 5;
    model::AllocFeatures(1, 1);
    model::AddNewFeature(1);
    for (std::size_t p = 0; p < cells.size(); ++p) {
        model::AddPart(1, 1);
        for (auto [x, y] : cells[p])
            model::AppendVertex(1, 1, static_cast<long>(p), x, y, 0, 0);
    }
}

// Milliseconds shapely's unary_union takes for the cells (best of five), or -1 when it fails.
double shapelyUnionMilliseconds(const std::vector<Ring>& cells) {
    const fs::path data = benchFolder() / "cells.txt", script = benchFolder() / "union.py";
    {
        std::ofstream out(data);
        out.precision(17);
        for (const Ring& ring : cells) {
            for (auto [x, y] : ring)
                out << x << ' ' << y << ' ';
            out << '\n';
        }
        std::ofstream py(script);
        py << "import sys, timeit\n"
              "from shapely.geometry import Polygon\nfrom shapely.ops import unary_union\n"
              "cells = []\nfor line in open(sys.argv[1]):\n"
              "    v = list(map(float, line.split())); cells.append(Polygon(list(zip(v[0::2], v[1::2]))))\n"
              "u = unary_union(cells)\nassert u.geom_type == 'Polygon' and u.is_valid and not u.interiors\n"
              "print(min(timeit.repeat(lambda: unary_union(cells), number=1, repeat=5)) * 1000)\n";
    }
    const std::vector<double> printed = bench_data::runPythonPeer(script, data);
    return printed.empty() ? -1 : printed[0];
}

void BM_CombinePolygonParts(benchmark::State& state) {
    const std::vector<Ring> cells = makeCells(state.range(0));
    loadCells(cells);
    editing::CombineFeatureParts(1, 1, 0);
    if (liveParts() != 1) {
        state.SkipWithError("the cells did not combine into one ring");
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadCells(cells);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        editing::CombineFeatureParts(1, 1, 0);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = ours / static_cast<double>(state.iterations());
    const double shapely = shapelyUnionMilliseconds(cells);
    state.counters["ours_ms"] = perCall;
    state.counters["shapely_ms"] = shapely;
    state.counters["ratio"] = shapely > 0 ? perCall / shapely : 0;
}
BENCHMARK(BM_CombinePolygonParts)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr long kRecords = 1'000'000;

// The point layer with its table, written once.
const std::string& pointFile() {
    static const std::string shp = [] {
        const std::string path = (benchFolder() / "points.shp").string();
        model::InitSelBitMasks();
        bench_data::emptyLayerSlot();
        model::LayerRecord& rec = model::LayerTable[1];
        rec.LoadState = model::LayerShapeLoaded;
        rec.Shape.WorkShapeType = 1;
        rec.Shape.ShpHeader.ShapeType = 1;
        rec.Shape.ShpHeader.Version = 1000;
        model::AllocFeatures(1, kRecords);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> coordinate(0.0, 1.0e5);
        for (long r = 1; r <= kRecords; ++r) {
            model::AddNewFeature(1);
            model::AddPart(1, r);
            model::AppendVertex(1, r, 0, coordinate(random), coordinate(random), 0, 0);
        }
        model::RecalcLayerExtent(1);
        model::SaveShapeLayer(1, path);
        if (model::ShpIOError != 0) std::abort();
        bench_data::writeIdTable((benchFolder() / "points.dbf").string(), kRecords);
        return path;
    }();
    return shp;
}

// A fresh copy of the point files, opened as layer 1 with every tenth feature deleted.
std::string openCopyWithDeletions() {
    const fs::path copy = benchFolder() / "work";
    fs::create_directories(copy);
    for (const char* ext : {".shp", ".shx", ".dbf"})
        fs::copy_file(fs::path(pointFile()).replace_extension(ext), copy / (std::string("points") + ext),
                      fs::copy_options::overwrite_existing);
    const std::string shp = (copy / "points.shp").string();
    bench_data::emptyLayerSlot();
    model::LoadShapeLayer(1, shp);
    if (model::LayerLoadResult != 0) std::abort();
    for (long r = 10; r <= kRecords; r += 10)
        model::DeleteFeature(1, r, false);
    return shp;
}

void BM_RemoveDeletedFeatures(benchmark::State& state) {
    openCopyWithDeletions();
    editing::RemoveDeletedFeatures(1);
    if (model::LayerTable[1].Shape.FeatureCount != kRecords - kRecords / 10 ||
        model::LayerTable[1].Table.RecordCount != kRecords - kRecords / 10) {
        state.SkipWithError("the packed layer does not hold the undeleted records");
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openCopyWithDeletions();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        editing::RemoveDeletedFeatures(1);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The peer: the same file copied without the same records, timed once.
    const std::string out = (benchFolder() / "ogr").string();
    const std::string command = "ogr2ogr -overwrite -where \"ID % 10 <> 0\" -f \"ESRI Shapefile\" '" + out +
                                "' '" + pointFile() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double ogr =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double perCall = ours / static_cast<double>(state.iterations());
    state.counters["ours_ms"] = perCall;
    state.counters["ogr2ogr_ms"] = rc == 0 ? ogr : -1;
    state.counters["ratio"] = rc == 0 ? perCall / ogr : 0;
}
BENCHMARK(BM_RemoveDeletedFeatures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
