// The rotate and scale engine: the per-scope procedures, the canvas commands that apply the move
// settings with Ctrl and record their lines, and the stored selections of a step.
#include "editing_fixture.h"

#include "model/geometry_edit.h"
#include "model/shape_store.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace editing;
using editing_test::EditingFixture;
using Pts = std::vector<std::pair<double, double>>;

namespace {

// The helpers give each test a known layer and set the Ctrl state in the global map mouse state,
// which the commands read instead of taking it as an argument.
class RotateScaleTest : public EditingFixture {
protected:
    // Layer /d/a.shp with three two-part lines; feature k starts at (10k, 0).
    long addLines(const std::string& path = "/d/a.shp") {
        const long l = addPathLayer(3, path);
        // k counts from 0 but features are addressed from 1, so feature 2 (k = 1) has part 0 from
        // (11, 0) to (12, 0) and part 1 from (11, 1) to (12, 1).
        for (int k = 0; k < 3; ++k)
            addFeatureParts(l,
                            {{{10.0 * k + 1, 0}, {10.0 * k + 2, 0}}, {{10.0 * k + 1, 1}, {10.0 * k + 2, 1}}});
        return l;
    }
    void ctrl(bool held) { view::MapViewState.MapMouseState.KeyState = held ? 2 : 0; }
};

// The undo line holds reciprocal factors, so a zero in either factor could not be undone. Such a
// call must leave no step, no modified flag and no call to the main form, just like a zero angle
// or the factors 1 and 1.
TEST_F(RotateScaleTest, NothingHappensForAZeroAngleOrNeutralFactors) {
    const long l = addLines();
    const Pts before = points(l, 1, 0);
    RotateBySettings(l, 1, 0, 0, 0, 0);
    ScaleBySettings(l, 1, 0, 0, 0, 1, 1);
    ScaleBySettings(l, 1, 0, 0, 0, 2, 0);
    ScaleBySettings(l, 1, 0, 0, 0, 0, 2);
    EXPECT_EQ(stepCount(), 0);
    EXPECT_EQ(points(l, 1, 0), before);
    EXPECT_FALSE(model::LayerTable[l].Shape.ShapesModified);
    EXPECT_TRUE(mainForm.calls.empty());
}

TEST_F(RotateScaleTest, WithoutCtrlTheFeatureTurnsAndTheLinesNameThePath) {
    const long l = addLines("/d/it's.shp");
    // The header is cleared so that the Xmax checked below can only come from a rebuild of the
    // layer box.
    model::LayerTable[l].Shape.ShpHeader = {};
    RotateBySettings(l, 2, 1, 11, 0, std::numbers::pi / 2);
    EXPECT_EQ(points(l, 2, 0), (Pts{{11, 0}, {11, 1}}));
    // Both parts turn about (11, 0), although part 1 is the one passed in: its end (12, 1) lies at
    // offset (1, 1), which a quarter turn makes (-1, 1), giving (10, 1).
    EXPECT_EQ(points(l, 2, 1)[1].first, 10);
    EXPECT_EQ(points(l, 1, 0), (Pts{{1, 0}, {2, 0}})); // other features stay
    ASSERT_EQ(stepCount(), 1);
    // The apostrophe in the path is doubled inside the quoted argument. The last two numbers are
    // the Ctrl state and the move scope.
    EXPECT_EQ(newestStep()->RedoText, "Rotate Vertex '/d/it''s.shp' 2 1 0 11 0 " +
                                          view::UndoNumberText(std::numbers::pi / 2) + " 0 0");
    EXPECT_EQ(newestStep()->UndoText, "Rotate Vertex '/d/it''s.shp' 2 1 0 11 0 " +
                                          view::UndoNumberText(-std::numbers::pi / 2) + " 0 0");
    // The layer box was rebuilt once the command was done.
    EXPECT_FALSE(model::LayerTable[l].Shape.ExtentPending);
    // Feature 3 did not turn and still reaches x = 22.
    EXPECT_EQ(model::LayerTable[l].Shape.ShpHeader.Xmax, 22);
    EXPECT_TRUE(storedSelections().empty());
}

TEST_F(RotateScaleTest, CtrlWithThisVertexTurnsThePartAndKeepsThisPart) {
    const long l = addLines();
    std::vector<int> heard;
    view::MoveScopeListener = [&](int scope) { heard.push_back(scope); };
    ctrl(true);
    ScaleBySettings(l, 1, 1, 1, 1, 2, 3);
    // Scaling about (1, 1) moves x = 2 to 1 + 1 * 2 = 3. Both points have the centre's y, so the
    // factor 3 shows only in the recorded lines.
    EXPECT_EQ(points(l, 1, 1), (Pts{{1, 1}, {3, 1}}));
    EXPECT_EQ(points(l, 1, 0), (Pts{{1, 0}, {2, 0}}));
    EXPECT_EQ(view::MoveScopeSetting, 1);
    EXPECT_EQ(heard, std::vector<int>{1});
    ASSERT_EQ(stepCount(), 1);
    EXPECT_EQ(newestStep()->RedoText, "Scale Vertex '/d/a.shp' 1 1 0 1 1 2 3 2 1");
    EXPECT_EQ(newestStep()->UndoText,
              "Scale Vertex '/d/a.shp' 1 1 0 1 1 0.5 " + view::UndoNumberText(1.0 / 3) + " 2 1");
}

TEST_F(RotateScaleTest, SelectedScopesTakeTheEditedFeatureAndStoreTheSelections) {
    const long a = addLines("/d/a.shp"), b = addLines("/d/b.shp");
    const long image = addPathLayer(model::ShapeTypeCode::RasterImage, "/d/scan.bmp");
    addFeatureParts(image, {{{1, 1}, {2, 2}}});
    for (long l : {a, b, image})
        model::SelectFeature(l, 1);
    ctrl(true);

    // Scope 3: the selected feature 1 and the unselected edited feature 2 of layer a, mirrored
    // across x = 0 (factor -1).
    view::SetMoveScope(3);
    ScaleBySettings(a, 2, 0, 0, 0, -1, 1);
    EXPECT_EQ(points(a, 1, 0)[0].first, -1);
    EXPECT_EQ(points(a, 2, 0)[0].first, -11);
    EXPECT_EQ(points(a, 3, 0)[0].first, 21);
    EXPECT_EQ(points(b, 1, 0)[0].first, 1);
    EXPECT_EQ(storedSelections(), std::vector<long>{a});

    // Scope 5: the selected features of every visible layer; the image footprint never turns.
    view::SetMoveScope(5);
    ScaleBySettings(a, 2, 0, 0, 0, -1, 1);
    // The second mirroring brings feature 1 back from -1 to 1. Feature 2 returns to 11 without
    // being selected, because it is the edited feature.
    EXPECT_EQ(points(a, 1, 0)[0].first, 1);
    EXPECT_EQ(points(a, 2, 0)[0].first, 11);
    EXPECT_EQ(points(b, 1, 0)[0].first, -1);
    EXPECT_EQ(points(b, 2, 0)[0].first, 11);
    EXPECT_EQ(points(image, 1, 0), (Pts{{1, 1}, {2, 2}}));
    // The image layer's selection is stored with the step even though its points stay put.
    EXPECT_EQ(storedSelections(), (std::vector<long>{a, b, image}));
    EXPECT_FALSE(model::LayerTable[image].Shape.ShapesModified);
}

TEST_F(RotateScaleTest, ScaleThenItsUndoFactorsRestoreTheFeatureAndSkipDeletedParts) {
    const long l = addLines();
    addFeatureParts(l, {{{0.3, 0.7}, {1.9, -2.1}, {5, 5}}, {{7, 7}, {8, 8}}});
    model::DeletePart(l, 4, 1, true);
    const Pts kept = points(l, 4, 1);
    ctrl(false);
    ScaleBySettings(l, 4, 0, 0.5, 0.25, 4, 0.5);
    EXPECT_EQ(newestStep()->UndoText, "Scale Vertex '/d/a.shp' 4 0 0 0.5 0.25 0.25 2 0 0");
    RotateFeature(l, 4, 0.5, 0.25, 1);
    RotateFeature(l, 4, 0.5, 0.25, -1);
    // The factors are those of the undo line, 1/4 and 1/0.5. For the first x, 0.5 - 0.2 * 4 =
    // -0.3, and then 0.5 - 0.8 * 0.25 = 0.3. The two opposite turns in between cancel only up to
    // rounding, hence the tolerance.
    ScaleFeature(l, 4, 0.5, 0.25, 0.25, 2);
    const Pts back = points(l, 4, 0);
    const Pts start{{0.3, 0.7}, {1.9, -2.1}, {5, 5}};
    for (std::size_t k = 0; k < start.size(); ++k) {
        EXPECT_NEAR(back[k].first, start[k].first, 1e-12);
        EXPECT_NEAR(back[k].second, start[k].second, 1e-12);
    }
    // The points a deleted part keeps are never transformed.
    EXPECT_EQ(points(l, 4, 1), kept);
}

TEST_F(RotateScaleTest, APartBeyondTheFeatureChangesNothingButFlagsTheLayer) {
    const long l = addLines();
    const Pts before = points(l, 1, 0);
    RotatePart(l, 1, 7, 0, 0, 1);
    EXPECT_EQ(points(l, 1, 0), before);
    // Called directly, the per-part procedure leaves the box pending, whereas the command tested
    // above rebuilds it before returning.
    EXPECT_TRUE(model::LayerTable[l].Shape.ExtentPending);
    // A record beyond the count does not even flag it.
    const long m = addLines("/d/m.shp");
    // A fresh layer is needed here, since the first one is already flagged.
    RotateFeature(m, 9, 0, 0, 1);
    EXPECT_FALSE(model::LayerTable[m].Shape.ExtentPending);
}

} // namespace
