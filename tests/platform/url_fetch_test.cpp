// The URL fetch: the schemes it accepts, the size cap and the time limit, against Python's HTTP
// server on the loopback interface (and a listener that never answers), file addresses, and the fake.
#include "../support/test_support.h"
#include "platform/url_fetch.h"
#include "platform/url_fetch_qt.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using platform::fetchUrl;
using platform::UrlFetchLimits;

// Serves a folder over HTTP on 127.0.0.1 and holds a second socket that accepts connections and
// never answers; writes "<http port> <silent port>" into a file once both listen.
const char* kServer = R"PY(
import http.server, functools, socket, sys, threading
root, portfile = sys.argv[1], sys.argv[2]
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=root))
silent = socket.socket(); silent.bind(('127.0.0.1', 0)); silent.listen(8)
with open(portfile + '.tmp', 'w') as f: f.write('%d %d' % (server.server_address[1], silent.getsockname()[1]))
import os; os.rename(portfile + '.tmp', portfile)
server.serve_forever()
)PY";

// Each test runs with the Qt fetch service installed and the earlier one put back afterwards. The
// HTTP server is started only by tests that call startServer(). TearDown runs before the members
// are destroyed, so the server is signalled while its folder in dir still exists.
class UrlFetchTest : public ::testing::Test {
protected:
    void SetUp() override { previous = platform::setUrlFetch(&platform::qtUrlFetch()); }
    void TearDown() override {
        platform::setUrlFetch(previous);
        // A pid of 0 means no server was started; kill() with 0 would signal the test's own
        // process group.
        if (pid > 0) ::kill(pid, SIGTERM);
    }
    // Starts the server over dir; false when it did not come up.
    bool startServer() {
        const std::string script = dir.file("server.py"), ports = dir.file("ports");
        testing_support::writeFileText(script, kServer);
        std::filesystem::create_directory(dir.path() / "www");
        // The shell puts Python in the background and echoes its process id. Python's own output
        // is discarded, so the id is all that stoi gets to parse.
        const std::string out =
            testing_support::runCommand("/usr/bin/python3 '" + script + "' '" + dir.file("www") + "' '" +
                                        ports + "' >/dev/null 2>&1 & echo $!");
        pid = std::stoi(out);
        // Waits at most 100 times 50 ms, about 5 seconds. The script renames the finished port
        // file into place, so once it exists both numbers are complete and both sockets listen.
        for (int k = 0; k < 100 && !std::filesystem::exists(ports); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(ports);
        // Without a port file the extraction fails and gives false; pid is already set by then, so
        // TearDown still stops the process.
        return static_cast<bool>(in >> httpPort >> silentPort);
    }
    // Puts a file into the served folder and returns its address. Needs startServer() first, which
    // creates www and sets httpPort. The name goes into the address unescaped.
    std::string served(const std::string& name, const std::string& bytes) {
        testing_support::writeFileText(dir.path() / "www" / name, bytes);
        return "http://127.0.0.1:" + std::to_string(httpPort) + "/" + name;
    }

    testing_support::TempDir dir;
    platform::UrlFetch* previous = nullptr;
    int pid = 0, httpPort = 0, silentPort = 0;
};

TEST_F(UrlFetchTest, HttpDeliversTheBodyUpToTheCapAndRefusesLargerOnes) {
    ASSERT_TRUE(startServer());
    // CRLF line ends and a two-byte character would show any newline or charset conversion on the
    // way.
    const std::string script = "X = 1\r\nY = \"\xC3\xA9\"\r\n";
    auto ok = fetchUrl(served("start.vbs", script));
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.bytes, script);

    // 1 << 20 is 1048576, the cap in force when no limits are passed: exactly that many bytes
    // arrive, one more is refused.
    const std::size_t cap = std::size_t{1} << 20;
    EXPECT_TRUE(fetchUrl(served("exact.txt", std::string(cap, 'a'))).ok);
    auto big = fetchUrl(served("big.txt", std::string(cap + 1, 'a')));
    EXPECT_FALSE(big.ok);
    EXPECT_TRUE(big.bytes.empty());
    EXPECT_NE(big.error.find("larger than 1048576 bytes"), std::string::npos) << big.error;

    auto missing = fetchUrl("http://127.0.0.1:" + std::to_string(httpPort) + "/none.vbs");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
}

TEST_F(UrlFetchTest, ASilentServerRunsIntoTheTimeLimit) {
    ASSERT_TRUE(startServer());
    UrlFetchLimits limits;
    limits.timeoutMs = 700;
    const auto start = std::chrono::steady_clock::now();
    // The system completes the connection from the listen backlog, so connecting succeeds and the
    // time runs out waiting for a response.
    auto r = fetchUrl("http://127.0.0.1:" + std::to_string(silentPort) + "/x.vbs", limits);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no answer within"), std::string::npos) << r.error;
    // Far above the 700 ms limit, to leave room for a slow machine.
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(UrlFetchTest, OnlyHttpHttpsAndFileAddressesAreFetched) {
    testing_support::writeFileText(dir.file("local.vbs"), "Z = 3");
    auto local = fetchUrl("  file://" + dir.file("local.vbs") + " ");
    ASSERT_TRUE(local.ok) << local.error;
    EXPECT_EQ(local.bytes, "Z = 3");

    // Installed only after the real local fetch above, and declared before scoped so that it
    // outlives it.
    platform::FakeUrlFetch fake;
    platform::ScopedUrlFetch scoped(fake);
    for (const char* address :
         {"ftp://127.0.0.1/x.vbs", "javascript:alert(1)", "C:\\scripts\\a.vbs", "", "x.vbs"}) {
        SCOPED_TRACE(address);
        auto r = fetchUrl(address);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "only http, https and file addresses can be fetched");
    }
    EXPECT_EQ(fake.requests, 0); // refused before any service saw them
}

TEST_F(UrlFetchTest, AnOversizedLocalFileIsRefused) {
    testing_support::writeFileText(dir.file("big.vbs"), std::string((std::size_t{1} << 20) + 1, 'x'));
    auto r = fetchUrl("file://" + dir.file("big.vbs"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("larger than"), std::string::npos);
    EXPECT_FALSE(fetchUrl("file://" + dir.file("absent.vbs")).ok);
}

} // namespace
