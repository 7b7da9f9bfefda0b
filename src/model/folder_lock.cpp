#include "model/folder_lock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace model {

namespace {

// A folder locked by this process: its descriptor and how many holders share it. Keyed by the
// folder's identity (device and inode), so that two spellings of one folder are one lock.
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
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

} // namespace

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
            lock.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (lock.fd < 0) {
                heldLocks().erase(id);
                continue;
            }
            while (::flock(lock.fd, LOCK_EX) != 0 && errno == EINTR) {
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
