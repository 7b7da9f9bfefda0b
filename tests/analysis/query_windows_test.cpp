// The Find by Data and Nested Find by Data windows, driven offscreen through their controls (found
// by name): the frame's behaviour on a seeded 200,000-row layer with Terminate and close injected by
// timers while the engine runs, and the value lists on query.shp. Each window saves a screenshot for
// review under screenshots/.
#include "analysis_fixture.h"
#include "seeded_points.h"

#include "analysis/frmNestedQuery.h"
#include "analysis/frmQuery.h"
#include "analysis/tool_window_flags.h"
#include "model/busy_stop.h"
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
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

using analysis::frmNestedQuery;
using analysis::frmQuery;

namespace {

// The path is relative to the directory the test is run from. grab() renders the widget into an
// image itself, so it works on the offscreen platform too.
void saveScreenshot(QWidget& w, const std::string& name) {
    std::filesystem::create_directories("screenshots");
    w.grab().save(QString::fromStdString("screenshots/" + name + ".png"));
}

// Reads each top-level item through valueBytes in display order, so the padding blanks of a field
// count in every comparison. An empty list gives an empty vector, which the tests tell apart from
// a list holding the single entry "None".
std::vector<std::string> values(const QTreeWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(analysis::valueBytes(list->topLevelItem(i)));
    return out;
}

// Each window is held by a QPointer because a closed window deletes itself later through the event
// loop. The pointer then turns null on its own, which gone() waits for and TearDown relies on.
class QueryWindowsTest : public analysis_testing::AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        // The two open flags are globals and outlive a test, so they are reset here. Otherwise a
        // flag left by one test could satisfy the next test's check.
        analysis::QueryFormOpen = false;
        analysis::NestedQueryFormOpen = false;
    }
    void TearDown() override {
        // The pointer is null when the window has already deleted itself, and deleting null does
        // nothing. Windows still open go before the base fixture is torn down.
        delete query.data();
        delete nested.data();
        AnalysisFixture::TearDown();
    }
    long queryLayer() { return addFileLayer(testing_support::testDataDir() / "shp" / "query" / "query.shp"); }
    // The seeded layer big.shp of 200,000 points.
    long bigLayer() {
        // Names are drawn from name0 to name4999, so each occurs about 40 times in the 200,000
        // rows. The fixed seed gives the same rows on each run.
        const std::string base = temp.file("big");
        seeded_points::writeSeededPoints(base, 200000, 5000, 20261214);
        model::AddLayerFromFile(base + ".shp");
        EXPECT_EQ(model::LayerLoadResult, 0);
        // A new layer goes to the end of the table and layers count from 1, so the count is also
        // the new layer's index.
        return model::LayerCount;
    }
    frmQuery& openQuery() {
        query = new frmQuery;
        query->show();
        return *query;
    }
    // Pumps the event loop until the window is destroyed or ms milliseconds have passed. It
    // returns as soon as the pointer turns null, so a caller can time the real delay.
    bool gone(const QPointer<QWidget>& w, int ms) {
        QElapsedTimer t;
        t.start();
        while (w && t.elapsed() < ms) {
            QApplication::processEvents();
            // processEvents() does not deliver deferred deletions by itself, so without this call
            // a window that used deleteLater() would stay alive until the time ran out.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return !w;
    }
    bool logHas(const std::string& line) { return log().find(line) != std::string::npos; }

    QPointer<frmQuery> query;
    QPointer<frmNestedQuery> nested;
};

// The window opens on the layer selected in the layer list, its fields listed.
TEST_F(QueryWindowsTest, AWindowOpensOnTheLayerSelectedInTheLayerList) {
    const long q = queryLayer();
    // This must be set before the window opens, because the test never picks a layer in the window
    // itself.
    model::ActiveLayer = q;
    frmQuery& w = openQuery();
    // Entry 0 of the box is "None", so layer i stands at index i.
    EXPECT_EQ(w.cmbLyr->currentIndex(), static_cast<int>(q));
    ASSERT_GE(w.LstFld->count(), 1);
    EXPECT_EQ(w.LstFld->item(0)->text(), "NAME");
}

TEST_F(QueryWindowsTest, FreshWindowFieldsAndTheEnablingPairs) {
    const long q = queryLayer();
    // The image becomes layer 2, after query.shp as layer 1. That is the index chosen at the end
    // of the test.
    addBareLayer("photo.tif", 99);
    model::LayerTable[model::LayerCount].LoadState = model::LayerImageLoaded;
    model::ActiveLayer = 0; // none selected in the layer list
    frmQuery& w = openQuery();
    EXPECT_TRUE(analysis::QueryFormOpen);
    EXPECT_EQ(w.cmbLyr->currentText(), "None");
    ASSERT_EQ(w.LstFld->count(), 1);
    EXPECT_EQ(w.LstFld->item(0)->text(), "None");
    EXPECT_EQ(w.LstRel->currentItem()->text(), " Like");
    EXPECT_EQ(w.TxtVal->text(), "None");
    EXPECT_FALSE(w.Mcase->isChecked());
    EXPECT_EQ(w.ScaleText->text(), "0");
    EXPECT_FALSE(w.Cmd[0]->isEnabled());
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    EXPECT_FALSE(w.Cmd[2]->isEnabled());
    EXPECT_EQ(w.Cmd[0]->objectName(), "Cmd(0)");

    w.cmbLyr->setCurrentIndex(static_cast<int>(q));
    // With a table present the placeholder disappears and NAME is row 0. In the nested window the
    // field boxes keep an entry in front, so NAME is index 1 there.
    ASSERT_EQ(w.LstFld->count(), 4); // no "None"
    EXPECT_EQ(w.LstFld->item(0)->text(), "NAME");
    EXPECT_EQ(w.LstFld->currentRow(), 0);
    struct Case {
        int criteria, method;
        bool enabled;
    };
    // The buttons are off when criteria and method are both 1 or both 2, and on for 0 with 0 and
    // for the mixed pairs. The cases share one window, so going from 2, 2 to 1, 2 also shows that
    // the buttons come back on.
    for (const Case& c :
         {Case{0, 0, true}, Case{1, 1, false}, Case{2, 2, false}, Case{1, 2, true}, Case{2, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.criteria << c.method);
        w.cmdCrt->setCurrentIndex(c.criteria);
        w.cmdMtd->setCurrentIndex(c.method);
        EXPECT_EQ(w.Cmd[0]->isEnabled(), c.enabled);
        EXPECT_EQ(w.Cmd[1]->isEnabled(), c.enabled);
    }
    w.cmbLyr->setCurrentIndex(2); // the image layer has no table
    ASSERT_EQ(w.LstFld->count(), 1);
    EXPECT_EQ(w.LstFld->item(0)->text(), "None");
}

TEST_F(QueryWindowsTest, ABusyLayerRefusesBothButtons) {
    const long q = queryLayer();
    frmQuery& w = openQuery();
    w.cmbLyr->setCurrentIndex(static_cast<int>(q));
    // The layer is held under another function's name, and that name must appear in the refusal
    // each button logs.
    model::SetLayerBusy(q, true, "Snap");
    w.Cmd[1]->click();
    w.Cmd[0]->click();
    const std::string busy = " *** Sorry Layer query.shp is busy with Snap function, Please terminate it "
                             "first, or Please wait *** ";
    // The refusal and the cancel line are searched as one string, which proves that they follow
    // each other directly in the log.
    EXPECT_NE(log().find(busy + "\r\n >>   *** Find Values in Layer query.shp has been canceled *** "),
              std::string::npos);
    EXPECT_NE(
        log().find(busy + "\r\n >>   *** Update Unique Values in Layer query.shp has been canceled *** "),
        std::string::npos);
    EXPECT_EQ(w.LstUnq->topLevelItemCount(), 0);
    model::SetLayerBusy(q, false, "");
}

TEST_F(QueryWindowsTest, TerminateAsksOnceAndStopsTheRunWithoutItsResultLine) {
    const long big = bigLayer();
    frmQuery& w = openQuery();
    w.cmbLyr->setCurrentIndex(static_cast<int>(big));
    w.TxtVal->setText("name1");
    // click() returns only when the run is over, so the timer below can fire during the run only
    // if the engine's DoEvents calls reach the Qt event loop.
    platform::bindDoEventsToQtEventLoop();
    // The answer is queued before the run, since the question comes up inside it, when the test
    // has no control.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    bool locked = false;
    // A delay of zero means the first time events are processed, which is inside the click that
    // follows. The lambda first notes which controls are locked and then presses Terminate.
    QTimer::singleShot(0, &w, [&] {
        locked = !w.cmbLyr->isEnabled() && !w.LstUnq->isEnabled() && !w.Cmd[1]->isEnabled() &&
                 w.Cmd[2]->isEnabled();
        w.Cmd[2]->click();
    });
    w.Cmd[1]->click();
    EXPECT_TRUE(locked);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text,
              "  Would you like to Terminate Find Query Function in layer big.shp ?   \r\n");
    EXPECT_EQ(dialogs.calls()[0].title, "big.shp : Query Message Box ");
    EXPECT_TRUE(logHas(" *** Function Find Query in Layer big.shp has been terminated *** "));
    EXPECT_FALSE(logHas(">>  Find Values in Layer "));
    // Rows selected before the stop stay selected, and the message under test below must give that
    // same partial count.
    EXPECT_LT(model::CountSelectedFeatures(big), 1000); // stopped early
    EXPECT_EQ(w.txtFunc->text().toStdString(), std::to_string(model::CountSelectedFeatures(big)) +
                                                   " Features have been Selected in Layer big.shp");
    EXPECT_TRUE(w.cmbLyr->isEnabled());
    EXPECT_FALSE(w.Cmd[2]->isEnabled());
    saveScreenshot(w, "frmQuery_terminated");
}

TEST_F(QueryWindowsTest, CloseDuringARunHidesAndUnloadsShortlyAfterTheEngineReturns) {
    const long big = bigLayer();
    frmQuery& w = openQuery();
    w.cmbLyr->setCurrentIndex(static_cast<int>(big));
    platform::bindDoEventsToQtEventLoop();
    // A second watcher is needed because w is a plain reference and must not be used once the
    // window has deleted itself.
    QPointer<QWidget> window(&w);
    bool hiddenWhileRunning = false;
    QTimer::singleShot(0, &w, [&] {
        w.close();
        // While the engine is still on the call stack, close() may only hide the window. The form
        // therefore still counts as open at this point.
        hiddenWhileRunning = !w.isVisible() && w.FunctionRunning && analysis::QueryFormOpen;
    });
    w.Cmd[0]->click(); // Update Unique Values
    EXPECT_TRUE(hiddenWhileRunning);
    ASSERT_TRUE(window); // the engine has returned; the window waits for its timer
    EXPECT_TRUE(model::IsLayerStopRequested(big));
    EXPECT_FALSE(logHas(">>  Update Unique Values in Layer "));
    QElapsedTimer t;
    t.start();
    // The wait allows 2000 ms but the unload must take less than 500, so a slow unload fails
    // differently from one that never happens.
    EXPECT_TRUE(gone(window, 2000));
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_FALSE(analysis::QueryFormOpen);
    EXPECT_EQ(mainForm.calls.back(), "EditPicSetFocus()");
}

TEST_F(QueryWindowsTest, IdleCloseLeavesAnotherFunctionsStopAlone) {
    const long q = queryLayer();
    frmQuery& w = openQuery();
    w.cmbLyr->setCurrentIndex(static_cast<int>(q));
    // The window itself runs nothing here, so the stop flag of this layer belongs to the other
    // function and closing must leave it unset.
    model::SetLayerBusy(q, true, "Snap"); // started elsewhere
    QPointer<QWidget> window(&w);
    w.close();
    EXPECT_FALSE(model::IsLayerStopRequested(q));
    // Checked before any events are pumped: an idle window clears its open flag within close(),
    // unlike one that is closed during a run.
    EXPECT_FALSE(analysis::QueryFormOpen);
    EXPECT_TRUE(gone(window, 1000));
    model::SetLayerBusy(q, false, "");
}

TEST_F(QueryWindowsTest, FindAndUniqueValuesOnAField) {
    const long q = queryLayer();
    // The scale step at the end needs these settings, as the width of the new view follows from
    // the width in pixels.
    view::MapViewState.ViewRecord.PixelsWide = 800;
    view::MapViewState.ViewRecord.PixelsHigh = 600;
    view::MapViewState.MapProjectionSettings.MapUnit = 1;
    view::MapViewState.MapProjectionSettings.MeasureUnit = 1;
    frmQuery& w = openQuery();
    w.cmbLyr->setCurrentIndex(static_cast<int>(q));
    w.LstFld->setCurrentRow(1); // NUM
    w.Cmd[0]->click();
    // Sorted by key: numbers in numeric order; the first lands in the value box.
    EXPECT_EQ(values(w.LstUnq),
              (std::vector<std::string>{"    -2", "     0", "     3", "     9", "    10", "   100"}));
    EXPECT_EQ(w.TxtVal->text(), "    -2");
    EXPECT_TRUE(logHas(">>  Update Unique Values in Layer query.shp"));
    // Making an item current is enough to copy its value, blanks included, into the value box.
    w.LstUnq->setCurrentItem(w.LstUnq->topLevelItem(2));
    EXPECT_EQ(w.TxtVal->text(), "     3");

    w.LstRel->setCurrentRow(1); // "   ="
    w.ScaleText->setText("-5000");
    w.Cmd[1]->click();
    EXPECT_TRUE(model::IsFeatureSelected(q, 3));
    EXPECT_EQ(model::CountSelectedFeatures(q), 1);
    EXPECT_TRUE(logHas(">>  Find Values in Layer query.shp"));
    EXPECT_EQ(w.txtFunc->text(), "1 Features have been Selected in Layer query.shp");
    // The call is looked for anywhere in the list, as other calls to the main form may come after
    // it.
    EXPECT_NE(std::find(mainForm.calls.begin(), mainForm.calls.end(), "RefAllTableData()"),
              mainForm.calls.end());
    const view::ViewRecord& r = view::MapViewState.ViewRecord;
    // With 800 pixels the expected width is 800 * 15 / 56700 * 5000, about 1058.2 map units. The
    // minus sign typed into the scale box does not carry over to the width.
    EXPECT_NEAR(r.TargetXMax - r.TargetXMin, 800 * 15 / 56700.0 * 5000, 1e-6); // 1 : 5000
    saveScreenshot(w, "frmQuery");
}

TEST_F(QueryWindowsTest, NestedRowsNarrowEachOtherAndEnterRefreshesFromItsRow) {
    const long q = queryLayer();
    nested = new frmNestedQuery;
    frmNestedQuery& w = *nested;
    w.show();
    EXPECT_TRUE(analysis::NestedQueryFormOpen);
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    w.cmbLyr->setCurrentIndex(static_cast<int>(q));
    EXPECT_TRUE(w.Cmd[1]->isEnabled());
    // A row without a chosen field holds only the placeholder.
    for (int k = 0; k < frmNestedQuery::Rows; ++k)
        EXPECT_EQ(values(w.LstUnq[k]), std::vector<std::string>{"None"}) << k;

    w.LstFld[0]->setCurrentIndex(1); // NAME
    // " abc" shares the key of the "abc" seen first; the list is in byte order.
    EXPECT_EQ(values(w.LstUnq[0]), (std::vector<std::string>{"            ", "ABC         ", "XABY        ",
                                                             "abc         ", "xaby        "}));
    w.LstFld[1]->setCurrentIndex(2); // NUM
    w.LstFld[2]->setCurrentIndex(3); // CODE
    // Pick "abc": only the record whose NAME is exactly that text counts, not " abc" nor "ABC".
    QTreeWidgetItem* abc = w.LstUnq[0]->topLevelItem(3);
    // The item is made current and then really clicked. Item views take mouse events on their
    // viewport, and visualItemRect() gives its rectangle in those coordinates.
    w.LstUnq[0]->setCurrentItem(abc);
    QTest::mouseClick(w.LstUnq[0]->viewport(), Qt::LeftButton, {}, w.LstUnq[0]->visualItemRect(abc).center());
    EXPECT_EQ(values(w.LstUnq[1]), std::vector<std::string>{"     3"});
    EXPECT_EQ(values(w.LstUnq[2]), std::vector<std::string>{"3   "});

    // Enter in row 2's filter refreshes rows 2..4 only; row 1's own filter is not applied.
    w.TxtVal[1]->setText("zzz");
    // Neither filter matches a value. Row 1 would be emptied by "zzz" if the refresh started
    // there, so its surviving "     3" proves that it starts at row 2.
    w.TxtVal[2]->setText(" x ");
    QTest::keyClick(w.TxtVal[2], Qt::Key_Return);
    EXPECT_EQ(values(w.LstUnq[1]), std::vector<std::string>{"     3"});
    EXPECT_TRUE(values(w.LstUnq[2]).empty());
    EXPECT_EQ(values(w.LstUnq[3]), std::vector<std::string>{"None"});

    w.Cmd[1]->click(); // NAME = "abc" and NUM = 3; row 2 keeps its last value "3   "
    EXPECT_EQ(model::CountSelectedFeatures(q), 1);
    EXPECT_TRUE(model::IsFeatureSelected(q, 3));
    EXPECT_TRUE(logHas(">>  Find Values in Layer query.shp"));
    saveScreenshot(w, "frmNestedQuery");
}

} // namespace
