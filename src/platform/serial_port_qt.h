#pragma once
// The serial ports through QSerialPort. Port n is the n-th device of the list: the one given, or
// else the serial devices of the machine as found at each open, in the order of their paths.
#include "platform/serial_port.h"

#include <string>
#include <vector>

namespace platform {

class QtSerialPorts final : public SerialPorts {
public:
    // devices: the device paths of ports 1, 2, ... (tests name pseudo-terminals); empty: the
    // machine's serial devices.
    explicit QtSerialPorts(std::vector<std::string> devices = {}) : devices_(std::move(devices)) {}
    std::unique_ptr<SerialConnection> open(int port, const SerialSettings& settings,
                                           std::string& error) override;
    // The device paths of ports 1, 2, ... as they stand now.
    std::vector<std::string> devices() const;

private:
    std::vector<std::string> devices_;
};

// The service of the machine's own serial devices (installed at start-up).
QtSerialPorts& qtSerialPorts();

} // namespace platform
