#include "model/file_replacement.h"

#include "model/binary_io.h"
#include "model/file_kinds.h"
#include "model/file_services.h"
#include "model/folder_state.h"
#include "model/held_folder.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/private_work_folder.h"
#include "model/save_failure.h"
#include "model/save_journal.h"
#include "model/set_lock.h"
#include "model/set_stamps.h"
#include "model/shape_file_sets.h"
#include "platform/visible_text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace model {

namespace fs = std::filesystem;
using platform::visibleText;

namespace {

std::string folderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The immutable and append-only flags that an ext4 or xfs disk keeps; false where none are kept.
bool isLockedFile(const std::string& path) {
    const int fd = OpenIn(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    int flags = 0;
    const bool locked =
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
    ::close(fd);
    return locked;
}

// The file descriptor of a journal or placeholder, locked while this process works with it.
struct LockedFile {
    int fd = -1;
    ~LockedFile() {
        if (fd >= 0) ::close(fd);
    }
};

// Removes the empty file a save made to claim the name path (see ReplaceFilesTogether), while path is
// still that file.
void removeOwnClaim(const std::string& path, LockedFile& claim) {
    if (claim.fd < 0) return;
    struct stat held {
    }, named{};
    if (::fstat(claim.fd, &held) == 0 && StatIn(path, named, false) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino && named.st_size == 0)
        (void)UnlinkIn(path);
    ::close(claim.fd);
    claim.fd = -1;
}

// Copies from into a new file beside to's folder (its own temporary name, held by writer); false
// with the cause noted.
bool copyBeside(const std::string& from, const std::string& to, BinaryWriter& writer) {
    LockedFile in;
    in.fd = OpenIn(from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (in.fd < 0) {
        NoteFileError(errno, from, false);
        return false;
    }
    if (!writer.open(to)) return false;
    std::vector<char> block(std::size_t{1} << 20);
    for (;;) {
        const ssize_t n = ::read(in.fd, block.data(), block.size());
        if (n < 0) {
            NoteFileError(errno, from, false);
            return false;
        }
        if (n == 0) break;
        writer.write(block.data(), static_cast<std::size_t>(n));
    }
    return writer.sync();
}

// Gives the new file the replaced one's owner, group and mode, on the file this process wrote (its
// descriptor, never a name that could lead elsewhere). The owner is set first: a change of owner
// clears the set-id bits that the mode then restores.
void carryOwnerAndMode(const std::string& from, const struct stat& old) {
    const int fd = OpenIn(from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid); // a group of this user's
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    ::close(fd);
}

// The new file from is what this process wrote: a regular file of this user, not a link or a file
// somebody put in its place.
bool isOwnNewFile(const std::string& from) {
    struct stat st {};
    if (StatIn(from, st, false) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return true;
    NoteSaveFailure("The new file " + visibleText(from) +
                    " is no longer the file this program wrote; nothing was written");
    return false;
}

// The files moves replace: the lock of a set lives on its own files (set_lock.h).
std::vector<std::string> lockedFiles(const std::vector<FileReplacement>& moves) {
    std::vector<std::string> files;
    for (const FileReplacement& m : moves)
        files.push_back(m.to);
    return files;
}

// Flushes a file to the disk; a disk that cannot sync is left as it is.
void syncFile(const std::string& path) {
    const int fd = OpenIn(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Flushes the entries of path's folder (its renames) to the disk, where the folder may be read.
void syncFolderOf(const std::string& path) {
    const int fd = OpenFolderOf(path);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// The errors of link() on a disk that keeps no hard links.
bool withoutHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

// A temporary file of BinaryWriter ("qvx" and six characters of mkstemp).
bool isWriterTemporary(const std::string& name) {
    return name.size() == 13;
}

// A file this user wrote and may remove: a regular file (no link, folder or device) of this user.
bool isOwnRegularFile(const fs::path& p) {
    struct stat st {};
    return StatIn(p.string(), st, false) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Removes p and adds its size to removed when it is gone.
void removeCounted(const fs::path& p, std::uintmax_t& removed) {
    struct stat st {};
    if (StatIn(p.string(), st, false) == 0 && UnlinkIn(p.string()) == 0)
        removed += static_cast<std::uintmax_t>(st.st_size);
}

// The table edit copies ("qvx….edt") of this user that no running process holds locked: their
// process ended before it saved or closed the table, and nobody can use them any more.
void removeStaleEditCopies(const std::string& folder) {
    std::uintmax_t removed = 0;
    const std::string extension = std::string(".") + EditCopyExtension;
    for (const fs::path p : FilesIn(folder)) {
        if (p.filename().string().rfind("qvx", 0) != 0 || p.extension() != extension || !isOwnRegularFile(p))
            continue;
        LockedFile file;
        file.fd = OpenIn(p.string(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (file.fd < 0 || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
        removeCounted(p, removed);
    }
    if (removed > 0)
        LogMessage("Removed " + std::to_string(removed) +
                   " bytes of table edit copies that a program ended before saving left in " +
                   visibleText(folder));
}

// Folders this run has looked through for what interrupted saves left, by identity (device, inode
// and the time its list of names last changed), each with the journal names left there (of other
// sets, or left alone): a later open in the same folder, unchanged since, looks at those alone instead
// of reading the folder again, so a project's open costs in proportion to its layers, not to layers
// times the files beside them. A name added or removed there since (a save of this program or of
// another) makes the folder be read again.
std::map<std::string, std::vector<std::string>>& scannedFolders() {
    static std::map<std::string, std::vector<std::string>> folders;
    return folders;
}

// What an interrupted save of set left in folder: its journals first (the old files they keep share
// the stem of a set's placeholder, which must not take them along), then the unfinished files of
// this user's placeholders and writers whose process is gone, and the edit copies no process holds.
void recoverFolder(const std::string& folder, const std::vector<SetFileKey>& set) {
    if (const auto known = scannedFolders().find(SettledFolderState(folder));
        known != scannedFolders().end()) {
        RecoverJournals(folder, set, known->second);
        return;
    }
    std::vector<std::string> candidates = JournalCandidates(folder);
    RecoverJournals(folder, set, candidates);
    std::uintmax_t removed = 0;
    std::vector<fs::path> work;
    const std::vector<std::string> listed = FilesIn(folder);
    for (const fs::path p : listed) {
        const std::string name = p.filename().string();
        if (name.rfind("qvx", 0) == 0 && p.extension() == ".tmp" && isOwnRegularFile(p)) work.push_back(p);
    }
    for (const fs::path& p : work) {
        LockedFile file;
        // Read only: a file of another kind put under such a name is never opened for writing.
        file.fd = OpenIn(p.string(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        // A file still locked belongs to a save that is running.
        if (file.fd < 0 || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
        // Long enough for either mark: a placeholder's and a journal's (which is left to RecoverJournals,
        // even when it was left alone there).
        struct stat st {};
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string head(64, '\0');
        const ssize_t n = ::read(file.fd, head.data(), head.size());
        head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (head == TemporarySetMark) {
            // A set being written when its process ended: its files are incomplete. The old files
            // of a journal not yet finished ("….old") are that journal's.
            const std::string stem = p.stem().string() + ".";
            for (const fs::path other : FilesIn(folder)) {
                const std::string name = other.filename().string();
                if (name.rfind(stem, 0) != 0 || other == p || other.extension() == ".old" ||
                    !isOwnRegularFile(other))
                    continue;
                removeCounted(other, removed);
            }
            (void)UnlinkIn(p.string());
        } else if (isWriterTemporary(p.filename().string()) && head.rfind("vexil file replacement", 0) != 0) {
            removeCounted(p, removed);
        }
    }
    if (removed > 0)
        LogMessage("Removed " + std::to_string(removed) +
                   " bytes of unfinished files that an interrupted save left in " + visibleText(folder));
    removeStaleEditCopies(folder);
    if (const int folders = RemoveAbandonedWorkFolders(folder); folders > 0)
        LogMessage("Removed " + std::to_string(folders) +
                   " work folder(s) that an interrupted save of a picture left in " + visibleText(folder));
    // Keyed by the folder as this look leaves it (its own removals change its time).
    if (const std::string id = SettledFolderState(folder); !id.empty())
        scannedFolders()[id] = JournalCandidates(folder);
}

std::set<std::string>& heldWorkSets() {
    static std::set<std::string> stems;
    return stems;
}

} // namespace

void HoldWorkSet(const std::string& stem) {
    heldWorkSets().insert(absolutePath(stem));
}

void ReleaseWorkSet(const std::string& stem) {
    heldWorkSets().erase(absolutePath(stem));
}

bool IsHeldWorkSetFile(const std::string& path) {
    return !heldWorkSets().empty() && heldWorkSets().count(absolutePath(ChangeFileExt(path, ""))) > 0;
}

bool PlaceWorkFile(const std::string& from, const std::string& to) {
    if (RenameIn(from, to) == 0) return true;
    NoteFileError(errno, to, false);
    return false;
}

std::string ReplacedFile(const std::string& path) {
    struct stat st {};
    if (StatIn(path, st, false) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    // A link in a held folder is read there, and a relative one leads from there.
    const AtName at = InFolder(path);
    if (at.folder) {
        std::string said(4096, '\0');
        const ssize_t n = ::readlinkat(at.dir, at.name.c_str(), said.data(), said.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= said.size()) return path;
        said.resize(static_cast<std::size_t>(n));
        const fs::path from = said[0] == '/' ? fs::path(said) : fs::path(at.folder->real()) / said;
        const fs::path target = fs::weakly_canonical(from, ec);
        return ec ? path : target.string();
    }
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : target.string();
}

bool MayWriteThrough(const std::string& path) {
    struct stat st {};
    if (StatIn(path, st, false) != 0) return true; // a new file
    if (S_ISLNK(st.st_mode)) {
        const std::string target = ReplacedFile(path);
        struct stat to {};
        if (StatIn(path, to, true) != 0) {
            // A link to nothing is named by what it says, not by itself.
            std::error_code ec;
            const fs::path said = fs::read_symlink(path, ec);
            NoteSaveFailure("The file " + visibleText(path) + " is a link to " +
                            visibleText(ec ? target : said.string()) +
                            ", which does not exist: nothing is written through it");
            return false;
        }
        if (const std::string other = KindMismatch(target, path); !other.empty()) {
            NoteSaveFailure("The file " + visibleText(path) + " is a link to " + visibleText(target) +
                            ", which is " + other + ": nothing is written through it");
            return false;
        }
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        NoteSaveFailure("The file " + visibleText(path) + " is " + KindMismatch(path, path) +
                        ": it is not replaced");
        return false;
    }
    return true;
}

namespace {

// False, with the reason noted, when a folder on the way to path is a link another user made where it
// is theirs to point anywhere: in a folder others may write, or anywhere when this program runs as
// the administrator (whose writes no mode stops). A save through it would write wherever that user
// points it, the user's private sets included, and could be pointed elsewhere between open and save.
bool noStrangerFolderLink(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    if (ec) return true;
    const uid_t me = ::geteuid();
    fs::path at = full.root_path();
    const fs::path folder = full.parent_path();
    for (auto part = folder.begin(); part != folder.end(); ++part) {
        if (part->empty() || *part == full.root_path() || *part == full.root_directory()) continue;
        const fs::path next = at / *part;
        struct stat link {};
        if (::lstat(next.c_str(), &link) != 0) return true; // a folder still to be made
        if (S_ISLNK(link.st_mode)) {
            struct stat holder {};
            const bool othersWrite =
                ::stat(at.c_str(), &holder) == 0 && (holder.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) != 0;
            if (link.st_uid != me && (othersWrite || me == 0)) {
                NoteSaveFailure("The folder " + visibleText(next.string()) + " on the way to " +
                                visibleText(path) + " is a link that another user (" +
                                OwnerName(link.st_uid) + ") made" +
                                (othersWrite ? " in a folder others may write"
                                             : ", and this program runs as the administrator") +
                                ": nothing is written through it");
                return false;
            }
            const fs::path real = fs::canonical(next, ec);
            if (ec) return true;
            at = real;
        } else {
            at = next;
        }
    }
    return true;
}

} // namespace

bool WritesThroughLink(const std::string& path) {
    if (!noStrangerFolderLink(path)) return false;
    struct stat link {};
    if (StatIn(path, link, false) != 0 || !S_ISLNK(link.st_mode)) return MayWriteThrough(path);
    // A link another user made in a folder others may write is theirs to point anywhere: the
    // kernel's protected_symlinks rule, which many machines leave off.
    struct stat dir {};
    const std::string folder = folderOf(path);
    if (link.st_uid != ::geteuid() && StatFolder(folderOf(path), dir) == 0 &&
        (dir.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) != 0) {
        NoteSaveFailure("The file " + visibleText(path) + " is a link that another user made in the folder " +
                        visibleText(folder) + ", which others may write: nothing is written through it");
        return false;
    }
    // Nor is any link another user made followed by the administrator, whose writes no file mode
    // stops: that user may point it at any file of the machine (the same rule again, for root).
    if (link.st_uid != ::geteuid() && ::geteuid() == 0) {
        NoteSaveFailure("The file " + visibleText(path) + " is a link that another user (" +
                        OwnerName(link.st_uid) +
                        ") made: run as the administrator, this program writes nothing through it");
        return false;
    }
    if (!MayWriteThrough(path)) return false;
    // A .prj or .cpg is judged by what it holds (KindMismatch reads it as such); any other file of a
    // set only when it is the very file a loaded layer read as its own.
    const std::string ext = GetFileExt(path);
    if (ext == "prj" || ext == "cpg") return true;
    struct stat to {};
    if (StatIn(path, to, true) == 0 &&
        IsStampedFile(static_cast<std::uint64_t>(to.st_dev), static_cast<std::uint64_t>(to.st_ino)))
        return true;
    NoteSaveFailure("The file " + visibleText(path) + " is a link to " + visibleText(ReplacedFile(path)) +
                    ", which is no file this program read for a layer: nothing is written through it");
    return false;
}

bool MayReplaceFile(const std::string& path) {
    struct stat st {};
    if (StatIn(path, st, true) != 0) return true; // nothing there to keep
    const uid_t me = ::geteuid();
    const AtName at = InFolder(path);
    if (me == 0 ? (st.st_mode & 0222) == 0 : ::faccessat(at.dir, at.name.c_str(), W_OK, AT_EACCESS) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        NoteSaveFailure("The file " + path + " is read-only (mode " + mode + "): it was not replaced");
        return false;
    }
    if (isLockedFile(path)) {
        NoteSaveFailure("The file " + path + " is locked against changes (immutable or append-only)");
        return false;
    }
    struct stat dir {};
    const std::string folder = folderOf(path);
    if (StatFolder(folderOf(path), dir) == 0 && (dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me &&
        dir.st_uid != me) {
        NoteSaveFailure("The file " + path + " belongs to another user in the shared folder " + folder +
                        ": it cannot be replaced");
        return false;
    }
    return true;
}

bool ReplaceFilesTogether(const std::vector<FileReplacement>& files, const std::string& indexedShp) {
    // The files really replaced: a link is followed to its file, and a new file is moved into that
    // file's folder first, because a rename does not cross folders of different disks.
    std::vector<FileReplacement> moves(files.size());
    std::vector<std::unique_ptr<BinaryWriter>> copies(files.size());
    std::vector<struct stat> old(files.size());
    std::vector<bool> existed(files.size(), false);
    for (std::size_t k = 0; k < files.size(); ++k) {
        moves[k] = {files[k].from, ReplacedFile(files[k].to)};
        if (!isOwnNewFile(files[k].from)) return false;
        // A link leads the write only where WritesThroughLink allows; otherwise nothing is written.
        if (!WritesThroughLink(files[k].to)) return false;
        existed[k] = StatIn(moves[k].to, old[k], true) == 0;
        if (existed[k] && !MayReplaceFile(moves[k].to)) return false;
    }
    SetLocks locks(lockedFiles(moves));
    if (!locks.held()) return false;
    // The one gate of every writer: a file a layer read that another program changed since is not
    // replaced with what this program made of the old one.
    for (const FileReplacement& m : moves) {
        if (const std::string changed = ChangedStampedFile(m.to); !changed.empty()) {
            NoteSaveFailure("The file " + visibleText(changed) +
                            " was changed by another program since it was opened; nothing was written (open "
                            "the layer again to see what it holds now)");
            return false;
        }
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        struct stat a {
        }, b{};
        if (StatFolder(folderOf(moves[k].from), a) == 0 && StatFolder(folderOf(moves[k].to), b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            continue;
        copies[k] = std::make_unique<BinaryWriter>();
        if (!copyBeside(files[k].from, moves[k].to, *copies[k])) return false;
        moves[k].from = copies[k]->tempPath();
    }
    for (std::size_t k = 0; k < files.size(); ++k)
        if (existed[k]) carryOwnerAndMode(moves[k].from, old[k]);

    // Every old file is kept under a second name before anything is renamed: an old file that
    // cannot be kept stops the whole replacement while nothing has changed. One file alone needs
    // neither: its rename is the whole replacement.
    std::vector<std::string> backups(files.size());
    // Old files moved to their second name because the disk keeps no hard links: until the new file
    // stands, the old one is only there.
    std::vector<bool> movedAway(files.size(), false);
    const auto putBack = [&](std::size_t k) {
        if (RenameIn(backups[k], moves[k].to) == 0) return true;
        LogMessage(" *** " + visibleText(moves[k].to) + " could not be put back; the old file is kept as " +
                   visibleText(backups[k]) + " *** ");
        return false;
    };
    SaveJournal journal;
    std::vector<LockedFile> claims(files.size());
    bool ok = true;
    // What is renamed into place is on the disk first: a power cut never leaves an empty file
    // where the old one stood.
    for (std::size_t k = 0; k < files.size(); ++k)
        syncFile(moves[k].from);
    if (files.size() > 1) {
        for (std::size_t k = 0; k < files.size(); ++k)
            if (existed[k]) backups[k] = moves[k].from + ".old";
        ok = journal.create(moves, backups);
        // Each new file of the set is made first, empty and exclusively, and write-locked while the
        // save runs (its journal, written first, names it): a save of another process that writes a
        // new set under the same names meanwhile finds it there and stops, so two new sets written at
        // once never mix and neither is lost unsaid.
        if (ok && BeforeNewFilesClaimedHook) BeforeNewFilesClaimedHook();
        for (std::size_t k = 0; ok && k < files.size(); ++k) {
            if (existed[k]) continue;
            claims[k].fd = OpenIn(moves[k].to, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0600);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (claims[k].fd >= 0 && ::fcntl(claims[k].fd, F_OFD_SETLK, &lock) == 0) continue;
            if (errno == EEXIST)
                NoteSaveFailure("The file " + visibleText(moves[k].to) +
                                " was made by another program while this save ran; nothing was written "
                                "(save again to replace it)");
            else
                NoteFileError(errno, moves[k].to, false);
            ok = false;
        }
        if (!ok) {
            for (std::size_t k = 0; k < files.size(); ++k)
                removeOwnClaim(moves[k].to, claims[k]);
            journal.remove();
            return false;
        }
        for (std::size_t k = 0; ok && k < files.size(); ++k) {
            if (backups[k].empty()) continue;
            int error = LinkIn(moves[k].to, backups[k]) == 0 ? 0 : errno;
            if (error != 0 && withoutHardLinks(error)) {
                // A disk without hard links (FAT, exFAT, many network shares): the old file takes its
                // second name itself, and the journal puts it back if the save does not finish.
                error = RenameIn(moves[k].to, backups[k]) == 0 ? 0 : errno;
                movedAway[k] = error == 0;
            }
            if (error != 0) {
                struct stat taken {};
                if (error == EEXIST && StatIn(backups[k], taken, false) == 0)
                    // The second name is a fresh work name's; whoever made it first watches the folder.
                    NoteSaveFailure("The name " + visibleText(backups[k]) +
                                    ", under which this save keeps the old " + visibleText(moves[k].to) +
                                    ", was taken first by " + OwnerName(taken.st_uid) +
                                    ": nothing was written (save again)");
                else
                    NoteFileError(error, error == EPERM ? moves[k].to : folderOf(moves[k].to),
                                  error != EPERM);
                bool back = true;
                for (std::size_t j = 0; j < k; ++j) {
                    if (movedAway[j])
                        back = putBack(j) && back;
                    else if (!backups[j].empty())
                        (void)UnlinkIn(backups[j]);
                }
                if (back) journal.remove();
                return false;
            }
        }
        if (!ok) return false;
    }
    if (!indexedShp.empty()) RemoveSpatialIndexes(indexedShp);
    std::size_t replaced = 0;
    for (; ok && replaced < files.size(); ++replaced) {
        if (RenameIn(moves[replaced].from, moves[replaced].to) != 0) {
            NoteFileError(errno, moves[replaced].to, false);
            ok = false;
        } else if (AfterFileReplacedHook && files.size() > 1) {
            AfterFileReplacedHook(replaced + 1);
        }
    }
    if (!ok && replaced > 0) replaced -= 1; // the rename that failed replaced nothing
    // The renames reach the disk before the old files are let go.
    for (const FileReplacement& m : moves)
        syncFolderOf(m.to);
    if (ok) journal.markDone();
    bool restored = true;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!ok && (k < replaced || movedAway[k])) {
            // Put the old file back; a file that replaced none goes again. An old file that cannot
            // be put back keeps its second name: it is the only copy left.
            if (!backups[k].empty()) {
                restored = putBack(k) && restored;
                continue;
            }
            (void)UnlinkIn(moves[k].to);
        }
        // A new file this save claimed and did not rename into place.
        if (!ok && k >= replaced) removeOwnClaim(moves[k].to, claims[k]);
        if (!backups[k].empty()) (void)UnlinkIn(backups[k]);
    }
    // A journal whose old files are not all back is left for the next open to finish.
    if (restored) journal.remove();
    if (ok)
        for (std::size_t k = 0; k < files.size(); ++k) {
            if (copies[k]) DeleteFileIfExists(files[k].from);
            RestampFile(moves[k].to);
        }
    return ok;
}

void RecoverInterruptedSaves(const std::string& path) {
    std::set<std::string> folders;
    for (const std::string& file :
         {path, findSiblingFile(path, "shp"), findSiblingFile(path, "shx"), findSiblingFile(path, "dbf")}) {
        folders.insert(absolutePath(folderOf(file)));
        if (FileExists(file)) folders.insert(absolutePath(folderOf(ReplacedFile(file))));
    }
    const std::vector<SetFileKey> set = SetFileKeys(path);
    // An open never waits: a set another process is saving is left to it.
    SetLocks locks(
        {path, findSiblingFile(path, "shp"), findSiblingFile(path, "shx"), findSiblingFile(path, "dbf")},
        SetLocks::Use::Recover);
    // Not a failure of the open: the layer is read as it stands.
    if (!locks.held()) {
        LogMessage(locks.refusal());
        return;
    }
    for (const std::string& folder : folders)
        recoverFolder(folder, set);
}

} // namespace model
