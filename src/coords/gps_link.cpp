/*
 * Opens, polls and closes the serial link to the GPS receiver and keeps view::GpsLinkState in
 * step. GPSConnect takes the link from GpsReady to GpsConnecting; GPSTimerTick then passes
 * received text to the NMEA reader through NmeaInput.Buffer. A failed read or an exception there
 * ends in endLink, just as GPSDisconnect does for an open link. ShowGpsStat brings the outcome to
 * the window if it is open.
 */
#include "coords/gps_link.h"

#include "coords/gps_recorder.h"
#include "coords/nmea_reader.h"
#include "coords/tool_window_flags.h"
#include "platform/serial_port.h"
#include "view/gps_state.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"

#include <exception>

namespace coords {

namespace {

// A COM port takes the NMEA 0183 line settings.
constexpr const char* NmeaPortSettings = "4800,N,8,1";
constexpr long TraceRed = 255; // RGB(255, 0, 0) as a Long

platform::SerialPort* gpsPort() {
    return view::MainForm().GPSportControl();
}

// The link closed from the inside or by the user: port closed, points saved, Ready.
void endLink() {
    try {
        CloseGpsPort();
        CloseGpsPointLayer();
    } catch (...) {
        // The link is Ready again whatever failed on the way.
    }
    view::GpsLinkState = GpsReady;
    ShowGpsStat();
}

} // namespace

void ShowGpsStat() {
    if (GPSFormOpen && GPSForm) GPSForm->ShowStat();
}

void InitGPSDefaults() {
    GpsSettings = {};
    view::GpsLinkState = GpsInitial;
    view::GPSTraceOn = 0;
    view::GPSTraceStyle = {TraceRed, 1};
    view::GPSPosition = {};
    ClearNmeaReader();
}

bool IsComPortFree(int port) {
    platform::SerialPort* probe = view::MainForm().ComPortControl();
    if (!probe) return false;
    // The GPS link's own port is held: a COM port opens once.
    platform::SerialPort* link = gpsPort();
    if (link && link != probe && link->PortOpen() && link->CommPort == port) return false;
    probe->CommPort = port;
    // A probe that is already open is not closed here; the port just counts as not free.
    if (probe->PortOpen()) return false;
    if (!probe->Open()) return false;
    probe->Close();
    return true;
}

bool OpenGpsPort() {
    platform::SerialPort* port = gpsPort();
    if (!port) return false;
    port->CommPort = GpsSettings.ComPort;
    port->Settings = NmeaPortSettings;
    return port->Open();
}

void CloseGpsPort() {
    if (platform::SerialPort* port = gpsPort()) port->Close();
}

void GPSConnect() {
    if (view::GpsLinkState == GpsReady) {
        try {
            if (!OpenGpsPort()) throw std::runtime_error("the port does not open");
            view::GpsLinkState = GpsConnecting;
            if (GpsSettings.WriteToFile != 0) OpenGpsPointLayer(GpsSettings.PointFilePath);
        } catch (...) {
            // Undoes both steps whichever failed, so an exception from OpenGpsPointLayer also
            // closes the port just opened.
            CloseGpsPointLayer();
            CloseGpsPort();
            view::GpsLinkState = GpsReady;
        }
    }
    ShowGpsStat();
}

void GPSDisconnect() {
    if (view::GpsLinkState > GpsReady) {
        endLink();
        return;
    }
    view::GpsLinkState = GpsReady;
    ShowGpsStat();
}

void GPSTimerTick() {
    // endLink does not stop the timer, so ticks that come after it must end here.
    if (view::GpsLinkState <= GpsReady) return;
    try {
        platform::SerialPort* port = gpsPort();
        std::string received;
        const bool ok = port && port->Input(received);
        NmeaInput.Buffer += received;
        ProcessNmeaLines();
        // Tested only after the lines are processed, so text delivered along with a failed read is
        // still used.
        if (!ok) throw std::runtime_error(port ? port->lastError() : "no GPS port");
    } catch (...) {
        endLink();
    }
}

} // namespace coords
