// The network builder and the shortest-path search on a seeded lattice of unit segments: n x n
// nodes joined by the horizontal and vertical segments between neighbours (about 100,000 features
// for n = 224), each segment jittered off the lattice by up to 0.2 at its middle vertex. Before
// timing, each result is checked once: every inner node joins four segments, so the builder writes
// a fixed number of links; the search's corner-to-corner route joins the two corners.
//
// The search is timed beside networkx (network_peers.py) on the same segments, its graph built in the
// time: counters ours_ms, networkx_ms and their ratio; the two lengths must agree.
#include "model/layer_table.h"
#include "model/network_state.h"
#include "model/path_services.h"
#include "model/shape_store.h"
#include "python_peer.h"
#include "terrain/network_files.h"
#include "terrain/shortest_path.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// A folder for the lattice's files, removed when the program ends.
struct TempFolder {
    TempFolder() {
        path =
            (std::filesystem::temp_directory_path() / ("vexil-bench-network-" + std::to_string(::getpid())))
                .string();
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& tempFolder() {
    static const TempFolder folder;
    return folder.path;
}

// Segments meet at shared ends, where the crossing point computed from the two lines can fall a
// rounding step outside one segment: a hair of tolerance keeps every junction.
constexpr double Tolerance = 1e-9;

// Features n*(n-1) horizontal then n*(n-1) vertical, three vertices each.
void makeLattice(long n) {
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::ClearLayerRecord(1);
    model::LayerRecord& r = model::LayerTable[1];
    r.Name = "lattice.shp";
    r.Path = tempFolder() + "/lattice_" + std::to_string(n) + ".shp";
    r.Shape.WorkShapeType = 3;
    r.LoadState = model::LayerShapeLoaded;
    r.Visible = true;
    std::mt19937 gen(20241214);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    const long features = 2 * n * (n - 1);
    model::AllocFeatures(1, features);
    auto segment = [&](double x1, double y1, double x2, double y2, double mx, double my) {
        model::AddNewFeature(1);
        const long f = model::LayerTable[1].Shape.FeatureCount;
        model::AddPart(1, f);
        model::AppendVertex(1, f, 0, x1, y1, 0, 0);
        model::AppendVertex(1, f, 0, mx, my, 0, 0);
        model::AppendVertex(1, f, 0, x2, y2, 0, 0);
    };
    for (long y = 0; y < n; ++y)
        for (long x = 0; x + 1 < n; ++x)
            segment(x, y, x + 1, y, x + 0.5, y + jitter(gen));
    for (long x = 0; x < n; ++x)
        for (long y = 0; y + 1 < n; ++y)
            segment(x, y, x, y + 1, x + jitter(gen), y + 0.5);
}

// Links at a node of degree d: d (d - 1); corners 2, border nodes 3, inner nodes 4.
long expectedLinks(long n) {
    const long corners = 4, border = 4 * (n - 2), inner = (n - 2) * (n - 2);
    return corners * 2 + border * 6 + inner * 12;
}

void BM_BuildShortestPathNet(benchmark::State& state) {
    const long n = state.range(0);
    makeLattice(n);
    terrain::BuildShortestPathNet(1, nullptr, Tolerance);
    const auto size = std::filesystem::file_size(model::ChangeFileExt(model::LayerTable[1].Path, "net"));
    if (static_cast<long>(size / 24) != expectedLinks(n)) {
        state.SkipWithError(
            ("wrong link count " + std::to_string(size / 24) + " for " + std::to_string(expectedLinks(n)))
                .c_str());
        return;
    }
    for (auto _ : state)
        terrain::BuildShortestPathNet(1, nullptr, Tolerance);
    state.counters["features"] = static_cast<double>(model::LayerTable[1].Shape.FeatureCount);
}
BENCHMARK(BM_BuildShortestPathNet)->Arg(32)->Arg(100)->Arg(224)->Unit(benchmark::kMillisecond);

// networkx on the lattice's segments as written by writeSegments: milliseconds of building its graph
// and answering, and the length it found; {-1, 0} when it could not run.
std::pair<double, double> networkxRoute(const std::string& segments) {
    const std::vector<double> printed =
        bench_data::runPythonPeer(std::filesystem::path(VEXIL_BENCH_DIR) / "network_peers.py", segments);
    return printed.size() >= 2 ? std::pair{printed[0], printed[1]} : std::pair{-1.0, 0.0};
}

// The lattice's segments as "x1 y1 xm ym x2 y2" lines, in feature order.
std::string writeSegments() {
    const std::string path = model::ChangeFileExt(model::LayerTable[1].Path, "txt");
    std::ofstream out(path);
    out.precision(17);
    const auto& features = model::LayerTable[1].Shape.Features;
    for (long f = 1; f <= model::LayerTable[1].Shape.FeatureCount; ++f) {
        for (const model::ShpPoint& p : features[static_cast<std::size_t>(f)].Parts[0].Points)
            out << p.X << ' ' << p.Y << ' ';
        out << '\n';
    }
    return path;
}

void BM_GetShortestPath(benchmark::State& state) {
    const long n = state.range(0);
    makeLattice(n);
    terrain::BuildShortestPathNet(1, nullptr, Tolerance);
    terrain::LoadNetwork(1);
    // From the middle of the first horizontal segment to the middle of the last vertical one.
    const auto& features = model::LayerTable[1].Shape.Features;
    const long last = model::LayerTable[1].Shape.FeatureCount;
    const model::ShpPoint a = features[1].Parts[0].Points[1];
    const model::ShpPoint b = features[static_cast<std::size_t>(last)].Parts[0].Points[1];
    const std::array<model::NetLink, 3> points{model::NetLink{}, model::NetLink{1, a.X, a.Y, 1},
                                               model::NetLink{static_cast<std::int32_t>(last), b.X, b.Y, 1}};
    terrain::GetShortestPath(1, points);
    const auto [peerMs, peerLength] = networkxRoute(writeSegments());
    const double length = model::LayerTable[1].Net.RouteLength;
    if (model::LayerTable[1].Net.PieceCount < 1 ||
        (peerMs >= 0 && std::abs(length - peerLength) > 1e-9 * peerLength)) {
        state.SkipWithError(
            ("route " + std::to_string(length) + ", networkx " + std::to_string(peerLength)).c_str());
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        model::ClearShortestPath(1);
        const auto start = std::chrono::steady_clock::now();
        terrain::GetShortestPath(1, points);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = ours / static_cast<double>(state.iterations());
    state.counters["length"] = length;
    state.counters["ours_ms"] = perCall;
    state.counters["networkx_ms"] = peerMs;
    state.counters["ratio"] = peerMs > 0 ? perCall / peerMs : 0;
}
BENCHMARK(BM_GetShortestPath)->Arg(16)->Arg(32)->Arg(64)->Arg(224)->Unit(benchmark::kMillisecond);

} // namespace
