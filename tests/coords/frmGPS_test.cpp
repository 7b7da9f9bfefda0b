// The GPS window: the enabling of its controls in each link state, connecting through it over a
// pseudo-terminal, the port list, the settings it writes, and its dialogs.
#include "gps_fixture.h"

#include "coords/frmGPS.h"
#include "model/current_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace coords_testing;

namespace {

// A valid RMC sentence (status A) for 12:35:19 on 23-03-94 at 48°07.038' N, 11°31.000' E. RMC
// carries no altitude, which is why the window is expected to show 0.00 m after it.
constexpr const char* FixA = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n";

class FrmGPSTest : public GpsFixture {
protected:
    void SetUp() override {
        GpsFixture::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs on a terminal that
        // did not open; TearDown still runs.
        ASSERT_TRUE(pty1.ok() && pty2.ok());
    }
    void TearDown() override {
        // The window goes first, while the ports and the main form it may use are still in place.
        // The QPointer is null if no window was opened or it is already destroyed, and deleting
        // null does nothing.
        delete w.data();
        GpsFixture::TearDown();
    }
    // Call it once per test: w follows the last window alone, and TearDown deletes just that one.
    coords::frmGPS& open() {
        w = new coords::frmGPS(nullptr);
        w->show();
        return *w;
    }
    QPointer<coords::frmGPS> w;
};

// Puts each row's port and state straight into the globals and calls ShowStat, so the enabling is
// tested without opening a port. AddPointMN, for instance, is on in the row that is connecting and
// recording, but off when connected without recording.
TEST_F(FrmGPSTest, ControlsFollowTheLinkState) {
    struct Case {
        const char* name;
        // Copied into ComPort and GpsLinkState. With a port chosen, states 0 and 1 both read as
        // Ready; port 0 gives "Not Connected" although its state is 1.
        int port, state;
        bool save;
        // PortScan/Portcmb, SaveToFile, WriteFiletxt group, AddPointMN, Connect, Diconnect, Coordcmb
        std::array<bool, 7> enabled;
        const char* status;
    };
    const Case cases[] = {
        {"ready, not recording",
         1,
         1,
         false,
         {true, true, false, false, true, false, true},
         "Ready to Connect to Port COM1"},
        {"ready, recording",
         1,
         0,
         true,
         {true, true, true, false, true, false, true},
         "Ready to Connect to Port COM1"},
        {"connecting, recording",
         2,
         2,
         true,
         {false, false, false, true, false, true, false},
         "Connecting to Port COM2"},
        {"connected",
         1,
         3,
         false,
         {false, false, false, false, false, true, false},
         "Connected to Port COM1"},
        {"no port", 0, 1, true, {false, false, false, false, false, false, false}, "Not Connected"},
    };
    coords::frmGPS& g = open();
    g.WriteFiletxt->setText(QString::fromStdString(temp.file("a.shp")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.SaveToFile->setChecked(c.save);
        // PortScan and Coordcmb are switched off beforehand, so finding them enabled proves that
        // ShowStat did it in this pass and that nothing was left over from the previous row.
        g.PortScan->setEnabled(false);
        g.Coordcmb->setEnabled(false);
        coords::GpsSettings.ComPort = c.port;
        view::GpsLinkState = c.state;
        g.ShowStat();
        // Same order as Case::enabled. Where controls share an entry, it is true when all of them
        // are enabled.
        const std::array<bool, 7> actual = {g.PortScan->isEnabled() && g.Portcmb->isEnabled(),
                                            g.SaveToFile->isEnabled(),
                                            g.WriteFiletxt->isEnabled() && g.BrowseWF->isEnabled() &&
                                                g.IntervalTxt->isEnabled() && g.AddPointAuto->isEnabled() &&
                                                g.IntervalUnitLbl->isEnabled(),
                                            g.AddPointMN->isEnabled(),
                                            g.Connect->isEnabled(),
                                            g.Diconnect->isEnabled(),
                                            g.Coordcmb->isEnabled() && g.Coordlbl->isEnabled()};
        EXPECT_EQ(actual, c.enabled);
        EXPECT_EQ(g.txtStat->text().toStdString(), c.status);
        EXPECT_EQ(coords::GpsSettings.GpsPortChosen, c.port != 0 ? 1 : 0);
        // The trace controls do not depend on the link: they stay enabled in all five rows, even
        // without a port.
        EXPECT_TRUE(g.TraceOnOff[1]->isEnabled() && g.ColorCMD->isEnabled() && g.GPSWidth->isEnabled());
    }
}

// Runs a whole session by clicks. A disabled button ignores a click, so the steps also depend on
// ShowStat having enabled the right buttons.
TEST_F(FrmGPSTest, ConnectAndDisconnectThroughTheWindow) {
    const long layer = addBareLayer("roads");
    (void)layer;
    coords::frmGPS& g = open();
    EXPECT_TRUE(coords::GPSFormOpen);
    // "None" and the fixture's two pseudo-terminals, which puts COM1 at index 1.
    ASSERT_EQ(g.Portcmb->count(), 3);
    EXPECT_EQ(g.Portcmb->itemText(1), "COM1");
    g.Portcmb->setCurrentIndex(1);
    // Recording has to be set up before Connect: the point file is opened on connecting, and
    // SaveToFile is disabled from then on.
    g.SaveToFile->setChecked(true);
    g.WriteFiletxt->setText(QString::fromStdString(temp.file("walk.shp")));
    QTest::mouseClick(g.Connect, Qt::LeftButton);
    // The test form just records this flag and runs no timer; the ticks come from tickUntil.
    EXPECT_TRUE(gpsForm.GPSTimerEnabled);
    EXPECT_EQ(g.txtStat->text(), "Connecting to Port COM1");
    EXPECT_TRUE(g.AddPointMN->isEnabled());
    // Enabled while Connecting, but a point needs a valid fix.
    QTest::mouseClick(g.AddPointMN, Qt::LeftButton);
    EXPECT_EQ(model::LayerTable[coords::GpsPointLayer].Shape.FeatureCount, 0);
    ASSERT_TRUE(pty1.send(FixA));
    // Gives up after 200 rounds with a 2 ms pause in each, about 0.4 s.
    ASSERT_TRUE(tickUntil([] { return view::GpsLinkState == coords::GpsConnected; }));
    EXPECT_EQ(g.txtStat->text(), "Connected to Port COM1");
    EXPECT_EQ(g.txtUTC->text(), "12:35:19 GMT");
    EXPECT_EQ(g.txtAlt->text(), "0.00 m");
    EXPECT_EQ(g.txtDate->text(), "23-03-94");
    QTest::mouseClick(g.AddPointMN, Qt::LeftButton);
    // The same click that added nothing while Connecting now adds one point, because FixA supplied
    // a valid fix.
    EXPECT_EQ(model::LayerTable[coords::GpsPointLayer].Shape.FeatureCount, 1);
    screenshot(g, "frmGPS_connected");

    QTest::mouseClick(g.Diconnect, Qt::LeftButton);
    EXPECT_FALSE(gpsForm.GPSTimerEnabled);
    EXPECT_EQ(view::GpsLinkState, coords::GpsReady);
    EXPECT_EQ(g.txtStat->text(), "Ready to Connect to Port COM1");
    // Probed again: the port just released is listed.
    EXPECT_EQ(g.Portcmb->itemText(1), "COM1");
    EXPECT_EQ(g.Portcmb->currentIndex(), 1);
    EXPECT_FALSE(coords::GpsPointLayerOpen());
}

// The link is made before any frmGPS exists, so the window has to build its display from the
// global state and not from events it has seen.
TEST_F(FrmGPSTest, OpeningWhileConnectedShowsTheLinkAndAnEmptyPortList) {
    coords::GpsSettings.WriteToFile = 1;
    coords::GpsSettings.PointFilePath = temp.file("open.shp");
    connectPort1();
    ASSERT_TRUE(pty1.send(FixA));
    // The reader follows the status only while a window is open.
    openRecordingWindow();
    ASSERT_TRUE(tickUntil([] { return view::GpsLinkState == coords::GpsConnected; }));
    coords::GPSFormOpen = false;
    coords::GPSForm = nullptr;
    coords::frmGPS& g = open();
    EXPECT_EQ(g.txtStat->text(), "Connected to Port COM1");
    // While Connected the list is left empty, without even "None"; compare the three entries in
    // the Ready state.
    EXPECT_EQ(g.Portcmb->count(), 0);
    // The casts give the list one element type; without them the different control classes could
    // not share an initializer list.
    for (QWidget* control : {static_cast<QWidget*>(g.Connect), static_cast<QWidget*>(g.SaveToFile),
                             static_cast<QWidget*>(g.WriteFiletxt), static_cast<QWidget*>(g.Coordcmb),
                             static_cast<QWidget*>(g.PortScan)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(g.Diconnect->isEnabled());
    // Enabled because the link is both Connected and recording (WriteToFile is 1).
    EXPECT_TRUE(g.AddPointMN->isEnabled());
    // Closing the window leaves the link as it is.
    g.close();
    EXPECT_FALSE(coords::GPSFormOpen);
    EXPECT_EQ(view::GpsLinkState, coords::GpsConnected);
    EXPECT_TRUE(gpsForm.GPSport.PortOpen());
}

// Choosing COM2 and then scanning a system that has just one port must drop the choice, in the
// list and in the settings alike.
TEST_F(FrmGPSTest, AChosenPortThatIsGoneLeavesNone) {
    coords::frmGPS& g = open();
    g.Portcmb->setCurrentIndex(2);
    EXPECT_EQ(coords::GpsSettings.ComPort, 2);
    platform::QtSerialPorts onlyOne({pty1.device()});
    platform::setSerialPorts(&onlyOne);
    QTest::mouseClick(g.PortScan, Qt::LeftButton);
    // The fixture's ports go back before onlyOne leaves scope, as setSerialPorts was given a
    // pointer to that local object.
    platform::setSerialPorts(ports.get());
    EXPECT_EQ(g.Portcmb->currentText(), "None");
    EXPECT_EQ(coords::GpsSettings.ComPort, 0);
    EXPECT_EQ(g.txtStat->text(), "Not Connected");
}

TEST_F(FrmGPSTest, SettingsAndDialogs) {
    coords::frmGPS& g = open();
    // The stored interval counts NMEA lines, twenty a second.
    EXPECT_EQ(g.IntervalTxt->text(), "10");
    g.IntervalTxt->setText("7.5");
    // 7.5 seconds times 20 lines a second is 150; the 10 shown at first is the default of 200
    // lines.
    EXPECT_EQ(coords::GpsSettings.Interval, "150");

    // Without layers "On" does not stay chosen.
    QTest::mouseClick(g.TraceOnOff[1], Qt::LeftButton);
    EXPECT_TRUE(g.TraceOnOff[0]->isChecked());
    EXPECT_EQ(view::GPSTraceOn, 0);
    addBareLayer("roads");
    // The same click as before now holds, since a layer exists; the chosen button is also shown in
    // bold.
    QTest::mouseClick(g.TraceOnOff[1], Qt::LeftButton);
    EXPECT_EQ(view::GPSTraceOn, 1);
    EXPECT_TRUE(g.TraceOnOff[1]->font().bold());

    g.GPSWidth->setValue(7);
    EXPECT_EQ(view::GPSTraceStyle.Width, 7);
    dialogs.reply(platform::DialogReply::color(0x00FF00));
    QTest::mouseClick(g.ColorCMD, Qt::LeftButton);
    // The second click is answered with a cancel, which must leave the colour of the first answer
    // in place.
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::Color));
    QTest::mouseClick(g.ColorCMD, Qt::LeftButton);
    EXPECT_EQ(view::GPSTraceStyle.Color, 0x00FF00);

    // The combo index is the system number itself, with "Geographic" at 0.
    g.Coordcmb->setCurrentIndex(static_cast<int>(model::WGS84System));
    EXPECT_EQ(coords::GpsSettings.DisplaySystem, model::WGS84System);
    EXPECT_EQ(g.Coordcmb->itemText(0), "Geographic");

    model::CurrentDir = temp.path().string() + "/";
    // BrowseWF is enabled only with a port chosen and SaveToFile checked; otherwise the clicks
    // below would open no dialog and the replies would stay unused.
    g.Portcmb->setCurrentIndex(1);
    g.SaveToFile->setChecked(true);
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    QTest::mouseClick(g.BrowseWF, Qt::LeftButton);
    EXPECT_NE(log().find(" *** Write GPS to NewGPSpoint1.shp has been canceled *** "), std::string::npos)
        << log();
    // The answer has no extension; the setting must end up with .shp added.
    dialogs.reply(platform::DialogReply::saveFile(temp.file("trip")));
    QTest::mouseClick(g.BrowseWF, Qt::LeftButton);
    EXPECT_EQ(coords::GpsSettings.PointFilePath, temp.file("trip.shp"));
    EXPECT_EQ(dialogs.calls().back().file.title, "Make New GPS Point Shape File");
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

} // namespace
