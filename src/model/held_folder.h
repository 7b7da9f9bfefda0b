#pragma once
// The folders a layer's files lie in, each opened once as a descriptor when the layer is opened, and
// worked in relative to that descriptor from then on: every work file, journal, placeholder, link,
// rename and removal of a save is made in the folder the open read, whatever the names on the way to
// it lead to by then (a folder link pointed elsewhere, a folder moved and another put in its place).
//
// A held folder answers to two spellings of its path: the path as the layer was opened (made absolute,
// links not followed) and the real path the folder had when it was opened. A file path whose folder
// is held that way is acted on through the descriptor (InFolder); any other path by its name, as
// before. A save or an open makes its own folder the first to answer for the time it runs
// (FolderScope); other loaded layers' folders answer after it.
//
// The descriptor is O_PATH: enough to work in a folder one may write and enter but not list.
//
// Folders are held, scoped and let go on the thread that opens and saves layers; other threads (the
// parse of a large layer's records) only look them up meanwhile.
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace model {

class HeldFolder {
public:
    // The folder of the file path (path's parent; the current folder for a bare name) opened and
    // held; null, with errno set, when it cannot be opened. A folder of the same two spellings and the
    // same identity already held is shared, so layers of one folder hold one descriptor.
    static std::shared_ptr<const HeldFolder> OfFile(const std::string& path);
    // The folder itself, as OfFile.
    static std::shared_ptr<const HeldFolder> Open(const std::string& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return fd_; }
    // The folder's path as it was given (absolute, links not followed) and its real path when opened.
    const std::string& named() const { return named_; }
    const std::string& real() const { return real_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

private:
    HeldFolder(int fd, std::string named, std::string real, dev_t device, ino_t inode);
    int fd_;
    std::string named_, real_;
    dev_t device_;
    ino_t inode_;
};

// While a FolderScope lives, its folder answers first for paths in it (see above). Scopes nest.
class FolderScope {
public:
    explicit FolderScope(std::shared_ptr<const HeldFolder> folder);
    ~FolderScope();
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    std::shared_ptr<const HeldFolder> folder_;
};

// Where an operation on path acts: the held folder's descriptor and the file's name in it, or (for a
// folder no one holds) AT_FDCWD and path itself.
struct AtName {
    int dir = -100; // AT_FDCWD
    std::string name;
    const HeldFolder* folder = nullptr;
};
AtName InFolder(const std::string& path);

// The real path of the file a path names in a held folder (the folder's real path at its open and
// the name), or "" when path's folder is held by no one.
std::string HeldRealPath(const std::string& path);

// The system calls of a save, on path as InFolder places it. Each returns what the call returns
// (a descriptor, 0 or -1, errno set).
int OpenIn(const std::string& path, int flags, mode_t mode = 0);
int StatIn(const std::string& path, struct stat& st, bool followLink);
int RenameIn(const std::string& from, const std::string& to);
int LinkIn(const std::string& from, const std::string& to);
int UnlinkIn(const std::string& path);
// The status of folder itself: the held folder's where it is held.
int StatFolder(const std::string& folder, struct stat& st);
// The folder of path itself, opened for reading (to flush its entries to the disk), or -1.
int OpenFolderOf(const std::string& path);

// The folder itself opened for reading its list of names (the held folder where it is held), or -1.
int OpenFolderForListing(const std::string& folder);
// The names folder lists, each as folder + "/" + name ("." and ".." left out); none where it cannot
// be read (a folder one may write and enter but not list).
std::vector<std::string> FilesIn(const std::string& folder);

// A work name nobody can guess: the first three characters of prefix and six random letters or digits.
std::string NewWorkName(const std::string& prefix);

// A new file "<prefix><six letters or digits><ext>" made in folder with O_EXCL and O_NOFOLLOW (never
// anything somebody else made under that name), mode 0600, its descriptor in fd; its path, or "" with
// errno set.
std::string MakeWorkFileIn(const std::string& folder, const std::string& prefix, const std::string& ext,
                           int& fd);

} // namespace model
