// The Find and Data Transfer by Location window driven offscreen through its controls (found by
// name): the enabling of Find and of the data-transfer box, the field list and its ticks, a run with
// a transfer, a busy layer, and Terminate and close injected by timers while the engine runs.
#include "analysis_fixture.h"
#include "seeded_points.h"

#include "analysis/frmLocation.h"
#include "analysis/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/selection_bits.h"
#include "platform/do_events_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using analysis::frmLocation;

namespace {

const std::string kFixtures = VEXIL_SOURCE_DIR "/tests/analysis/location_fixtures.py";

class LocationWindowTest : public analysis_testing::AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        analysis::LocationFormOpen = false;
    }
    void TearDown() override {
        delete window.data();
        AnalysisFixture::TearDown();
    }
    // pts.shp and zones.shp of location_fixtures.py.
    void smallLayers() {
        int exitCode = 0;
        testing_support::runCommand("/usr/bin/python3 " + kFixtures + " small " + made.path().string(),
                                    &exitCode);
        ASSERT_EQ(exitCode, 0);
        addFileLayer(made.path() / "pts.shp");
        addFileLayer(made.path() / "zones.shp");
    }
    frmLocation& open() {
        window = new frmLocation;
        window->show();
        return *window;
    }
    static std::vector<std::string> fields(const frmLocation& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.FldNames->count(); ++i)
            out.push_back(w.FldNames->item(i)->text().toStdString() +
                          (w.FldNames->item(i)->checkState() == Qt::Checked ? "*" : ""));
        return out;
    }
    static std::string caption(const char* from, const char* to) {
        return std::string(
                   "  Apply Data Transfer by Location for Checked Similar Fields Names\n  From layer :  ") +
               from + "\n  To    layer :  " + to;
    }
    bool logHas(const std::string& line) { return log().find(line) != std::string::npos; }

    testing_support::TempDir made;
    QPointer<frmLocation> window;
};

// The window opens on the layer selected in the layer list, not on "None".
TEST_F(LocationWindowTest, AWindowOpensOnTheLayerSelectedInTheLayerList) {
    smallLayers(); // 1 pts.shp, 2 zones.shp
    model::ActiveLayer = 2;
    frmLocation& w = open();
    EXPECT_EQ(w.FrmcmbLyr->currentText(), "zones.shp");
    EXPECT_EQ(w.tocmbLyr->currentText(), "None");
}

TEST_F(LocationWindowTest, FreshWindowAndTheDataTransferBox) {
    smallLayers();          // 1 pts.shp, 2 zones.shp
    model::ActiveLayer = 0; // none selected in the layer list
    frmLocation& w = open();
    EXPECT_TRUE(analysis::LocationFormOpen);
    EXPECT_EQ(w.FrmcmbLyr->currentText(), "None");
    EXPECT_EQ(w.tocmbLyr->currentText(), "None");
    EXPECT_EQ(w.cmdCrtTo->currentText(), "All Features");
    EXPECT_EQ(w.cmdRel->currentText(), "Intersect");
    ASSERT_EQ(w.cmdRel->count(), 9);
    EXPECT_EQ(w.cmdRel->itemData(8).toInt(), 9);
    // The relation's meaning shows beside its unchanged text: "Intersect" is a contact of outlines.
    EXPECT_TRUE(w.cmdRel->toolTip().contains("inside a polygon that does not touch its outline does not "
                                             "intersect it"));
    for (int k = 0; k < w.cmdRel->count(); ++k)
        EXPECT_FALSE(w.cmdRel->itemData(k, Qt::ToolTipRole).toString().isEmpty()) << k;
    w.cmdRel->setCurrentIndex(2);
    EXPECT_EQ(w.cmdRel->toolTip(), w.cmdRel->itemData(2, Qt::ToolTipRole).toString());
    w.cmdRel->setCurrentIndex(0);
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    EXPECT_FALSE(w.ApplyDataTrans->isEnabled());
    EXPECT_FALSE(w.ApplyDataTrans->isChecked());
    EXPECT_EQ(w.ApplyDataTrans->text().toStdString(), caption("None", "None"));
    EXPECT_EQ(w.lbl[6]->text(), "Map Units ( 1 Meter = almost 0.00001 Decimal Degree )");

    w.FrmcmbLyr->setCurrentIndex(1);
    EXPECT_EQ(w.ApplyDataTrans->text().toStdString(), caption("None", "pts.shp"));
    EXPECT_FALSE(w.ApplyDataTrans->isEnabled());
    w.tocmbLyr->setCurrentIndex(2);
    EXPECT_EQ(w.ApplyDataTrans->text().toStdString(), caption("zones.shp", "pts.shp"));
    EXPECT_TRUE(w.Cmd[1]->isEnabled());
    EXPECT_TRUE(w.ApplyDataTrans->isEnabled());
    EXPECT_EQ(fields(w), (std::vector<std::string>{"NAME", "VAL"}));
    EXPECT_TRUE(w.FldNames->isHidden()); // not ticked yet
    w.ApplyDataTrans->click();
    EXPECT_TRUE(w.FldNames->isVisible());
    EXPECT_TRUE(w.lbl[8]->isVisible());
    w.FldNames->item(1)->setCheckState(Qt::Checked);

    // "Not Intersect": the box is disabled with its tick, the list and the note hidden.
    w.cmdRel->setCurrentIndex(1);
    EXPECT_FALSE(w.ApplyDataTrans->isEnabled());
    EXPECT_TRUE(w.ApplyDataTrans->isChecked());
    EXPECT_TRUE(w.FldNames->isHidden());
    EXPECT_TRUE(w.lbl[7]->isHidden());
    EXPECT_TRUE(w.Cmd[1]->isEnabled());
    w.cmdRel->setCurrentIndex(6); // "Completely Contain" transfers again
    EXPECT_TRUE(w.ApplyDataTrans->isEnabled());
    EXPECT_TRUE(w.FldNames->isVisible());
    // Ticks survive criteria and method, also through a pair that cannot run.
    w.cmdCrt->setCurrentIndex(1);
    w.cmdMtd->setCurrentIndex(1); // inside the selection with add: cannot run
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    EXPECT_FALSE(w.ApplyDataTrans->isEnabled());
    EXPECT_TRUE(w.FldNames->isHidden());
    w.cmdMtd->setCurrentIndex(0);
    EXPECT_TRUE(w.FldNames->isVisible());
    EXPECT_EQ(fields(w), (std::vector<std::string>{"NAME", "VAL*"}));
    // A layer change refills the list unticked; the same layer twice lists all its fields.
    w.tocmbLyr->setCurrentIndex(1);
    EXPECT_EQ(fields(w), (std::vector<std::string>{"NAME", "VAL", "PTONLY"}));
    w.tocmbLyr->setCurrentIndex(0);
    EXPECT_EQ(w.FldNames->count(), 0);
    EXPECT_FALSE(w.ApplyDataTrans->isEnabled());
}

TEST_F(LocationWindowTest, FindTransfersTheTickedFieldsAndLogsItsLine) {
    smallLayers();
    frmLocation& w = open();
    w.FrmcmbLyr->setCurrentIndex(1);
    w.tocmbLyr->setCurrentIndex(2);
    w.cmdRel->setCurrentIndex(2); // "Completely inside"
    w.ApplyDataTrans->click();
    w.FldNames->item(0)->setCheckState(Qt::Checked); // NAME
    w.Cmd[1]->click();
    EXPECT_TRUE(logHas("Find by Location in Layer pts.shp"));
    EXPECT_EQ(mainForm.calls.back(), "RefAllTableData()");
    EXPECT_EQ(w.txtFunc->text(), "2 Features have been Selected Successfully in Layer pts.shp");
    EXPECT_TRUE(model::IsFeatureSelected(1, 3));
    model::ReadDbfRecord(1, 2);
    EXPECT_EQ(model::GetDbfFieldText(1, 1).substr(0, 4), "high");
    model::ReadDbfRecord(1, 0);
    EXPECT_EQ(model::GetDbfFieldText(1, 2), "   10"); // VAL was not ticked
    EXPECT_TRUE(w.FrmcmbLyr->isEnabled());
    EXPECT_TRUE(w.FldNames->isEnabled());
    EXPECT_FALSE(w.Cmd[2]->isEnabled());

    // A busy reference layer refuses with its notice and the window's.
    model::SetLayerBusy(2, true, "Snap");
    w.Cmd[1]->click();
    EXPECT_TRUE(logHas(" *** Sorry Layer zones.shp is busy with Snap function, Please terminate it first, or "
                       "Please wait *** \r\n >>   *** Find by Location has been canceled *** "));
    model::SetLayerBusy(2, false, "");
}

class LocationWindowRunTest : public LocationWindowTest {
protected:
    // A seeded layer of 5,000 points searched against itself: a run long enough to be interrupted.
    frmLocation& openOnSeededPoints() {
        const std::string base = temp.file("big");
        seeded_points::writeSeededPoints(base, 5000, 50, 20261214);
        model::AddLayerFromFile(base + ".shp");
        EXPECT_EQ(model::LayerLoadResult, 0);
        frmLocation& w = open();
        w.FrmcmbLyr->setCurrentIndex(1);
        w.tocmbLyr->setCurrentIndex(1);
        platform::bindDoEventsToQtEventLoop();
        return w;
    }
};

TEST_F(LocationWindowRunTest, TerminateStopsTheRunWithoutItsResultLine) {
    frmLocation& w = openOnSeededPoints();
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    bool locked = false;
    QTimer::singleShot(0, &w, [&] {
        locked = !w.FrmcmbLyr->isEnabled() && !w.cmdRel->isEnabled() && !w.FldNames->isEnabled() &&
                 w.cmdCrtTo->isEnabled() && w.Cmd[2]->isEnabled();
        w.Cmd[2]->click();
    });
    w.Cmd[1]->click();
    EXPECT_TRUE(locked);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text,
              "  Would you like to Terminate Find by Location Query Function in layer big.shp ?   \r\n");
    EXPECT_EQ(dialogs.calls()[0].title, "big.shp : Query Message Box ");
    EXPECT_TRUE(logHas(" *** Function Find by Location Query in Layer big.shp has been terminated *** "));
    EXPECT_FALSE(logHas("Find by Location in Layer "));
    EXPECT_FALSE(model::IsLayerBusy(1));
    EXPECT_TRUE(w.FrmcmbLyr->isEnabled());
    EXPECT_TRUE(w.ApplyDataTrans->isEnabled());
    EXPECT_FALSE(w.Cmd[2]->isEnabled());
    std::filesystem::create_directories("screenshots");
    w.grab().save("screenshots/frmLocation_terminated.png");
}

TEST_F(LocationWindowRunTest, CloseDuringARunHidesAndUnloadsAfterTheEngineReturns) {
    frmLocation& w = openOnSeededPoints();
    QPointer<QWidget> alive(&w);
    bool hiddenWhileRunning = false;
    QTimer::singleShot(0, &w, [&] {
        w.close();
        hiddenWhileRunning = !w.isVisible() && w.FunctionRunning && analysis::LocationFormOpen;
    });
    w.Cmd[1]->click();
    EXPECT_TRUE(hiddenWhileRunning);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(model::IsLayerStopRequested(1));
    EXPECT_FALSE(logHas("Find by Location in Layer "));
    QElapsedTimer t;
    t.start();
    while (alive && t.elapsed() < 2000) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(alive);
    EXPECT_FALSE(analysis::LocationFormOpen);
}

} // namespace
