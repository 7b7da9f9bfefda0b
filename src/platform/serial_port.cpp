/*
 * Connects a window's port control to whichever SerialPorts service is installed. Open() turns the
 * settings text into checked numbers, asks the service for a connection and keeps it; Input()
 * reads through that connection until Close() destroys it. Failures come back as false with the
 * reason in error_.
 */
#include "platform/serial_port.h"

#include "platform/service_slot.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace platform {

namespace {

ServiceSlot<SerialPorts, NoSerialPorts> serialSlot;

// from_chars stops at the first character that does not fit, so the end test rejects "8x" and
// "1.5"; a number too large for int fails through ec.
bool wholeNumber(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::vector<std::string> splitCommas(const std::string& text) {
    // Starts with one part, so n commas give n + 1 parts: "9600,N,8," yields four, the last one
    // empty and refused later by wholeNumber.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else if (c != ' ')
            parts.back() += c;
    }
    return parts;
}

} // namespace

bool ParseSerialSettings(const std::string& text, SerialSettings& out) {
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() != 4 || parts[1].size() != 1) return false;
    // Filled as a local copy so that out stays unchanged on each failing return.
    SerialSettings s;
    s.Parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
    if (!wholeNumber(parts[0], s.BaudRate) || !wholeNumber(parts[2], s.DataBits) ||
        !wholeNumber(parts[3], s.StopBits))
        return false;
    if (s.BaudRate <= 0 || s.DataBits < 5 || s.DataBits > 8 || (s.StopBits != 1 && s.StopBits != 2))
        return false;
    if (std::string("NEOMS").find(s.Parity) == std::string::npos) return false;
    out = s;
    return true;
}

SerialPorts& serialPorts() {
    return serialSlot.get();
}

SerialPorts* setSerialPorts(SerialPorts* service) {
    return serialSlot.install(service);
}

bool SerialPort::Open() {
    error_.clear();
    if (connection_) {
        error_ = "the port is already open";
        return false;
    }
    SerialSettings settings;
    if (!ParseSerialSettings(Settings, settings)) {
        error_ = "invalid settings \"" + Settings + "\"";
        return false;
    }
    connection_ = serialPorts().open(CommPort, settings, error_);
    return connection_ != nullptr;
}

void SerialPort::Close() {
    connection_.reset();
}

bool SerialPort::Input(std::string& received) {
    if (!connection_) {
        error_ = "the port is not open";
        return false;
    }
    // A failed read leaves the connection in place, so PortOpen() stays true until Close().
    return connection_->read(received, error_);
}

} // namespace platform
