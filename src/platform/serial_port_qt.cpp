/*
 * Opens a numbered serial device for reading through QSerialPort and hands it out as a connection.
 * The port number picks a path from devices(), a QtSerialConnection claims that path in a set
 * shared by the whole program, and its destructor gives the claim back. Received bytes are handed
 * over when read() is called, without signal handlers.
 */
#include "platform/serial_port_qt.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <set>

namespace platform {

namespace {

// The devices this program holds open: a second open of one fails whatever the device's own
// locking does (a pseudo-terminal has none).
std::set<std::string>& heldDevices() {
    static std::set<std::string> held;
    return held;
}

QSerialPort::Parity parityOf(char letter) {
    switch (letter) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

class QtSerialConnection final : public SerialConnection {
public:
    explicit QtSerialConnection(std::string device) : device_(std::move(device)) {
        port_.setPortName(QString::fromStdString(device_));
    }
    ~QtSerialConnection() override {
        if (port_.isOpen()) port_.close();
        // Only the connection that made the claim may drop it: one refused in open() because the
        // path was held would otherwise erase the holder's entry.
        if (held_) heldDevices().erase(device_);
    }

    bool open(const SerialSettings& s, std::string& error) {
        if (heldDevices().count(device_)) {
            error = device_ + " is held by this program";
            return false;
        }
        if (!port_.open(QIODevice::ReadOnly)) {
            error = port_.errorString().toStdString();
            return false;
        }
        held_ = true;
        heldDevices().insert(device_);
        // When a setting is refused the port is already open and claimed; the caller then drops
        // the connection, and the destructor undoes both. The chain stops at the first refusal, so
        // the error text belongs to that setting.
        const bool set = port_.setBaudRate(s.BaudRate) && port_.setParity(parityOf(s.Parity)) &&
                         port_.setDataBits(static_cast<QSerialPort::DataBits>(s.DataBits)) &&
                         port_.setStopBits(s.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        if (!set) {
            error = port_.errorString().toStdString();
            return false;
        }
        return true;
    }

    bool read(std::string& received, std::string& error) override {
        // Takes in what the device holds now, also when no event loop ran since the last read.
        port_.waitForReadyRead(0);
        // waitForReadyRead(0) reports a timeout when nothing has arrived, which is normal on a
        // quiet line; left set, it would make the check below treat the port as failed.
        if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
        const QByteArray bytes = port_.readAll();
        received.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (port_.error() != QSerialPort::NoError || !port_.isOpen()) {
            // The reason is stored even when the bytes make this call return true.
            error = port_.errorString().toStdString();
            // What arrived before the failure is handed over first; the failure comes next time.
            return !bytes.isEmpty() && port_.isOpen();
        }
        return true;
    }

private:
    std::string device_;
    QSerialPort port_;
    bool held_ = false;
};

} // namespace

std::vector<std::string> QtSerialPorts::devices() const {
    if (!devices_.empty()) return devices_;
    std::vector<std::string> found;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        found.push_back(info.systemLocation().toStdString());
    // Paths sort as text, so /dev/ttyS10 comes before /dev/ttyS2 and takes the lower port number.
    std::sort(found.begin(), found.end());
    return found;
}

std::unique_ptr<SerialConnection> QtSerialPorts::open(int port, const SerialSettings& settings,
                                                      std::string& error) {
    const std::vector<std::string> list = devices();
    if (port < 1 || static_cast<std::size_t>(port) > list.size()) {
        error = "no serial port " + std::to_string(port);
        return nullptr;
    }
    // Ports count from 1 and the list from 0: port 2 takes list[1].
    auto connection = std::make_unique<QtSerialConnection>(list[static_cast<std::size_t>(port) - 1]);
    if (!connection->open(settings, error)) return nullptr;
    return connection;
}

QtSerialPorts& qtSerialPorts() {
    static QtSerialPorts instance;
    return instance;
}

} // namespace platform
