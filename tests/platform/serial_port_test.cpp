// The serial ports: the settings text, ports numbered by the device list, exclusive opening, input
// as it arrives, and a port whose other end goes away.
#include "../support/pseudo_terminal.h"

#include "platform/serial_port.h"
#include "platform/serial_port_qt.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialSettingsTest, ReadsTheComPortForm) {
    struct Case {
        const char* text;
        bool ok;
        int baud;
        char parity;
        int data, stop;
    };
    // Blanks after the commas are accepted and a lower-case parity letter comes back in upper case
    // ('e' gives 'E'). Nine data bits, three stop bits, a missing field or an empty text refuse
    // the whole string.
    const Case cases[] = {
        {"4800,N,8,1", true, 4800, 'N', 8, 1},
        {"9600,e,7,2", true, 9600, 'E', 7, 2},
        {"4800, N, 8, 1", true, 4800, 'N', 8, 1},
        {"4800,N,8", false, 0, 0, 0, 0},
        {"4800,X,8,1", false, 0, 0, 0, 0},
        {"fast,N,8,1", false, 0, 0, 0, 0},
        {"4800,N,9,1", false, 0, 0, 0, 0},
        {"4800,N,8,3", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::SerialSettings s;
        ASSERT_EQ(platform::ParseSerialSettings(c.text, s), c.ok);
        // A refused row ends here, so its zeros are placeholders and nothing is expected of the
        // fields left in s.
        if (!c.ok) continue;
        EXPECT_EQ(s.BaudRate, c.baud);
        EXPECT_EQ(s.Parity, c.parity);
        EXPECT_EQ(s.DataBits, c.data);
        EXPECT_EQ(s.StopBits, c.stop);
    }
}

TEST(SerialPortTest, PortsOpenOnceAndReadWhatArrives) {
    testing_support::PseudoTerminal line;
    ASSERT_TRUE(line.ok());
    // CommPort counts from 1 into this list: 1 is the pseudo terminal, 2 lies past the end and
    // cannot open.
    platform::QtSerialPorts ports({line.device()});
    platform::SerialPorts* previous = platform::setSerialPorts(&ports);

    platform::SerialPort port, second;
    port.CommPort = second.CommPort = 1;
    port.Settings = second.Settings = "4800,N,8,1";
    ASSERT_TRUE(port.Open()) << port.lastError();
    EXPECT_FALSE(second.Open());
    EXPECT_FALSE(port.Open());
    platform::SerialPort missing;
    missing.CommPort = 2;
    EXPECT_FALSE(missing.Open());

    // CR LF arrive as they were sent (no terminal translation on the port).
    ASSERT_TRUE(line.send("$GPRMC,1\r\n"));
    std::string got;
    // The sentence is 10 bytes, 8 visible ones plus CR LF, and may not be there at the first read.
    // Input has to return true while nothing has arrived, or the assertion would end the test.
    for (int i = 0; i < 100 && got.size() < 10; ++i) {
        ASSERT_TRUE(port.Input(got)) << port.lastError();
        usleep(1000);
    }
    EXPECT_EQ(got, "$GPRMC,1\r\n");

    line.closeMaster();
    bool failed = false;
    // The hang-up may take more than one read to show, so up to 100 are tried, stopping at the
    // first failure.
    for (int i = 0; i < 100 && !failed; ++i)
        failed = !port.Input(got);
    EXPECT_TRUE(failed);
    port.Close();
    EXPECT_FALSE(port.PortOpen());
    // ports is a local object, so the earlier pointer goes back before it is destroyed.
    platform::setSerialPorts(previous);
}

} // namespace
