// The Edit Feature window from the main window: Edit Feature Data opens it on the edited feature,
// the edit tool moves it to every feature it picks and blocks it when it picks nothing, and a busy
// layer blocks it through the table window's block.
#include "canvas_editing_fixture.h"
#include "platform/controls/flex_grid_view.h"
#include "tables/frmEditFeature.h"
#include "tables/tool_window_flags.h"

#include <QAction>

namespace mainwindow_testing {
namespace {

class EditFeatureWindowMapTest : public CanvasEditingFixture {
protected:
    void TearDown() override {
        CanvasEditingFixture::TearDown();
        tables::EditFeatureLink = {};
    }
};

TEST_F(EditFeatureWindowMapTest, EditFeatureDataOpensTheWindowAndTheEditToolMovesIt) {
    const long layer = makeLayer(
        "squares", "Polygon",
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}}});
    editFeatureAt(px(5, 5));
    ASSERT_EQ(view::MapViewState.EditTarget.Feature, 1);
    ASSERT_FALSE(tables::EditFeatureLink.Open);
    form->mnuEditFeatureData_Click();
    ASSERT_TRUE(tables::EditFeatureLink.Open);
    auto* window = tables::frmEditFeature::instance(form.get());
    EXPECT_EQ(window->parentWidget(), form.get());
    EXPECT_EQ(tables::EditFeatureLink.Layer, layer);
    EXPECT_EQ(tables::EditFeatureLink.Record, 1);
    EXPECT_EQ(window->grid().TextMatrix(2, 0), "ID");

    editFeatureAt(px(25, 5));
    EXPECT_EQ(tables::EditFeatureLink.Record, 2);
    EXPECT_EQ(window->grid().TextMatrix(0, 5), "2");
    EXPECT_TRUE(window->tblpan->isEnabled());

    // A click on nothing leaves the edit tool without a target: the grid is blocked.
    editFeatureAt(px(15, 5));
    EXPECT_FALSE(window->tblpan->isEnabled());

    // While a function runs on the layer its grid is blocked as well.
    editFeatureAt(px(5, 5));
    EXPECT_TRUE(window->tblpan->isEnabled());
    form->BlkTable(layer);
    EXPECT_FALSE(window->tblpan->isEnabled());
    form->UnBlkTable(layer);
    EXPECT_TRUE(window->tblpan->isEnabled());

    // The project closed: the window goes with the other tool windows.
    form->clearProj();
    EXPECT_FALSE(tables::EditFeatureLink.Open);
}

} // namespace
} // namespace mainwindow_testing
