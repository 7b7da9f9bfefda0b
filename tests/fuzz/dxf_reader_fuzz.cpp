// Fuzz harness for the DXF reader. The test build links it with replay_main.cpp and runs its corpus
// as a test; a clang build with VEXIL_FUZZ=ON links it with libFuzzer (README.md here).
//
// Input: one byte choosing the shape type of the new layer, then the DXF text. Every input is
// imported; the import either fails cleanly (no file left open, no slot left busy) or leaves a
// shapefile set that opens again with one feature per converted entity.
#include "fuzz_support.h"

#include "exchange/dxf_reader.h"
#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "view/message_log.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr std::array<long, 12> ShapeTypes = {1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("dxf");
    model::InitSelBitMasks();
    // The replay budget stays the program's own: a smaller one would leave the real limit unfuzzed.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace model;
    const long type = size ? ShapeTypes[data[0] % ShapeTypes.size()] : 3;
    if (size) {
        ++data;
        --size;
    }
    const std::string dxf = fuzz_support::folder() + "/f.dxf";
    std::FILE* f = std::fopen(dxf.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The import refuses to write over an existing set: each input starts from a folder without the
    // set the one before left, or every input after the first would stop at that refusal.
    for (const char* ext : {"shp", "shx", "dbf", "prj", "cpg"})
        std::filesystem::remove(fuzz_support::folder() + "/f." + ext);

    ClearShapeLayerFiles();
    ClearDbfModule();
    ClearFileServices();
    ClearLayerTable();
    view::ClearMessageLog();
    exchange::ImportDxfToShape(dxf, type, nullptr);
    if (!OpenShapeFiles.empty() || AnyLayerBusyQuiet()) __builtin_trap();
    if (exchange::DxfImportFailed != 0) return 0;

    LayerCount = 1;
    ResizeLayerTable();
    ClearLayerRecord(1);
    OpenShapeLayer(1, fuzz_support::folder() + "/f.shp");
    if (ShpIOError != 0 || LayerTable[1].Shape.FeatureCount != exchange::DxfImportCount) __builtin_trap();
    ClearLayerRecord(1);
    ClearShapeLayerFiles();
    return 0;
}
