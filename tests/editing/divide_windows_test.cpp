// The Divide PolyLines On and Divide Polygons On windows, driven offscreen through their controls:
// the layers each combo offers, the buffer's start state, a run through Divide, and Terminate
// injected during a run.
#include "editing_fixture.h"

#include "editing/divide_layer.h"
#include "editing/frmDivideGon.h"
#include "editing/frmDivideLine.h"
#include "editing/tool_window_flags.h"
#include "model/busy_stop.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"
#include "view/undo_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace editing_test {
namespace {

std::vector<std::string> itemTexts(const QComboBox* combo) {
    std::vector<std::string> out;
    for (int k = 0; k < combo->count(); ++k)
        out.push_back(combo->itemText(k).toStdString());
    return out;
}

class DivideWindowsTest : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        platform::setDialogs(&script);
        editing::DivideFormsOpen = {};
    }
    void TearDown() override {
        platform::setDoEventsHook({});
        delete lineWindow.data();
        delete gonWindow.data();
        platform::setDialogs(nullptr);
        EditingFixture::TearDown();
    }
    // One layer of each kind the combos tell apart, in this order.
    void addEveryKind() {
        addLayer(1, "points.shp");
        addLayer(3, "roads.shp");
        addLayer(5, "parcels.shp");
        addLayer(13, "roadsZ.shp");
        addLayer(25, "parcelsM.shp");
        addLayer(8, "wells.shp");
    }
    platform::ScriptedDialogs script;
    QPointer<editing::frmDivideLine> lineWindow;
    QPointer<editing::frmDivideGon> gonWindow;
};

TEST_F(DivideWindowsTest, CombosOfferTheirShapeTypes) {
    addEveryKind();
    lineWindow = new editing::frmDivideLine(nullptr);
    gonWindow = new editing::frmDivideGon(nullptr);
    EXPECT_EQ(lineWindow->windowTitle(), "Divide PolyLines On");
    EXPECT_EQ(gonWindow->windowTitle(), "Divide Polygons On");
    EXPECT_TRUE(editing::DivideFormsOpen[0] && editing::DivideFormsOpen[1]);
    using Names = std::vector<std::string>;
    EXPECT_EQ(itemTexts(lineWindow->FrmcmbLyr), (Names{"None", "roads.shp", "roadsZ.shp"}));
    EXPECT_EQ(itemTexts(lineWindow->tocmbLyr), (Names{"None", "points.shp", "roads.shp", "parcels.shp",
                                                      "roadsZ.shp", "parcelsM.shp", "wells.shp"}));
    EXPECT_EQ(itemTexts(gonWindow->FrmcmbLyr), (Names{"None", "parcels.shp", "parcelsM.shp"}));
    EXPECT_EQ(itemTexts(gonWindow->tocmbLyr),
              (Names{"None", "roads.shp", "parcels.shp", "roadsZ.shp", "parcelsM.shp"}));
    EXPECT_EQ(lineWindow->FrmcmbLyr->itemData(2).toLongLong(), 4);
    EXPECT_EQ(lineWindow->cmdRel->currentData().toInt(), 1);
    EXPECT_EQ(lineWindow->cmdRel->itemText(2), "Intersect selected Lines In Layer");

    // Divide runs only with a layer in both combos.
    EXPECT_FALSE(lineWindow->Cmd[1]->isEnabled());
    lineWindow->FrmcmbLyr->setCurrentIndex(1);
    EXPECT_FALSE(lineWindow->Cmd[1]->isEnabled());
    lineWindow->tocmbLyr->setCurrentIndex(3);
    EXPECT_TRUE(lineWindow->Cmd[1]->isEnabled());
    EXPECT_TRUE(lineWindow->Tolerance->isEnabled());
}

TEST_F(DivideWindowsTest, TheBufferStartsOffAtZeroWhateverTheMapUnit) {
    addEveryKind();
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        view::MapViewState.MapProjectionSettings.MapUnit = unit;
        delete gonWindow.data();
        gonWindow = new editing::frmDivideGon(nullptr);
        editing::frmDivideGon& w = *gonWindow;
        EXPECT_EQ(w.ApplyTolerance->text(), "Apply Buffer");
        EXPECT_FALSE(w.ApplyTolerance->isChecked());
        EXPECT_EQ(w.Tolerance->text(), "0");
        EXPECT_EQ(w.Tolerance->selectedText(), "0");
        EXPECT_FALSE(w.Tolerance->isEnabled());
        w.FrmcmbLyr->setCurrentIndex(1);
        w.tocmbLyr->setCurrentIndex(1);
        EXPECT_TRUE(w.ApplyTolerance->isEnabled());
        EXPECT_FALSE(w.Tolerance->isEnabled());
        w.ApplyTolerance->click();
        EXPECT_TRUE(w.Tolerance->isEnabled());
    }
    // The line window keeps the frame's tolerance by map unit.
    lineWindow = new editing::frmDivideLine(nullptr);
    EXPECT_EQ(lineWindow->Tolerance->text(), "0.01");
}

TEST_F(DivideWindowsTest, DivideRunsTheEngineAndTerminateStopsBothLayers) {
    // Twenty lines each crossed by the selected line of the second layer.
    const long lines = addLayer(3, "roads.shp");
    for (int k = 0; k < 20; ++k)
        addFeature(lines, {{0, double(k)}, {10, double(k)}});
    const long cuts = addLayer(3, "cuts.shp");
    model::SelectFeature(cuts, addFeature(cuts, {{5, -1}, {5, 30}}));
    view::InitZoomHistory();

    lineWindow = new editing::frmDivideLine(nullptr);
    editing::frmDivideLine& w = *lineWindow;
    w.show();
    w.FrmcmbLyr->setCurrentIndex(1);
    w.tocmbLyr->setCurrentIndex(2);
    // The first yield of the run lets the timer click Terminate, answered Yes.
    platform::setDoEventsHook([] { QApplication::processEvents(); });
    script.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    bool lockedDuringRun = false;
    QTimer::singleShot(0, &w, [&] {
        lockedDuringRun = !w.cmdRel->isEnabled() && !w.tocmbLyr->isEnabled() && w.Cmd[2]->isEnabled();
        w.Cmd[2]->click();
    });
    w.Cmd[1]->click();
    EXPECT_TRUE(lockedDuringRun);
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_EQ(script.calls()[0].title, "roads.shp : Divide Message Box ");
    EXPECT_EQ(script.calls()[0].text,
              "  Would you like to Terminate Divide Lines on Function in layer roads.shp ?   \r\n");
    EXPECT_TRUE(model::IsLayerStopRequested(lines));
    EXPECT_TRUE(model::IsLayerStopRequested(cuts));
    EXPECT_EQ(editing::DividedLineCount, 1);
    EXPECT_FALSE(model::IsLayerBusy(lines) || model::IsLayerBusy(cuts));
    // A stopped run does not redraw.
    EXPECT_EQ(view::MapViewState.ZoomHistory.ZoomCount, 0);
    EXPECT_TRUE(w.Cmd[1]->isEnabled());
    EXPECT_TRUE(w.cmdRel->isEnabled());

    // A run to its end divides the other nineteen, refreshes the tables and redraws.
    mainForm.calls.clear();
    w.Cmd[1]->click();
    EXPECT_EQ(editing::DividedLineCount, 19);
    EXPECT_EQ(model::LayerTable[lines].Shape.FeatureCount, 40);
    EXPECT_TRUE(
        w.txtFunc->text().startsWith("19 PolyLine(s) have been Divided Successfully in Layer roads.shp"));
    EXPECT_FALSE(w.ProgBar->isVisible());
    EXPECT_NE(std::find(mainForm.calls.begin(), mainForm.calls.end(), "RefAllTableData()"),
              mainForm.calls.end());
    EXPECT_GT(view::MapViewState.ZoomHistory.ZoomCount, 0);
}

// The progress bar and the two-line caption a run leaves take room kept for them from the start: the
// Divide button stays where it was and the window keeps its width. Tried in the machine's own font
// and in one much wider, so that the layout rests on no one font's metrics.
class DivideWindowsLayoutTest : public DivideWindowsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DivideWindowsLayoutTest, TheLayoutStaysPutAfterARun) {
    struct FontGuard {
        QFont saved = QApplication::font();
        ~FontGuard() { QApplication::setFont(saved); }
    } guard;
    if (GetParam()) {
        QFont wide = guard.saved;
        wide.setPointSizeF(guard.saved.pointSizeF() * 1.6);
        wide.setLetterSpacing(QFont::PercentageSpacing, 130);
        QApplication::setFont(wide);
    }
    const long lines = addLayer(3, "roads.shp");
    addFeature(lines, {{0, 0}, {10, 0}});
    const long parcels = addLayer(5, "parcels.shp");
    addFeature(parcels, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    const long cuts = addLayer(3, "cuts.shp");
    model::SelectFeature(cuts, addFeature(cuts, {{5, -5}, {5, 15}}));
    lineWindow = new editing::frmDivideLine(nullptr);
    gonWindow = new editing::frmDivideGon(nullptr);
    for (editing::DivideWindow* w : {static_cast<editing::DivideWindow*>(lineWindow.data()),
                                     static_cast<editing::DivideWindow*>(gonWindow.data())}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->show();
        QApplication::processEvents();
        w->FrmcmbLyr->setCurrentIndex(1);
        w->tocmbLyr->setCurrentIndex(3); // cuts.shp in both
        const QRect before = w->Cmd[1]->geometry();
        const int width = w->width();
        w->Cmd[1]->click();
        QApplication::processEvents();
        ASSERT_TRUE(w->txtFunc->text().contains("Re-Divide")) << w->txtFunc->text().toStdString();
        EXPECT_EQ(w->Cmd[1]->geometry(), before);
        EXPECT_EQ(w->width(), width);
    }
}

INSTANTIATE_TEST_SUITE_P(MachineAndWideFont, DivideWindowsLayoutTest, ::testing::Values(false, true));

TEST_F(DivideWindowsTest, DividePolygonsPassesTheBufferOnlyWhenTicked) {
    // Two squares, each with its own cutting line; each run selects one line.
    const long parcels = addLayer(5, "parcels.shp");
    addFeature(parcels, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    addFeature(parcels, {{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}});
    const long cuts = addLayer(3, "cuts.shp");
    addFeature(cuts, {{5, -5}, {5, 15}});
    addFeature(cuts, {{25, -5}, {25, 15}});
    gonWindow = new editing::frmDivideGon(nullptr);
    editing::frmDivideGon& w = *gonWindow;
    w.FrmcmbLyr->setCurrentIndex(1);
    w.tocmbLyr->setCurrentIndex(2); // after parcels.shp, which may cut too
    // Nearest distance of a piece's vertices to the vertical line x = c.
    auto nearest = [&](long f, double c) {
        double d = 1e300;
        for (long k = 0; k < part(parcels, f, 0).NumPoints; ++k)
            d = std::min(d, std::abs(part(parcels, f, 0).Points[static_cast<std::size_t>(k)].X - c));
        return d;
    };

    // Unticked: the text in the box is not used, both pieces keep the cut.
    w.Tolerance->setText("2");
    model::SelectFeature(cuts, 1);
    w.Cmd[1]->click();
    ASSERT_EQ(model::LayerTable[parcels].Shape.FeatureCount, 3);
    EXPECT_EQ(nearest(1, 5), 0);
    EXPECT_EQ(nearest(3, 5), 0);
    EXPECT_EQ(w.txtFunc->text(),
              "1 Polygon(s) have been Divided Successfully in Layer parcels.shp\r\n Please "
              "Re-Divide again until \"0 Polygon(s) have been Divided\"");

    // Ticked: both pieces stand 2 away from the line.
    w.ApplyTolerance->click();
    model::UnselectFeature(cuts, 1);
    model::SelectFeature(cuts, 2);
    w.Cmd[1]->click();
    ASSERT_EQ(model::LayerTable[parcels].Shape.FeatureCount, 4);
    EXPECT_NEAR(nearest(2, 25), 2, 1e-9);
    EXPECT_NEAR(nearest(4, 25), 2, 1e-9);
}

} // namespace
} // namespace editing_test
