// The Move window's step replayed through the interpreter on a real PolyLineZ layer (storm tracks):
// Undo gives back X, Y, M and Z of the moved vertex, Redo moves them again, and a move of Z alone
// is a step of its own that Undo reverts.
#include "command_language_fixture.h"

#include "editing/move_command.h"
#include "editing/move_engine.h"

using command_testing::CommandFixture;

namespace {

class MoveValuesUndoTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        editing::ClearMoveState();
        const std::string path = dir.copyIn(testing_support::testDataDir() / "shp/storms/storms_xyz.shp");
        model::AddLayerFromFile(path);
        ASSERT_EQ(model::LayerLoadResult, 0);
        layer = model::LayerCount;
    }
    void TearDown() override {
        editing::ClearMoveState();
        CommandFixture::TearDown();
    }
    // The Edit menu's hit on vertex 2 of part 0 of feature 1, the Move to X,Y window loaded on it.
    void loadOnVertex() {
        view::PickHit& h = view::MapViewState.EditMenuTarget;
        const model::ShpPoint p = vertex();
        h.Kind = 2;
        h.Layer = static_cast<std::int32_t>(layer);
        h.ShapeType = 13;
        h.Feature = 1;
        h.Part = 0;
        h.Vertex = 2;
        h.X = p.X;
        h.Y = p.Y;
        view::MapViewState.ViewRecord.ViewAction = 15;
        editing::MoveMode = 2;
        editing::LoadMoveForm();
    }
    model::ShpPoint vertex() const { return feature(layer, 1).Parts[0].Points[2]; }
    double z() const { return feature(layer, 1).Parts[0].Z[2]; }
    // The file has no M section: the values may be absent.
    double m() const {
        const model::ShpPart& p = feature(layer, 1).Parts[0];
        return p.M.size() > 2 ? p.M[2] : 0;
    }
    const view::UndoStep& newest() const {
        const view::UndoListRecord& u = view::MapViewState.UndoList;
        return u.Steps[static_cast<std::size_t>(u.UndoPos)];
    }
    long steps() const { return view::MapViewState.UndoList.UndoCount - 1; }
    long layer = 0;
};

TEST_F(MoveValuesUndoTest, UndoGivesBackXAndZAndRedoMovesThemAgain) {
    const model::ShpPoint start = vertex();
    const double z0 = z(), m0 = m();
    loadOnVertex();
    EXPECT_EQ(editing::MoveStartZ, z0);
    editing::ExecuteMove(start.X + 0.5, start.Y, m0, z0 + 250, false);
    ASSERT_EQ(vertex().X, start.X + 0.5);
    ASSERT_EQ(z(), z0 + 250);
    ASSERT_EQ(steps(), 1);

    run(newest().UndoText);
    EXPECT_EQ(vertex(), start);
    EXPECT_EQ(z(), z0);
    EXPECT_EQ(m(), m0);
    run(newest().RedoText);
    EXPECT_EQ(vertex().X, start.X + 0.5);
    EXPECT_EQ(z(), z0 + 250);
}

TEST_F(MoveValuesUndoTest, AMoveOfZAloneIsAStepThatUndoReverts) {
    const model::ShpPoint start = vertex();
    const double z0 = z();
    loadOnVertex();
    editing::ExecuteMove(start.X, start.Y, m(), z0 - 7, false);
    EXPECT_EQ(z(), z0 - 7);
    ASSERT_EQ(steps(), 1) << "the Z move is a step of its own";
    run(newest().UndoText);
    EXPECT_EQ(z(), z0);
    EXPECT_EQ(vertex(), start);
}

} // namespace
