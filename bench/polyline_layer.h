#pragma once
// Fills a layer of the layer table with seeded polylines of one part each, optionally selected: the
// scene the editing benchmarks run on.
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

#include <utility>
#include <vector>

namespace bench_data {

using Line = std::vector<std::pair<double, double>>;

inline void fillPolylineLayer(long layer, const char* name, const std::vector<Line>& lines, bool selected) {
    model::InitLayerDefaults(layer);
    model::LayerRecord& rec = model::LayerTable[layer];
    rec.Name = name;
    rec.LoadState = model::LayerShapeLoaded;
    rec.Shape.WorkShapeType = model::ShapeTypeCode::PolyLine;
    model::AllocFeatures(layer, static_cast<long>(lines.size()));
    for (const Line& line : lines) {
        model::AddNewFeature(layer);
        const long f = rec.Shape.FeatureCount;
        model::AddPart(layer, f);
        for (auto [x, y] : line)
            model::AppendVertex(layer, f, 0, x, y, 0, 0);
        if (selected) model::SelectFeature(layer, f);
    }
}

} // namespace bench_data
