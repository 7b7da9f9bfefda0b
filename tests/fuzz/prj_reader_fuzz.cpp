// Fuzz harness for the .prj reader (README.md here). Input: the text of a .prj beside a data set.
// Each input is read as the data set's projection; what it adds to the coordinate systems is
// removed again.
#include "fuzz_support.h"

#include "model/file_services.h"
#include "model/prj_reader.h"
#include "model/spheroid_table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("prj");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace model;
    fuzz_support::writeFile(fuzz_support::folder() + "/f.prj", data, size);
    ClearFileServices();
    ClearPrjReader();
    ClearCoordinateSystems();
    LoadPrjProjection(fuzz_support::folder() + "/f.shp");
    ClearCoordinateSystems();
    return 0;
}
