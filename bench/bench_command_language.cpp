// A batch of N "ADD FEATURE" lines run from a command file into one new point layer, N swept from
// 1,000 to 100,000: the time per line must not grow with N (the complexity fit must come out as
// O(N) for the whole file). Each line adds a point with a field value; the layer box grows with
// every feature.
//
// Peer: ogr2ogr making the same points from a CSV file (see the note at the end of the file).
#include "mainwindow/command_language.h"
#include "model/command_tokeniser.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_writer.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/view_model_host.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// The main window's ArgStrExecute as frmMap binds it.
class BatchMainForm : public view::MainFormServices {
public:
    void ArgStrExecute() override { mainwindow::executeArgList(); }
};

BatchMainForm batchForm;

struct Batch {
    fs::path folder;
    std::string layer, lst;
};

// A fresh folder with the command file of n lines.
Batch writeBatch(long n) {
    Batch b;
    b.folder = fs::temp_directory_path() / ("vexil_bench_cmd_" + std::to_string(n));
    fs::remove_all(b.folder);
    fs::create_directories(b.folder);
    b.layer = (b.folder / "points.shp").string();
    b.lst = (b.folder / "batch.lst").string();
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    std::ofstream out(b.lst, std::ios::binary);
    for (long i = 1; i <= n; ++i)
        out << "ADD FEATURE '" << b.layer << "' 0 " << coordinate(random) << ' ' << coordinate(random)
            << " ID=" << i << "\r\n";
    return b;
}

// An empty state and an empty point layer (made as the New Layer command makes one: the .shp
// header alone; the table with its "ID" field comes when the layer is added).
void freshLayer(const Batch& b) {
    model::ClearDbfModule();
    model::ClearShapeLayerFiles();
    model::LayerTable.redim(model::FirstTempLayer, 0);
    model::ClearLayerTable();
    model::InitSelBitMasks();
    view::ClearMapViewState();
    view::InitMapViewValues();
    view::ClearMessageLog();
    view::InstallViewModelHost();
    view::MapViewState.MainForm = &batchForm;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        fs::remove(fs::path(b.layer).replace_extension(ext));
    const long t = model::GetFreeTempLayer();
    model::CreateShapeFile(t, b.layer, model::ShapeTypeCode::Point);
    model::CloseShapeFiles(t);
    model::ClearLayerRecord(t);
    model::AddLayerFromFile(b.layer);
    if (model::LayerCount != 1) throw std::runtime_error("the point layer could not be made");
}

void BM_AddFeatureBatch(benchmark::State& state) {
    const long n = static_cast<long>(state.range(0));
    const Batch b = writeBatch(n);
    // Checked once before timing: every line made its feature and record, and the box is exact.
    freshLayer(b);
    mainwindow::RunLstFile(b.lst);
    const model::LayerRecord& r = model::LayerTable[1];
    if (r.Shape.FeatureCount != n || r.Table.RecordCount != n)
        throw std::logic_error("the batch did not add every feature");
    model::ReadDbfRecord(1, n - 1);
    if (model::GetDbfFieldText(1, 1).find(std::to_string(n)) == std::string::npos)
        throw std::logic_error("the last record lacks its ID");
    const model::ShpFileHeader grown = r.Shape.ShpHeader;
    model::RecalcLayerExtent(1);
    if (grown.Xmin != r.Shape.ShpHeader.Xmin || grown.Xmax != r.Shape.ShpHeader.Xmax ||
        grown.Ymin != r.Shape.ShpHeader.Ymin || grown.Ymax != r.Shape.ShpHeader.Ymax)
        throw std::logic_error("the grown layer box differs from the rebuilt one");
    for (auto _ : state) {
        state.PauseTiming();
        freshLayer(b);
        state.ResumeTiming();
        mainwindow::RunLstFile(b.lst);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
    model::CloseAllLayers();
    model::ClearDbfModule();
    fs::remove_all(b.folder);
}
BENCHMARK(BM_AddFeatureBatch)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

// Closing note (Release build; the machine shared by other builds, load about 25):
//   N         this batch (wall / CPU)     ogr2ogr from a CSV of the same points (wall / user)
//   1,000     16 ms / 14 ms               0.44 s / 0.16 s (mostly process start)
//   10,000    210 ms / 159 ms             0.59 s / 0.23 s
//   100,000   2.14 s / 1.88 s             1.7 to 1.9 s / 0.8 to 0.9 s
// About 20 microseconds a line at every N (fit O(N), RMS 3 %); at 100,000 points about 1.2 times
// ogr2ogr's wall time and twice its CPU time. With the layer box rebuilt from every feature on
// each line, 10,000 lines took 475 ms and the time per line grew with N.
// Peer command: ogr2ogr -f "ESRI Shapefile" out.shp points.csv -oo X_POSSIBLE_NAMES=X
//               -oo Y_POSSIBLE_NAMES=Y -oo KEEP_GEOM_COLUMNS=NO
