/*
 * Loads a whole file into a string, but only if it is a regular file within the caller's byte
 * limit. The path is checked by name, then again through the open descriptor, before anything is
 * read. Refusals other than a missing file pass through one helper that logs and returns the
 * outcome, so the caller gets either the full content or an empty string.
 */
#include "model/side_file.h"

#include "model/held_folder.h"
#include "model/model_host.h"
#include "platform/visible_text.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace model {

namespace {

// Paths already reported, with the outcome: a code page is asked for every second, the notice is
// given once.
std::set<std::pair<std::string, SideFileRead>>& reported() {
    static std::set<std::pair<std::string, SideFileRead>> paths;
    return paths;
}

SideFileRead notRead(const std::string& path, SideFileRead outcome, std::size_t maxBytes) {
    // The key is the pair, so a path that was first too large and later unreadable is reported
    // once for each.
    if (!reported().emplace(path, outcome).second) return outcome;
    std::string why;
    switch (outcome) {
    case SideFileRead::NotRegular:
        why = "it is not a regular file";
        break;
    case SideFileRead::TooLarge:
        why = "it is larger than " + std::to_string(maxBytes) + " bytes";
        break;
    default:
        why = "it cannot be read";
        break;
    }
    LogMessage(" *** " + platform::visibleText(path) + " is not read (" + why +
               "): the default is used *** ");
    return outcome;
}

} // namespace

SideFileRead ReadSideFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    // An empty path skips the stat, leaving errno stale, so it is tested separately; ENOTDIR means
    // a parent in the path is not a folder.
    if (path.empty() || StatIn(path, st, true) != 0)
        return errno == ENOENT || errno == ENOTDIR || path.empty()
                   ? SideFileRead::Missing
                   : notRead(path, SideFileRead::Unreadable, maxBytes);
    if (!S_ISREG(st.st_mode)) return notRead(path, SideFileRead::NotRegular, maxBytes);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return notRead(path, SideFileRead::TooLarge, maxBytes);
    // The name may be swapped for a FIFO between the look and the open: O_NONBLOCK keeps the open
    // from waiting, and the open file is looked at again.
    const int fd = OpenIn(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return notRead(path, SideFileRead::Unreadable, maxBytes);
    SideFileRead outcome = SideFileRead::Read;
    if (::fstat(fd, &st) != 0)
        outcome = SideFileRead::Unreadable;
    else if (!S_ISREG(st.st_mode))
        outcome = SideFileRead::NotRegular;
    else {
        // The extra byte reveals growth since the stat: with a limit of 10, a file now 25 long
        // stops at 11, and 11 > 10 gives TooLarge.
        bytes.resize(maxBytes + 1);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                outcome = SideFileRead::Unreadable;
                break;
            }
            // A short read just loops again; only 0 marks the end of the file.
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        if (outcome == SideFileRead::Read && got > maxBytes) outcome = SideFileRead::TooLarge; // it grew
    }
    ::close(fd);
    if (outcome == SideFileRead::Read) return outcome;
    bytes.clear();
    return notRead(path, outcome, maxBytes);
}

void ClearSideFileNotices() {
    reported().clear();
}

} // namespace model
