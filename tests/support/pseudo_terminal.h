#pragma once
// A pseudo-terminal pair standing in for a GPS receiver on a serial port: the program opens the
// device (the slave side) as its port, the test writes NMEA text into the master side and can
// close it, as a receiver that is unplugged.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace testing_support {

class PseudoTerminal {
public:
    PseudoTerminal() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        device_ = name;
        // A full line never blocks the test, which is also the reader.
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        closeMaster();
        if (slave_ >= 0) ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return !device_.empty(); }
    // The device path the program opens ("/dev/pts/N").
    const std::string& device() const { return device_; }
    // Writes text into the line as the receiver sends it; true when all of it went. While the line
    // is full, drain runs (the program's read) before the next try.
    bool send(const std::string& text, const std::function<void()>& drain = {}) {
        std::size_t done = 0;
        for (int waits = 0; master_ >= 0 && done < text.size() && waits < 2000;) {
            const ssize_t n = ::write(master_, text.data() + done, text.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return false;
            ++waits;
            if (drain) drain();
            ::usleep(1000);
        }
        return done == text.size();
    }
    // The receiver goes away: reads on the device fail from now on.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
        // The slave side the pair was made with goes too, so nothing keeps the line alive.
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
};

} // namespace testing_support
