#pragma once
// Layers built from coordinate lists for the spatial predicate suites: an empty layer table, fresh
// snap records, no mask run, and helpers that add a layer of a shape type, a feature from its rings
// or parts (box computed from the vertices), or a shapefile read from tests/data.
#include "../support/test_support.h"
#include "analysis/spatial_mask.h"
#include "model/extents.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "view/map_view_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace spatial_testing {

using Parts = std::vector<std::vector<std::pair<double, double>>>;

class SpatialFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model::ClearShapeLayerFiles();
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::InitSelBitMasks();
        view::ClearMapViewState();
        ASSERT_EQ(analysis::CurrentSpatialMask, nullptr);
    }
    void TearDown() override {
        model::ClearLayerTable();
        view::ClearMapViewState();
    }

    static long addLayer(long shapeType) {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        const long i = model::LayerCount;
        model::ClearLayerRecord(i);
        model::LayerTable[i].LoadState = model::LayerShapeLoaded;
        model::LayerTable[i].Shape.WorkShapeType = shapeType;
        return i;
    }

    // A feature of the layer's type with these parts; returns its index.
    static long addFeature(long layer, const Parts& parts) {
        model::AddNewFeature(layer);
        const long k = model::LayerTable[layer].Shape.FeatureCount;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            model::AddPart(layer, k);
            for (const auto& [x, y] : parts[p])
                model::AppendVertex(layer, k, static_cast<long>(p), x, y, 0, 0);
        }
        model::RecalcFeatureExtent(layer, k);
        return k;
    }

    // A layer read from tests/data/shp/<name>/<name>.shp.
    static long openDataLayer(const std::string& name) {
        const long i = addLayer(0);
        model::OpenShapeLayer(i, (testing_support::testDataDir() / "shp" / name / (name + ".shp")).string());
        EXPECT_EQ(model::ShpIOError, 0) << name;
        model::LayerTable[i].LoadState = model::LayerShapeLoaded;
        return i;
    }

    static view::PickHit& source() { return view::MapViewState.SnapSource; }
    static view::PickHit& target() { return view::MapViewState.SnapTarget; }
};

} // namespace spatial_testing
