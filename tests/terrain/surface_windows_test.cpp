// The contour, 2D-to-3D and area-and-volume windows offscreen: their enabling rules, the proposed
// file names, the Terminate question with its title and the stop notice, a close during a run, and
// screenshots for review.
#include "surface_fixture.h"

#include "model/current_dir.h"
#include "platform/scripted_dialogs.h"
#include "terrain/frm2Dto3D.h"
#include "terrain/frmAreaVol.h"
#include "terrain/frmContour.h"
#include "terrain/tool_window_flags.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <functional>

namespace surface_test {
namespace {

// Each test opens its windows with no parent and drives their widgets directly. Dialogs are
// answered from a scripted queue, so a reply has to be queued before the click that leads to its
// question. Runs are synchronous, so a test that must act during one does so from the yield hook.
class SurfaceWindowsTest : public SurfaceFixture {
protected:
    void SetUp() override {
        SurfaceFixture::SetUp();
        previous = platform::setDialogs(&dialogs);
        // The open-window flags are global and outlive a test, so they are reset before and after
        // each one; a flag left set would make the checks on indexes 1 to 3 meaningless.
        terrain::SurfaceFormsOpen = {};
        model::CurrentDir = dir.path().string();
    }
    void TearDown() override {
        // The hooks in these tests capture locals by reference, so none may stay installed once
        // the test body has returned. The base TearDown then puts back the hook that was there
        // before the suite.
        platform::setDoEventsHook({});
        // This has to happen while the scripted object still exists, because it is a member of the
        // fixture and is destroyed with it.
        platform::setDialogs(previous);
        terrain::SurfaceFormsOpen = {};
        SurfaceFixture::TearDown();
    }
    // Selects by the layer number stored as item data, not by position. The number 0 picks the
    // "None" entry; a number that is not in the list gives index -1, which leaves the combo
    // without a selection.
    static void choose(QComboBox* combo, long data) {
        combo->setCurrentIndex(combo->findData(static_cast<qlonglong>(data)));
    }

    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previous = nullptr;
};

TEST_F(SurfaceWindowsTest, ContourBuildNeedsANonZeroInterval) {
    // The helper's default type 11 carries Z values, while the second layer is type 1 and has its
    // heights only as texts in a field. The two lead to different enabling rules below.
    const long zLayer = addPointLayer("z.shp", randomPoints(1, 12, 100, false));
    const long plain = writeLayer("plain.shp", 1, {{{0, 0, 0}}, {{10, 0, 0}}, {{0, 10, 0}}}, {"1", "2", "3"});
    auto* w = new terrain::frmContour(nullptr);
    EXPECT_TRUE(terrain::SurfaceFormsOpen[1]);
    EXPECT_EQ(w->ContInterval->text(), "1");
    EXPECT_EQ(w->BaseContour->text(), "0");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->ContInterval->isEnabled());
    EXPECT_FALSE(w->cmdCrt->isEnabled());
    EXPECT_EQ(w->SurfOption[3]->text(), "Do not Build Surface, and Use Height Layer as Surface");
    EXPECT_TRUE(w->SurfOption[1]->font().bold());

    w->ToShpLyr->setText(QString::fromStdString(dir.file("c")));
    choose(w->FrmcmbLyr, zLayer);
    EXPECT_EQ(w->HeightField->itemText(0), "Shape Z Value");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    EXPECT_TRUE(w->BaseContour->isEnabled());
    // Only zero blocks the build: the interval goes 0, then -5, and the button goes off, then on
    // again. Text that is no number in the base contour box does not block it either.
    w->ContInterval->setText("0");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    w->ContInterval->setText("-5");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    w->BaseContour->setText("x");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    // This layer has no Z to fall back on, so the button stays off until an entry further down the
    // height list is picked.
    choose(w->FrmcmbLyr, plain);
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    w->HeightField->setCurrentIndex(1);
    EXPECT_TRUE(w->Cmd[1]->isEnabled());

    // The scripted answer has no extension, yet the box must end up with "Chosen.shp": the window
    // adds the extension itself.
    dialogs.reply(platform::DialogReply::saveFile(dir.file("Chosen")));
    w->Cmd_Click(0);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].file.fileName, "NewContour1.shp");
    EXPECT_EQ(w->ToShpLyr->text().toStdString(), dir.file("Chosen.shp"));

    // The output over the height layer's own files is refused.
    w->ToShpLyr->setText(QString::fromStdString(model::LayerTable[plain].Path));
    w->Cmd_Click(1);
    EXPECT_TRUE(logHas(" *** Contour Surface(s) Analysis has been canceled *** "));
    w->close();
    // Pending events are handled before the flag is read, so that work the close leaves to the
    // event queue can finish.
    QApplication::processEvents();
    EXPECT_FALSE(terrain::SurfaceFormsOpen[1]);
}

TEST_F(SurfaceWindowsTest, ConvertNeedsBothLayersInAnyOrder) {
    const long zLayer = addPointLayer("z.shp", randomPoints(1, 12, 100, false));
    const long flat = addPointLayer("flat.shp", randomPoints(2, 5, 100, false), 1);
    auto* w = new terrain::frm2Dto3D(nullptr);
    EXPECT_TRUE(terrain::SurfaceFormsOpen[2]);
    EXPECT_EQ(w->HcmbLyr->currentText(), "None");
    EXPECT_EQ(w->F2DcmbLyr->currentText(), "None");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->f2DcmdCrt->isEnabled());
    EXPECT_EQ(w->SurfOption[3]->text(), "Do not Build Surface, and Use Height Layer as Surface ");

    struct Step {
        std::function<void()> act;
        bool convert;
    };
    const std::string out = dir.file("out.shp");
    // 2D layer, name, then height layer; and the other way round.
    for (const bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst);
        // Both combos go back to "None" and the name is emptied, so the second round starts from
        // the same disabled state as the first.
        choose(w->HcmbLyr, 0);
        choose(w->F2DcmbLyr, 0);
        w->ToShpLyr->clear();
        std::vector<Step> steps = {{[&] { choose(w->F2DcmbLyr, flat); }, false},
                                   {[&] { w->ToShpLyr->setText(QString::fromStdString(out)); }, false},
                                   {[&] { choose(w->HcmbLyr, zLayer); }, true}};
        // Exchanging the first and last steps puts the height layer first and the 2D layer last;
        // the name stays in the middle.
        if (!sourceFirst) std::swap(steps[0], steps[2]);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            steps[k].act();
            // The button may come on only after the third step (k is 2), whichever layer was
            // chosen first.
            EXPECT_EQ(w->Cmd[1]->isEnabled(), k == 2) << k;
        }
    }
    EXPECT_TRUE(w->f2DcmdCrt->isEnabled());
    // The height layer is still chosen from the last round, so dropping the 2D layer turns off
    // both buttons but leaves the height field list usable.
    choose(w->F2DcmbLyr, 0);
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->f2DcmdCrt->isEnabled());
    EXPECT_TRUE(w->HeightField->isEnabled());

    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    w->Cmd_Click(0);
    EXPECT_EQ(dialogs.calls()[0].file.fileName, "New2Dto3D1.shp");

    // The output over the 2D layer's own files is refused and leaves them as they were.
    choose(w->F2DcmbLyr, flat);
    const std::string own = model::LayerTable[flat].Path;
    // The bytes are read before the click because a log message alone would not show that the
    // source file was left untouched.
    const std::vector<std::uint8_t> before = testing_support::readFileBytes(own);
    w->ToShpLyr->setText(QString::fromStdString(own));
    w->Cmd_Click(1);
    EXPECT_TRUE(logHas(" *** Convert 2D to 3D Surface(s) Analysis has been canceled *** "));
    EXPECT_EQ(testing_support::readFileBytes(own), before);
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    w->close();
}

TEST_F(SurfaceWindowsTest, AreaVolumeCalculatesIntoTheReportBox) {
    const long zLayer = addPointLayer("z.shp", {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}});
    const long plain = writeLayer("plain.shp", 1, {{{0, 0, 0}}, {{10, 0, 0}}, {{0, 10, 0}}}, {"1", "2", "3"});
    auto* w = new terrain::frmAreaVol(nullptr);
    EXPECT_TRUE(terrain::SurfaceFormsOpen[3]);
    EXPECT_EQ(w->HghtPlan->text(), "0");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    // This window has no button at index 0, so code that walks the button array must allow for a
    // null entry.
    EXPECT_EQ(w->Cmd[0], nullptr);
    choose(w->HcmbLyr, plain);
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    choose(w->HcmbLyr, zLayer);
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    // The plane at 10 lies above all four corner heights (1 to 4), so the whole surface is on one
    // side of it.
    w->HghtPlan->setText("10");
    w->UpDwn[1]->click();
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    const QString report = w->ToOutTxt->toPlainText();
    EXPECT_TRUE(report.startsWith("Min Height   \t=\t1.000")) << report.toStdString();
    EXPECT_TRUE(report.contains("2D Area    \t=\t100.000")) << report.toStdString();
    // The match stops at the first digit because the square can be split along either diagonal.
    // With depths 9, 8, 7 and 6 below the plane and two triangles of area 50, the volume is about
    // 766.67 one way and 733.33 the other.
    EXPECT_TRUE(report.contains("Volume     \t=\t7")) << report.toStdString();
    EXPECT_EQ(w->txtFunc->text(),
              "2 Area and Volume Surface(s) have been Calculated Successfully in Layer z.shp");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    EXPECT_TRUE(w->ToOutTxt->isEnabled());
    w->close();
}

// Each window's Terminate during a run: the question and its title, and the stop notice naming the
// layer the engine names; what was made before the stop is kept.
TEST_F(SurfaceWindowsTest, TerminateAsksAndStopsTheRun) {
    const long height = addPointLayer("hills.shp", randomPoints(6, 60, 1000, false));
    const long source = addPointLayer("wells.shp", randomPoints(7, 40, 1000, false), 1);
    struct Case {
        const char* name;
        std::function<terrain::SurfaceToolWindow*()> open;
        std::string question, title, notice;
    };
    const Case cases[] = {
        {"contour",
         [&] {
             auto* w = new terrain::frmContour(nullptr);
             choose(w->FrmcmbLyr, height);
             // Heights are drawn from 0 up to 1000, so this interval gives around ten contour
             // levels.
             w->ContInterval->setText("100");
             w->ToShpLyr->setText(QString::fromStdString(dir.file("c.shp")));
             return w;
         },
         "  Would you like to Terminate Loading Points Information Function in layer hills.shp ?   \r\n",
         "hills.shp : Contour Surface(s) Analysis Message Box ",
         " *** Contour Surface(s) Analysis in Layer hills.shp has been terminated *** "},
        {"2D to 3D",
         [&] {
             // In this case the expected texts name the 2D layer, not the height layer, and the
             // question has two spaces where the other windows give a function name.
             auto* w = new terrain::frm2Dto3D(nullptr);
             choose(w->HcmbLyr, height);
             choose(w->F2DcmbLyr, source);
             w->ToShpLyr->setText(QString::fromStdString(dir.file("d.shp")));
             return w;
         },
         "  Would you like to Terminate  Function in layer wells.shp ?   \r\n",
         "wells.shp : Convert 2D to 3D Surface Analysis Message Box ",
         " *** Converting 2D to 3D Height Surface(s) Analysis in Layer wells.shp has been terminated *** "},
        {"area and volume",
         [&] {
             auto* w = new terrain::frmAreaVol(nullptr);
             choose(w->HcmbLyr, height);
             return w;
         },
         "  Would you like to Terminate Loading Points Information Function in layer hills.shp ?   \r\n",
         "hills.shp : Calculate Area and Volume of Surface(s) Message Box ",
         " *** Calculating Area and Volume Surface(s) in Layer hills.shp has been terminated *** "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view::ClearMessageLog();
        // Recorded calls pile up over the cases, so this count is the index of the question the
        // coming run will ask.
        const std::size_t asked = dialogs.calls().size();
        terrain::SurfaceFormsOpen = {};
        terrain::SurfaceToolWindow* w = c.open();
        ASSERT_TRUE(w->Cmd[1]->isEnabled());
        dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
        int yields = 0;
        platform::setDoEventsHook([&] {
            // Clicking the build button does not return until the run ends, so the hook is where
            // the test can play the user. The test for exactly 3 fires once, although yields may
            // go on while the question is being answered, and the run must yield at least three
            // times for the click to happen.
            if (++yields == 3) {
                EXPECT_TRUE(w->Cmd[2]->isEnabled());
                EXPECT_FALSE(w->Cmd[1]->isEnabled());
                w->Cmd[2]->click();
            }
        });
        w->Cmd[1]->click();
        platform::setDoEventsHook({});
        // One question and no more; the assertion also guards the indexing on the next lines.
        ASSERT_EQ(dialogs.calls().size(), asked + 1);
        EXPECT_EQ(dialogs.calls()[asked].text, c.question);
        EXPECT_EQ(dialogs.calls()[asked].title, c.title);
        EXPECT_TRUE(logHas(c.notice)) << view::MessageLogText();
        // A stop must release the surface engine and both layers, or the next case could not start
        // its run.
        EXPECT_FALSE(terrain::SurfaceState.SurfaceBusy);
        EXPECT_FALSE(model::IsLayerBusy(height));
        EXPECT_FALSE(model::IsLayerBusy(source));
        EXPECT_FALSE(w->Cmd[2]->isEnabled());
        EXPECT_TRUE(w->Cmd[1]->isEnabled());
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(SurfaceWindowsTest, CloseDuringARunHidesAndUnloadsAfterIt) {
    const long l = addPointLayer("close.shp", randomPoints(8, 80, 1000, false));
    auto* w = new terrain::frmContour(nullptr);
    // Becomes null when the widget is destroyed, so the test can ask whether the window still
    // exists without touching freed memory.
    const QPointer<QWidget> alive(w);
    w->show();
    choose(w->FrmcmbLyr, l);
    w->ToShpLyr->setText(QString::fromStdString(dir.file("c.shp")));
    int yields = 0;
    bool hidden = false;
    platform::setDoEventsHook([&] {
        if (++yields == 3) {
            // The run is still on the call stack inside this window, so the close may hide it at
            // once but must not destroy it yet.
            w->close();
            hidden = !w->isVisible();
        }
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    EXPECT_TRUE(hidden);
    // Even after the run has returned the object is still there; it goes only once the event loop
    // runs, which the wait below allows for.
    EXPECT_TRUE(alive);
    EXPECT_TRUE(logHas(" *** Contour Surface(s) Analysis in Layer close.shp has been terminated *** "));
    QTest::qWait(250);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(terrain::SurfaceFormsOpen[1]);
}

TEST_F(SurfaceWindowsTest, WindowsScreenshot) {
    addPointLayer("hills.shp", randomPoints(6, 20, 1000, false));
    // The platform goes into the file name, so pictures taken under X11 and under another Qt
    // platform do not overwrite each other.
    const bool x11 = QGuiApplication::platformName() == "xcb";
    std::filesystem::create_directories("screenshots");
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {{"frm_contour", [] { return new terrain::frmContour(nullptr); }},
                   {"frm_2d_to_3d", [] { return new terrain::frm2Dto3D(nullptr); }},
                   {"frm_area_vol", [] { return new terrain::frmAreaVol(nullptr); }}};
    for (const auto& entry : windows) {
        SCOPED_TRACE(entry.name);
        QWidget* w = entry.open();
        w->show();
        // Gives the event loop time to lay out and paint the window before it is captured.
        QTest::qWait(50);
        const std::string file = std::string("screenshots/") + entry.name + (x11 ? "_xvfb.png" : ".png");
        EXPECT_TRUE(w->grab().save(QString::fromStdString(file)));
        w->close();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace surface_test
