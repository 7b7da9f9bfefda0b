// Fuzz harness for the elevation-tile readers (README.md here). Input: one byte whose bit 0 chooses
// a ".tif" height image over a ".hgt" tile and whose bit 1 asks for the clip window, then the
// tile's bytes. Each input is read for the tile window's boxes and converted to a point layer with
// the values the boxes show, as the window does; tiles whose header promises more than a million
// points are only read for their boxes.
#include "fuzz_support.h"

#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/tiff_reader.h"
#include "platform/vb_runtime.h"
#include "terrain/elevation_tiles.h"

namespace {
double number(const std::string& text) {
    return platform::ParseLocaleNumberLenient(text);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("tile");
    model::InitSelBitMasks();
    model::InitLayerModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool tiff = data[0] & 1, clip = data[0] & 2;
    const std::string path = fuzz_support::folder() + (tiff ? "/N32E035.tif" : "/N32E035.hgt");
    fuzz_support::writeFile(path, data + 1, size - 1);
    model::ClearDbfModule();
    model::ClearShapeLayerFiles();
    model::ClearFileServices();
    model::ClearLayerTable();
    terrain::ClearDemModule();

    terrain::DemFileInfoBoxes boxes;
    terrain::ReadDemFileInfo(path, boxes);
    const double points = number(boxes.Points);
    const bool small = tiff ? double(model::TiffInfo.ImageWidth) * double(model::TiffInfo.ImageLength) <= 1e6
                            : points * points <= 1e6;
    if (small)
        terrain::ConvertDemToPointShape(path, number(boxes.Lon), number(boxes.Lat), number(boxes.Interval),
                                        points, clip ? 1 : 0, number(boxes.ClipLeft), number(boxes.ClipTop),
                                        number(boxes.ClipRight), number(boxes.ClipBottom), nullptr);
    terrain::ClearDemModule();
    model::ClearDbfModule();
    model::ClearShapeLayerFiles();
    if (!model::OpenShapeFiles.empty()) __builtin_trap();
    return 0;
}
