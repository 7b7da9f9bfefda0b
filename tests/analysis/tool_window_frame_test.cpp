// The tool-window frame on a two-layer probe window (target combo of all layers, reference combo of
// polygons only, criteria, method, tolerance) whose engine walks 50 items under the busy mark of
// both layers, yielding after each and stopping on the target's stop request.
#include "analysis_fixture.h"

#include "analysis/tool_window_frame_qt.h"
#include "model/busy_stop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Drives a tool window through loading, enabling, running, terminating and closing, with a small
// engine in place of a real analysis. A click on the run button goes through startRun, the engine
// and finishRun, and the engine yields at each item; the tests hook that yield to press Terminate
// or close the window in mid-run. Layer busy marks and stop requests are shared model state
// through which window and engine talk. This flag is shared too: it is handed to the frame, reads
// true while the window is loaded, and outlives a single test.
bool ProbeFormOpen = false;

class ProbeWindow : public analysis::ToolWindowFrame {
public:
    ProbeWindow() : ToolWindowFrame(nullptr, ProbeFormOpen, "Probe") {
        auto* layout = new QVBoxLayout(this);
        FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
        // The list holds the shape types this combo admits. Of the fixture's layers, parcels (5)
        // and lakes (15) pass and roads (3) does not.
        tocmbLyr = makeLayerCombo("tocmbLyr", {5, 15, 25});
        layout->addWidget(FrmcmbLyr);
        layout->addWidget(tocmbLyr);
        layout->addWidget(makeCriteriaCombo());
        layout->addWidget(makeMethodCombo());
        layout->addWidget(buildToleranceGroup("Map Unites"));
        Cmd[1]->setText("Probe");
        // The casts give the braced list a single element type; without them the loop could not
        // deduce one from different widget pointers.
        for (QWidget* w : {static_cast<QWidget*>(Cmd[1]), static_cast<QWidget*>(Cmd[2]),
                           static_cast<QWidget*>(ProgBar), static_cast<QWidget*>(txtFunc)})
            layout->addWidget(w);
        connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });
        Form_Load();
    }
    void Cmd1_Click() {
        // When the start is refused, the engine and finishRun are skipped and walked and tolerance
        // keep their values, but endClick still runs.
        if (startRun(" *** Probe has been canceled *** ")) {
            tolerance = toleranceValue();
            engine();
            finishRun();
        }
        endClick();
    }
    void engine() {
        // The layer comes from the item's data, because in a filtered combo the position differs
        // from the layer number.
        const long a = itemData(FrmcmbLyr);
        const long b = itemData(tocmbLyr);
        // Both marks are tied to this scope, so they are released on the early break as well as
        // after a full walk.
        model::LayerBusyGuard busyA(a, "Probe Run");
        model::LayerBusyGuard busyB(b, "Probe Run");
        // The counter is a member so that tests can see where the walk ended: 50 after a full run,
        // or the number of the item at which it stopped.
        for (walked = 0; walked < 50; ++walked) {
            platform::DoEvents();
            // Checked straight after the yield, so a request raised during item 3 leaves walked at
            // 3. The engine looks at the target layer's request and not at the reference layer's.
            if (model::CheckLayerStop(a)) break;
        }
    }
    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* tocmbLyr = nullptr;
    // Stays at -1 until the engine is entered, which tells a refused start from a run stopped at
    // item 0.
    int walked = -1;
    double tolerance = -1;
};

template <typename T> T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(name);
    // ASSERT cannot be used in a function that returns a value, so a missing widget is reported
    // here and null is still returned.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ToolWindowFrameTest : public analysis_testing::AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        // The flag has file scope, so a value left by an earlier test has to be cleared before a
        // window is opened.
        ProbeFormOpen = false;
        roads = addBareLayer("roads.shp", 3);
        parcels = addBareLayer("parcels.shp", 5);
        lakes = addBareLayer("lakes.shp", 15);
    }
    void TearDown() override {
        // The window goes before the fixture's state does. If it has already unloaded, the
        // QPointer is null and the delete does nothing.
        delete window.data();
        AnalysisFixture::TearDown();
    }
    ProbeWindow& open() {
        // The window has no parent and this pointer alone tracks it, so a test that opens a second
        // one deletes the first beforehand.
        window = new ProbeWindow;
        window->show();
        return *window;
    }
    // The yield runs action once, at the given item of the walk.
    void atItem(int item, std::function<void()> action) {
        // Yields are counted from the moment the hook is set and the count is not reset between
        // runs, so a second run needs a new call to atItem.
        platform::setDoEventsHook([n = 0, item, action]() mutable {
            if (n++ == item) action();
        });
    }
    // Runs the event loop until the window is gone or the time is up.
    bool unloadsWithin(int ms) {
        QElapsedTimer t;
        t.start();
        while (window && t.elapsed() < ms) {
            QApplication::processEvents();
            // Outside a running event loop, processEvents leaves deleteLater requests waiting, so
            // they are sent explicitly.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return !window;
    }

    long roads = 0, parcels = 0, lakes = 0;
    QPointer<ProbeWindow> window;
};

TEST_F(ToolWindowFrameTest, FreshWindowAndTheEnablingPairs) {
    ProbeWindow& w = open();
    EXPECT_TRUE(ProbeFormOpen);
    EXPECT_EQ(w.FrmcmbLyr->currentText(), "None");
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    EXPECT_FALSE(w.Cmd[2]->isEnabled());
    EXPECT_FALSE(w.ApplyTolerance->isEnabled());
    EXPECT_FALSE(w.Tolerance->isEnabled());
    // The reference combo admits polygons only: its items are not at their layer's position.
    ASSERT_EQ(w.tocmbLyr->count(), 3);
    EXPECT_EQ(w.tocmbLyr->itemText(1), "parcels.shp");
    // With "None" at 0 and roads filtered out, lakes sits at position 2 although it was the third
    // layer added.
    EXPECT_EQ(w.tocmbLyr->itemData(2).toLongLong(), lakes);

    struct Case {
        int target, reference, criteria, method;
        bool enabled;
    };
    // Both layers must be chosen. In these rows, a criteria and method of the same non-zero
    // position disable the run, as with 1 and 1, while 2 and 1 allow it. The last row picks
    // position 2 in both combos, which is parcels in one and lakes in the other.
    const Case cases[] = {
        {1, 0, 0, 0, false}, {0, 1, 0, 0, false}, {1, 1, 0, 0, true}, {1, 1, 1, 1, false},
        {1, 1, 1, 0, true},  {1, 1, 2, 2, false}, {1, 1, 2, 1, true}, {2, 2, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << c.reference << c.criteria << c.method);
        w.FrmcmbLyr->setCurrentIndex(c.target);
        w.tocmbLyr->setCurrentIndex(c.reference);
        child<QComboBox>(w, "cmdCrt")->setCurrentIndex(c.criteria);
        child<QComboBox>(w, "cmdMtd")->setCurrentIndex(c.method);
        EXPECT_EQ(w.Cmd[1]->isEnabled(), c.enabled);
        EXPECT_EQ(w.ApplyTolerance->isEnabled(), c.enabled);
        EXPECT_EQ(w.Tolerance->isEnabled(), c.enabled);
    }
}

TEST_F(ToolWindowFrameTest, ToleranceByMapUnitCleanedAndZeroWhenUnticked) {
    // The unit is set before opening because the default text is chosen while the window loads;
    // hence the second window for unit 1.
    view::MapViewState.MapProjectionSettings.MapUnit = 0;
    EXPECT_EQ(open().Tolerance->text(), "0.0000001");
    EXPECT_EQ(window->Tolerance->selectedText(), "0.0000001");
    delete window.data();
    view::MapViewState.MapProjectionSettings.MapUnit = 1;
    ProbeWindow& w = open();
    EXPECT_EQ(w.Tolerance->text(), "0.01");

    w.Tolerance->setText("2x.5y");
    // The text is cleaned when the box loses focus. Sending the event directly avoids depending on
    // real window focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w.Tolerance, &out);
    EXPECT_EQ(w.Tolerance->text(), "2.5");

    w.FrmcmbLyr->setCurrentIndex(1);
    w.tocmbLyr->setCurrentIndex(1);
    w.Cmd[1]->click();
    EXPECT_DOUBLE_EQ(w.tolerance, 2.5);
    w.ApplyTolerance->click();
    EXPECT_FALSE(w.Tolerance->isEnabled());
    EXPECT_FALSE(w.lbl[6]->isEnabled());
    w.Cmd[1]->click();
    // The member held 2.5 from the first run, so 0 shows that the second run took place and read
    // the unticked box.
    EXPECT_EQ(w.tolerance, 0);
    // Unlocking after the run keeps the unticked box disabled.
    EXPECT_FALSE(w.Tolerance->isEnabled());
}

TEST_F(ToolWindowFrameTest, ABusyReferenceLayerRefusesTheStart) {
    ProbeWindow& w = open();
    w.FrmcmbLyr->setCurrentIndex(roads);
    w.tocmbLyr->setCurrentIndex(1);
    model::SetLayerBusy(parcels, true, "Snap");
    // An old request is planted on the target to show that a refused start does not clear it.
    model::SetLayerStop(roads, true);
    w.Cmd[1]->click();
    EXPECT_EQ(w.walked, -1);
    EXPECT_NE(
        log().find(" *** Sorry Layer parcels.shp is busy with Snap function, Please terminate it first, "
                   "or Please wait *** "),
        std::string::npos);
    EXPECT_NE(log().find(" *** Probe has been canceled *** "), std::string::npos);
    // Nothing changed: the old stop request stays, the window is not locked.
    EXPECT_TRUE(model::IsLayerStopRequested(roads));
    EXPECT_TRUE(w.FrmcmbLyr->isEnabled());
}

TEST_F(ToolWindowFrameTest, TerminateAsksOnceAndAlsoStopsTheBusyReferenceLayer) {
    ProbeWindow& w = open();
    w.FrmcmbLyr->setCurrentIndex(roads);
    w.tocmbLyr->setCurrentIndex(2); // lakes
    // Idle: nothing to ask.
    w.Cmd[2]->click();
    EXPECT_TRUE(dialogs.calls().empty());

    // The answer is queued before the run, since the question is asked from inside the engine's
    // yield.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    bool lockedDuringRun = false;
    atItem(3, [&] {
        lockedDuringRun = !w.FrmcmbLyr->isEnabled() && !w.Cmd[1]->isEnabled() && w.Cmd[2]->isEnabled();
        // Called directly from within the yield, so the request is already set when the engine
        // checks for it.
        w.Cmd2_Click();
    });
    w.Cmd[1]->click();
    EXPECT_TRUE(lockedDuringRun);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text,
              "  Would you like to Terminate Probe Run Function in layer roads.shp ?   \r\n");
    EXPECT_EQ(dialogs.calls()[0].title, "roads.shp : Probe Message Box ");
    EXPECT_EQ(w.walked, 3);
    EXPECT_TRUE(model::IsLayerStopRequested(roads));
    // The engine does not check this layer, so the request here shows that Terminate marks the
    // reference layer as well.
    EXPECT_TRUE(model::IsLayerStopRequested(lakes));
    EXPECT_FALSE(model::IsLayerBusy(roads));
    EXPECT_TRUE(w.Cmd[1]->isEnabled());
    EXPECT_FALSE(w.Cmd[2]->isEnabled());

    // A new run clears the old stop requests; answering No lets it finish.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    // The first hook has already fired, so a new one is set for this run.
    atItem(3, [&] { w.Cmd2_Click(); });
    w.Cmd[1]->click();
    EXPECT_EQ(w.walked, 50);
    EXPECT_FALSE(model::IsLayerStopRequested(roads));
}

TEST_F(ToolWindowFrameTest, CloseDuringARunHidesThenUnloadsAfterTheEngineReturns) {
    ProbeWindow& w = open();
    w.FrmcmbLyr->setCurrentIndex(roads);
    w.tocmbLyr->setCurrentIndex(1);
    bool hiddenButLoaded = false;
    atItem(5, [&] {
        w.close();
        hiddenButLoaded = window && !w.isVisible() && ProbeFormOpen && w.UnloadRequested;
        // The timer's tick during the run hides it again and keeps it.
        w.UnloadTimer_Timer();
        // Sends pending deletions while the engine is still on the stack; a window that had
        // scheduled its own deletion too early would vanish here.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        hiddenButLoaded = hiddenButLoaded && window && !w.isVisible();
    });
    w.Cmd[1]->click();
    EXPECT_TRUE(hiddenButLoaded);
    EXPECT_EQ(w.walked, 5); // the close asked the engine to stop
    EXPECT_TRUE(window);
    // The window is destroyed during this call, so w must not be used after it; the checks below
    // read other objects.
    EXPECT_TRUE(unloadsWithin(1000));
    EXPECT_FALSE(ProbeFormOpen);
    // Guards the index arithmetic below, which looks at the last two calls in order.
    ASSERT_GE(mainForm.calls.size(), 2u);
    EXPECT_EQ(mainForm.calls[mainForm.calls.size() - 2], "Show()");
    EXPECT_EQ(mainForm.calls.back(), "EditPicSetFocus()");
}

TEST_F(ToolWindowFrameTest, IdleCloseLeavesAnotherFunctionsStopAlone) {
    ProbeWindow& w = open();
    w.FrmcmbLyr->setCurrentIndex(roads);
    w.tocmbLyr->setCurrentIndex(1);
    // The busy mark belongs to another function and the probe is not running, so closing must not
    // ask that function to stop.
    model::SetLayerBusy(roads, true, "Snap");
    w.close();
    EXPECT_FALSE(model::IsLayerStopRequested(roads));
    EXPECT_FALSE(model::IsLayerStopRequested(parcels));
    // When idle, the flag drops as soon as close returns, before the event loop has destroyed the
    // window.
    EXPECT_FALSE(ProbeFormOpen);
    EXPECT_TRUE(unloadsWithin(1000));
    model::SetLayerBusy(roads, false, "");
}

} // namespace
