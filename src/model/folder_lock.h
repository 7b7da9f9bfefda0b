#pragma once
// One lock per folder that holds a layer's files, taken by every replacement of files there and by
// the recovery of what an interrupted save left: two processes of this user never replace the files
// of one set at the same time, and a recovery never runs beside a save. The lock is a file in this
// user's own runtime folder, named by the folder's identity (device and inode): no other user can
// take it, hold it or put anything in its place. A process that already holds a folder's lock takes
// it again without waiting for itself; another process's lock is waited for a bounded time only.
#include <string>
#include <vector>

namespace model {

class FolderLocks {
public:
    // Locks every folder of folders for this process (in one fixed order, so that two processes
    // locking the same folders never wait for each other), waiting at most FolderLockWaitSeconds
    // for each. A folder that cannot be opened is not locked: there is nothing in it to protect.
    explicit FolderLocks(const std::vector<std::string>& folders);
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    // False when a folder stayed locked by another process of this user past the wait (or its lock
    // file could not be made); the reason is noted (save_failure.h) and nothing is to be written.
    bool held() const { return refused_.empty(); }
    const std::string& refusal() const { return refused_; }

private:
    std::vector<std::string> held_;
    std::string refused_;
};

// How long a folder lock of another process is waited for.
inline double FolderLockWaitSeconds = 10;

// This user's private folder for locks: $XDG_RUNTIME_DIR when it is this user's own folder that
// nobody else may enter, else a folder /tmp/vexil-<uid> made for it with the same checks. "" when
// neither can be had.
std::string UserLockFolder();

} // namespace model
