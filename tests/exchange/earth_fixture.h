#pragma once
// A fixture for the Google Earth suites: fresh map state with a recording main window, the image
// codecs and the view's model host (image layers load), the spheroid table, a temporary CurrentDir,
// and a simulated Google Earth installed as the link (not yet connected).
#include "../support/simulated_earth_viewer.h"
#include "../support/test_support.h"
#include "../view/view_fixture.h"

#include "exchange/google_earth_link.h"
#include "exchange/tool_window_flags.h"
#include "model/current_dir.h"
#include "model/dbf_file.h"
#include "model/image_placement.h"
#include "model/model_host.h"
#include "model/shape_layer_files.h"
#include "model/spheroid_table.h"
#include "platform/earth/earth_link.h"
#include "view/color_ramps.h"
#include "view/drawing_objects.h"
#include "view/image_codecs.h"
#include "view/message_log.h"
#include "view/view_model_host.h"

#include <string>

namespace earth_test {

// The main window as the link sees it: the form's Enabled property, the Synchronize check and the
// layers added, in the order they came.
class EarthMainForm : public view_testing::RecordingMainForm {
public:
    void SetFormEnabled(bool enabled) override { record(enabled ? "Enabled(True)" : "Enabled(False)"); }
    void SetSynchronizeGEMapChecked(bool checked) override {
        record(checked ? "SyncChecked(True)" : "SyncChecked(False)");
    }
};

class EarthFixture : public view_testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        model::ClearShapeLayerFiles();
        model::ClearDbfModule();
        model::ClearImagePlacement();
        model::InitSpheroidTable();
        view::ClearImageCodecs();
        view::GdipStart();
        view::InitColorRamps();
        view::InstallViewModelHost();
        view::MapViewState.MainForm = &form;
        exchange::ClearGoogleEarthLink();
        platform::SetGEApp(&earth);
        model::CurrentDir = dir.path().string() + "/";
    }
    void TearDown() override {
        exchange::ClearGoogleEarthLink();
        for (long i = 1; i <= model::LayerCount; ++i) {
            model::CloseDbf(i);
            model::CloseShapeFiles(i);
        }
        model::ClearModelHost();
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        view::ClearImageCodecs();
        view::ClearPicturesAndDrawingObjects();
        for (long i = model::FirstTempLayer; i <= model::LayerCount; ++i)
            model::LayerTable[i] = model::LayerRecord{};
        model::CurrentDir.clear();
        ViewFixture::TearDown();
    }

    // Connected to the simulated Google Earth.
    void connect() {
        exchange::GEConnectToggle();
        ASSERT_TRUE(platform::GEConnected) << view::MessageLogText();
    }
    bool logHas(const std::string& text) const {
        return view::MessageLogText().find(text) != std::string::npos;
    }

    testing_support::SimulatedEarthViewer earth;
    EarthMainForm form;
    testing_support::TempDir dir;
};

} // namespace earth_test
