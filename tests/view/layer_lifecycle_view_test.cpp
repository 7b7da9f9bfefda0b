// The layer lifecycle and the project file as the running program binds them to the map state.
#include "view_fixture.h"

#include "../support/test_support.h"
#include "model/layer_lifecycle.h"
#include "model/project_file.h"
#include "model/spheroid_table.h"
#include "view/undo_store.h"
#include "view/view_model_host.h"

using namespace model;
using view::MapViewState;

namespace {

// Runs the lifecycle calls with the view's host installed, so that moving or removing a layer also
// updates MapViewState. Host, project file and coordinate systems outlive a single test, so SetUp
// starts each one from a known state.
class LayerLifecycleViewTest : public view_testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        view::InstallViewModelHost();
        ClearProjectFile();
        ClearCoordinateSystems();
    }
    void TearDown() override {
        // Taken out before the base fixture is torn down, the reverse of the order in SetUp.
        ClearModelHost();
        ClearProjectFile();
        ViewFixture::TearDown();
    }
    // The layers take slots 1, 2 and 3, and the tests below refer to them by those numbers.
    void addThree() {
        addLayer(0, 0, 1, 1, "/data/a.shp");
        addLayer(0, 0, 1, 1, "/data/b.shp");
        addLayer(0, 0, 1, 1, "/data/c.shp");
    }
};

TEST_F(LayerLifecycleViewTest, MovingALayerMovesEveryMapReference) {
    addThree();
    auto& s = MapViewState;
    s.EditTarget.Layer = 1;
    s.PickResult.Layer = 2;
    s.SnapTarget.Layer = 3;
    s.CreateTarget.Layer = 0; // names no layer: keeps naming none
    s.MoveList.assign(2, {});
    s.MoveList[1].Layer = 1;
    s.EditVertexState[2][1].Layer = 2;
    s.RotateTarget.Layer = 1;
    // This moves one layer instead of exchanging two: layer 1 goes to slot 3, while 2 and 3 slide
    // down by one. A reference to 1 therefore becomes 3, 2 becomes 1 and 3 becomes 2; a plain
    // exchange would have left the 2 alone.
    ASSERT_TRUE(SwapLayers(1, 3));
    EXPECT_EQ(s.EditTarget.Layer, 3);
    EXPECT_EQ(s.PickResult.Layer, 1);
    EXPECT_EQ(s.SnapTarget.Layer, 2);
    EXPECT_EQ(s.CreateTarget.Layer, 0);
    EXPECT_EQ(s.MoveList[1].Layer, 3);
    EXPECT_EQ(s.EditVertexState[2][1].Layer, 1);
    EXPECT_EQ(s.RotateTarget.Layer, 3);
    EXPECT_EQ(LayerTable[3].Path, "/data/a.shp");
}

TEST_F(LayerLifecycleViewTest, RemovingALayerDropsItsUndoStepsAndTargets) {
    addThree();
    // The path in the command text names the layer a step belongs to: removing b.shp must drop
    // this step and keep the next one.
    view::AddUndoStep("DELETE FEATURE '/data/b.shp' 1", "UNDELETE FEATURE '/data/b.shp' 1");
    view::AddUndoStep("DELETE FEATURE '/data/c.shp' 1", "UNDELETE FEATURE '/data/c.shp' 1");
    const long before = MapViewState.UndoList.UndoCount;
    MapViewState.EditTarget = {};
    MapViewState.EditTarget.Kind = 2;
    MapViewState.EditTarget.Layer = 2;
    MapViewState.CreateTarget.Kind = 2;
    MapViewState.CreateTarget.Layer = 3;
    ASSERT_TRUE(RemoveLayer(2));
    EXPECT_EQ(MapViewState.UndoList.UndoCount, before - 1);
    // Steps count from 1, and the remaining step closes the gap: c.shp's step was second and is
    // now first.
    EXPECT_EQ(MapViewState.UndoList.Steps[1].RedoText, "DELETE FEATURE '/data/c.shp' 1");
    EXPECT_EQ(MapViewState.EditTarget.Layer, 0);
    EXPECT_EQ(MapViewState.EditTarget.Kind, 0);
    // The later layers moved down one slot, and their references with them.
    EXPECT_EQ(MapViewState.CreateTarget.Layer, 2);
    EXPECT_EQ(MapViewState.CreateTarget.Kind, 2);
    // Closing every layer leaves no reference to any.
    CloseAllLayers();
    EXPECT_EQ(MapViewState.CreateTarget.Layer, 0);
    EXPECT_EQ(MapViewState.CreateTarget.Kind, 0);
}

TEST_F(LayerLifecycleViewTest, FirstProjectedLayerSwitchesTheMapToMetres) {
    // An extent reaching 500000 cannot be in degrees, so the layer counts as projected.
    long i = addLayer(0, 0, 500000, 100);
    CheckGeographicExtent(i);
    EXPECT_EQ(MapViewState.MapProjectionSettings.MapUnit, 1);
    EXPECT_EQ(MapViewState.MapProjectionSettings.MeasureCrs, 23);
    // Put back by hand so that a second switch would show; the unit stays 0 because a later layer
    // no longer changes it.
    MapViewState.MapProjectionSettings.MapUnit = 0;
    long j = addLayer(0, 0, 500000, 100);
    CheckGeographicExtent(j);
    EXPECT_EQ(MapViewState.MapProjectionSettings.MapUnit, 0);
}

TEST_F(LayerLifecycleViewTest, ProjectCarriesTheMapWindowAndSettings) {
    testing_support::TempDir dir;
    addLayer(0, 0, 1, 1, dir.file("a.shp"));
    MapViewState.MapPixelSize = {1024, 768};
    // These fractions are exact in binary floating point, so the values read back can be compared
    // with EXPECT_EQ.
    MapViewState.MapWindowExtent = {-10.5, 20.25, 50.75, 5.125}; // Left, Right, Top, Bottom
    MapViewState.MapProjectionSettings = {1, 3, 32, 0, 1, 23, 32, 0};
    SaveProject(dir.file("p.qvx"));
    ASSERT_EQ(LayerLoadResult, 0);
    // Wipes the layers and the map values, so that what the checks find afterwards must have come
    // from the project file.
    CloseAllLayers();
    ClearLayerTable();
    view::InitMapViewValues();
    double left = 0, top = 0, right = 0, bottom = 0;
    OpenProject(dir.file("p.qvx"), 100, 100, left, top, right, bottom);
    ASSERT_EQ(LayerLoadResult, 0);
    EXPECT_EQ(left, -10.5);
    EXPECT_EQ(top, 50.75);
    EXPECT_EQ(right, 20.25);
    EXPECT_EQ(bottom, 5.125);
    EXPECT_EQ(MapViewState.MapProjectionSettings.MapZone, 32);
    EXPECT_EQ(MapViewState.MapProjectionSettings.MapCrs, 3);
    EXPECT_EQ(view::MessageLogText().find("Can not open"), std::string::npos);
}

TEST_F(LayerLifecycleViewTest, CloseProjectWithoutAPathAsksTheMainWindowForAName) {
    addLayer(0, 0, 1, 1);
    ProjectModified = true;
    // The fake main window records the save command without saving, so closing is refused.
    EXPECT_FALSE(CloseProjectAsk()) << "nothing was saved";
    EXPECT_NE(std::find(mainForm.calls.begin(), mainForm.calls.end(), "mnuSave_Click()"),
              mainForm.calls.end());
}

} // namespace
