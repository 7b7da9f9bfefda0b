#pragma once
// A fixture for the coordinate suites: the analysis fixture's layer table, map state, log and
// scripted dialogs, the built-in coordinate systems, a main window that records the full-extent
// zoom, a progress panel that records what it was told, and pictures for image layers.
#include "../analysis/analysis_fixture.h"
#include "../support/recording_progress_panel.h"
#include "../support/test_pictures.h"

#include "coords/layer_conversion.h"
#include "model/image_placement.h"
#include "model/progress_panel.h"
#include "model/spheroid_table.h"
#include "view/drawing_objects.h"
#include "view/gdi_wrappers.h"
#include "view/image_codecs.h"
#include "view/image_layers.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace coords_testing {

class CoordsMainForm : public analysis_testing::AnalysisMainForm {
public:
    void mnuFullExtend_Click() override { record("mnuFullExtend_Click()"); }
    void LayerListSetFocus() override { record("LayerListSetFocus()"); }
};

using RecordingPanel = testing_support::RecordingProgressPanel;

using Rgb = testing_support::PixelRgb;

class CoordsFixture : public analysis_testing::AnalysisFixture {
protected:
    // A copy of a shapefile added as a layer without its .prj: a layer that states no system, whose
    // coordinates are converted as the user says they are.
    long addLayerStatingNoSystem(const std::filesystem::path& source) {
        const long layer = addFileLayer(source);
        std::filesystem::path prj(model::LayerTable[layer].Path);
        std::filesystem::remove(prj.replace_extension(".prj"));
        return layer;
    }

    void SetUp() override {
        AnalysisFixture::SetUp();
        view::MapViewState.MainForm = &coordsForm;
        model::ClearCoordinateSystems();
        coords::ClearLayerConversion();
        model::ClearImagePlacement();
        view::ClearImageCodecs();
        view::GdipStart();
    }
    void TearDown() override {
        view::ClearImageCodecs();
        // No picture may outlive the test in the global layer table.
        view::ClearPicturesAndDrawingObjects();
        for (long i = 1; i <= model::LayerCount; ++i)
            if (model::LayerTable[i].LoadState == model::LayerImageLoaded) {
                model::CloseShapeFiles(i);
                model::CloseDbf(i);
                model::LayerTable[i] = model::LayerRecord{};
            }
        model::ClearCoordinateSystems();
        AnalysisFixture::TearDown();
    }

    // A PNG of width x height pixels, colour(c, r) at column c, row r (row 0 at the top), with a
    // world file placing it from (left, top) to (right, bottom); added as a layer.
    long addImageLayer(const std::string& name, int width, int height, double left, double top, double right,
                       double bottom, const std::function<Rgb(int, int)>& colour);
    // The pixels of the layer's picture, row 0 at the top.
    std::vector<Rgb> layerPixels(long layer, int& width, int& height);

    // Saves the window as it looks into screenshots/ for a person to review.
    static void screenshot(QWidget& window, const std::string& name) {
        std::filesystem::create_directories("screenshots");
        window.grab().save(QString::fromStdString("screenshots/" + name + ".png"));
    }

    CoordsMainForm coordsForm;
};

} // namespace coords_testing
