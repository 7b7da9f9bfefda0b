// Divide Polygons on a real polygon layer, and Combine Parts of its pieces, beside shapely.
//
// BM_DivideRealLayer/L/K: layer L of tests/data (0 the 100 counties of North Carolina, 1 the 506
// census tracts of Boston, 2 the 136 counties of co51_d90, whose outlines hold ten times as many
// vertices, 3 the 281 tracts of NY8_utm18 in metres, five of them invalid, 4 the 26 Irish counties,
// 5 the 49 neighbourhoods of Columbus, 6 the 470 tracts of Olinda, 7 the 167 tracts of Auckland, which
// overlap in places)
// cut by seeded cutting lines of kind K made over the layer's extent: 1 straight lines,
// 2 zigzags of 40 vertices, 3 spirals of 200 vertices, 4 lines that run off one of the layer's own
// edges by 1e-10 rad (turned about its first vertex) and chords from one vertex of a polygon to
// another, 0 all of these in one table. Divide Polygons runs until a run divides nothing; then the
// pieces of each record (told by their attributes, which a piece takes from its polygon) become the
// parts of one feature and Combine Parts joins them as its window does (CombineLayerParts over all
// records at tolerance 0: the layer's boxes placed once for the run).
//
// The peers run once per benchmark in one Python process (best of five each): shapely's polygonize
// of each polygon's outline noded with the lines an STRtree finds near it (unary_union), the faces
// inside the polygon kept; and unary_union of the pieces of each record as this program divided them.
// Ours are the best of three. Counters: ratio is all our runs until "0" over polygonize,
// first_run_ratio our first run over it, combine_ratio our Combine Parts over unary_union; pieces (outer
// rings stored) beside shapely_faces (they differ where shapely keeps faces thinner than rounding), and the
// polygons the combine made beside those the layer had.
#include "bench_folder.h"
#include "polyline_layer.h"
#include "python_peer.h"

#include "editing/combine.h"
#include "editing/divide_layer.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "view/map_view_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench_data::Line;

const char* const kLayers[] = {"nc",   "boston_tracts", "co51_d90", "NY8_utm18",
                               "eire", "columbus",      "olinda1",  "auckland"};

fs::path benchFolder() {
    return bench_data::benchFolder("divide-real");
}

// The layer's files copied into the bench folder; the path of its .shp.
std::string layerCopy(long which) {
    const std::string name = kLayers[which];
    const fs::path to = benchFolder() / name;
    if (!fs::exists(to)) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(VEXIL_BENCH_DIR "/../tests/data/shp/" + name))
            fs::copy_file(entry.path(), to / entry.path().filename());
    }
    return (to / (name + ".shp")).string();
}

// Layer 1 the polygon layer as read from path, layer 2 the cutting lines (selected).
void load(const std::string& path, const std::vector<Line>& cutters) {
    model::ClearLayerTable();
    model::AddLayerFromFile(path);
    if (model::LayerLoadResult != 0) std::abort();
    model::LayerCount = 2;
    model::ResizeLayerTable();
    model::LayerTable[2] = model::LayerRecord{};
    bench_data::fillPolylineLayer(2, "cuts.shp", cutters, true);
}

double signedArea(const model::ShpPart& part) {
    double twice = 0;
    const auto& p = part.Points;
    for (std::size_t k = 0; k + 1 < p.size(); ++k)
        twice += p[k].X * p[k + 1].Y - p[k + 1].X * p[k].Y;
    return twice / 2;
}

// Outer rings (clockwise in a shapefile) of the live features of layer.
long outerRings(long layer) {
    long n = 0;
    const model::LayerShpState& shape = model::LayerTable[layer].Shape;
    for (long f = 1; f <= shape.FeatureCount; ++f) {
        const model::ShpFeature& feature = shape.Features[static_cast<std::size_t>(f)];
        if (feature.ShapeType == 0) continue;
        for (const model::ShpPart& part : feature.Parts)
            if (part.NumPoints > 0 && signedArea(part) < 0) ++n;
    }
    return n;
}

struct Extent {
    double x0, y0, x1, y1;
};

Extent extentOf(long layer) {
    const model::LayerShpState& shape = model::LayerTable[layer].Shape;
    Extent e{1e300, 1e300, -1e300, -1e300};
    for (long f = 1; f <= shape.FeatureCount; ++f) {
        const model::ShpFeature& feature = shape.Features[static_cast<std::size_t>(f)];
        if (feature.ShapeType == 0) continue;
        e = {std::min(e.x0, feature.Xmin), std::min(e.y0, feature.Ymin), std::max(e.x1, feature.Xmax),
             std::max(e.y1, feature.Ymax)};
    }
    return e;
}

// The cutting lines of kind (see the top) over the polygons of layer 1.
std::vector<Line> cuttingLines(long kind) {
    std::mt19937_64 random(20261217);
    const Extent e = extentOf(1);
    const double width = e.x1 - e.x0;
    std::uniform_real_distribution<double> ux(e.x0, e.x1), uy(e.y0, e.y1), angle(0.0, M_PI),
        half(0.05 * width, 0.2 * width), unit(0.0, 1.0);
    std::vector<Line> lines;
    if (kind == 0 || kind == 1)
        for (int n = 0; n < 40; ++n) {
            const double cx = ux(random), cy = uy(random), a = angle(random), h = half(random);
            lines.push_back(
                {{cx - h * std::cos(a), cy - h * std::sin(a)}, {cx + h * std::cos(a), cy + h * std::sin(a)}});
        }
    if (kind == 0 || kind == 2)
        for (int n = 0; n < 40; ++n) {
            const double cx = ux(random), cy = uy(random), a = angle(random), h = half(random);
            const double dx = std::cos(a), dy = std::sin(a), amplitude = 0.005 * width;
            Line line;
            for (int v = 0; v < 40; ++v) {
                const double t = -h + 2 * h * v / 39.0;
                const double off = v > 0 && v < 39 ? (v % 2 == 0 ? amplitude : -amplitude) : 0.0;
                line.emplace_back(cx + t * dx - off * dy, cy + t * dy + off * dx);
            }
            lines.push_back(line);
        }
    if (kind == 0 || kind == 3)
        for (int n = 0; n < 8; ++n) {
            const double cx = ux(random), cy = uy(random), start = 2 * M_PI * unit(random);
            const double radius = 0.04 * width, turns = 4;
            Line line;
            for (int v = 0; v < 200; ++v) {
                const double t = v / 199.0, a = start + 2 * M_PI * turns * t;
                line.emplace_back(cx + radius * t * std::cos(a), cy + radius * t * std::sin(a));
            }
            lines.push_back(line);
        }
    if (kind == 0 || kind == 4) {
        const model::LayerShpState& shape = model::LayerTable[1].Shape;
        std::uniform_int_distribution<long> feature(1, shape.FeatureCount);
        auto ringOf = [&](long f) -> const model::PointArray& {
            return shape.Features[static_cast<std::size_t>(f)].Parts[0].Points;
        };
        for (int n = 0; n < 20; ++n) {
            const model::PointArray& ring = ringOf(feature(random));
            const std::size_t k =
                static_cast<std::size_t>(unit(random) * static_cast<double>(ring.size() - 1));
            const double ax = ring[k].X, ay = ring[k].Y, turn = 1e-10;
            const double dx = ring[k + 1].X - ax, dy = ring[k + 1].Y - ay;
            const double tx = dx * std::cos(turn) - dy * std::sin(turn),
                         ty = dx * std::sin(turn) + dy * std::cos(turn);
            lines.push_back({{ax - 0.5 * tx, ay - 0.5 * ty}, {ax + 1.5 * tx, ay + 1.5 * ty}});
        }
        for (int n = 0; n < 20; ++n) {
            const model::PointArray& ring = ringOf(feature(random));
            const auto pick = [&] {
                return static_cast<std::size_t>(unit(random) * static_cast<double>(ring.size() - 1));
            };
            const std::size_t a = pick(), b = pick();
            if (a != b) lines.push_back({{ring[a].X, ring[a].Y}, {ring[b].X, ring[b].Y}});
        }
    }
    return lines;
}

// Layer 3: one polygon feature per record of layer 1's original rows, its parts the rings of every
// piece with that row; the pieces written for the peer, one per line ("group;x y ...;x y ...").
void groupPieces(const fs::path& piecesFile) {
    model::LayerCount = 3;
    model::ResizeLayerTable();
    model::InitLayerDefaults(3);
    model::LayerRecord& rec = model::LayerTable[3];
    rec.Name = "combined.shp";
    rec.LoadState = model::LayerShapeLoaded;
    rec.Shape.WorkShapeType = model::ShapeTypeCode::Polygon;
    const model::LayerShpState& shape = model::LayerTable[1].Shape;
    model::AllocFeatures(3, shape.FeatureCount);
    std::map<std::string, long> groups;
    std::ofstream out(piecesFile);
    out.precision(17);
    for (long f = 1; f <= shape.FeatureCount; ++f) {
        const model::ShpFeature& feature = shape.Features[static_cast<std::size_t>(f)];
        // Rows count from 0.
        if (feature.ShapeType == 0 || !model::ReadDbfRecord(1, f - 1)) continue;
        const auto [at, added] = groups.emplace(model::GetRecordText(1), rec.Shape.FeatureCount + 1);
        if (added) model::AddNewFeature(3);
        const long g = at->second;
        out << g;
        for (const model::ShpPart& part : feature.Parts) {
            if (part.NumPoints == 0) continue;
            model::AddPart(3, g);
            const long p = rec.Shape.Features[static_cast<std::size_t>(g)].NumParts - 1;
            out << ';';
            for (const model::ShpPoint& v : part.Points) {
                model::AppendVertex(3, g, p, v.X, v.Y, 0, 0);
                out << v.X << ' ' << v.Y << ' ';
            }
        }
        out << '\n';
    }
}

// Prints: polygonize's faces, its best time, unary_union's best time over the pieces' groups.
constexpr char kPeer[] = R"(import sys, os, timeit, warnings
warnings.simplefilter("ignore")
import shapefile
from shapely.geometry import LineString, shape
from shapely.ops import polygonize, unary_union
from shapely.strtree import STRtree
folder = sys.argv[1]
polygons = [shape(s.__geo_interface__) for s in shapefile.Reader(os.path.join(folder, "layer.shp")).shapes()]
def points(r):
    v = list(map(float, r.split())); return list(zip(v[0::2], v[1::2]))
cutters = [LineString(points(r)) for r in open(os.path.join(folder, "lines.txt")).read().splitlines()]
groups = {}
for row in open(os.path.join(folder, "pieces.txt")).read().splitlines():
    fields = row.split(";")
    rings = [points(r) for r in fields[1:]]
    parts, at = [], 0
    for r in rings:
        parts.append(at); at += len(r)
    piece = shapefile.Shape(shapeType=5, points=[p for r in rings for p in r], parts=parts)
    groups.setdefault(fields[0], []).append(shape(piece.__geo_interface__))
def divide():
    tree = STRtree(cutters)
    faces = 0
    for p in polygons:
        near = [c for c in tree.query(p) if c.intersects(p)]
        if not near:
            faces += len(getattr(p, "geoms", [p]))
            continue
        for f in polygonize(unary_union([p.boundary] + near)):
            if p.contains(f.representative_point()): faces += 1
    return faces
def combine():
    for g in groups.values(): unary_union(g)
faces = divide()
print(faces, min(timeit.repeat(divide, number=1, repeat=5)) * 1000,
      min(timeit.repeat(combine, number=1, repeat=5)) * 1000)
)";

void BM_DivideRealLayer(benchmark::State& state) {
    view::ClearMapViewState();
    view::InitMapViewValues();
    model::InitSelBitMasks();
    const std::string path = layerCopy(state.range(0));
    load(path, {});
    const std::vector<Line> cutters = cuttingLines(state.range(1));
    const long originalPolygons = outerRings(1);
    // Best times, as the peers give theirs.
    double divideMs = 1e300, firstMs = 1e300, combineMs = 1e300;
    long pieces = 0, combined = 0;
    int runs = 0;
    const fs::path peer = benchFolder() / "peer";
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        load(path, cutters);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        runs = 0;
        do {
            editing::DividePolygonsOnLayer(1, 2, 1, nullptr, 0);
            if (runs == 0) firstMs = std::min(firstMs, since(start));
        } while (editing::DividedPolygonCount > 0 && ++runs < 100);
        divideMs = std::min(divideMs, since(start));
        state.PauseTiming();
        pieces = outerRings(1);
        fs::create_directories(peer);
        groupPieces(peer / "pieces.txt");
        const model::LayerShpState grouped = model::LayerTable[3].Shape;
        for (int k = 0; k < 3; ++k) {
            model::LayerTable[3].Shape = grouped;
            const auto combineStart = std::chrono::steady_clock::now();
            editing::CombineLayerParts(3, 1, nullptr, 0);
            combineMs = std::min(combineMs, since(combineStart));
        }
        combined = outerRings(3);
        state.ResumeTiming();
    }
    {
        std::ofstream lines(peer / "lines.txt");
        lines.precision(17);
        for (const Line& line : cutters) {
            for (auto [x, y] : line)
                lines << x << ' ' << y << ' ';
            lines << '\n';
        }
        for (const char* ext : {"shp", "shx", "dbf"})
            fs::copy_file(model::ChangeFileExt(path, ext), peer / (std::string("layer.") + ext),
                          fs::copy_options::overwrite_existing);
        std::ofstream(peer / "peer.py") << kPeer;
    }
    const std::vector<double> printed = bench_data::runPythonPeer(peer / "peer.py", peer);
    const double ours = divideMs, first = firstMs, combine = combineMs;
    const double polygonize = printed.size() >= 3 ? printed[1] : -1,
                 unions = printed.size() >= 3 ? printed[2] : -1;
    state.counters["lines"] = static_cast<double>(cutters.size());
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["shapely_faces"] = printed.empty() ? -1 : printed[0];
    state.counters["runs"] = runs + 1;
    state.counters["ours_ms"] = ours;
    state.counters["polygonize_ms"] = polygonize;
    state.counters["ratio"] = polygonize > 0 ? ours / polygonize : 0;
    state.counters["first_run_ratio"] = polygonize > 0 ? first / polygonize : 0;
    state.counters["combine_ms"] = combine;
    state.counters["union_ms"] = unions;
    state.counters["combine_ratio"] = unions > 0 ? combine / unions : 0;
    state.counters["polygons"] = static_cast<double>(originalPolygons);
    state.counters["combined"] = static_cast<double>(combined);
}
BENCHMARK(BM_DivideRealLayer)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0}})
    ->ArgsProduct({{0}, {1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
