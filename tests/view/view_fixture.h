#pragma once
// Fresh map state for each test: empty layer table, map view values as at start-up, a flat 3D
// view, GPS off, 96 dots per inch and a recording main window.
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "recording_main_form.h"
#include "view/gps_state.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/screen_metrics.h"
#include "view/view3d.h"

#include <gtest/gtest.h>

namespace view_testing {

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        view::setScreenMetrics(&metrics96);
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ProjectModified = false;
        model::InitSelBitMasks();
        view::ClearMapViewState();
        view::ClearView3DState();
        view::ClearGpsState();
        view::ClearMessageLog();
        view::MapViewState.MainForm = &mainForm;
        view::InitMapViewValues();
        mainForm.calls.clear();
    }
    void TearDown() override {
        view::ClearMapViewState();
        view::ClearMessageLog();
        view::setScreenMetrics(nullptr);
    }

    // A visible, loaded shape layer with one feature and the given header box; returns its index.
    long addLayer(double xMin, double yMin, double xMax, double yMax,
                  const std::string& path = "/data/a.shp") {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        model::LayerRecord& r = model::LayerTable[model::LayerCount];
        r = model::LayerRecord{};
        r.Path = path;
        r.Visible = true;
        r.LoadState = model::LayerShapeLoaded;
        r.Shape.FeatureCount = 1;
        r.Shape.ShpHeader.Xmin = xMin;
        r.Shape.ShpHeader.Ymin = yMin;
        r.Shape.ShpHeader.Xmax = xMax;
        r.Shape.ShpHeader.Ymax = yMax;
        return model::LayerCount;
    }

    view::FixedScreenMetrics metrics96{96, 96};
    RecordingMainForm mainForm;
};

} // namespace view_testing
