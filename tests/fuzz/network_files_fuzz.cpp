// Fuzz harness for the network-file reader (README.md here). Input: two little-endian bytes L, then
// L bytes of .ntx and the rest as the .net of a three-feature polyline layer. Each input is loaded
// as the layer's node table and a route is searched from feature 1 to feature 3 over it.
#include "fuzz_support.h"

#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/network_state.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "terrain/network_files.h"
#include "terrain/shortest_path.h"

namespace {
std::string shp;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("network");
    shp = fuzz_support::copyFixture("cmdlang", "lines3");
    model::InitSelBitMasks();
    model::InitLayerModule();
    model::AddLayerFromFile(shp);
    if (model::LayerLoadResult != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz_support::TwoParts parts = fuzz_support::splitInput(data, size);
    fuzz_support::writeFile(model::ChangeFileExt(shp, "ntx"), parts.first, parts.firstSize);
    fuzz_support::writeFile(model::ChangeFileExt(shp, "net"), parts.second, parts.secondSize);
    terrain::LoadNetwork(1);
    // Feature 1 runs from (0, 0); feature 3 begins at (20, 20) (tests/data/cmdlang/make_fixtures.py).
    model::ClearShortestPath(1);
    terrain::GetShortestPath(1, {model::NetLink{}, {1, 0, 0, 1}, {3, 20, 20, 1}});
    terrain::EraseNodeTable(1);
    return 0;
}
