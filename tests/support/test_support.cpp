/*
 * Prepares a test binary before its tests run and gives the suites temporary folders, whole-file
 * reads and writes, and shell commands with captured output. Both mains call prepareTestRun ahead
 * of RUN_ALL_TESTS, so the separator and the empty yield hook are in place when the first test
 * starts. A TempDir owns its folder for the life of the object, and paths from file and copyIn are
 * good only that long. haveTool is built on runCommand and looks only at the exit status.
 */
#include "test_support.h"

#include "platform/do_events.h"
#include "platform/vb_runtime.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace testing_support {

void prepareTestRun(int& argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Only the first character counts; an unset or empty variable leaves the separator as it is.
    if (const char* sep = std::getenv("VEXIL_DECIMAL_SEPARATOR"); sep && *sep)
        platform::SetDecimalSeparator(*sep);
    platform::setDoEventsHook({});
}

fs::path testDataDir() {
    return fs::path(VEXIL_TEST_DATA_DIR);
}

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = fs::temp_directory_path() / ("vexil-test-" + std::to_string(rd()));
        // create_directory returns false when the name is taken, which leads to another random
        // name; other failures throw at once.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const {
    return (path_ / name).string();
}

std::string TempDir::copyIn(const fs::path& source) const {
    auto target = path_ / source.filename();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    auto ext = source.extension().string();
    if (ext == ".shp" || ext == ".SHP") {
        for (const char* sibling : {".shx", ".dbf", ".prj", ".cpg", ".SHX", ".DBF", ".PRJ"}) {
            auto s = source;
            s.replace_extension(sibling);
            // Siblings that do not exist are skipped, so a lone .shp can be copied too.
            if (fs::exists(s)) fs::copy_file(s, path_ / s.filename(), fs::copy_options::overwrite_existing);
        }
    }
    return target.string();
}

std::vector<std::uint8_t> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string readFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFileText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string runCommand(const std::string& commandLine, int* exitCode) {
    std::string output;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe) {
        if (exitCode) *exitCode = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    std::size_t n;
    // The pipe is read to its end before pclose, which waits for the command to finish.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    // A command ended by a signal has no exit status and gives -1, as a failed popen does.
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

bool haveTool(const std::string& name) {
    int rc = 0;
    runCommand("command -v '" + name + "' >/dev/null 2>&1", &rc);
    return rc == 0;
}

} // namespace testing_support
