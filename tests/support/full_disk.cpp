/*
 * A filler file on a tmpfs, or the process's file-size limit where the mount failed, takes the
 * room away. The constructor's mount result picks the way for good. Each fill releases the
 * previous one first, so the new room replaces the old.
 */
#include "full_disk.h"

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testing_support {

namespace {
constexpr const char* FillerName = "filler.bin";
}

FullDisk::FullDisk() : folder_(base_.path() / "disk") {
    std::filesystem::create_directories(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=8m") == 0;
}

FullDisk::~FullDisk() {
    release();
    // Runs before base_ is destroyed, and detaches even while a file there is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void FullDisk::fill(std::uint64_t room) {
    release();
    if (mounted_) {
        struct statvfs s {};
        if (::statvfs(folder_.c_str(), &s) != 0) return;
        const std::uint64_t free = static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
        if (free <= room) return;
        const int fd = ::open((folder_ / FillerName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        ::posix_fallocate(fd, 0, static_cast<off_t>(free - room));
        ::close(fd);
        return;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The hard limit stays as it was, so release() can raise the soft one again without
    // privileges.
    rlimit limit{static_cast<rlim_t>(room), saved_.rlim_max};
    limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void FullDisk::release() {
    if (mounted_) {
        std::error_code ec;
        std::filesystem::remove(folder_ / FillerName, ec);
    }
    if (limited_) ::setrlimit(RLIMIT_FSIZE, &saved_);
    limited_ = false;
}

} // namespace testing_support
