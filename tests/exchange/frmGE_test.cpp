// The Google Earth window against the simulated viewer: the connection state it shows, the pan
// steps, Go to, the image import with its dialog, and the help panels.
#include "earth_fixture.h"

#include "exchange/frmGE.h"
#include "exchange/tool_window_flags.h"
#include "model/path_services.h"
#include "platform/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

namespace earth_test {
namespace {

// Drives the Google Earth window through its buttons, boxes and click methods, with a simulated
// viewer as the link and scripted replies in place of real file dialogs. Each test gets a fresh
// window that starts disconnected, so most tests log in first. Results are read from four places:
// the window's own widgets, the simulated camera and its flight counter, the calls recorded by the
// main form, and the message log. The scripted dialogs are installed before the window is built
// and taken out after it is destroyed, so the window never outlives them.
class FrmGETest : public EarthFixture {
protected:
    void SetUp() override {
        EarthFixture::SetUp();
        previousDialogs = platform::setDialogs(&dialogs);
        window = std::make_unique<exchange::frmGE>(nullptr);
    }
    void TearDown() override {
        // After the closing test the pointer is already empty, and the reset does nothing.
        window.reset();
        platform::setDialogs(previousDialogs);
        EarthFixture::TearDown();
    }
    QColor stateColour() const { return window->txtFunc->palette().color(QPalette::WindowText); }

    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previousDialogs = nullptr;
    std::unique_ptr<exchange::frmGE> window;
};

TEST_F(FrmGETest, LoadShowsNotConnected) {
    EXPECT_EQ(window->windowTitle(), QString("Download from Google Earth 4.3 or later"));
    EXPECT_TRUE(exchange::GEFormOpen);
    EXPECT_EQ(exchange::GEForm, window.get());
    EXPECT_EQ(window->txtFunc->text(), QString("Google Earth is not Connected"));
    EXPECT_EQ(stateColour(), QColor(128, 0, 0));
    EXPECT_EQ(window->LoginCmd->text(), QString("Login Google"));
    for (QLineEdit* box : {window->LatTxt, window->LngTxt, window->AltTxt})
        EXPECT_EQ(box->text(), QString("0"));
    EXPECT_FALSE(window->ShiftMaps->isEnabled());
    EXPECT_EQ(window->height(), exchange::frmGE::ShortHeight);
}

TEST_F(FrmGETest, LoginShowsTheStateAndTicksTheShiftBoxFromVersionFive) {
    // The same window serves all three rounds, so each must end logged out: the button toggles,
    // and a link left open would turn the next login into a logout.
    for (long version : {4L, 5L, 6L}) {
        SCOPED_TRACE(version);
        earth.Version = version;
        QTest::mouseClick(window->LoginCmd, Qt::LeftButton);
        EXPECT_TRUE(platform::GEConnected);
        EXPECT_EQ(window->txtFunc->text(), QString("Google Earth is Connected"));
        EXPECT_EQ(stateColour(), QColor(0, 128, 0));
        EXPECT_EQ(window->LoginCmd->text(), QString("Logout Google"));
        EXPECT_EQ(window->ShiftMapChk->isChecked(), version >= 5);
        EXPECT_EQ(window->ShiftMaps->isEnabled(), version >= 5);
        QTest::mouseClick(window->LoginCmd, Qt::LeftButton);
        EXPECT_FALSE(platform::GEConnected);
        EXPECT_EQ(window->txtFunc->text(), QString("Google Earth is not Connected"));
        EXPECT_EQ(window->LoginCmd->text(), QString("Login Google"));
    }
    // The program's own stand-in: never connects.
    platform::SetGEApp(nullptr);
    window->LoginCmd_Click();
    EXPECT_EQ(window->txtFunc->text(), QString("Google Earth is not Connected"));
    EXPECT_TRUE(logHas(" *** Google Earth is not available on this system *** "));
}

TEST_F(FrmGETest, PanStepsAreSharesOfTheView) {
    window->LoginCmd_Click();
    earth.Camera = {20, 30, 111320};
    // The view's spans are taken once at the starting camera; every expected step below is a share
    // of these two numbers.
    const platform::GEViewBoundsRecord b = earth.bounds();
    const double ns = b.North - b.South, ew = b.East - b.West;
    struct Case {
        bool ticked;
        void (exchange::frmGE::*click)();
        double north, east;
    } cases[] = {
        {false, &exchange::frmGE::UpCmd_Click, 0.85, 0},
        {false, &exchange::frmGE::DownCmd_Click, -0.85, 0},
        {false, &exchange::frmGE::RightCmd_Click, 0, 0.95},
        {false, &exchange::frmGE::LeftCmd_Click, 0, -0.95},
        {true, &exchange::frmGE::UpCmd_Click, 0.7636, 0},
        {true, &exchange::frmGE::RightCmd_Click, 0, 0.85905},
        {true, &exchange::frmGE::LeftCmd_Click, 0, -0.85905},
    };
    // With the box unticked the shares are 0.85 north-south and 0.95 east-west, whatever ShiftMaps
    // holds. The ticked expectations are scaled by the typed 0.9545: 0.8 x 0.9545 = 0.7636 and 0.9
    // x 0.9545 = 0.85905.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.north) + " " + std::to_string(c.east));
        // Every click moves the camera, so it is put back first; otherwise the steps would add up
        // and the spans would belong to another view.
        earth.Camera = {20, 30, 111320};
        window->ShiftMapChk->setChecked(c.ticked);
        window->ShiftMaps->setText("0.9545");
        (window.get()->*c.click)();
        EXPECT_NEAR(earth.Camera.FocusPointLatitude - 20, c.north * ns, 1e-12);
        EXPECT_NEAR(earth.Camera.FocusPointLongitude - 30, c.east * ew, 1e-12);
    }
    // The boxes follow the camera.
    EXPECT_EQ(window->LatTxt->text().toDouble(), earth.Camera.FocusPointLatitude);

    // Not connected: the buttons do nothing.
    window->LoginCmd_Click();
    // The pans above have already raised the counter, so the check compares with its present value
    // instead of zero.
    const int flights = earth.SetCameraCalls;
    window->UpCmd_Click();
    EXPECT_EQ(earth.SetCameraCalls, flights);
}

TEST_F(FrmGETest, GotoFliesToTheTypedPointAndIgnoresZero) {
    window->LoginCmd_Click();
    window->LatTxt->setText("0");
    window->LngTxt->setText("12.5");
    window->AltTxt->setText("1000");
    window->GotoCmd_Click();
    // A latitude of 0 alone is enough to stop the flight, although longitude and altitude are
    // filled in. The count of zero also shows that logging in does not move the camera.
    EXPECT_EQ(earth.SetCameraCalls, 0);
    window->LatTxt->setText("47.25");
    window->AltTxt->setText("1000.9"); // the integer part
    window->GotoCmd_Click();
    EXPECT_EQ(earth.Camera.FocusPointLatitude, 47.25);
    EXPECT_EQ(earth.Camera.FocusPointLongitude, 12.5);
    // The range is the whole-number altitude times 3.46: 1000 x 3.46 = 3460. Had the fraction been
    // kept, 1000.9 would give about 3463.1.
    EXPECT_DOUBLE_EQ(earth.Camera.Range, 3460);
    // Refreshing goes the other way, from range to altitude: 3460 / 3.46 = 1000, which replaces
    // the typed 1000.9.
    window->RefreshCoordsCmd_Click();
    EXPECT_EQ(window->AltTxt->text(), QString("1000"));
}

TEST_F(FrmGETest, ImportRefusesWhileNotConnectedOrBusy) {
    window->SaveScreenShotCmd_Click();
    EXPECT_TRUE(logHas(" *** Google Earth is not connected , Please Login Google Earth -> Tools Menu *** "));
    window->LoginCmd_Click();
    earth.ProgressStep = 50;
    window->GotoCmd_Click(); // boxes at 0: no flight; fly by hand so the view streams again
    earth.setCamera(earth.Camera, 999.0);
    window->SaveScreenShotCmd_Click();
    EXPECT_TRUE(logHas(" *** Google Earth is busy, Please wait and try again later *** "));
    // Both refusals come before a file name is asked for, and being busy leaves the connection up,
    // unlike a cancelled dialog.
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(platform::GEConnected);
}

TEST_F(FrmGETest, ImportProposesAFreeNameAndAddsTheImageAsALayer) {
    window->LoginCmd_Click();
    // Takes the first name in the folder, so the proposal has to move on to GE_2.jpg.
    testing_support::writeFileText(dir.file("GE_1.jpg"), "taken");
    const std::string chosen = dir.file("view.jpg");
    dialogs.reply(platform::DialogReply::saveFile(chosen));
    model::CurrentDir = dir.path().string() + "/";
    window->SaveScreenShotCmd_Click();
    ASSERT_EQ(dialogs.calls().size(), 1U);
    const platform::FileDialogRequest& r = dialogs.calls()[0].file;
    EXPECT_EQ(dialogs.calls()[0].title, "Save Rectified Image");
    EXPECT_EQ(r.fileName, "GE_2.jpg");
    EXPECT_EQ(r.filter, "Images files (*.jpg)|*.jpg|All files (*.*)|*.*");
    EXPECT_EQ(r.defaultExt, "jpg");
    EXPECT_TRUE(r.overwritePrompt);
    // The layer is added under the name chosen in the dialog, not the proposed one.
    EXPECT_EQ(form.calls.back(), "AddShape(" + chosen + ",False)");
    // The jgw is the world file that places the jpg on the map; it shares the image's base name.
    EXPECT_TRUE(std::filesystem::exists(model::ChangeFileExt(chosen, "jgw")));
    EXPECT_FALSE(logHas("canceled"));
}

TEST_F(FrmGETest, CancelledImportDropsTheConnection) {
    window->LoginCmd_Click();
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    window->SaveScreenShotCmd_Click();
    EXPECT_FALSE(platform::GEConnected);
    EXPECT_EQ(window->txtFunc->text(), QString("Google Earth is not Connected"));
    EXPECT_TRUE(logHas(" *** Save Screen Shot has been canceled *** "));

    // A failure after the name was chosen only logs.
    window->LoginCmd_Click();
    // The folders nowhere/sub do not exist in the temporary directory, so the image cannot be
    // written there.
    dialogs.reply(platform::DialogReply::saveFile(dir.file("nowhere/sub/x.jpg")));
    // The cancelled attempt left the same message in the log; without clearing it the next check
    // would pass on the old text.
    view::ClearMessageLog();
    window->SaveScreenShotCmd_Click();
    EXPECT_TRUE(logHas(" *** Save Screen Shot has been canceled *** "));
    EXPECT_TRUE(platform::GEConnected);
}

TEST_F(FrmGETest, HelpPanelsShowOneAtATime) {
    // Qt reports a child as visible only when its parents are shown, so the isVisible checks need
    // the window on screen.
    window->show();
    window->cmdHelpDownloadBtn_Click();
    EXPECT_TRUE(window->DownloadFrame->isVisible());
    EXPECT_EQ(window->cmdHelpDownloadBtn->text(), QString("Hide Download Help"));
    EXPECT_EQ(window->height(), exchange::frmGE::TallHeight);
    // Pressed while the download panel is still open, to show that opening one panel closes the
    // other and resets its button text.
    window->cmdHelpSetting_Click();
    EXPECT_TRUE(window->SettingFram->isVisible());
    EXPECT_FALSE(window->DownloadFrame->isVisible());
    EXPECT_EQ(window->cmdHelpDownloadBtn->text(), QString("Show Download Help"));
    EXPECT_EQ(window->cmdHelpSetting->text(), QString("Hide Google Settings Help"));
    window->cmdHelpSetting_Click();
    EXPECT_FALSE(window->SettingFram->isVisible());
    EXPECT_EQ(window->height(), exchange::frmGE::ShortHeight);
    // "&&" in the step texts shows as one "&".
    auto* step5 = window->findChild<QLabel*>("lblHelp(5)");
    ASSERT_NE(step5, nullptr);
    EXPECT_EQ(step5->text(), QString("5 - Import Rectified Image (will capture B&W Google Earth map). "));
}

TEST_F(FrmGETest, ClosingLeavesTheLinkAsItIs) {
    window->LoginCmd_Click();
    window->show();
    // Ownership is given up before closing, since the unique_ptr would otherwise delete the window
    // a second time in TearDown.
    window.release()->close(); // the window deletes itself
    // Deferred deletion waits for an event loop, which the test does not run, so the posted delete
    // is delivered by hand before the globals are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(exchange::GEFormOpen);
    EXPECT_EQ(exchange::GEForm, nullptr);
    EXPECT_TRUE(platform::GEConnected);
    // Has no expectation of its own: it passes by returning normally while GEForm is null.
    exchange::GESyncOff(); // no window to refresh
}

} // namespace
} // namespace earth_test
