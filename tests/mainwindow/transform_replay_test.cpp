// Moves, rotations and scalings made in the Move and Rotate-Scale windows, undone and redone: the
// windows record the lines, Undo and Redo replay them through the interpreter.
#include "../support/affine_oracle.h"
#include "command_language_fixture.h"

#include "editing/move_command.h"
#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "model/extents.h"
#include "view/snapping.h"

#include <cmath>

using command_testing::CommandFixture;
using model::LayerTable;

namespace {

class TransformReplayTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        editing::ClearMoveState();
        editing::InitRotateScale();
    }
    void TearDown() override {
        editing::ClearMoveState();
        CommandFixture::TearDown();
    }

    // The Move window opened by the Edit menu on a feature (hover 13) or a vertex (hover 15).
    static void openMoveWindow(int mode, int hover, long layer, long f, long p, long v) {
        const model::ShpPoint& pt =
            feature(layer, f).Parts[static_cast<std::size_t>(p)].Points[static_cast<std::size_t>(v)];
        view::MapViewState.EditMenuTarget = {};
        view::PickHit& t = view::MapViewState.EditMenuTarget;
        t.Layer = static_cast<std::int32_t>(layer);
        t.ShapeType = static_cast<std::int32_t>(feature(layer, f).ShapeType);
        t.Feature = static_cast<std::int32_t>(f);
        t.Part = static_cast<std::int32_t>(p);
        t.Vertex = static_cast<std::int32_t>(v);
        t.X = pt.X;
        t.Y = pt.Y;
        view::MapViewState.RotateTarget = t;
        view::MapViewState.ViewRecord.ViewAction = static_cast<std::uint8_t>(hover);
        editing::MoveMode = mode;
        editing::LoadMoveForm();
    }

    static std::vector<model::ShpPoint> allPoints(long layer) {
        std::vector<model::ShpPoint> out;
        for (long f = 1; f <= LayerTable[layer].Shape.FeatureCount; ++f)
            for (const model::ShpPart& p : feature(layer, f).Parts)
                out.insert(out.end(), p.Points.begin(), p.Points.end());
        return out;
    }

    static long steps() { return view::MapViewState.UndoList.UndoCount - 1; }
};

// A move of every feature, a rotation and a scaling of every feature about a pivot: undone, the
// layer is back where it started; redone and saved, the file is what shapely.affinity makes of the
// original.
TEST_F(TransformReplayTest, WindowEditsUndoToTheStartAndRedoToShapely) {
    ASSERT_TRUE(testing_support::haveTool("/usr/bin/python3"));
    const std::string original = (testing_support::testDataDir() / "shp" / "nc" / "nc.shp").string();
    const std::string nc = dir.copyIn(original);
    model::AddLayerFromFile(nc);
    ASSERT_EQ(model::LayerCount, 3);
    const std::vector<model::ShpPoint> start = allPoints(3);

    view::SetMoveScope(4);
    openMoveWindow(1, 13, 3, 12, 0, 0);
    editing::ExecuteMove(0.125, -0.375, 0, 0, true);
    openMoveWindow(1, 13, 3, 1, 0, 0);
    editing::SetPivotPoint(-79.5, 35.25);
    ASSERT_TRUE(editing::RotateFormRotate(17.5, true));
    ASSERT_TRUE(editing::RotateFormScale(175, 60, true));
    ASSERT_EQ(steps(), 3);
    const editing::RotateScaleStateRecord s = editing::RotateScaleState;

    for (int i = 0; i < 3; ++i)
        view::UndoEdit();
    const std::vector<model::ShpPoint> undone = allPoints(3);
    ASSERT_EQ(undone.size(), start.size());
    double worst = 0;
    for (std::size_t i = 0; i < start.size(); ++i)
        worst = std::max({worst, std::abs(undone[i].X - start[i].X), std::abs(undone[i].Y - start[i].Y)});
    EXPECT_LT(worst, 1e-9);
    EXPECT_FALSE(LayerTable[3].Shape.ExtentPending);

    for (int i = 0; i < 3; ++i)
        view::RedoEdit();
    run("SAVE LAYER '" + nc + "'");
    ASSERT_EQ(model::ShpIOError, 0);
    int code = 0;
    const std::string result = testing_support::runAffineOracle(
        dir, original, nc, {0.125, -0.375, s.PivotX, s.PivotY, s.AngleRadians, s.ScaleX, s.ScaleY}, false,
        &code);
    ASSERT_EQ(code, 0) << result;
    EXPECT_EQ(result.substr(0, 15), "True True True ") << result;
}

// A vertex moved to typed coordinates goes back exactly to where it was, and comes again exactly.
TEST_F(TransformReplayTest, MovedVertexComesBackExactly) {
    openMoveWindow(2, 15, 2, 2, 0, 1);
    const double x = 0.1 + 0.2, y = -1.0 / 3;
    editing::ExecuteMove(x, y, 0, 0, false);
    ASSERT_EQ(steps(), 1);
    const model::ShpPoint& p = feature(2, 2).Parts[0].Points[1];
    view::UndoEdit();
    EXPECT_EQ(p.X, 11);
    EXPECT_EQ(p.Y, 12);
    view::RedoEdit();
    EXPECT_EQ(p.X, x);
    EXPECT_EQ(p.Y, y);
}

// Scope 3 recorded with features 1 and 2 selected and feature 5 edited: Undo and Redo move those
// three, whatever is selected now, and leave the current selection as it is.
TEST_F(TransformReplayTest, ReplayMovesTheRecordedSelection) {
    model::SelectFeature(1, 1);
    model::SelectFeature(1, 2);
    view::SetMoveScope(3);
    openMoveWindow(1, 13, 1, 5, 0, 0);
    editing::ExecuteMove(10, 0, 0, 0, true);
    ASSERT_EQ(steps(), 1);
    model::ClearSelectionLyr(1);
    model::SelectFeature(1, 3);
    auto where = [](std::initializer_list<long> fs) {
        std::string out;
        for (long f : fs)
            out += points(1, f, 0) + "; ";
        return out;
    };
    auto selected = [] {
        std::string out;
        for (long f = 1; f <= 50; ++f)
            if (model::IsFeatureSelected(1, f)) out += std::to_string(f) + " ";
        return out;
    };
    EXPECT_EQ(where({1, 2, 3, 5}), "11 2; 12 4; 3 6; 15 10; ");
    view::UndoEdit();
    EXPECT_EQ(where({1, 2, 3, 5}), "1 2; 2 4; 3 6; 5 10; ");
    EXPECT_EQ(selected(), "3 ");
    view::RedoEdit();
    EXPECT_EQ(where({1, 2, 3, 5}), "11 2; 12 4; 3 6; 15 10; ");
    EXPECT_EQ(selected(), "3 ");
}

// A rotation over the selected features of every visible layer (scope 5): Undo turns back the
// features that were selected in each layer when it was made, not those selected now.
TEST_F(TransformReplayTest, RotationReplayUsesEachLayersRecordedSelection) {
    model::SelectFeature(1, 1);
    model::SelectFeature(2, 3);
    view::SetMoveScope(5);
    openMoveWindow(1, 13, 2, 2, 0, 0);
    editing::SetPivotPoint(0, 0);
    ASSERT_TRUE(editing::RotateFormRotate(90, true));
    model::ClearSelectionLyr(1);
    model::ClearSelectionLyr(2);
    model::SelectFeature(1, 4);
    auto near = [](long layer, long f, double x, double y) {
        const model::ShpPoint& p = feature(layer, f).Parts[0].Points[0];
        return std::abs(p.X - x) < 1e-9 && std::abs(p.Y - y) < 1e-9;
    };
    EXPECT_TRUE(near(1, 1, -2, 1));
    EXPECT_TRUE(near(2, 2, -10, 10));
    EXPECT_TRUE(near(2, 3, -20, 20));
    view::UndoEdit();
    EXPECT_TRUE(near(1, 1, 1, 2));
    EXPECT_TRUE(near(1, 4, 4, 8));
    EXPECT_TRUE(near(2, 2, 10, 10));
    EXPECT_TRUE(near(2, 3, 20, 20));
    EXPECT_EQ(model::CountSelectedFeatures(1), 1);
    EXPECT_TRUE(model::IsFeatureSelected(1, 4));
    EXPECT_EQ(model::CountSelectedFeatures(2), 0);
}

} // namespace
