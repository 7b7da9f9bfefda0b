#include "model/set_lock.h"

#include "model/held_folder.h"
#include "model/save_failure.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace model {

namespace {

using Identity = std::pair<unsigned long long, unsigned long long>; // device, inode

// A file locked by this process: the descriptor its lock is held on and how many holders share it.
// An open-file-description lock conflicts with one on any other descriptor, this process's own too, so
// a file is opened and locked once however many holders want it.
struct HeldLock {
    int fd = -1;
    int holders = 0;
};

std::map<Identity, HeldLock>& heldLocks() {
    static std::map<Identity, HeldLock> locks;
    return locks;
}

Identity identityOf(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// Who holds a lock on the file (device, inode) as the kernel lists it in /proc/locks: "process N" for
// a lock of a process (an fcntl lock), else "another process" (an open file description's lock names
// none).
std::string holderOf(const Identity& file) {
    std::ifstream locks("/proc/locks");
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(static_cast<dev_t>(file.first)),
                  minor(static_cast<dev_t>(file.first)), file.second);
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, pid, where;
        words >> number >> kind >> mode >> access >> pid >> where;
        if (where == wanted && !pid.empty() && pid != "-1") return "process " + pid;
    }
    return "another process";
}

// Opens the file path leads to for writing, when it is a regular file; -1 when it is not there, is
// no regular file, or this user may not write it (nothing to lock: the replacement refuses it itself).
int openForLock(const std::string& path, struct stat& st) {
    if (StatIn(path, st, true) != 0 || !S_ISREG(st.st_mode)) return -1;
    // O_NONBLOCK: a pipe put under the name between the look and the open must not hold it up.
    const int fd = OpenIn(path, O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    st = opened;
    return fd;
}

bool tryWriteLock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The outcome of locking one file.
struct Locked {
    int fd = -1;        // the descriptor holding the lock
    Identity file{};    // what it holds
    bool none = false;  // nothing to lock there
    std::string holder; // who kept it past the wait
};

// Locks the file path leads to, waiting until the deadline for another process's lock. A file that
// another save renamed into place while this one waited is locked afresh.
Locked lockFile(const std::string& path, std::chrono::steady_clock::time_point until) {
    Locked out;
    for (;;) {
        struct stat st {};
        const int fd = openForLock(path, st);
        if (fd < 0) {
            out.none = true;
            return out;
        }
        const Identity file = identityOf(st);
        if (heldLocks().count(file) != 0) { // this process holds it already
            ::close(fd);
            out.file = file;
            return out;
        }
        bool granted = false;
        for (;;) {
            if (tryWriteLock(fd)) {
                granted = true;
                break;
            }
            if (errno != EAGAIN && errno != EACCES && errno != EINTR) break; // no locks on this disk
            if (std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!granted) {
            if (errno == EAGAIN || errno == EACCES || errno == EINTR) {
                out.holder = holderOf(file);
            } else {
                out.none = true; // a file system without locks: nothing to hold
            }
            ::close(fd);
            return out;
        }
        // Still the file under that name: one a finished save renamed into place is locked anew.
        struct stat named {};
        if (StatIn(path, named, true) == 0 && identityOf(named) == file) {
            out.fd = fd;
            out.file = file;
            return out;
        }
        ::close(fd);
    }
}

} // namespace

SetLocks::SetLocks(const std::vector<std::string>& files, Use use) {
    // One fixed order, by identity, for every process.
    std::vector<std::pair<Identity, std::string>> keyed;
    for (const std::string& path : files) {
        struct stat st {};
        if (!path.empty() && StatIn(path, st, true) == 0 && S_ISREG(st.st_mode))
            keyed.emplace_back(identityOf(st), path);
    }
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                keyed.end());
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(use == Use::Write ? SetLockWaitSeconds : 0.0));
    for (const auto& [identity, path] : keyed) {
        Locked locked = lockFile(path, until);
        if (locked.none) continue;
        if (!locked.holder.empty()) {
            refused_ =
                "The file " + platform::visibleText(path) + " is being saved by " + locked.holder +
                ", which holds its set's lock (waited " +
                std::to_string(static_cast<int>(use == Use::Write ? SetLockWaitSeconds : 0)) + " seconds): " +
                (use == Use::Write
                     ? "save again when that process has finished; nothing was written"
                     : "the layer is opened as it stands, and what that save left is its own to finish");
            if (use == Use::Write) NoteSaveFailure(refused_);
            break;
        }
        HeldLock& held = heldLocks()[locked.file];
        if (held.holders == 0) held.fd = locked.fd;
        ++held.holders;
        held_.push_back(locked.file);
    }
}

SetLocks::~SetLocks() {
    for (const Identity& file : held_) {
        auto it = heldLocks().find(file);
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
