// The elevation tile window, offscreen: which boxes are usable at opening, for a tile and for a
// GeoTIFF, the interval feeding the row length and the clip count, Terminate and a close during a
// conversion, and a screenshot for review.
#include "dem_fixture.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"
#include "terrain/FrmHGT.h"
#include "terrain/tool_window_flags.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace terrain_test {
namespace {

// Every window here is made with new and no parent, and no test deletes one: close() is expected
// to end in its deletion, which the tests holding a QPointer check.
class DemWindowTest : public DemFixture {
protected:
    // HGTFormOpen is global, so it is reset on both sides of a test; a window left open by one
    // test must not look open to the next.
    void SetUp() override {
        DemFixture::SetUp();
        previous = platform::setDialogs(&dialogs);
        terrain::HGTFormOpen = false;
    }
    // The hook goes first, because the tests install lambdas that hold their own locals by
    // reference. The former dialogs come back before the member they replaced is destroyed with
    // the fixture.
    void TearDown() override {
        platform::setDoEventsHook({});
        platform::setDialogs(previous);
        terrain::HGTFormOpen = false;
        DemFixture::TearDown();
    }

    // The reply is queued before the click, since the click opens the file dialog and takes its
    // answer before it returns. Each use adds one entry to dialogs.calls(), which the tests count
    // on when they index it.
    void browseTo(terrain::FrmHGT* w, const std::string& path) {
        dialogs.reply(platform::DialogReply::openFiles({path}));
        QTest::mouseClick(w->Cmd[0], Qt::LeftButton);
    }
    // The geometry boxes, the check box and the clip boxes with ClpPoints, enabled or not, in order.
    std::vector<bool> enabled(terrain::FrmHGT* w) {
        // The expected vectors depend on this order: 0 to 3 are the geometry boxes, 4 is the check
        // box, 5 to 8 are the clip corners and 9 is the count. A control added here changes the
        // length of each of them.
        std::vector<bool> out;
        for (QWidget* c : std::initializer_list<QWidget*>{w->LonTxt, w->LatTxt, w->IntervalTxt, w->PointsTxt,
                                                          w->ClipChk, w->clpLonTxt[0], w->clpLatTxt[0],
                                                          w->clpLonTxt[1], w->clpLatTxt[1], w->ClpPoints})
            out.push_back(c->isEnabled());
        return out;
    }
    static std::string text(const QLineEdit* b) { return b->text().toStdString(); }

    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previous = nullptr;
};

// Ten entries, one for each control listed in enabled(); vectors of different length never compare
// equal.
const std::vector<bool> allGreyed(10, false);

TEST_F(DemWindowTest, OpensGreyedAndFillsTheBoxesOfATile) {
    auto* w = new terrain::FrmHGT(nullptr);
    // A QPointer turns null when its widget is destroyed, so the end of the test can look at the
    // window without touching freed memory.
    const QPointer<QWidget> alive(w);
    EXPECT_TRUE(terrain::HGTFormOpen);
    EXPECT_EQ(w->windowTitle(), "Convert (ASTER & SRTM) DEM to Tin Shape file");
    EXPECT_TRUE(w->Cmd[0]->isEnabled());
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_TRUE(w->HgtFile->isEnabled());
    EXPECT_EQ(enabled(w), allGreyed);
    EXPECT_EQ(w->ClpPoints->text(), "0");
    EXPECT_FALSE(w->ClipChk->isChecked());
    // A greyed box has the button face, an editable one the window background.
    EXPECT_NE(w->LonTxt->palette().color(QPalette::Base), w->HgtFile->palette().color(QPalette::Base));

    // A cancelled dialog changes nothing.
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::OpenFile));
    QTest::mouseClick(w->Cmd[0], Qt::LeftButton);
    EXPECT_EQ(w->HgtFile->text(), "");

    const std::string hgt = dir.file("N32E035.hgt");
    // resize_file needs an existing file, hence the empty write. HGT samples take two bytes, so 2
    // * 1201 * 1201 = 2884802 bytes make a square tile of 1201 samples a side.
    testing_support::writeFileText(hgt, "");
    fs::resize_file(hgt, 2ull * 1201 * 1201);
    browseTo(w, hgt);
    // The cancelled dialog was call 0 and the tile is call 1; the assertion stops the test before
    // a missing entry is indexed.
    ASSERT_EQ(dialogs.calls().size(), 2u);
    const platform::FileDialogRequest& asked = dialogs.calls()[1].file;
    EXPECT_EQ(asked.title, "Convert (ASTER & SRTM) DEM to Tin Shape file ");
    EXPECT_EQ(asked.filter, "TIFF files (*.tif)|*.tif|Hgt files (*.hgt)|*.hgt|All files (*.*)|*.*");
    EXPECT_EQ(text(w->HgtFile), hgt);
    EXPECT_EQ(model::CurrentDir, dir.path().string() + "/");
    // The name gives the south-west corner, 35 east and 32 north. The clip corners then run from
    // the north-west (35, 33) to the south-east (36, 32), so index 0 holds the larger latitude.
    EXPECT_EQ(text(w->LonTxt), "35");
    EXPECT_EQ(text(w->LatTxt), "32");
    EXPECT_EQ(text(w->PointsTxt), "1201");
    EXPECT_EQ(text(w->IntervalTxt), "3");
    EXPECT_EQ(text(w->clpLonTxt[0]), "35");
    EXPECT_EQ(text(w->clpLatTxt[0]), "33");
    EXPECT_EQ(text(w->clpLonTxt[1]), "36");
    EXPECT_EQ(text(w->clpLatTxt[1]), "32");
    // The whole tile: 1201 * 1201 = 1442401.
    EXPECT_EQ(w->ClpPoints->text(), "1442401");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    EXPECT_EQ(enabled(w),
              (std::vector<bool>{true, true, true, true, true, false, false, false, false, false}));
    w->ClipChk->click();
    EXPECT_EQ(enabled(w), std::vector<bool>(10, true));
    w->ClipChk->click();
    EXPECT_FALSE(w->clpLonTxt[0]->isEnabled());
    EXPECT_EQ(text(w->clpLonTxt[0]), "35") << "unticking keeps the values";

    // The interval sets the row length and the count; 0 changes nothing.
    w->IntervalTxt->setText("6");
    // One degree has 3600 arc seconds, so an interval of 6 gives 3600 / 6 + 1 = 601 samples in a
    // row and 601 * 601 = 361201 in the tile.
    EXPECT_EQ(text(w->PointsTxt), "601");
    EXPECT_EQ(w->ClpPoints->text(), "361201");
    w->IntervalTxt->setText("0");
    EXPECT_EQ(text(w->PointsTxt), "601");
    EXPECT_EQ(w->ClpPoints->text(), "361201");
    // Leaving a box keeps its number characters; a box that is no number leaves the count.
    w->IntervalTxt->setText("3 arc");
    // Setting the text does not move the focus, so the handler for leaving the box is called
    // directly.
    w->IntervalTxt_Validate();
    EXPECT_EQ(text(w->IntervalTxt), "3");
    EXPECT_EQ(w->ClpPoints->text(), "1442401");
    // With a corner unreadable the row length still follows the interval, but the count stays at
    // the 1442401 of interval 3.
    w->clpLatTxt[0]->setText("x");
    w->IntervalTxt->setText("6");
    EXPECT_EQ(text(w->PointsTxt), "601");
    EXPECT_EQ(w->ClpPoints->text(), "1442401");
    // Half a degree of longitude at 6 arc seconds is 300 steps, so 301 columns; the full degree of
    // latitude gives 601 rows, and 301 * 601 = 180901. The count can only follow once "3x3" has
    // been cleaned to 33.
    w->clpLonTxt[0]->setText("35.5");
    w->clpLatTxt[0]->setText("3x3");
    w->clpLatTxt_Validate(0);
    EXPECT_EQ(text(w->clpLatTxt[0]), "33");
    EXPECT_EQ(w->ClpPoints->text(), "180901");
    w->LonTxt->setText("");
    w->LonTxt_Validate();
    EXPECT_EQ(text(w->LonTxt), "0");

    // An emptied path greys everything again.
    w->HgtFile->setText(" ");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_EQ(enabled(w), allGreyed);

    w->close();
    // The event loop needs a turn before the check, as a deferred deletion is carried out there.
    QTest::qWait(20);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(terrain::HGTFormOpen);
}

TEST_F(DemWindowTest, AGeoTiffLeavesOnlyTheClipWindowEditable) {
    REQUIRE_DEM_TILES();
    const std::string tif = translate(tile("N49E006.hgt"), "N49E006.tif", "-of GTiff -co COMPRESS=NONE");
    auto* w = new terrain::FrmHGT(nullptr);
    browseTo(w, tif);
    EXPECT_EQ(text(w->LonTxt), "6");
    EXPECT_EQ(text(w->PointsTxt), "1201");
    // The geometry boxes are filled but stay greyed; only the check box, fifth in the list, can be
    // used until it is ticked.
    EXPECT_EQ(enabled(w),
              (std::vector<bool>{false, false, false, false, true, false, false, false, false, false}));
    w->ClipChk->click();
    EXPECT_EQ(enabled(w),
              (std::vector<bool>{false, false, false, false, true, true, true, true, true, true}));
    w->close();
}

TEST_F(DemWindowTest, TerminateSavesThePointsWrittenAndTellsTheirNumber) {
    REQUIRE_DEM_TILES();
    const std::string hgt = tile("N49E006.hgt");
    auto* w = new terrain::FrmHGT(nullptr);
    browseTo(w, hgt);
    // Queued ahead, because the question comes up inside the conversion, while the click on Cmd[1]
    // has not yet returned.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    int yields = 0;
    bool lockedWhileRunning = false;
    platform::setDoEventsHook([&] {
        // Testing for exactly 500 makes the hook act once; later yields pass through, so no second
        // question is asked without a scripted reply.
        if (++yields != 500) return;
        // The locked state exists only while the conversion runs, so it is recorded here and
        // checked after the click returns.
        lockedWhileRunning = !w->Cmd[0]->isEnabled() && !w->Cmd[1]->isEnabled() && w->Cmd[2]->isEnabled() &&
                             !w->HgtFile->isEnabled() && enabled(w) == allGreyed;
        QTest::mouseClick(w->Cmd[2], Qt::LeftButton);
    });
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    // The hook refers to yields and lockedWhileRunning, so it is removed before they go out of
    // scope.
    platform::setDoEventsHook({});
    EXPECT_TRUE(lockedWhileRunning);
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(
        dialogs.calls()[1].text,
        "  Would you like to Terminate Convert DEM Height to Tin Shape file Function in layer N49E006.shp "
        "?   \r\n");
    EXPECT_EQ(dialogs.calls()[1].title, "N49E006.shp : HGT Message Box ");
    // The yield that asked comes after the 500th sample; the stop is seen right after it.
    EXPECT_EQ(terrain::DemPointTotal, 500);
    EXPECT_EQ(w->txtFunc->text().toStdString(),
              "500 DEM Points have been Converted Successfully to Shape File N49E006.shp");
    // The model's notices reach the fixture's host.
    const std::string terminated =
        " *** Function Convert DEM Height to Tin Shape file in Layer N49E006.shp has been terminated *** ";
    EXPECT_NE(std::find(editHost.messages.begin(), editHost.messages.end(), terminated),
              editHost.messages.end());
    EXPECT_FALSE(w->ProgBar->isVisible());
    // Loading the shapefile back shows that the 500 points reached the disk and not just the
    // counter. It is the first layer of the test, hence index 1.
    model::AddLayerFromFile(dir.file("N49E006.shp"));
    ASSERT_EQ(model::LayerLoadResult, 0);
    EXPECT_EQ(model::LayerTable[1].Shape.FeatureCount, 500);
    // The controls are back.
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_TRUE(w->HgtFile->isEnabled());
    EXPECT_TRUE(w->LonTxt->isEnabled());
    w->close();
}

TEST_F(DemWindowTest, ClosingDuringAConversionHidesTheWindowWhichUnloadsAfter) {
    REQUIRE_DEM_TILES();
    const std::string hgt = tile("N49E006.hgt");
    auto* w = new terrain::FrmHGT(nullptr);
    const QPointer<QWidget> alive(w);
    // A widget that was never shown also reports isHidden(), so without this the check in the hook
    // would prove nothing.
    w->show();
    browseTo(w, hgt);
    int yields = 0;
    bool hiddenAtOnce = false;
    platform::setDoEventsHook([&] {
        if (++yields != 20) return;
        w->close();
        // The flag must still be set here: the window's own Cmd_Click is further up the call
        // stack, so the object has to outlive the close.
        hiddenAtOnce = w->isHidden() && terrain::HGTFormOpen;
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    EXPECT_TRUE(hiddenAtOnce);
    // The close at yield 20 stops the conversion as Terminate does, and the points written so far
    // are kept in the file.
    EXPECT_EQ(terrain::DemPointTotal, 20);
    EXPECT_TRUE(fs::exists(dir.file("N49E006.shp")));
    // The unloading follows the end of the conversion, so the event loop gets more time than after
    // a plain close.
    QTest::qWait(300);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(terrain::HGTFormOpen);
}

TEST_F(DemWindowTest, WindowScreenshot) {
    auto* w = new terrain::FrmHGT(nullptr);
    w->HgtFile->setText("/data/tiles/N32E035.hgt");
    w->show();
    QTest::qWait(50);
    // Separate names keep an X11 run and an offscreen run from overwriting each other's picture.
    const bool x11 = QGuiApplication::platformName() == "xcb";
    fs::create_directories("screenshots");
    EXPECT_TRUE(w->grab().save(x11 ? "screenshots/frm_hgt_xvfb.png" : "screenshots/frm_hgt.png"));
    w->close();
}

} // namespace
} // namespace terrain_test
