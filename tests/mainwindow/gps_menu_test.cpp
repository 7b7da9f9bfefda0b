// Tools > GPS Settings on the main window: the one GPS window made at start-up, shown from the menu
// and from layer toolbar button 18; the GPS timer driving the link over a pseudo-terminal with the
// marker on the sample map; and the point file saved when the main window closes while connected.
#include "main_window_fixture.h"

#include "../support/pseudo_terminal.h"
#include "coords/frmGPS.h"
#include "coords/gps_link.h"
#include "coords/gps_recorder.h"
#include "coords/nmea_reader.h"
#include "coords/tool_window_flags.h"
#include "platform/controls/picture_box.h"
#include "platform/serial_port_qt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace mainwindow_testing;

namespace {

constexpr const char* Munich = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n";

class GpsMenuTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(pty.ok());
        previousPorts = platform::setSerialPorts(&ports);
    }
    void TearDown() override {
        if (form) coords::GPSDisconnect();
        MainWindowFixture::TearDown();
        platform::setSerialPorts(previousPorts);
        coords::GPSFormOpen = false;
        coords::InitGPSDefaults();
    }
    // The GPS window from the Tools menu.
    coords::frmGPS& showGpsWindow() {
        emit form->mnuTools->aboutToShow();
        form->menuItem("mnuGPSSettings")->trigger();
        auto* g = qobject_cast<coords::frmGPS*>(form->ToolWindowInstances["frmGPS"].data());
        EXPECT_NE(g, nullptr);
        return *g;
    }
    // Connects the window to COM1 and ticks the main window's timer until the fix has come.
    void connectWithFix(coords::frmGPS& g) {
        g.Portcmb->setCurrentIndex(g.Portcmb->findText("COM1"));
        QTest::mouseClick(g.Connect, Qt::LeftButton);
        ASSERT_TRUE(form->GPSTimer->isActive());
        ASSERT_TRUE(pty.send(Munich));
        for (int i = 0; i < 200 && view::GpsLinkState != coords::GpsConnected; ++i) {
            form->GPSTimer_Timer();
            usleep(2000);
        }
        ASSERT_EQ(view::GpsLinkState, coords::GpsConnected);
    }

    testing_support::PseudoTerminal pty;
    platform::QtSerialPorts ports{{pty.device()}};
    platform::SerialPorts* previousPorts = nullptr;
};

TEST_F(GpsMenuTest, TheWindowMadeAtStartUpOpensFromTheMenuAndTheToolbar) {
    mainwindow::frmMap& f = start();
    QPointer<QWidget> made = f.ToolWindowInstances["frmGPS"];
    ASSERT_NE(made, nullptr);
    // Made, not loaded: no port is probed before the user asks.
    EXPECT_FALSE(made->isVisible());
    EXPECT_FALSE(coords::GPSFormOpen);
    coords::frmGPS& g = showGpsWindow();
    EXPECT_EQ(&g, made.data());
    EXPECT_TRUE(coords::GPSFormOpen);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.Portcmb->count(), 2);
    g.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(coords::GPSFormOpen);
    f.SetLayerToolbarEmpty();
    ASSERT_TRUE(f.LayerToolbarButtons[18]->isEnabled());
    f.LayerToolbarButtons[18]->trigger();
    EXPECT_TRUE(coords::GPSFormOpen);
}

// The marker on the sample map beside the GPS window, Connected. On an X server (the Xvfb run of
// this test) under its own name.
TEST_F(GpsMenuTest, MarkerOnTheSampleCanvasScreenshot) {
    start({std::string(VEXIL_SOURCE_DIR) + "/examples/sample.qvx"});
    ASSERT_EQ(model::LayerCount, 2);
    form->show();
    QApplication::processEvents();
    coords::frmGPS& g = showGpsWindow();
    QTest::mouseClick(g.TraceOnOff[1], Qt::LeftButton);
    EXPECT_EQ(view::GPSTraceOn, 1);
    g.GPSWidth->setValue(6);
    // Blue, so the marker stands apart from the red capitals around Munich.
    view::GPSTraceStyle.Color = 255L * 65536;
    connectWithFix(g);
    EXPECT_EQ(g.txtStat->text(), "Connected to Port COM1");
    QApplication::processEvents();
    // The marker sits on the canvas overlay at the fix (11.516667 E, 48.1173 N).
    const view::MapViewStateRecord& s = view::MapViewState;
    const QPoint at(static_cast<int>((view::GPSPosition.X - s.MapWindowExtent.Left) / s.UnitsPerPixel),
                    static_cast<int>((s.MapWindowExtent.Top - view::GPSPosition.Y) / s.UnitsPerPixel));
    EXPECT_NEAR(view::GPSPosition.X, 11.516667, 1e-6);
    EXPECT_EQ(form->EditPic->grab().toImage().pixelColor(at), QColor(0, 0, 255));

    const QPixmap map = form->grab(), window = g.grab();
    QImage shot(map.width() + window.width(), std::max(map.height(), window.height()), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawPixmap(0, 0, map);
    p.drawPixmap(map.width(), 0, window);
    p.end();
    QDir().mkpath("screenshots");
    const bool x11 = QGuiApplication::platformName() == "xcb";
    EXPECT_TRUE(shot.save(x11 ? "screenshots/gps_marker_xvfb.png" : "screenshots/gps_marker.png"));
    QTest::mouseClick(g.Diconnect, Qt::LeftButton);
    EXPECT_FALSE(form->GPSTimer->isActive());
}

TEST_F(GpsMenuTest, ClosingTheMainWindowWhileRecordingSavesThePointFile) {
    start();
    coords::frmGPS& g = showGpsWindow();
    const std::string path = temp.file("closing.shp");
    g.Portcmb->setCurrentIndex(g.Portcmb->findText("COM1"));
    g.SaveToFile->setChecked(true);
    g.WriteFiletxt->setText(QString::fromStdString(path));
    connectWithFix(g);
    QTest::mouseClick(g.AddPointMN, Qt::LeftButton);
    // A tick that comes while the last one still runs does nothing.
    ASSERT_TRUE(pty.send("$GPRMC,123600,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n"));
    usleep(20000);
    coords::GpsSettings.GPSTimerBusy = 1;
    form->GPSTimer_Timer();
    EXPECT_EQ(coords::GpsFix.TimeText, "12:35:19 GMT");
    coords::GpsSettings.GPSTimerBusy = 0;
    form->GPSTimer_Timer();
    EXPECT_EQ(coords::GpsFix.TimeText, "12:36:00 GMT");

    form->close();
    EXPECT_TRUE(form->Unloaded());
    EXPECT_EQ(view::GpsLinkState, coords::GpsReady);
    EXPECT_FALSE(form->GPSport.PortOpen());
    int rc = -1;
    const std::string info = testing_support::runCommand("ogrinfo -ro -so -al '" + path + "' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << info;
    EXPECT_NE(info.find("Feature Count: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Geometry: 3D Measured Point"), std::string::npos) << info;
}

} // namespace

namespace {

// Closing the project empties the temporary slots; the recording goes on in the same file.
TEST_F(GpsMenuTest, ClosingTheProjectKeepsRecording) {
    start();
    addShapeLayer("pyshp_point.shp");
    coords::frmGPS& g = showGpsWindow();
    const std::string path = temp.file("kept.shp");
    g.Portcmb->setCurrentIndex(g.Portcmb->findText("COM1"));
    g.SaveToFile->setChecked(true);
    g.WriteFiletxt->setText(QString::fromStdString(path));
    connectWithFix(g);
    QTest::mouseClick(g.AddPointMN, Qt::LeftButton);
    form->clearProj();
    EXPECT_EQ(model::LayerCount, 0);
    ASSERT_TRUE(coords::GpsPointLayerOpen());
    coords::AddGPSPoint();
    coords::GPSDisconnect();
    int rc = -1;
    const std::string info = testing_support::runCommand("ogrinfo -ro -so -al '" + path + "' 2>&1", &rc);
    EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
}

} // namespace
