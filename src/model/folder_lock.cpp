#include "model/folder_lock.h"

#include "model/save_failure.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <pwd.h>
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

// A descriptor of a folder that closes itself.
struct FolderFd {
    int fd;
    explicit FolderFd(const std::string& folder)
        : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderFd() {
        if (fd >= 0) ::close(fd);
    }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
};

// What opening a folder's lock file gave.
struct LockFile {
    int fd = -1;       // the open lock file
    bool none = false; // the folder has no lock file and gets none here: it goes unlocked
    std::string why;   // the refusal when neither
};

// Opens the lock file of the folder (dir: its descriptor), making it with use Write where it is
// missing. Read only: flock needs no more, and a lock file another user made is theirs to write.
LockFile openLockFile(int dir, const std::string& folder, FolderLocks::Use use) {
    LockFile out;
    const std::string shown =
        platform::visibleText((std::filesystem::path(folder) / FolderLockFileName).string());
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NONBLOCK: a pipe put under the name must not hold the open up.
        int fd = ::openat(dir, FolderLockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (use == FolderLocks::Use::Recover) {
                out.none = true;
                return out;
            }
            fd =
                ::openat(dir, FolderLockFileName, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) continue; // another run made it meanwhile
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
                // This user may only read the folder: nothing of this run is written there.
                out.none = true;
                return out;
            }
            // Every user who may write in the folder must be able to open it to lock it.
            if (fd >= 0) (void)::fchmod(fd, 0644);
        }
        struct stat st {};
        if (fd < 0) {
            if (errno == ELOOP && ::fstatat(dir, FolderLockFileName, &st, AT_SYMLINK_NOFOLLOW) == 0)
                out.why = "The lock file " + shown + " is a link, made by " + OwnerName(st.st_uid) +
                          ": remove it to save in this folder; nothing was written";
            else
                out.why = "The lock file " + shown + " cannot be opened (" +
                          platform::visibleText(std::strerror(errno)) + "); nothing was written";
            return out;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            out.why = "The lock file " + shown + " is no regular file, made by " + OwnerName(st.st_uid) +
                      ": remove it to save in this folder; nothing was written";
            ::close(fd);
            return out;
        }
        out.fd = fd;
        return out;
    }
    out.why = "The lock file " + shown + " keeps being replaced by another program; nothing was written";
    return out;
}

// The lock file fd is still the one the folder holds under its name: one removed and made anew
// meanwhile would be locked by the next run while this one holds the old.
bool stillInPlace(int dir, int fd) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::fstatat(dir, FolderLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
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

// Locks the folder: the held lock file's descriptor, -1 with why set when refused, or -2 when the
// folder goes unlocked.
int lockFolder(const std::string& folder, FolderLocks::Use use, std::string& why) {
    const FolderFd dir(folder);
    if (dir.fd < 0) return -2;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(FolderLockWaitSeconds);
    for (;;) {
        LockFile file = openLockFile(dir.fd, folder, use);
        if (file.none) return -2;
        if (file.fd < 0) {
            why = file.why;
            return -1;
        }
        const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (!lockWithin(file.fd, std::max(left, 0.0))) {
            struct stat st {};
            (void)::fstat(file.fd, &st);
            ::close(file.fd);
            why = "The folder " + platform::visibleText(folder) +
                  " is being written by another run of this program (its lock file " + FolderLockFileName +
                  ", made by " + OwnerName(st.st_uid) + ", was held for more than " +
                  std::to_string(static_cast<int>(FolderLockWaitSeconds)) + " seconds): " +
                  (use == FolderLocks::Use::Write
                       ? "save again when that run has finished; nothing was written"
                       : "the layer is opened as it stands, and what that run left is its own to finish");
            return -1;
        }
        if (stillInPlace(dir.fd, file.fd)) return file.fd;
        ::close(file.fd);
    }
}

} // namespace

FolderLocks::FolderLocks(const std::vector<std::string>& folders, Use use) {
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
            std::string why;
            lock.fd = lockFolder(folder, use, why);
            if (lock.fd == -1) {
                refused_ = why;
                heldLocks().erase(id);
                if (use == Use::Write) NoteSaveFailure(refused_);
                break;
            }
            if (lock.fd == -2) { // unlocked: nothing to hold or give back
                heldLocks().erase(id);
                continue;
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

std::string OwnerName(unsigned uid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(static_cast<uid_t>(uid), &pw, buffer, sizeof buffer, &found) == 0 && found)
        return platform::visibleText(found->pw_name);
    return "user " + std::to_string(uid);
}

} // namespace model
