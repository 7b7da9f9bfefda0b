#pragma once
// One lock per set of files, held while a save replaces them and while a recovery puts back what an
// interrupted save left: two processes never replace the files of one set at the same time, whoever
// runs them and whatever their environment (a window started from the desktop and a scheduled batch,
// or two users who share the folder).
//
// The lock lives where SQLite keeps its own, on the files being written: a write lock (an open-file-
// description lock, fcntl F_OFD_SETLK) on each existing file of the set, which needs the file open for
// writing. No one who may only read the set can hold it, and no name in the folder can be taken first
// (the folder holds no lock file; one an earlier version left there is ignored). It is taken on a
// descriptor and checked against the name once granted: a file that a finished save renamed into place
// meanwhile is locked afresh. A file that is not there yet (a new set) or that this user may not write
// is not locked; the replacement itself refuses what may not be written.
//
// A process that already holds a file's lock takes it again without waiting for itself; another
// process's lock is waited for a bounded time (SetLockWaitSeconds), then the write is refused with the
// reason. A recovery does not wait: a set another process is saving is that process's to finish.
#include <string>
#include <vector>

namespace model {

class SetLocks {
public:
    enum class Use {
        Write,   // waits up to SetLockWaitSeconds for another process's lock
        Recover, // takes what is free at once, else holds nothing (an open never waits)
    };
    // Locks every file of files that exists and this user may write (in one fixed order, so that two
    // processes locking the same files never wait for each other).
    explicit SetLocks(const std::vector<std::string>& files, Use use = Use::Write);
    ~SetLocks();
    SetLocks(const SetLocks&) = delete;
    SetLocks& operator=(const SetLocks&) = delete;

    // False when a file stayed locked by another process past the wait; the reason is noted
    // (save_failure.h) for a write, and nothing is to be written.
    bool held() const { return refused_.empty(); }
    const std::string& refusal() const { return refused_; }

private:
    std::vector<std::pair<unsigned long long, unsigned long long>> held_;
    std::string refused_;
};

// The login name of uid as a message shows it (visible text), or "user <uid>" where it has none.
std::string OwnerName(unsigned uid);

// How long another process's lock on a set is waited for.
inline double SetLockWaitSeconds = 10;

} // namespace model
