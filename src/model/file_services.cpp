#include "model/file_services.h"

#include "model/side_file.h"

#include "model/held_folder.h"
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
#include <vector>

namespace model {

namespace fs = std::filesystem;

namespace {

// Copies from to a new file beside to and renames it over to; false (and to untouched) on failure.
// The copy is written through the descriptor that made its work file (never through a name somebody
// could put a link under) and takes the source's mode, as a copy does.
bool copyReplacing(const std::string& from, const std::string& to) {
    int out = -1;
    const std::string dir = GetFileDir(to);
    const std::string temp = MakeWorkFileIn(dir.empty() ? "." : dir, "qvx", "tmp", out);
    bool ok = !temp.empty() && CopyFileInto(from, out);
    if (out >= 0) ok = ::close(out) == 0 && ok;
    ok = ok && RenameIn(temp, to) == 0;
    if (!ok && !temp.empty()) (void)UnlinkIn(temp);
    return ok;
}

} // namespace

bool CopyFileInto(const std::string& from, int to) {
    const int in = OpenIn(from, O_RDONLY | O_NONBLOCK);
    if (in < 0) return false;
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    std::vector<char> block(std::size_t{1} << 20);
    while (ok) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n == 0) break;
        ok = n > 0 && ::write(to, block.data(), static_cast<std::size_t>(n)) == n;
    }
    ok = ok && ::fchmod(to, st.st_mode & 0777) == 0;
    const int error = errno;
    ::close(in);
    errno = error;
    return ok;
}

void ClearFileServices() {
    FreeFileRange = 0;
    ClearSideFileNotices();
    FileNumbersInUse.clear();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && StatIn(path, st, true) == 0;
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
    return MakeWorkFileIn(folder, prefix, ext, fd);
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
    struct stat st {};
    if (!path.empty() && StatIn(path, st, false) == 0 && !S_ISDIR(st.st_mode)) (void)UnlinkIn(path);
}

void MoveFileTo(const std::string& from, const std::string& to) {
    // Another file system: copy into place, and remove the source only once the copy stands.
    if (RenameIn(from, to) != 0 && errno == EXDEV && copyReplacing(from, to)) (void)UnlinkIn(from);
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
