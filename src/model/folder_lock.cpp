#include "model/folder_lock.h"

#include "model/save_failure.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace model {

namespace {

// A folder locked by this process: the descriptor of its lock file and how many holders share it.
// Keyed by the folder's identity (device and inode), so that two spellings of one folder are one
// lock.
struct HeldLock {
    int fd = -1;
    int holders = 0;
};

std::map<std::string, HeldLock>& heldLocks() {
    static std::map<std::string, HeldLock> locks;
    return locks;
}

std::string identityOf(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

// A folder of this user's alone: a real folder (no link), owned by this user, that no one else may
// write in or enter.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Opens (making it when needed) the lock file of the folder with identity id; -1 with errno set.
int openLockFile(const std::string& id) {
    const std::string folder = UserLockFolder();
    if (folder.empty()) return -1;
    const std::string path = folder + "/vexil-folder-" + id + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Takes the lock of fd, trying again until the wait is over; false when another process still has it.
bool lockWithin(int fd, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

std::string UserLockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && isPrivateFolder(runtime))
        return runtime;
    const std::string own = "/tmp/vexil-" + std::to_string(::geteuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // A name another user made first (a folder of theirs, a link) is no folder of ours.
    return isPrivateFolder(own) ? own : std::string();
}

FolderLocks::FolderLocks(const std::vector<std::string>& folders) {
    std::vector<std::pair<std::string, std::string>> keyed; // identity, folder
    for (const std::string& folder : folders)
        if (std::string id = identityOf(folder.empty() ? "." : folder); !id.empty())
            keyed.emplace_back(id, folder.empty() ? "." : folder);
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                keyed.end());
    for (const auto& [id, folder] : keyed) {
        HeldLock& lock = heldLocks()[id];
        if (lock.holders == 0) {
            lock.fd = openLockFile(id);
            if (lock.fd < 0 || !lockWithin(lock.fd, FolderLockWaitSeconds)) {
                if (lock.fd < 0)
                    refused_ = "The lock of the folder " + platform::visibleText(folder) +
                               " could not be made in this user's runtime folder; nothing was written";
                else
                    refused_ = "The folder " + platform::visibleText(folder) +
                               " is being written by another run of this program " +
                               "(its lock was held for more than " +
                               std::to_string(static_cast<int>(FolderLockWaitSeconds)) +
                               " seconds); nothing was written";
                if (lock.fd >= 0) ::close(lock.fd);
                heldLocks().erase(id);
                NoteSaveFailure(refused_);
                break;
            }
        }
        ++lock.holders;
        held_.push_back(id);
    }
}

FolderLocks::~FolderLocks() {
    for (const std::string& id : held_) {
        auto it = heldLocks().find(id);
        if (it == heldLocks().end()) continue;
        if (--it->second.holders == 0) {
            ::close(it->second.fd); // closing the descriptor releases the lock
            heldLocks().erase(it);
        }
    }
}

} // namespace model
