#pragma once
// The layer fixture with a host that also stands in for the map state the layer lifecycle and the
// project file reach: coordinate settings, picture and window, scripted answers to questions, and
// a record of the map-state calls.
#include "../support/test_support.h"
#include "layer_fixture.h"

#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/project_file.h"
#include "model/shape_layer_files.h"
#include "model/spheroid_table.h"

#include <deque>
#include <string>
#include <vector>

namespace layer_test {

struct Question {
    std::string text;
    std::string title;
    model::HostButtons buttons;
};

class LifecycleHost : public RecordingHost {
public:
    model::MapProjectionBytes projection = model::StartMapProjection;
    model::ProjectMapWindow window;
    std::deque<model::HostAnswer> answers; // replies in order; empty: the default answer
    std::vector<Question> questions;
    std::vector<long> droppedUndo, removed;
    std::vector<std::function<long(long)>> remaps;
    int closed = 0, saveAs = 0;
    std::vector<long> legends;

    model::HostAnswer ask(const std::string& text, const std::string& title, model::HostButtons buttons,
                          model::HostAnswer defaultAnswer) override {
        questions.push_back({text, title, buttons});
        if (answers.empty()) return defaultAnswer;
        model::HostAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    model::MapProjectionBytes mapProjectionSettings() override { return projection; }
    void setMapProjectionSettings(const model::MapProjectionBytes& s) override { projection = s; }
    model::ProjectMapWindow projectMapWindow() override { return window; }
    void dropLayerUndoSteps(long layer) override { droppedUndo.push_back(layer); }
    void layerRemoved(long layer) override { removed.push_back(layer); }
    void remapLayerReferences(const std::function<long(long)>& remap) override { remaps.push_back(remap); }
    void layersClosed() override { ++closed; }
    void saveProjectAs() override { ++saveAs; }
    void DrawLayerLegendIcons(long layer) override { legends.push_back(layer); }
};

class LifecycleFixture : public LayerFixture {
protected:
    LifecycleHost lhost;

    void SetUp() override {
        LayerFixture::SetUp();
        model::InstallModelHostRoles(&lhost);
        model::ClearProjectFile();
        model::ClearFileServices();
        model::ClearCoordinateSystems();
    }
    void TearDown() override {
        model::ClearProjectFile();
        model::ClearCoordinateSystems();
        LayerFixture::TearDown();
    }
    const std::vector<std::string>& log() const { return lhost.messages; }
};

// The lifecycle fixture for layers read from and saved to real files in a folder of their own:
// the shape and table modules start empty and every layer is closed afterwards.
class FileLifecycleFixture : public LifecycleFixture {
protected:
    testing_support::TempDir dir;

    void SetUp() override {
        LifecycleFixture::SetUp();
        model::ClearShapeLayerFiles();
        model::ClearDbfModule();
    }
    void TearDown() override {
        model::CloseAllLayers();
        model::ClearShapeLayerFiles();
        model::ClearDbfModule();
        LifecycleFixture::TearDown();
    }
};

} // namespace layer_test
