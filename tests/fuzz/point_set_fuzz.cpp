// Fuzz harness for surface point sets (README.md here). Input: one byte whose bit 0 chooses the
// matrix method over Delaunay, then text of numbers, three to a point (x y z, read as strtod reads
// them, so "inf", "nan" and 1e300 are numbers too; at most 400 points). The points become a PointZ
// layer, which is loaded, prepared and triangulated as the surface window does.
#include "fuzz_support.h"

#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "platform/do_events.h"
#include "terrain/surface_points.h"
#include "terrain/surface_state.h"
#include "terrain/triangulation.h"

#include <cstring>
#include <vector>

namespace {

struct Point {
    double x, y, z;
};

void putBig(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    for (int k = 0; k < 4; ++k)
        out[at + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (24 - 8 * k));
}
template <typename T> void putLittle(std::vector<std::uint8_t>& out, std::size_t at, T v) {
    std::memcpy(out.data() + at, &v, sizeof v); // the harness runs on little-endian machines
}

// The .shp or .shx of a PointZ layer holding points (records of 4 + 36 content bytes).
std::vector<std::uint8_t> pointZFile(const std::vector<Point>& points, bool index) {
    const std::size_t record = 8 + 36;
    std::vector<std::uint8_t> out(100 + points.size() * (index ? 8 : record), 0);
    putBig(out, 0, 9994);
    putBig(out, 24, static_cast<std::int32_t>(out.size() / 2));
    putLittle<std::int32_t>(out, 28, 1000);
    putLittle<std::int32_t>(out, 32, 11);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::int32_t offset = static_cast<std::int32_t>((100 + k * record) / 2);
        if (index) {
            putBig(out, 100 + k * 8, offset);
            putBig(out, 104 + k * 8, 18);
            continue;
        }
        const std::size_t at = 100 + k * record;
        putBig(out, at, static_cast<std::int32_t>(k + 1));
        putBig(out, at + 4, 18);
        putLittle<std::int32_t>(out, at + 8, 11);
        putLittle(out, at + 12, points[k].x);
        putLittle(out, at + 20, points[k].y);
        putLittle(out, at + 28, points[k].z);
        putLittle(out, at + 36, 0.0);
    }
    return out;
}

std::vector<Point> readPoints(const std::string& text) {
    std::vector<double> numbers;
    const char* at = text.c_str();
    while (*at && numbers.size() < 3 * 400) {
        char* end = nullptr;
        const double v = std::strtod(at, &end);
        if (end == at) {
            ++at;
            continue;
        }
        numbers.push_back(v);
        at = end;
    }
    std::vector<Point> points;
    for (std::size_t k = 0; k + 2 < numbers.size(); k += 3)
        points.push_back({numbers[k], numbers[k + 1], numbers[k + 2]});
    return points;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("points");
    model::InitSelBitMasks();
    model::InitLayerModule();
    platform::setDoEventsHook({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int method = (data[0] & 1) ? terrain::MethodMatrix : terrain::MethodDelaunay;
    const std::vector<Point> points =
        readPoints(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string shp = fuzz_support::folder() + "/p.shp";
    const std::vector<std::uint8_t> main = pointZFile(points, false), index = pointZFile(points, true);
    fuzz_support::writeFile(shp, main.data(), main.size());
    fuzz_support::writeFile(fuzz_support::folder() + "/p.shx", index.data(), index.size());
    std::remove((fuzz_support::folder() + "/p.dbf").c_str());

    model::ClearDbfModule();
    model::ClearShapeLayerFiles();
    model::ClearFileServices();
    model::ClearLayerTable();
    terrain::ClearSurfaceState();
    model::AddLayerFromFile(shp);
    if (model::LayerLoadResult == 0) {
        terrain::SurfaceForm form;
        terrain::SurfaceState.SurfaceAbort = 0;
        terrain::LoadSurfacePoints(1, method, 0, 1, form);
        if (terrain::SurfaceState.SurfaceAbort == 0) terrain::PrepareSurfacePoints(1, method, form);
        if (terrain::SurfaceState.SurfaceAbort == 0) terrain::BuildTinByMethod(1, method, form);
    }
    terrain::ClearSurfaceState();
    model::CloseAllLayers();
    return 0;
}
