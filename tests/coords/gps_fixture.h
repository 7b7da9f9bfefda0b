#pragma once
// A fixture for the GPS suites: the coordinate fixture with the GPS module at its start-up defaults,
// a recording GPS window, and serial ports that are pseudo-terminals: port 1 is the first of the
// fixture's pairs, port 2 the second. The main form hands out two serial controls as GPSport and
// ComPort and records the GPS timer.
#include "../support/pseudo_terminal.h"
#include "coords_fixture.h"

#include "coords/gps_link.h"
#include "coords/gps_recorder.h"
#include "coords/gps_settings.h"
#include "coords/nmea_reader.h"
#include "coords/tool_window_flags.h"
#include "platform/serial_port.h"
#include "platform/serial_port_qt.h"
#include "view/gps_state.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coords_testing {

class GpsMainForm : public CoordsMainForm {
public:
    platform::SerialPort* GPSportControl() override { return &GPSport; }
    platform::SerialPort* ComPortControl() override { return &ComPort; }
    void SetGPSTimerEnabled(bool enabled) override { GPSTimerEnabled = enabled; }
    platform::SerialPort GPSport, ComPort;
    bool GPSTimerEnabled = false;
};

class RecordingGpsWindow : public coords::GpsWindowLink {
public:
    void ShowStat() override { ++statCalls; }
    // As the window's boxes: a GGA leaves the speed and the date shown.
    void ShowFix(const coords::GpsFixTexts& texts) override {
        const coords::GpsFixTexts before = fix;
        fix = texts;
        if (!texts.hasSpeedAndDate) fix.txtSpeed = before.txtSpeed, fix.txtDate = before.txtDate;
    }
    int statCalls = 0;
    coords::GpsFixTexts fix;
};

class GpsFixture : public CoordsFixture {
protected:
    void SetUp() override {
        CoordsFixture::SetUp();
        view::MapViewState.MainForm = &gpsForm;
        coords::InitGPSDefaults();
        coords::ClearGpsRecorder();
        coords::GPSFormOpen = false;
        coords::GPSForm = nullptr;
        ports =
            std::make_unique<platform::QtSerialPorts>(std::vector<std::string>{pty1.device(), pty2.device()});
        previousPorts = platform::setSerialPorts(ports.get());
    }
    void TearDown() override {
        coords::GPSDisconnect();
        gpsForm.GPSport.Close();
        gpsForm.ComPort.Close();
        platform::setSerialPorts(previousPorts);
        coords::GPSFormOpen = false;
        coords::GPSForm = nullptr;
        coords::InitGPSDefaults();
        view::MapViewState.MainForm = &coordsForm;
        CoordsFixture::TearDown();
    }

    // The recording window stands for the open GPS window.
    void openRecordingWindow() {
        coords::GPSFormOpen = true;
        coords::GPSForm = &window;
    }
    // Text through the reader, as a tick hands it over.
    static void feed(const std::string& text) {
        coords::NmeaInput.Buffer += text;
        coords::ProcessNmeaLines();
    }
    // Port 1 chosen, Ready, and connected.
    void connectPort1() {
        coords::GpsSettings.ComPort = 1;
        view::GpsLinkState = coords::GpsReady;
        coords::GPSConnect();
    }
    // Ticks until the link reaches state or the time runs out (the pty delivers within microseconds).
    static bool tickUntil(const std::function<bool()>& done, int rounds = 200) {
        for (int i = 0; i < rounds && !done(); ++i) {
            coords::GPSTimerTick();
            if (done()) break;
            usleep(2000);
        }
        return done();
    }

    testing_support::PseudoTerminal pty1, pty2;
    std::unique_ptr<platform::QtSerialPorts> ports;
    platform::SerialPorts* previousPorts = nullptr;
    GpsMainForm gpsForm;
    RecordingGpsWindow window;
};

} // namespace coords_testing
