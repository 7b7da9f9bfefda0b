// Fuzz harness for the shapefile reader. The test build links it with replay_main.cpp and runs its
// corpus as a test; a clang build with VEXIL_FUZZ=ON links it with libFuzzer (README.md here).
//
// Input: two little-endian bytes L, then L bytes of .shx and the rest as the .shp; L = 0xFFFF
// means "no .shx" (the .shp is then walked record by record). Every input is opened as a layer;
// what opens is saved and opened again, which must succeed with the same feature count.
#include "fuzz_support.h"

#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("shp");
    model::InitSelBitMasks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace model;
    const std::string shp = fuzz_support::folder() + "/f.shp", shx = fuzz_support::folder() + "/f.shx";
    std::remove(shx.c_str());
    std::size_t indexBytes = 0;
    bool withIndex = false;
    if (size >= 2) {
        std::size_t l = data[0] | (std::size_t{data[1]} << 8);
        data += 2;
        size -= 2;
        if (l != 0xFFFF) {
            withIndex = true;
            indexBytes = l < size ? l : size;
        }
    }
    if (withIndex) fuzz_support::writeFile(shx, data, indexBytes);
    fuzz_support::writeFile(shp, data + indexBytes, size - indexBytes);

    ClearShapeLayerFiles();
    ClearFileServices();
    ClearLayerTable();
    LayerCount = 1;
    ResizeLayerTable();
    ClearLayerRecord(1);
    OpenShapeLayer(1, shp);
    if (!OpenShapeFiles.empty()) __builtin_trap(); // every open ends with its files closed
    if (ShpIOError != 0) return 0;
    LayerShpState& s = LayerTable[1].Shape;
    if (s.Features.size() < static_cast<std::size_t>(s.FeatureCount) + 1) __builtin_trap();

    const long count = s.FeatureCount;
    const std::string out = fuzz_support::folder() + "/g.shp";
    LayerTable[1].LoadState = LayerShapeLoaded;
    SaveShapeLayer(1, out);
    if (ShpIOError != 0) __builtin_trap();
    ClearLayerRecord(1);
    OpenShapeLayer(1, out);
    if (ShpIOError != 0 || LayerTable[1].Shape.FeatureCount != count) __builtin_trap();
    return 0;
}
