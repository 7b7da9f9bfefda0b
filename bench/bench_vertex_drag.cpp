// Dragging a vertex of a 50,000-vertex polygon on the main window's canvas (offscreen): one drag
// step moves the vertex and draws only that feature with its vertex marks on the canvas overlay,
// over the unchanged map picture. The peer is a full RedrawMap of the same map: the polygon over a
// seeded layer of 50,000 small hexagons, every layer drawn into the map picture and shown. The
// counter redraw_over_step is the redraw's time divided by one step's (above 1: the step is that
// many times cheaper). A step draws the whole dragged polygon and all of its vertex marks, so on a
// feature this large its cost is of the order of a redraw of the map around it.
#include "mainwindow/canvas_tools.h"
#include "mainwindow/frmMap.h"
#include "model/extents.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/controls/picture_box.h"
#include "qt_bench_main.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

constexpr long PolygonVertices = 50000;
constexpr long Hexagons = 50000;

model::ShpFeature ringFeature(const std::vector<model::ShpPoint>& points) {
    model::ShpFeature f;
    f.ShapeType = model::ShapeTypeCode::Polygon;
    f.NumParts = 1;
    f.Parts.resize(1);
    f.Parts[0].Points = points;
    f.Parts[0].NumPoints = static_cast<long>(points.size());
    f.NumPoints = f.Parts[0].NumPoints;
    f.Xmin = f.Xmax = points[0].X;
    f.Ymin = f.Ymax = points[0].Y;
    for (const model::ShpPoint& p : points) {
        f.Xmin = std::min(f.Xmin, p.X), f.Xmax = std::max(f.Xmax, p.X);
        f.Ymin = std::min(f.Ymin, p.Y), f.Ymax = std::max(f.Ymax, p.Y);
    }
    return f;
}

// A layer slot filled with the features (1..n), visible, editable, its box computed.
void addLayer(const std::vector<model::ShpFeature>& features) {
    model::LayerCount += 1;
    model::ResizeLayerTable();
    const long i = model::LayerCount;
    model::InitLayerDefaults(i);
    model::LayerRecord& r = model::LayerTable[i];
    r.LoadState = model::LayerShapeLoaded;
    r.Visible = true;
    r.Editable = true;
    r.Selectable = true;
    r.ShowLabels = false;
    // One class: a one-pixel black pen and a solid grey fill.
    r.ScaleMode = 0;
    r.ClassField = 0;
    r.ClassPenStyle[0] = 0;
    r.ClassPenWidth[0] = 1;
    r.ClassPenColor[0] = 0;
    r.ClassFillStyle[0] = 0;
    r.ClassFillColor[0] = 0xC0C0C0;
    r.Shape.WorkShapeType = r.Shape.ShpHeader.ShapeType = model::ShapeTypeCode::Polygon;
    const long n = static_cast<long>(features.size());
    r.Shape.FeatureCount = n;
    r.Shape.Features.assign(1, model::ShpFeature{});
    r.Shape.Features.insert(r.Shape.Features.end(), features.begin(), features.end());
    r.SelBits = model::MakeSelectionBits(n);
    for (long k = 1; k <= n; ++k)
        model::CalcFeatureCentre(i, k);
    model::RecalcLayerExtent(i);
}

// The map: layer 1 the 50,000-vertex polygon (a wavy ring of radius about 400 about (500, 500)),
// layer 2 the seeded hexagons over 0..1000 x 0..1000.
struct DragMap {
    view::FixedScreenMetrics screen{96, 96, 1920, 1080};
    std::unique_ptr<mainwindow::frmMap> form;

    DragMap() {
        view::setScreenMetrics(&screen);
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        view::ClearMapViewState();
        form = std::make_unique<mainwindow::frmMap>();
        form->Form_Load();
        view::InstallDrawingPass();
        form->resize(1600, 1000);
        form->show();
        QApplication::processEvents();

        std::vector<model::ShpPoint> ring;
        for (long k = 0; k < PolygonVertices - 1; ++k) {
            const double a = 2 * 3.14159265358979 * static_cast<double>(k) / (PolygonVertices - 1);
            const double rad = 400 + 20 * std::sin(40 * a);
            ring.push_back({500 + rad * std::cos(a), 500 + rad * std::sin(a)});
        }
        ring.push_back(ring.front());
        addLayer({ringFeature(ring)});

        std::vector<model::ShpFeature> hexagons;
        std::mt19937 random(20261214);
        std::uniform_real_distribution<double> x(0, 1000), y(0, 1000), radius(2, 8);
        for (long n = 0; n < Hexagons; ++n) {
            const double cx = x(random), cy = y(random), rad = radius(random);
            std::vector<model::ShpPoint> hex;
            for (int v = 0; v <= 6; ++v)
                hex.push_back({cx + rad * std::cos(-v * 3.14159265358979 / 3),
                               cy + rad * std::sin(-v * 3.14159265358979 / 3)});
            hexagons.push_back(ringFeature(hex));
        }
        addLayer(hexagons);
        model::ActiveLayer = 1;
        // The canvas's size into the view record, then the whole map in it.
        form->Form_Resize();
        view::ZoomFullExtent();
    }
    ~DragMap() {
        form.reset();
        model::ClearLayerTable();
        view::ClearMapViewState();
        view::setScreenMetrics(nullptr);
    }

    // The pixel of a map point in the window shown.
    static std::pair<double, double> pixel(double x, double y) {
        const view::MapViewStateRecord& s = view::MapViewState;
        return {(x - s.MapWindowExtent.Left) / s.UnitsPerPixel,
                (s.MapWindowExtent.Top - y) / s.UnitsPerPixel};
    }

    // The edit target on vertex 0 of the polygon, and the move list holding that vertex.
    std::pair<double, double> grabVertex() {
        view::MapViewStateRecord& s = view::MapViewState;
        const model::ShpPoint v = model::LayerTable[1].Shape.Features[1].Parts[0].Points[0];
        view::PickHit& t = s.EditTarget;
        t = {};
        t.Kind = 2;
        t.Layer = 1;
        t.ShapeType = model::ShapeTypeCode::Polygon;
        t.Feature = 1;
        t.X = v.X;
        t.Y = v.Y;
        // At the full extent dozens of vertices share a pixel, so the hit test at the press would
        // take whichever comes first: the list is set as the press gathers it on a lone vertex.
        s.MapMouseState.KeyState = 0;
        s.SnapResult = {};
        s.MoveList = {t, t};
        return pixel(v.X, v.Y);
    }
};

double stepSeconds = 0;

void BM_VertexDragStep(benchmark::State& state) {
    DragMap map;
    const auto p = map.grabVertex();
    if (view::MapViewState.MoveList.size() != 2) {
        state.SkipWithError("the vertex was not gathered");
        return;
    }
    // Checked once: a step puts the vertex on the pointer and leaves the map picture alone.
    const QImage before = map.form->LoadPic[0]->image();
    mainwindow::DragMoveFeature(p.first + 10, p.second, false);
    const model::ShpPoint moved = model::LayerTable[1].Shape.Features[1].Parts[0].Points[0];
    if (std::fabs(moved.X - view::MapViewState.SnapResult.X) > 0 || map.form->LoadPic[0]->image() != before) {
        state.SkipWithError("the drag step did not move the vertex onto the overlay alone");
        return;
    }
    int k = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The snap result is cleared as at a new pointer position, so each step takes the pointer.
        view::MapViewState.SnapResult = {};
        mainwindow::DragMoveFeature(p.first + (k++ % 20), p.second, false);
    }
    stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_VertexDragStep)->Unit(benchmark::kMillisecond);

void BM_RedrawMapPeer(benchmark::State& state) {
    DragMap map;
    view::RedrawMap();
    // Checked once: the redraw drew the map (most of the picture is covered by hexagons).
    const QImage drawn = map.form->EditPic->image();
    long covered = 0;
    for (int y = 0; y < drawn.height(); y += 4)
        for (int x = 0; x < drawn.width(); x += 4)
            if (drawn.pixel(x, y) != drawn.pixel(0, 0)) ++covered;
    if (covered == 0) {
        state.SkipWithError("nothing was drawn");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        view::RedrawMap();
    const double redraw = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    if (stepSeconds > 0) state.counters["redraw_over_step"] = redraw / stepSeconds;
}
BENCHMARK(BM_RedrawMapPeer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runQtBenchmarks<QApplication>(argc, argv);
}
