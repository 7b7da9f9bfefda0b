#pragma once
// A fixture for the move, rotate and scale suites: the geometry-edit fixture of the model (layers,
// features with M and Z) with a fresh map state, a recording main window, empty undo store and the
// move and rotate module state at their start values.
#include "../model/edit_fixture.h"
#include "../support/test_support.h"
#include "../view/recording_main_form.h"

#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"
#include "view/snapping.h"
#include "view/undo_store.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace editing_test {

using edit_test::V;

// The points as WKT coordinates ("x y, x y, ...") at full precision, for the shapely oracles.
inline std::string coordText(const std::vector<std::pair<double, double>>& pts) {
    std::ostringstream s;
    s.precision(17);
    for (std::size_t k = 0; k < pts.size(); ++k)
        s << (k ? ", " : "") << pts[k].first << " " << pts[k].second;
    return s.str();
}

class EditingMainForm : public view_testing::RecordingMainForm {
public:
    void RefTableNo(long layer) override { record("RefTableNo(" + std::to_string(layer) + ")"); }
    void EditPicSetFocus() override { record("EditPicSetFocus()"); }
    void mnuMoveSettings_Click() override { record("mnuMoveSettings_Click()"); }
};

class EditingFixture : public edit_test::EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        view::setScreenMetrics(&metrics96);
        view::ClearMapViewState();
        view::MapViewState.MainForm = &mainForm;
        view::InitMapViewValues();
        editing::ClearMoveState();
        editing::InitRotateScale();
        editing::RotateFormOpen = false;
        editing::RefRotateHook = nullptr;
        mainForm.calls.clear();
    }
    void TearDown() override {
        view::ClearMapViewState();
        editing::ClearMoveState();
        view::setScreenMetrics(nullptr);
        EditFixture::TearDown();
    }

    // A visible loaded layer of the working type with a path, as the lines name it.
    long addPathLayer(long shapeType, const std::string& path) {
        const long i = addLayer(shapeType, path.substr(path.rfind('/') + 1));
        model::LayerTable[i].Path = path;
        model::LayerTable[i].Visible = true;
        return i;
    }

    // The points of a part as (x, y) pairs.
    std::vector<std::pair<double, double>> points(long layer, long f, long p) {
        std::vector<std::pair<double, double>> out;
        for (const model::ShpPoint& pt : part(layer, f, p).Points)
            out.emplace_back(pt.X, pt.Y);
        return out;
    }

    // The newest undo step (nullptr when none).
    const view::UndoStep* newestStep() {
        const view::UndoListRecord& u = view::MapViewState.UndoList;
        if (u.UndoCount <= 1) return nullptr;
        return &u.Steps[static_cast<std::size_t>(u.UndoPos)];
    }
    long stepCount() { return view::MapViewState.UndoList.UndoCount - 1; }
    // The layers whose selection is stored with the newest step.
    std::vector<long> storedSelections() {
        std::vector<long> out;
        if (const view::UndoStep* s = newestStep())
            for (const view::UndoLayerSelection& sel : s->LayerSelections)
                if (sel.Layer != 0) out.push_back(sel.Layer);
        return out;
    }

    view::FixedScreenMetrics metrics96{96, 96};
    EditingMainForm mainForm;
};

// The editing fixture for suites that open real layer files: the shape-file and table modules start
// empty, every layer's files are closed at the end, and a temporary folder takes the copies.
class FileLayerFixture : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        model::ClearShapeLayerFiles();
        model::ClearDbfModule();
    }
    void TearDown() override {
        for (long i = 1; i <= model::LayerCount; ++i) {
            model::CloseDbf(i);
            model::CloseShapeFiles(i);
        }
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        EditingFixture::TearDown();
    }
    // Opens a copy of a layer of tests/data in the temporary folder; its layer index.
    long openCopy(const std::string& relative) {
        const std::string copy = dir.copyIn(testing_support::testDataDir() / relative);
        model::AddLayerFromFile(copy);
        EXPECT_EQ(model::LayerLoadResult, 0);
        return model::LayerCount;
    }
    // The files a rewrite left in the folder under its temporary names.
    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("qvx", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }
    testing_support::TempDir dir;
};

} // namespace editing_test
