#pragma once
// One lock per folder that holds a layer's files, taken by every replacement of files there and by
// the recovery of what an interrupted save left: two runs of this program never replace the files of
// one set at the same time, whoever runs them and whatever their environment (a window started from
// the desktop and a scheduled batch, or two users who share the folder), and a recovery never runs
// beside a save. The lock is a file in the folder itself (FolderLockFileName), opened without
// following links and checked to be a regular file, and taken with flock: every run that may write
// in the folder meets the same file. A process that already holds a folder's lock takes it again
// without waiting for itself; another process's lock (another user's too) is waited for a bounded
// time, then the write is refused with the reason.
#include <string>
#include <vector>

namespace model {

// The lock file's name in each folder. It holds nothing; it stays once made (removing a lock file
// another run may have open would let two runs lock two files).
inline constexpr const char* FolderLockFileName = ".vexil-folder.lock";

class FolderLocks {
public:
    enum class Use {
        Write,   // makes the lock file where the folder has none yet (saves and other writers)
        Recover, // takes it only where it is already there: an open writes nothing of its own
    };
    // Locks every folder of folders for this process (in one fixed order, so that two processes
    // locking the same folders never wait for each other), waiting at most FolderLockWaitSeconds
    // for each. A folder that cannot be opened, or that cannot hold a lock file (this user may only
    // read it), is not locked: nothing of this run will be written there.
    explicit FolderLocks(const std::vector<std::string>& folders, Use use = Use::Write);
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    // False when a folder stayed locked by another process past the wait, or its lock file is no
    // regular file of its own (a link, a folder, a pipe put under its name); the reason is noted
    // (save_failure.h) and nothing is to be written.
    bool held() const { return refused_.empty(); }
    const std::string& refusal() const { return refused_; }

private:
    std::vector<std::string> held_;
    std::string refused_;
};

// The login name of uid as a message shows it (visible text), or "user <uid>" where it has none.
std::string OwnerName(unsigned uid);

// How long a folder lock of another process is waited for.
inline double FolderLockWaitSeconds = 10;

} // namespace model
