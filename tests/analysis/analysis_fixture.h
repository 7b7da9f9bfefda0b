#pragma once
// A fixture for the analysis suites: the view's model host (model log lines reach the log), an empty
// layer table, shape-file and table modules, a fresh map state drawing for the screen with a
// recording main window, an empty log, scripted dialogs, and a yield that runs nothing unless a test
// binds one.
#include "../support/test_support.h"
#include "../view/recording_main_form.h"

#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/shape_layer_files.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/screen_metrics.h"
#include "view/view_model_host.h"

#include <gtest/gtest.h>
#include <string>

namespace analysis_testing {

class AnalysisMainForm : public view_testing::RecordingMainForm {
public:
    void EditPicSetFocus() override { record("EditPicSetFocus()"); }
};

class AnalysisFixture : public ::testing::Test {
protected:
    void SetUp() override {
        view::setScreenMetrics(&metrics96);
        view::InstallViewModelHost();
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearShapeLayerFiles();
        model::ClearDbfModule();
        view::ClearMapViewState();
        view::InitMapViewValues();
        view::MapViewState.MainForm = &mainForm;
        view::ClearMessageLog();
        previousDialogs = platform::setDialogs(&dialogs);
        platform::setDoEventsHook({});
    }
    void TearDown() override {
        platform::setDoEventsHook({});
        for (long i = 1; i <= model::LayerCount; ++i) {
            model::CloseDbf(i);
            model::CloseShapeFiles(i);
        }
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        platform::setDialogs(previousDialogs);
        model::ClearLayerTable();
        view::ClearMapViewState();
        view::ClearMessageLog();
        view::setScreenMetrics(nullptr);
    }

    // A layer slot of a working shape type with no files (enough for combos, busy and stop).
    long addBareLayer(const std::string& name, long shapeType = 5) {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        model::LayerRecord& r = model::LayerTable[model::LayerCount];
        r = model::LayerRecord{};
        r.Name = name;
        r.Path = "/data/" + name;
        r.LoadState = model::LayerShapeLoaded;
        r.Visible = true;
        r.Shape.WorkShapeType = shapeType;
        return model::LayerCount;
    }

    // A copy of a shapefile (path under tests/data, or a file written by the test) added as a layer.
    long addFileLayer(const std::filesystem::path& source) {
        model::AddLayerFromFile(temp.copyIn(source));
        EXPECT_EQ(model::LayerLoadResult, 0) << source;
        return model::LayerCount;
    }

    std::string log() const { return view::MessageLogText(); }

    view::FixedScreenMetrics metrics96{96, 96, 1920, 1080};
    AnalysisMainForm mainForm;
    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previousDialogs = nullptr;
    testing_support::TempDir temp;
};

} // namespace analysis_testing
