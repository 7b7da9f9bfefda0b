#include "model/private_work_folder.h"

#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/path_services.h"
#include "model/save_failure.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace model {

PrivateWorkFolder::PrivateWorkFolder(const std::string& beside) {
    const std::string dir = GetFileDir(beside).empty() ? "." : GetFileDir(beside);
    // Made in the folder a save holds (held_folder.h), under a name nobody made first.
    for (int attempt = 0; attempt < 256 && path_.empty(); ++attempt) {
        const std::string path = (std::filesystem::path(dir) / NewWorkName("qvx")).string();
        const AtName at = InFolder(path);
        if (::mkdirat(at.dir, at.name.c_str(), 0700) == 0) {
            path_ = path;
        } else if (errno != EEXIST) {
            NoteFileError(errno, dir, true);
            return;
        }
    }
    if (path_.empty()) {
        NoteFileError(EEXIST, dir, true);
        return;
    }
    // Taken at once, without following a link: from here on the folder is reached only through it.
    fd_ = OpenIn(path_, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
                     ::flock(fd_, LOCK_EX | LOCK_NB) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) NoteSaveFailure("The work folder " + path_ + " was replaced by another before it was used");
}

namespace {

// Removes the regular files in the folder fd holds (nothing else: a link or folder put there stays).
void removeFilesIn(int fd) {
    if (DIR* d = ::fdopendir(::dup(fd))) {
        ::rewinddir(d); // the copy shares its position with fd, which an earlier look moved
        while (const dirent* e = ::readdir(d)) {
            struct stat st {};
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                (void)::unlinkat(fd, e->d_name, 0);
        }
        ::closedir(d);
    }
}

// Whether the folder fd is open on has nothing in it but regular files named "picture.…".
bool holdsOnlyPictures(int fd) {
    bool only = true;
    if (DIR* d = ::fdopendir(::dup(fd))) {
        ::rewinddir(d); // the copy shares its position with fd, which an earlier look moved
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            only = only && name.rfind("picture.", 0) == 0 &&
                   ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        ::closedir(d);
    } else {
        only = false;
    }
    return only;
}

bool workFolderName(const std::string& name) {
    if (name.size() != 9 || name.rfind("qvx", 0) != 0) return false;
    for (std::size_t k = 3; k < name.size(); ++k)
        if (!std::isalnum(static_cast<unsigned char>(name[k]))) return false;
    return true;
}

} // namespace

int RemoveAbandonedWorkFolders(const std::string& folder) {
    int removed = 0;
    const int listing = OpenFolderForListing(folder);
    DIR* d = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!d) {
        if (listing >= 0) ::close(listing);
        return 0; // a folder one may write but not list keeps them
    }
    const int dir = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st {};
        if (!workFolderName(name) || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
            continue;
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Held by the process that made it while that process lives; it holds nothing but the picture
        // files it was made for (a folder of the user's that only looks like one keeps everything).
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && holdsOnlyPictures(fd)) {
            removeFilesIn(fd);
            if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
        }
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

PrivateWorkFolder::~PrivateWorkFolder() {
    if (fd_ >= 0) {
        // Its files are removed through the descriptor; the folder itself, now empty, by its name
        // (a folder put under that name meanwhile is removed only if it is empty too).
        removeFilesIn(fd_);
        ::close(fd_);
    }
    if (!path_.empty()) {
        const AtName at = InFolder(path_);
        (void)::unlinkat(at.dir, at.name.c_str(), AT_REMOVEDIR);
    }
}

std::string PrivateWorkFolder::file(const std::string& name) const {
    return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_) + "/" + name;
}

void GiveNewFileMode(const std::string& path) {
    const int fd = OpenIn(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, NewFileMode());
    ::close(fd);
}

} // namespace model
