#include "model/file_services.h"

#include "model/side_file.h"

#include "model/path_services.h"
#include "platform/shell.h"
#include "platform/vb_dates.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace model {

namespace fs = std::filesystem;

namespace {

// Copies from to a new file beside to and renames it over to; false (and to untouched) on failure.
bool copyReplacing(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    std::string dir = GetFileDir(to);
    std::string temp = MakeTempFileName(dir.empty() ? "." : dir, "qvx");
    if (temp.empty()) return false;
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, to, ec);
    if (!ec) return true;
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
}

} // namespace

void ClearFileServices() {
    FreeFileRange = 0;
    ClearSideFileNotices();
    FileNumbersInUse.clear();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

std::string MakeUniqueFileName(const std::string& folder, const std::string& base, const std::string& ext) {
    for (int n = 1; n <= 1000; ++n) {
        std::string name = base + std::to_string(n) + (ext.empty() ? std::string() : "." + ext);
        if (!FileExists(joinPath(folder, name))) return name;
    }
    return {};
}

std::string MakeTempFile(const std::string& folder, const std::string& prefix, const std::string& ext,
                         int& fd) {
    const std::string head = prefix.substr(0, 3);
    const std::string tail = ext.empty() ? std::string() : "." + ext;
    std::string pattern = joinPath(folder, head + "XXXXXX" + tail);
    fd = ::mkostemps(pattern.data(), static_cast<int>(tail.size()), O_CLOEXEC);
    if (fd < 0) return {};
    return pattern;
}

std::string MakeTempFileName(const std::string& folder, const std::string& prefix, const std::string& ext) {
    int fd = -1;
    std::string made = MakeTempFile(folder, prefix, ext, fd);
    if (fd >= 0) ::close(fd);
    return made;
}

unsigned NewFileMode() {
    // The umask as the kernel reports it: reading it by setting it would change it for a moment under
    // the other threads. Read at every new file, as the user's own tools take it.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return 0666u & ~static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    return 0644u;
}

void DeleteFileIfExists(const std::string& path) {
    std::error_code ec;
    if (FileExists(path) && !fs::is_directory(path, ec)) fs::remove(path, ec);
}

void MoveFileTo(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    // Another file system: copy into place, and remove the source only once the copy stands.
    if (ec == std::errc::cross_device_link && copyReplacing(from, to)) fs::remove(from, ec);
}

void CopyFileTo(const std::string& from, const std::string& to) {
    (void)copyReplacing(from, to);
}

namespace {

// The lowest number of first..last that no file holds, or 0: a walk over the numbers in use from first
// on, which stops at the first gap.
int lowestFreeIn(int first, int last) {
    int n = first;
    for (auto it = FileNumbersInUse.lower_bound(first); it != FileNumbersInUse.end() && *it == n && n <= last;
         ++it)
        ++n;
    return n <= last ? n : 0;
}

} // namespace

int GetFreeFileNum() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int n = FreeFileRange == 0 ? lowestFreeIn(1, 255) : lowestFreeIn(256, 511); n != 0)
            return n;
        FreeFileRange = FreeFileRange == 0 ? 1 : 0;
    }
    // Both ranges full (a map of more than five hundred layers, each holding its table open): the
    // numbers go on above them, for a map holds as many layers as memory allows. The one above the
    // highest in use is free (found at once, where the lowest free one would cost a walk over every
    // layer's number for each layer opened).
    const int highest = FileNumbersInUse.empty() ? 0 : *FileNumbersInUse.rbegin();
    if (highest < 511) return 512;
    if (highest < std::numeric_limits<int>::max()) return highest + 1;
    if (const int n = lowestFreeIn(512, std::numeric_limits<int>::max()); n != 0) return n;
    throw std::runtime_error("Too many files");
}

FileNumber FileNumber::take() {
    int n = GetFreeFileNum();
    FileNumbersInUse.insert(n);
    return FileNumber(n);
}

FileNumber& FileNumber::operator=(FileNumber&& other) noexcept {
    if (this != &other) {
        close();
        number_ = std::exchange(other.number_, 0);
    }
    return *this;
}

void FileNumber::close() {
    if (number_ != 0) FileNumbersInUse.erase(number_);
    number_ = 0;
}

std::string ReadLenString(BinaryReader& in) {
    std::int32_t n = in.i32();
    if (n <= 0) return {};
    return in.bytes(static_cast<std::size_t>(n));
}

void WriteLenString(BinaryWriter& out, const std::string& text) {
    // The count field is a signed 32-bit Long; a longer text is cut to what it can count.
    std::size_t n = std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max());
    out.i32(static_cast<std::int32_t>(n));
    out.write(text.data(), n);
}

std::int32_t SwapBytes32(std::int32_t x) {
    auto u = static_cast<std::uint32_t>(x);
    u = (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
    return static_cast<std::int32_t>(u);
}

std::int16_t SwapBytes16(std::int16_t x) {
    auto u = static_cast<std::uint16_t>(x);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

void SwapLong(std::int32_t& a, std::int32_t& b) {
    std::swap(a, b);
}
void SwapDouble(double& a, double& b) {
    std::swap(a, b);
}
void SwapByte(std::uint8_t& a, std::uint8_t& b) {
    std::swap(a, b);
}

void StartClock(double& t) {
    t = platform::Now();
}

bool IsClockRunning(double t, double interval) {
    return platform::Now() - t < interval;
}

void OpenUrl(const std::string& target) {
    (void)platform::shell().openDocument(target);
}

} // namespace model
