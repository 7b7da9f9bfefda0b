// Fuzz harness for the world-file reader (README.md here). Input: two little-endian bytes giving the
// image width in pixels, then the text of the world file beside a ".tif" image. Each input places
// an image of that width (and half as many rows) on the map.
#include "fuzz_support.h"

#include "model/file_services.h"
#include "model/world_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("world");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    long width = 100;
    if (size >= 2) {
        width = data[0] | (long{data[1]} << 8);
        data += 2;
        size -= 2;
    }
    fuzz_support::writeFile(fuzz_support::folder() + "/f.tfw", data, size);
    model::ClearFileServices();
    double left = 0, top = 0, right = 0, bottom = 0;
    bool found = false;
    model::ReadWorldFile(fuzz_support::folder() + "/f.tif", left, top, right, bottom, width, width / 2.0,
                         found);
    return 0;
}
