// The network builder and shortest-path windows offscreen: the tolerance start values and the
// unticked tolerance, the refusals and busy lines, the Terminate question, Run with its route list,
// the layer and field choices, and a close that gives the canvas its tool back.
#include "network_fixture.h"

#include "model/busy_stop.h"
#include "model/network_state.h"
#include "terrain/FrmBuildNet.h"
#include "terrain/frmNet.h"
#include "terrain/tool_window_flags.h"
#include "view/map_view_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace network_test {
namespace {

class CursorMainForm : public editing_test::EditingMainForm {
public:
    void SetEditPicCursor(int index) override { cursor = index; }
    int cursor = -1;
};

class NetworkWindowsTest : public NetworkFixture {
protected:
    void SetUp() override {
        NetworkFixture::SetUp();
        view::MapViewState.MainForm = &cursorForm;
        terrain::NetFormOpen = terrain::BuildNetFormOpen = false;
    }
    void TearDown() override {
        terrain::NetFormOpen = terrain::BuildNetFormOpen = false;
        NetworkFixture::TearDown();
    }
    static void choose(QComboBox* combo, long data) {
        combo->setCurrentIndex(combo->findData(static_cast<qlonglong>(data)));
    }
    static void closeNow(QWidget* w) {
        w->close();
        QApplication::processEvents();
    }
    // 1 runs along the x axis, 2 crosses it at x = 5; 3 is a polygon layer, not offered.
    long twoLines(const std::string& name = "two.shp") {
        return lineLayer(name, {{{0, 0}, {3, 0}, {10, 0}}, {{5, -5}, {5, 5}}}, {"Main St", "Cross Rd"});
    }

    CursorMainForm cursorForm;
};

TEST_F(NetworkWindowsTest, BuilderStartsTheToleranceByTheMapUnitAndBuildsWithZeroWhenUnticked) {
    const long l = twoLines();
    for (const auto& [unit, text] : {std::pair{0, "0.0000001"}, std::pair{1, "0.01"}}) {
        view::MapViewState.MapProjectionSettings.MapUnit = static_cast<std::uint8_t>(unit);
        auto* w = new terrain::FrmBuildNet(nullptr);
        EXPECT_EQ(w->Tolerance->text(), text);
        EXPECT_EQ(w->windowTitle(), "Building Shortest Path NetWork");
        EXPECT_FALSE(w->Cmd[1]->isEnabled());
        EXPECT_FALSE(w->Tolerance->isEnabled());
        closeNow(w);
    }
    EXPECT_FALSE(terrain::BuildNetFormOpen);

    // 2 ends 0.5 short of 1: linked only with the tolerance.
    model::LayerTable[l].Shape.Features[2].Parts[0].Points[0].Y = 0.5;
    model::RecalcFeatureExtent(l, 2);
    auto* w = new terrain::FrmBuildNet(nullptr);
    EXPECT_TRUE(terrain::BuildNetFormOpen);
    choose(w->FrmcmbLyr, l);
    EXPECT_EQ(w->FrmcmbLyr->count(), 2);
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    w->Tolerance->setText("1");
    w->ApplyTolerance->click();
    EXPECT_FALSE(w->Tolerance->isEnabled());
    w->Cmd_Click(1);
    EXPECT_EQ(readBlocks(l)[0].links.size(), 0u);
    EXPECT_TRUE(logHas("Building Shortest Path NetWork for Layer two.shp"));
    EXPECT_EQ(w->txtFunc->text(), "0  Intersection Points have been Built successfully in two.shp");
    w->ApplyTolerance->click();
    w->Cmd_Click(1);
    EXPECT_EQ(readBlocks(l)[0].links.size(), 1u);

    // Refused while the shortest-path window is open, and for a busy layer.
    terrain::NetFormOpen = true;
    script.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    view::ClearMessageLog();
    w->Cmd_Click(1);
    terrain::NetFormOpen = false;
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_EQ(script.calls()[0].text, "Please close Shortest Path menu before Building Shortest NetWork ");
    model::SetLayerBusy(l, true, "Find");
    w->Cmd_Click(1);
    EXPECT_TRUE(logHas(" *** Building Shortest Path NetWork has been canceled *** "));
    EXPECT_FALSE(logHas("Building Shortest Path NetWork for Layer"));
    model::SetLayerBusy(l, false, "");
    closeNow(w);
}

TEST_F(NetworkWindowsTest, TerminateAsksAndStopsTheBuild) {
    const long l = twoLines();
    auto* w = new terrain::FrmBuildNet(nullptr);
    choose(w->FrmcmbLyr, l);
    w->Cmd_Click(2); // nothing runs: no question
    EXPECT_TRUE(script.calls().empty());
    script.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    bool asked = false;
    platform::setDoEventsHook([&] {
        if (!asked && model::IsLayerBusy(l)) {
            asked = true;
            w->Cmd[2]->click();
        }
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_EQ(script.calls()[0].text,
              "  Would you like to Terminate Build Shortest path Network Function in layer two.shp ?   \r\n");
    EXPECT_EQ(script.calls()[0].title, "two.shp : Build NetWork Message Box ");
    // The request comes after record 1 and is seen after record 2; a stopped build logs nothing and
    // keeps the records finished.
    EXPECT_FALSE(logHas("Building Shortest Path NetWork for Layer"));
    EXPECT_EQ(readBlocks(l).size(), 2u);
    closeNow(w);
}

TEST_F(NetworkWindowsTest, RunListsTheRouteAndACloseRestoresTheToolAndFreesTheNodes) {
    const long other = lineLayer("other.shp", {{{0, 0}, {1, 1}}});
    const long l = twoLines();
    writeLayer("area.shp", 5, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}});
    terrain::BuildShortestPathNet(l, &panel, 0);
    view::MapViewState.ToolMode = 4;
    view::MapViewState.ViewRecord.ViewAction = 4;

    auto* w = new terrain::frmNet(nullptr);
    EXPECT_TRUE(terrain::NetFormOpen);
    EXPECT_EQ(w->cmbLyr->count(), 3); // None and the two polyline layers
    EXPECT_EQ(w->cmbFld->currentText(), "None");
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(w->cmdptn[static_cast<std::size_t>(k)]->isEnabled()) << k;
    choose(w->cmbLyr, l);
    EXPECT_EQ(model::LayerTable[l].Net.NodeCount, 2);
    EXPECT_EQ(w->cmbFld->currentText(), "H");
    EXPECT_TRUE(w->cmdptn[1]->isEnabled());
    EXPECT_FALSE(w->cmdptn[3]->isEnabled()); // Run waits for both points

    w->cmdptn[1]->click();
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 16);
    EXPECT_EQ(cursorForm.cursor, 10);
    view::PickHit& hit = view::MapViewState.PickResult;
    hit = {};
    hit.Layer = static_cast<std::int32_t>(l), hit.Feature = 1, hit.X = 1, hit.Y = 0, hit.Vertex = 1;
    terrain::NetToolState.InstNet();
    EXPECT_EQ(w->TxtX[1]->text(), "1");
    EXPECT_EQ(w->TxtFld[1]->text(), "Main St");
    w->cmdptn[2]->click();
    hit.Feature = 2, hit.X = 5, hit.Y = 4;
    terrain::NetToolState.InstNet();
    EXPECT_EQ(w->TxtY[2]->text(), "4");
    EXPECT_EQ(w->TxtFld[2]->text(), "Cross Rd");
    EXPECT_TRUE(w->cmdptn[3]->isEnabled());

    w->cmdptn[3]->click();
    EXPECT_EQ(w->TxtRoute[1]->text(), "8");
    EXPECT_EQ(w->ListPath->toPlainText(), "Main St\nCross Rd\n");
    EXPECT_TRUE(logHas("Get Shortest Path in Layer two.shp"));
    EXPECT_FALSE(model::IsLayerBusy(l));

    // The same layer again keeps the points; another clears them.
    choose(w->cmbLyr, l);
    EXPECT_EQ(w->TxtX[1]->text(), "1");
    choose(w->cmbLyr, other);
    EXPECT_EQ(w->TxtX[1]->text(), "");
    EXPECT_FALSE(w->cmdptn[3]->isEnabled());
    choose(w->cmbLyr, l);

    // A busy layer refuses Run with both lines.
    model::SetLayerBusy(l, true, "Find");
    w->cmdptn_Click(3);
    EXPECT_TRUE(logHas(" *** Get Shortest Path in Layer two.shp has been canceled *** "));
    model::SetLayerBusy(l, false, "");

    closeNow(w);
    EXPECT_FALSE(terrain::NetFormOpen);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 4);
    EXPECT_EQ(cursorForm.cursor, 4);
    EXPECT_EQ(model::LayerTable[l].Net.NodeCount, 0);
    EXPECT_TRUE(model::LayerTable[l].Net.Nodes.empty());
    EXPECT_FALSE(terrain::NetToolState.InstNet);
    // The route stays in the layer after the window closed.
    EXPECT_EQ(model::LayerTable[l].Net.PieceCount, 2);
}

} // namespace
} // namespace network_test
