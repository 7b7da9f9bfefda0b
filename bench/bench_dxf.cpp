// DXF import and export at size: a seeded drawing of about 100 MB (LINEs and LWPOLYLINEs written by
// python3-ezdxf) converted to a shapefile, and a layer of one million vertices written as DXF; each
// beside the same work done by GDAL's ogr2ogr. Then hostile drawings: small files of nested
// insertions whose LINEs carry padding groups, which must be refused within seconds.
#include "large_layer.h"

#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "model/shapefile_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

struct DxfBenchFiles {
    fs::path folder;
    std::string drawing; // the seeded DXF
    std::string layer;   // the 1M-vertex PolyLine shapefile
    double drawingBytes = 0;
    static constexpr long kLines = 10'000, kLineVertices = 100;

    DxfBenchFiles() {
        folder = fs::temp_directory_path() / ("vexil-bench-dxf-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        drawing = (folder / "drawing.dxf").string();
        const std::string maker = (fs::path(VEXIL_BENCH_DIR) / "make_bench_dxf.py").string();
        if (std::system(("/usr/bin/python3 '" + maker + "' '" + drawing + "' 100 > /dev/null").c_str()) != 0)
            std::abort();
        drawingBytes = static_cast<double>(fs::file_size(drawing));
        buildLayer();
    }
    ~DxfBenchFiles() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // 10,000 seeded random-walk polylines of 100 vertices in slot 1, also saved as a shapefile.
    void buildLayer() {
        layer = (folder / "walks.shp").string();
        bench_data::buildWalkLayer(layer, kLines, kLineVertices, 0, 1e5, 0, 1e5, 20);
    }
};

DxfBenchFiles& files() {
    static DxfBenchFiles f;
    return f;
}

void BM_ImportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string shp = (f.folder / "drawing.shp").string();
    for (auto _ : state) {
        exchange::ImportDxfToShape(f.drawing, model::ShapeTypeCode::PolyLine, nullptr);
        if (exchange::DxfImportFailed != 0) state.SkipWithError("import failed");
    }
    state.counters["entities"] = static_cast<double>(exchange::DxfImportCount);
    state.counters["dxf_MB"] = f.drawingBytes / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(f.drawingBytes) * state.iterations());
}
BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Ogr2ogrImportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string out = (f.folder / "ogr_drawing").string();
    const std::string command =
        "ogr2ogr -overwrite -f \"ESRI Shapefile\" '" + out + "' '" + f.drawing + "' 2> /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
}
BENCHMARK(BM_Ogr2ogrImportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string out = (f.folder / "walks_out.dxf").string();
    for (auto _ : state) {
        exchange::ExportLayerToDxf(1, 1, out, false, nullptr);
        if (exchange::DxfExportFailed != 0 || exchange::DxfExportCount != DxfBenchFiles::kLines)
            state.SkipWithError("export failed");
    }
    state.counters["vertices"] = static_cast<double>(DxfBenchFiles::kLines * DxfBenchFiles::kLineVertices);
    state.counters["dxf_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Ogr2ogrExportDxf(benchmark::State& state) {
    DxfBenchFiles& f = files();
    const std::string out = (f.folder / "walks_ogr.dxf").string();
    const std::string command = "ogr2ogr -overwrite -f DXF '" + out + "' '" + f.layer + "' 2> /dev/null";
    for (auto _ : state) {
        fs::remove(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
}
BENCHMARK(BM_Ogr2ogrExportDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Nested insertions (levels of ten INSERTs of the level below, down to a LINE) after one LINE padded
// with `padding` groups of `code`: the padding is what would buy the insertions their expansion.
std::string writePaddedBomb(const fs::path& folder, int padding, const std::string& code) {
    const std::string path = (folder / ("padded_" + code + "_" + std::to_string(padding) + ".dxf")).string();
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n";
    for (int i = 0; i < padding; ++i)
        out << code << "\nx\n";
    out << "10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    out << "0\nBLOCK\n2\nK0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nENDBLK"
           "\n";
    for (int k = 1; k <= 7; ++k) {
        out << "0\nBLOCK\n2\nK" << k << "\n10\n0\n20\n0\n";
        for (int c = 0; c < 10; ++c)
            out << "0\nINSERT\n8\n0\n2\nK" << k - 1 << "\n10\n" << c << "\n20\n" << k << "\n";
        out << "0\nENDBLK\n";
    }
    out << "0\nINSERT\n8\n0\n2\nK7\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    return path;
}

// Arguments: padding groups, and 0 for a code no reader takes (5, the handle) or 1 for one they
// take (8, the layer).
void BM_ImportPaddedInsertBomb(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("vexil-bench-dxf-bomb-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path =
        writePaddedBomb(folder, static_cast<int>(state.range(0)), state.range(1) ? "8" : "5");
    for (auto _ : state)
        exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, nullptr);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["refused"] = exchange::DxfImportFailed;
    state.counters["features"] = static_cast<double>(exchange::DxfImportCount);
    state.counters["dxf_KB"] = static_cast<double>(fs::file_size(path)) / 1e3;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_ImportPaddedInsertBomb)
    ->Args({60'000, 0})
    ->Args({60'000, 1})
    ->Args({250'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// One TEXT of 1,000,000 letters in a block under six levels of ten insertions (a 1 MB file): every
// replay hands out the text, which the budget charges by its bytes; refused within a second or two.
void BM_ImportLongTextInNestedBlocks(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("vexil-bench-dxf-text-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "longtext.dxf").string();
    {
        std::ofstream out(path);
        out << "0\nSECTION\n2\nENTITIES\n0\nBLOCK\n2\nK0\n10\n0\n20\n0\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1"
               "\n"
            << std::string(1'000'000, 'a') << "\n0\nENDBLK\n";
        for (int k = 1; k <= 6; ++k) {
            out << "0\nBLOCK\n2\nK" << k << "\n10\n0\n20\n0\n";
            for (int c = 0; c < 10; ++c)
                out << "0\nINSERT\n8\n0\n2\nK" << k - 1 << "\n10\n" << c << "\n20\n" << k << "\n";
            out << "0\nENDBLK\n";
        }
        out << "0\nINSERT\n8\n0\n2\nK6\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    }
    for (auto _ : state)
        exchange::ImportDxfToShape(path, model::ShapeTypeCode::Point, nullptr);
    state.counters["refused"] = exchange::DxfImportFailed;
    state.counters["dxf_KB"] = static_cast<double>(fs::file_size(path)) / 1e3;
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_ImportLongTextInNestedBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
