// Fuzz harness for the project file reader (README.md here). Input: the bytes of a .qvx. Each input
// is opened as the project; every layer it names is reopened (a fixture layer lies in the folder, so
// the file name "wells50.shp" finds one). The open either fails cleanly or leaves its layers loaded,
// and closing them leaves no file open.
#include "fuzz_support.h"

#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/project_file.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/spheroid_table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("project");
    fuzz_support::copyFixture("cmdlang", "wells50");
    model::InitSelBitMasks();
    model::InitLayerModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace model;
    const std::string path = fuzz_support::folder() + "/f.qvx";
    fuzz_support::writeFile(path, data, size);
    ClearDbfModule();
    ClearShapeLayerFiles();
    ClearFileServices();
    ClearLayerTable();
    ClearCoordinateSystems();
    ClearProjectFile();
    double left = 0, top = 0, right = 0, bottom = 0;
    OpenProject(path, 640, 480, left, top, right, bottom);
    if (LayerLoadResult != 0 && LayerCount != 0) __builtin_trap(); // a failed open leaves no layer
    CloseAllLayers();
    ClearDbfModule();
    ClearShapeLayerFiles();
    if (!OpenShapeFiles.empty()) __builtin_trap();
    return 0;
}
