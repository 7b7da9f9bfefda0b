#pragma once
// The serial ports of the machine in the manner of a COM port control: a port number (port n is the
// n-th serial device of the installed service), line settings in the form "4800,N,8,1", open, close,
// whether it is open, and every character received since the last read. Ports open exclusively, as
// COM ports do: a port that this program (or another) holds does not open a second time.
//
// Windows hold SerialPort controls; the ports themselves come from the installed SerialPorts
// service: the application installs the Qt one (serial_port_qt.h), tests install it with a list of
// pseudo-terminals. Until one is installed no port exists (NoSerialPorts). Free of Qt.
#include <memory>
#include <string>

namespace platform {

// The line settings of a port: baud rate, parity letter (N, E, O, M, S), data bits (5..8), stop
// bits (1 or 2).
struct SerialSettings {
    int BaudRate = 9600;
    char Parity = 'N';
    int DataBits = 8;
    int StopBits = 1;
};
// Reads "baud,parity,data bits,stop bits" ("4800,N,8,1"; the parity letter in either case); false
// (out unchanged) for any other text.
bool ParseSerialSettings(const std::string& text, SerialSettings& out);

// A port held open by the service; closed when destroyed.
class SerialConnection {
public:
    virtual ~SerialConnection() = default;
    // Appends to received every character that arrived since the last read. False, with the reason
    // in error, once the port has failed (the device is gone, a read error); what arrived before
    // the failure is still appended.
    virtual bool read(std::string& received, std::string& error) = 0;
};

class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    // Opens port n (from 1) exclusively with the settings; nullptr, with the reason in error, when
    // there is no such port, it is held already, or it refuses the settings.
    virtual std::unique_ptr<SerialConnection> open(int port, const SerialSettings& settings,
                                                   std::string& error) = 0;
};

// The fallback: no port exists.
class NoSerialPorts final : public SerialPorts {
public:
    std::unique_ptr<SerialConnection> open(int, const SerialSettings&, std::string& error) override {
        error = "no serial ports";
        return nullptr;
    }
};

// The installed service (never null: NoSerialPorts until one is installed).
SerialPorts& serialPorts();
// Installs a service (not owned; nullptr restores the fallback); returns the previous one (nullptr
// when the fallback was in place).
SerialPorts* setSerialPorts(SerialPorts* service);

// A serial port control of a window: set CommPort and Settings, then Open.
class SerialPort {
public:
    int CommPort = 1;
    std::string Settings = "9600,N,8,1";

    bool PortOpen() const { return connection_ != nullptr; }
    // Opens CommPort with Settings through the installed service. False (lastError) when the port
    // is open already, the settings cannot be read, or the service refuses the port.
    bool Open();
    // Closes the port when open.
    void Close();
    // Every character received since the last read, appended to received. False (lastError) when
    // the port is closed or has failed.
    bool Input(std::string& received);
    const std::string& lastError() const { return error_; }

private:
    std::unique_ptr<SerialConnection> connection_;
    std::string error_;
};

} // namespace platform
