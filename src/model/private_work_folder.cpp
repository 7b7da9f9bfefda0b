#include "model/private_work_folder.h"

#include "model/file_services.h"
#include "model/path_services.h"
#include "model/save_failure.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace model {

PrivateWorkFolder::PrivateWorkFolder(const std::string& beside) {
    const std::string dir = GetFileDir(beside).empty() ? "." : GetFileDir(beside);
    std::string pattern = (std::filesystem::path(dir) / "qvxXXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        NoteFileError(errno, dir, true);
        return;
    }
    path_ = pattern;
    // Taken at once, without following a link: from here on the folder is reached only through it.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) NoteSaveFailure("The work folder " + path_ + " was replaced by another before it was used");
}

PrivateWorkFolder::~PrivateWorkFolder() {
    if (fd_ >= 0) {
        // Its files are removed through the descriptor; the folder itself, now empty, by its name
        // (a folder put under that name meanwhile is removed only if it is empty too).
        if (DIR* d = ::fdopendir(::dup(fd_))) {
            while (const dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") (void)::unlinkat(fd_, name.c_str(), 0);
            }
            ::closedir(d);
        }
        ::close(fd_);
    }
    if (!path_.empty()) (void)::rmdir(path_.c_str());
}

std::string PrivateWorkFolder::file(const std::string& name) const {
    return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_) + "/" + name;
}

void GiveNewFileMode(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, NewFileMode());
    ::close(fd);
}

} // namespace model
