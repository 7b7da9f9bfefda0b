// The Build Tin window offscreen: the enabling rules, the proposed file name, the Terminate question
// and a close during a run.
#include "surface_fixture.h"

#include "model/current_dir.h"
#include "platform/scripted_dialogs.h"
#include "terrain/frmTinSurf.h"
#include "terrain/tool_window_flags.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace surface_test {
namespace {

// Swaps the platform dialogs for scripted ones, so that questions and file choices are answered
// from replies queued by the test, and points the current folder at the test's own directory.
class TinWindowTest : public SurfaceFixture {
protected:
    void SetUp() override {
        SurfaceFixture::SetUp();
        // The call returns the dialogs it replaces; they are kept for TearDown to put back.
        previous = platform::setDialogs(&dialogs);
        terrain::SurfaceFormsOpen = {};
        model::CurrentDir = dir.path().string();
    }
    void TearDown() override {
        // The hook goes first, since the tests' hooks refer to their local variables, which no
        // longer exist at this point.
        platform::setDoEventsHook({});
        platform::setDialogs(previous);
        terrain::SurfaceFormsOpen = {};
        SurfaceFixture::TearDown();
    }
    // Selects by the layer number stored with the item, not by its position, so tests don't depend
    // on the order of the list. An unknown number gives index -1, which clears the selection.
    static void choose(QComboBox* combo, long data) {
        combo->setCurrentIndex(combo->findData(static_cast<qlonglong>(data)));
    }

    // Installed by address, so it has to stay alive until TearDown restores the earlier dialogs.
    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previous = nullptr;
};

TEST_F(TinWindowTest, BuildNeedsALayerAHeightSourceAndAName) {
    const long zLayer = addPointLayer("z.shp", randomPoints(1, 12, 100, false));
    // Type 1 is a plain Point layer without Z, so its heights can come only from the text field.
    const long plain = writeLayer("plain.shp", 1, {{{0, 0, 0}}, {{10, 0, 0}}, {{0, 10, 0}}}, {"1", "2", "3"});
    auto* w = new terrain::frmTinSurf(nullptr);
    EXPECT_TRUE(terrain::SurfaceFormsOpen[0]);
    EXPECT_EQ(w->HcmbLyr->currentText(), "None");
    // "None" and the two layers added before the window was made.
    EXPECT_EQ(w->HcmbLyr->count(), 3);
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_FALSE(w->HcmdCrt->isEnabled());
    EXPECT_FALSE(w->HeightField->isEnabled());
    EXPECT_TRUE(w->SurfOption[1]->isChecked());
    EXPECT_TRUE(w->SurfOption[1]->font().bold());
    EXPECT_EQ(w->HcmdCrt->objectName(), "HcmdCrt");

    // The name is filled in first, so that the choice of layer and height source alone decides
    // whether Build is enabled in the next steps.
    w->ToShpLyr->setText(QString::fromStdString(dir.file("out")));
    choose(w->HcmbLyr, zLayer);
    // A layer with Z values offers them first, so choosing the layer already gives a height source
    // and Build is enabled at once. The plain layer below starts at "None" and needs a second
    // choice.
    EXPECT_EQ(w->HeightField->itemText(0), "Shape Z Value");
    EXPECT_EQ(w->HeightField->itemText(1), "H");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    choose(w->HcmbLyr, plain);
    EXPECT_EQ(w->HeightField->currentText(), "None");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    w->HeightField->setCurrentIndex(1); // the text field "H" is offered too
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    // A name of blanks counts as no name.
    w->ToShpLyr->setText("  ");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());

    w->SurfOption[2]->click();
    EXPECT_EQ(w->chosenMethod(), 2);
    EXPECT_TRUE(w->SurfOption[2]->font().bold());
    EXPECT_FALSE(w->SurfOption[1]->font().bold());

    // A name without extension becomes a ".shp" name when Build starts.
    w->ToShpLyr->setText(QString::fromStdString(dir.file("fromfield")));
    // The click returns only after the whole run, so the lines below see the finished state: Build
    // enabled again, Terminate disabled and the progress bar hidden.
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    EXPECT_EQ(w->ToShpLyr->text().toStdString(), dir.file("fromfield.shp"));
    // The three points (0, 0), (10, 0) and (0, 10) give no triangle under option 2. An empty
    // result is still reported as a successful build.
    EXPECT_EQ(w->txtFunc->text(), "0 Tin Surface(s) have been Built Successfully in Layer fromfield.shp");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_FALSE(w->ProgBar->isVisible());

    // The output over a loaded layer is refused.
    w->ToShpLyr->setText(QString::fromStdString(model::LayerTable[zLayer].Path));
    w->Cmd_Click(1);
    EXPECT_TRUE(logHas(" *** Build Tin Surface(s) has been canceled *** "));
    w->close();
    // Pending events are handled before the open flag is read.
    QApplication::processEvents();
    EXPECT_FALSE(terrain::SurfaceFormsOpen[0]);
}

TEST_F(TinWindowTest, BrowseProposesTheNextFreeNewTinName) {
    addPointLayer("z.shp", randomPoints(1, 5, 100, false));
    auto* w = new terrain::frmTinSurf(nullptr);
    // Cancelled: nothing changes.
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    w->Cmd_Click(0);
    EXPECT_EQ(w->ToShpLyr->text(), "");
    // Takes the first proposed name, so the second request must move on to NewTin2.shp.
    testing_support::writeFileText(dir.file("NewTin1.shp"), "x");
    dialogs.reply(platform::DialogReply::saveFile(dir.file("Chosen.txt")));
    w->Cmd_Click(0);
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls()[0].file.fileName, "NewTin1.shp");
    const platform::FileDialogRequest& r = dialogs.calls()[1].file;
    EXPECT_EQ(dialogs.calls()[1].title, "Make New Shape Layer");
    EXPECT_EQ(r.fileName, "NewTin2.shp");
    EXPECT_EQ(r.initialFolder, dir.path().string());
    EXPECT_EQ(r.filter, "Layer files (*.shp)|*.shp|All files (*.*)|*.*");
    EXPECT_TRUE(r.overwritePrompt);
    // The chosen extension is replaced, not added to: Chosen.txt becomes Chosen.shp.
    EXPECT_EQ(w->ToShpLyr->text().toStdString(), dir.file("Chosen.shp"));
    w->close();
}

TEST_F(TinWindowTest, TerminateAsksAboutTheHeightLayerAndStopsTheRun) {
    const long l = addPointLayer("hills.shp", randomPoints(6, 60, 1000, false));
    auto* w = new terrain::frmTinSurf(nullptr);
    choose(w->HcmbLyr, l);
    w->ToShpLyr->setText(QString::fromStdString(dir.file("t.shp")));
    // Queued before the run starts, because the question comes up inside the call to Cmd_Click(1)
    // further down.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    int yields = 0;
    platform::setDoEventsHook([&] {
        // Testing for equality presses Terminate once, at the third yield; with >= each later
        // yield would ask again and find no reply queued.
        if (++yields == 3) {
            EXPECT_TRUE(w->Cmd[2]->isEnabled());
            w->Cmd_Click(2);
        }
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    ASSERT_EQ(dialogs.calls().size(), 1u);
    // The question names the stage under way, here the loading of the points, while the log entry
    // below names the whole build.
    EXPECT_EQ(
        dialogs.calls()[0].text,
        "  Would you like to Terminate Loading Points Information Function in layer hills.shp ?   \r\n");
    EXPECT_EQ(dialogs.calls()[0].title, "hills.shp : Build Tin Surface(s) Message Box ");
    EXPECT_TRUE(logHas(" *** Building Tin Surface(s) in Layer hills.shp has been terminated *** "));
    EXPECT_FALSE(terrain::SurfaceState.SurfaceBusy);
    // A terminated run must also give up its hold on the height layer.
    EXPECT_FALSE(model::IsLayerBusy(l));
    // Idle again: Terminate asks nothing, and closing stops nothing.
    w->Cmd_Click(2);
    EXPECT_EQ(dialogs.calls().size(), 1u);
    // Both stop flags are cleared by hand, so that the checks after close() can tell whether
    // closing an idle window sets them again.
    terrain::SurfaceState.SurfaceStop = false;
    model::SetLayerStop(l, false);
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(terrain::SurfaceState.SurfaceStop);
    EXPECT_FALSE(model::LayerTable[l].StopRequest);
}

TEST_F(TinWindowTest, CloseDuringARunHidesAndUnloadsAfterIt) {
    const long l = addPointLayer("close.shp", randomPoints(8, 80, 1000, false));
    auto* w = new terrain::frmTinSurf(nullptr);
    // A QPointer turns null when its widget is deleted, so deletion can be tested without touching
    // a dead window.
    const QPointer<QWidget> alive(w);
    // The window has to be visible first, or the later isVisible() check would report it hidden
    // whatever close() did.
    w->show();
    choose(w->HcmbLyr, l);
    w->ToShpLyr->setText(QString::fromStdString(dir.file("c.shp")));
    int yields = 0;
    bool hidden = false;
    platform::setDoEventsHook([&] {
        if (++yields == 3) {
            // Closes from within the run's own call stack. The visibility is recorded on the spot,
            // since the check after the run could not tell when the window vanished.
            w->close();
            hidden = !w->isVisible();
        }
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(alive) << "never deleted while its run is on the stack";
    // Closing stops the run without a question; no reply has been queued for one.
    EXPECT_TRUE(logHas("has been terminated"));
    // The window's timer completes the unload once the run has returned.
    QTest::qWait(250);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(terrain::SurfaceFormsOpen[0]);
}

} // namespace
} // namespace surface_test
