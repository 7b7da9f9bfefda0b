// Paging an attribute table of 1,000,000 records and 10 fields (a seeded generator writes it): the
// counts of the three views, and one page of 20 records of each view loaded near the table's end,
// which the Selected and Deleted views find by scanning from record 1. Every tenth record is
// selected, every seventh deleted. A page reload (count + page) must stay well under 50 ms.
//
// The same layer in the attribute-table window (offscreen): opening it (under 200 ms), and one
// PageDown of the All, Selected and Deleted views, each a reload of the page from the table with
// the grid shown again (under 50 ms, half the step buttons' 100 ms repeat).
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/controls/flex_grid.h"
#include "qt_bench_main.h"
#include "tables/frmTable.h"
#include "tables/table_loaders.h"
#include "tables/tool_window_flags.h"
#include "view/screen_metrics.h"

#include <QApplication>
#include <QSlider>

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr long kRecords = 1'000'000;
constexpr int kFields = 10;
constexpr int kFieldLength = 12;

struct NoScroller : tables::PageScrollerControl {
    long max = 0;
    void setEnabled(bool) override {}
    void setVisible(bool) override {}
    void setMax(long m) override { max = m; }
    void setTickFrequency(long) override {}
};
struct NoButton : tables::ShownControl {
    void setVisible(bool) override {}
};
struct Caption : tables::CaptionControl {
    std::string text;
    void setText(const std::string& t) override { text = t; }
};

// Writes the table once (five numeric and five text fields) and opens it as layer 1 with its
// selection and deletions.
void prepareLayer() {
    static bool done = false;
    if (done) return;
    done = true;
    const fs::path dir = fs::temp_directory_path() / "vexil-bench-paging";
    fs::create_directories(dir);
    const std::string shp = (dir / "big.shp").string();
    {
        std::ofstream out(dir / "big.dbf", std::ios::binary);
        const int headerLength = 32 * kFields + 33, recordLength = 1 + kFields * kFieldLength;
        std::vector<char> h(static_cast<std::size_t>(headerLength), 0);
        h[0] = 3, h[1] = 126, h[2] = 1, h[3] = 1;
        for (int b = 0; b < 4; ++b)
            h[4 + static_cast<std::size_t>(b)] = static_cast<char>((kRecords >> (8 * b)) & 0xFF);
        h[8] = headerLength & 0xFF, h[9] = static_cast<char>(headerLength >> 8);
        h[10] = recordLength & 0xFF, h[11] = static_cast<char>(recordLength >> 8);
        for (int k = 0; k < kFields; ++k) {
            char* d = &h[32 + 32 * static_cast<std::size_t>(k)];
            const std::string name = (k < 5 ? "NUM" : "TXT") + std::to_string(k);
            std::copy(name.begin(), name.end(), d);
            d[11] = k < 5 ? 'N' : 'C';
            d[16] = kFieldLength;
            d[17] = k < 5 ? 2 : 0;
        }
        h[static_cast<std::size_t>(headerLength) - 1] = 0x0D;
        out.write(h.data(), static_cast<long>(h.size()));
        std::mt19937 random(31);
        std::uniform_int_distribution<int> value(0, 9'999'999);
        std::string row;
        for (long r = 0; r < kRecords; ++r) {
            row.assign(1, ' ');
            for (int k = 0; k < kFields; ++k) {
                std::string v = k < 5 ? std::to_string(value(random) / 100.0).substr(0, kFieldLength)
                                      : "t" + std::to_string(value(random));
                v.resize(kFieldLength, ' ');
                row += v;
            }
            out.write(row.data(), static_cast<long>(row.size()));
        }
    }
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::LayerRecord& r = model::LayerTable[1];
    r.Path = shp;
    r.LoadState = model::LayerShapeLoaded;
    r.Shape.FeatureCount = kRecords;
    r.Shape.Features.assign(kRecords + 1, model::ShpFeature{});
    for (long f = 1; f <= kRecords; ++f)
        r.Shape.Features[static_cast<std::size_t>(f)].ShapeType = f % 7 == 0 ? 0 : 1;
    r.SelBits = model::MakeSelectionBits(kRecords);
    for (long f = 10; f <= kRecords; f += 10)
        model::SetSelectBit(1, f);
    model::OpenDbf(1, shp);
    if (model::DbfError != 0 || r.Table.RecordCount != kRecords) throw std::runtime_error("table not opened");
}

platform::FlexGrid pageGrid() {
    platform::FlexGrid g;
    g.SetRows(7);
    g.SetCols(3);
    g.SetFixedRows(6);
    g.SetFixedCols(2);
    bool ok = true;
    tables::LoadTableHead(g, 1, ok);
    if (!ok) throw std::runtime_error("head not loaded");
    return g;
}

enum View { All, Selected, Deleted };

// Count and page of a view, as one reload of the window does it.
void reload(View view, platform::FlexGrid& grid, long first, NoScroller& scroller, Caption& caption) {
    NoButton up, down;
    tables::TableCellBlock block;
    bool ok = true;
    const long last = first + 19;
    switch (view) {
    case All:
        tables::ShowCountAllView(scroller, up, down, caption, 1);
        tables::LoadTableAll(grid, block, 1, first, last, ok);
        break;
    case Selected:
        tables::ShowCountSelectedView(scroller, up, down, caption, 1);
        tables::LoadTableSelected(grid, block, 1, first, last, ok);
        break;
    case Deleted:
        tables::ShowCountDeletedView(scroller, up, down, caption, 1);
        tables::LoadTableDeleted(grid, block, 1, first, last, ok);
        break;
    }
    if (!ok) throw std::runtime_error("page not loaded");
}

void BM_PageReload(benchmark::State& state) {
    prepareLayer();
    const auto view = static_cast<View>(state.range(0));
    platform::FlexGrid grid = pageGrid();
    NoScroller scroller;
    Caption caption;
    // The last full page of the view.
    const long viewCount = view == All ? kRecords : view == Selected ? kRecords / 10 : kRecords / 7;
    const long first = viewCount - 19;
    reload(view, grid, first, scroller, caption);
    if (scroller.max != viewCount || grid.Rows() != 9 + 20) {
        state.SkipWithError(("wrong page: " + caption.text).c_str());
        return;
    }
    for (auto _ : state) {
        reload(view, grid, first, scroller, caption);
        benchmark::DoNotOptimize(grid.Rows());
    }
}
BENCHMARK(BM_PageReload)->Arg(All)->Arg(Selected)->Arg(Deleted)->Unit(benchmark::kMillisecond);

tables::frmTable* openWindow() {
    tables::NextTableLayer = 1;
    auto* w = new tables::frmTable(nullptr);
    w->show();
    QApplication::processEvents();
    return w;
}

void BM_TableWindowOpen(benchmark::State& state) {
    prepareLayer();
    tables::frmTable* first = openWindow();
    const bool ok = first->State.NoError && first->VScroll->maximum() == kRecords;
    delete first;
    if (!ok) {
        state.SkipWithError("window not filled");
        return;
    }
    for (auto _ : state) {
        tables::frmTable* w = openWindow();
        state.PauseTiming();
        delete w;
        model::LayerTable[1].TableWindowOpen = false;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TableWindowOpen)->Unit(benchmark::kMillisecond);

// One iteration is one PageDown; after ten the page goes back to the first record, untimed.
void BM_TableWindowPageDown(benchmark::State& state) {
    prepareLayer();
    const auto view = static_cast<View>(state.range(0));
    tables::frmTable* w = openWindow();
    const char* item[] = {"AllFeatures", "SelectedFeatures", "DeletedFeatures"};
    w->menuItem(item[view])->trigger();
    QApplication::processEvents();
    const long viewCount = view == All ? kRecords : view == Selected ? kRecords / 10 : kRecords / 7;
    const long step = w->VScroll->pageStep();
    w->tblpan_KeyUp(34, 0);
    QApplication::processEvents();
    if (w->VScroll->maximum() != viewCount || w->VScroll->value() != 1 + step) {
        state.SkipWithError("PageDown did not move one page");
        delete w;
        return;
    }
    int pages = 1;
    for (auto _ : state) {
        if (pages == 10) {
            state.PauseTiming();
            w->VScroll->setValue(1);
            QApplication::processEvents();
            pages = 0;
            state.ResumeTiming();
        }
        w->tblpan_KeyUp(34, 0);
        QApplication::processEvents();
        ++pages;
    }
    delete w;
    model::LayerTable[1].TableWindowOpen = false;
}
BENCHMARK(BM_TableWindowPageDown)->Arg(All)->Arg(Selected)->Arg(Deleted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runQtBenchmarks<QApplication>(argc, argv);
}
