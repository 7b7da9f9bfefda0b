#pragma once
// One lock per folder that holds a layer's files, taken by every replacement of files there and by
// the recovery of what an interrupted save left: two processes never replace the files of one set
// at the same time, and a recovery never runs beside a save. The lock is advisory (flock on the
// folder), so only programs that take it are kept out; a process that already holds a folder's lock
// takes it again without waiting for itself.
#include <string>
#include <vector>

namespace model {

class FolderLocks {
public:
    // Waits until every folder of folders is locked for this process (in one fixed order, so that
    // two processes locking the same folders never wait for each other). A folder that cannot be
    // opened is not locked: there is nothing in it to protect.
    explicit FolderLocks(const std::vector<std::string>& folders);
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

private:
    std::vector<std::string> held_;
};

} // namespace model
