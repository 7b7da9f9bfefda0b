#pragma once
// A seeded layer shaped like a world countries layer at 1:10m: 250 features holding about 920,000
// rings and 8.1 million vertices. A few features own most rings (Zipf-like counts); most rings are
// small islands of 4 to 10 vertices, about one in 500 is a coastline of a dozen to 6,000 vertices.
// The same rings are written once as a Polygon shapefile (clockwise outer rings) and once as a
// PolyLine shapefile, each with a one-field table, into a temporary folder that goes with the program.
#include "model/extents.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench_data {

// An empty layer table with slot 1 cleared for a layer.
inline void emptyLayerSlot() {
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::ClearLayerRecord(1);
}

// A dBASE III table with one numeric field ID (10 digits) and a row per feature.
inline void writeIdTable(const std::string& path, long rows) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::uint8_t head[32] = {3, 126, 12, 14};
    const std::uint32_t n = static_cast<std::uint32_t>(rows);
    const std::uint16_t headerLength = 32 + 32 + 1, recordLength = 1 + 10;
    std::memcpy(head + 4, &n, 4);
    std::memcpy(head + 8, &headerLength, 2);
    std::memcpy(head + 10, &recordLength, 2);
    std::fwrite(head, 1, 32, f);
    std::uint8_t field[32] = {'I', 'D'};
    field[11] = 'N';
    field[16] = 10;
    std::fwrite(field, 1, 32, f);
    std::fputc(0x0D, f);
    for (long r = 1; r <= rows; ++r)
        std::fprintf(f, " %10ld", r);
    std::fputc(0x1A, f);
    std::fclose(f);
}

class LargeLayerFiles {
public:
    static constexpr long kFeatures = 250;
    static constexpr long kRings = 920'808;
    // The world at 1920 x 1080 pixels: 0.1875 degrees per pixel.
    static constexpr double kLeft = -180, kRight = 180, kTop = 101.25, kBottom = -101.25;

    std::filesystem::path folder;
    std::string polygons, polylines;
    long rings = 0, vertices = 0, largestRing = 0;

    LargeLayerFiles() {
        folder = std::filesystem::temp_directory_path() / ("vexil-bench-large-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        polygons = (folder / "countries.shp").string();
        polylines = (folder / "coastlines.shp").string();
        build();
        save(model::ShapeTypeCode::Polygon, polygons);
        save(model::ShapeTypeCode::PolyLine, polylines);
        model::ClearLayerTable();
    }
    ~LargeLayerFiles() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    LargeLayerFiles(const LargeLayerFiles&) = delete;
    LargeLayerFiles& operator=(const LargeLayerFiles&) = delete;

    double shpBytes(const std::string& shp) const {
        return static_cast<double>(std::filesystem::file_size(shp));
    }

private:
    // Layer 1 holds the rings as polygons.
    void build() {
        using namespace model;
        InitSelBitMasks();
        emptyLayerSlot();
        LayerRecord& rec = LayerTable[1];
        rec.LoadState = LayerShapeLoaded;
        rec.Shape.WorkShapeType = ShapeTypeCode::Polygon;
        rec.Shape.ShpHeader.ShapeType = ShapeTypeCode::Polygon;
        rec.Shape.ShpHeader.Version = 1000;
        AllocFeatures(1, kFeatures);

        std::mt19937_64 random(20260121);
        // Rings per feature: weights 1 / rank^1.1 in a shuffled order, at least one ring each.
        std::vector<double> weight(kFeatures);
        double total = 0;
        for (long k = 0; k < kFeatures; ++k)
            total += weight[static_cast<std::size_t>(k)] = 1.0 / std::pow(k + 1.0, 1.1);
        std::shuffle(weight.begin(), weight.end(), random);
        std::vector<long> ringCount(kFeatures);
        long assigned = 0;
        for (long k = 0; k < kFeatures; ++k) {
            const auto i = static_cast<std::size_t>(k);
            ringCount[i] = std::max(1L, std::lround(weight[i] / total * (kRings - kFeatures)) + 1);
            assigned += ringCount[i];
        }
        ringCount[static_cast<std::size_t>(std::max_element(weight.begin(), weight.end()) -
                                           weight.begin())] += kRings - assigned;

        std::uniform_real_distribution<double> unit(0, 1), centreX(-170, 170), centreY(-75, 75);
        std::normal_distribution<double> scatter(0, 1);
        std::uniform_int_distribution<long> islandSize(4, 10);
        const double maxRings = static_cast<double>(*std::max_element(ringCount.begin(), ringCount.end()));
        for (long k = 1; k <= kFeatures; ++k) {
            AddNewFeature(1);
            const double cx = centreX(random), cy = centreY(random);
            const double spread = 2 + 25 * std::sqrt(ringCount[static_cast<std::size_t>(k - 1)] / maxRings);
            for (long p = 0; p < ringCount[static_cast<std::size_t>(k - 1)]; ++p) {
                AddPart(1, k);
                const bool coastline = unit(random) < 0.0019;
                const long n = coastline
                                   ? std::lround(std::exp(std::log(12.0) + unit(random) * std::log(500.0)))
                                   : islandSize(random);
                const double radius = coastline ? 0.05 * std::sqrt(static_cast<double>(n))
                                                : std::exp(std::log(0.005) + unit(random) * std::log(30.0));
                const double x0 = std::clamp(cx + spread * scatter(random), -179.0, 179.0);
                const double y0 = std::clamp(cy + spread / 2 * scatter(random), -89.0, 89.0);
                // n - 1 corners clockwise (angle falling), the first repeated to close the ring.
                double firstX = 0, firstY = 0;
                for (long j = 0; j < n - 1; ++j) {
                    const double a =
                        -2 * 3.14159265358979 * static_cast<double>(j) / static_cast<double>(n - 1);
                    const double d = radius * (0.7 + 0.3 * unit(random));
                    const double x = x0 + d * std::cos(a), y = y0 + d * std::sin(a);
                    if (j == 0) firstX = x, firstY = y;
                    AppendVertex(1, k, p, x, y, 0, 0);
                }
                AppendVertex(1, k, p, firstX, firstY, 0, 0);
                ++rings;
                vertices += n;
                largestRing = std::max(largestRing, n);
            }
            RecalcFeatureBox(k);
        }
        RecalcLayerExtent(1);
    }

    // The box of feature k from its vertices (what a reader takes from the record header).
    static void RecalcFeatureBox(long k) {
        model::ShpFeature& f = model::LayerTable[1].Shape.Features[static_cast<std::size_t>(k)];
        bool first = true;
        for (const model::ShpPart& part : f.Parts)
            for (const model::ShpPoint& q : part.Points) {
                if (first) f.Xmin = f.Xmax = q.X, f.Ymin = f.Ymax = q.Y, first = false;
                f.Xmin = std::min(f.Xmin, q.X), f.Xmax = std::max(f.Xmax, q.X);
                f.Ymin = std::min(f.Ymin, q.Y), f.Ymax = std::max(f.Ymax, q.Y);
            }
    }

    void save(long type, const std::string& shp) {
        model::LayerRecord& rec = model::LayerTable[1];
        rec.Shape.WorkShapeType = type;
        rec.Shape.ShpHeader.ShapeType = type;
        for (long k = 1; k <= kFeatures; ++k)
            rec.Shape.Features[static_cast<std::size_t>(k)].ShapeType = type;
        model::SaveShapeLayer(1, shp);
        if (model::ShpIOError != 0) std::abort();
        writeIdTable(std::filesystem::path(shp).replace_extension(".dbf").string(), kFeatures);
    }
};

// Built on first use, once per program.
inline LargeLayerFiles& largeLayerFiles() {
    static LargeLayerFiles files;
    return files;
}

// Slot 1 as `lines` seeded random-walk polylines of `vertices` vertices each (seed 2026): each walk
// starts at a uniform point of [x0, x1] x [y0, y1] and moves by up to `step` per axis and vertex.
// The layer is also saved as shp (with a one-field table) at path.
inline void buildWalkLayer(const std::string& path, long lines, long vertices, double x0, double x1,
                           double y0, double y1, double step) {
    emptyLayerSlot();
    model::LayerRecord& r = model::LayerTable[1];
    r.Name = "walks.shp";
    r.LoadState = model::LayerShapeLoaded;
    r.Shape.WorkShapeType = model::ShapeTypeCode::PolyLine;
    model::AllocFeatures(1, lines);
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> startX(x0, x1), startY(y0, y1), move(-step, step);
    for (long f = 1; f <= lines; ++f) {
        model::AddNewFeature(1);
        model::AddPart(1, f);
        double x = startX(rng), y = startY(rng);
        for (long k = 0; k < vertices; ++k) {
            model::AppendVertex(1, f, 0, x, y, 0, 0);
            x += move(rng);
            y += move(rng);
        }
    }
    model::RecalcLayerExtent(1);
    model::SaveShapeLayer(1, path);
    if (model::ShpIOError != 0) std::abort();
    writeIdTable(path.substr(0, path.size() - 4) + ".dbf", lines);
}

} // namespace bench_data
