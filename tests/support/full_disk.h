#pragma once
// A folder on a disk that fills up, for the failure paths of writes. When this process may mount
// file systems (root with the right capability), the folder is a small tmpfs of its own and fill()
// leaves only the given room free on it: a real full disk. Otherwise the folder is an ordinary one
// and fill() sets the file-size limit (RLIMIT_FSIZE, SIGXFSZ ignored) to that room, so that no file
// grows past it. release() (and the destructor) gives the room back.
#include "test_support.h"

#include <cstdint>
#include <filesystem>
#include <sys/resource.h>

namespace testing_support {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const std::filesystem::path& path() const { return folder_; }
    // True when path() is a tmpfs of its own (a real full disk), false under the file-size limit.
    bool realDisk() const { return mounted_; }
    // From now on about `room` bytes more can be written (all files together on the tmpfs, each
    // file under the limit).
    void fill(std::uint64_t room);
    void release();

private:
    TempDir base_;
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit saved_{};
};

} // namespace testing_support
