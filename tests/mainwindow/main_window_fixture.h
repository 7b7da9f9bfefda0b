#pragma once
// A started main window for each test: a 1920 x 1080 screen at 96 dots per inch, scripted dialogs,
// empty model and map state, and frmMap after its load handler.
#include "../support/test_support.h"
#include "mainwindow/frmMap.h"
#include "model/command_tokeniser.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/project_file.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"
#include "view/gps_state.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/screen_metrics.h"
#include "view/view3d.h"

#include <gtest/gtest.h>
#include <memory>

namespace mainwindow_testing {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        view::setScreenMetrics(&screen);
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ProjectPath.clear();
        model::ClearCommandTokeniser();
        view::ClearMapViewState();
        view::ClearView3DState();
        view::ClearGpsState();
        view::ClearMessageLog();
        previousDialogs = platform::setDialogs(&dialogs);
    }
    void TearDown() override {
        form.reset();
        platform::setDoEventsHook({});
        platform::setDialogs(previousDialogs);
        model::ClearLayerTable();
        view::ClearMapViewState();
        view::ClearMessageLog();
        view::setScreenMetrics(nullptr);
    }

    // Creates and loads the window (a subclass may be given) with the command-line words.
    template <class Form = mainwindow::frmMap> Form& start(std::vector<std::string> words = {}) {
        auto created = std::make_unique<Form>();
        Form& f = *created;
        form = std::move(created);
        f.setCommandLine(std::move(words));
        f.Form_Load();
        return f;
    }

    // A copy of a fixture shapefile added as a layer through the model; returns its index.
    long addShapeLayer(const std::string& fixture) {
        model::AddLayerFromFile(temp.copyIn(testing_support::testDataDir() / "shp" / fixture));
        EXPECT_EQ(model::LayerLoadResult, 0) << fixture;
        return model::LayerCount;
    }

    // A layer slot with the given load state and no files (enough for menus, timers and guards).
    long addBareLayer(const std::string& name, int loadState = model::LayerShapeLoaded) {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        model::LayerRecord& r = model::LayerTable[model::LayerCount];
        r = model::LayerRecord{};
        r.Name = name;
        r.Path = "/data/" + name;
        r.LoadState = loadState;
        r.Visible = true;
        return model::LayerCount;
    }

    view::FixedScreenMetrics screen{96, 96, 1920, 1080};
    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previousDialogs = nullptr;
    testing_support::TempDir temp;
    std::unique_ptr<mainwindow::frmMap> form;
};

} // namespace mainwindow_testing
