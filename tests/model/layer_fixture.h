#pragma once
// A fixture for the layer-table suites: a fresh table, a recording model host, seeded colours, and
// small builders for user layers and features.
#include "../support/test_support.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace layer_test {

class RecordingHost : public model::UserMessages,
                      public model::LayerListMarks,
                      public model::ImagePictures,
                      public model::MapStateHooks,
                      public model::WindowHooks {
public:
    std::vector<std::string> messages;
    std::vector<std::pair<long, bool>> blocks;
    std::vector<long> refreshedItems;
    bool screen = true;
    int yields = 0;
    std::function<void()> onYield;

    void logMessage(const std::string& message) override { messages.push_back(message); }
    void doEvents() override {
        ++yields;
        if (onYield) onYield();
    }
    bool outputIsScreen() override { return screen; }
    void blockTable(long layer, bool block) override { blocks.emplace_back(layer, block); }
    void MarkLayerModified(long layer) override { refreshedItems.push_back(layer); }
    // The image module's answer to picture saves.
    bool pictureSaves = true;
    // A picture that saves leaves a file, as the image module's would.
    bool saveImageLayerPicture(long, const std::string& path) override {
        if (pictureSaves) testing_support::writeFileText(path, "picture");
        return pictureSaves;
    }
    std::string pictureFileRefusesChange(const std::string&) override { return {}; }
};

class LayerFixture : public ::testing::Test {
protected:
    RecordingHost host;

    void SetUp() override {
        model::InstallModelHostRoles(&host);
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
        model::InitLayerModule();
        model::InitSelBitMasks();
        model::SetLayerColorRandom({});
        model::SeedLayerColorRandom(12345);
    }
    void TearDown() override {
        model::ClearModelHost();
        model::SetLayerColorRandom({});
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
    }

    // Appends a loaded user layer of the given working shape type with defaults; returns its index.
    long addLayer(long shapeType, const std::string& name = "roads.shp") {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        long i = model::LayerCount;
        model::InitLayerDefaults(i);
        model::LayerRecord& r = model::LayerTable[i];
        r.Name = name;
        r.LoadState = model::LayerShapeLoaded;
        r.Shape.WorkShapeType = shapeType;
        model::AllocFeatures(i, 0);
        return i;
    }

    // Appends one feature of one part through the builder kernel.
    long addFeature(long layer, const std::vector<std::pair<double, double>>& points) {
        model::AddNewFeature(layer);
        long f = model::LayerTable[layer].Shape.FeatureCount;
        model::AddPart(layer, f);
        for (auto [x, y] : points)
            model::AppendVertex(layer, f, 0, x, y, 0, 0);
        return f;
    }

    // Appends one feature with several parts.
    long addFeatureParts(long layer, const std::vector<std::vector<std::pair<double, double>>>& parts) {
        model::AddNewFeature(layer);
        long f = model::LayerTable[layer].Shape.FeatureCount;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            model::AddPart(layer, f);
            for (auto [x, y] : parts[p])
                model::AppendVertex(layer, f, static_cast<long>(p), x, y, 0, 0);
        }
        return f;
    }

    model::ShpFeature& feature(long layer, long f) { return model::LayerTable[layer].Shape.Features[f]; }
};

} // namespace layer_test
