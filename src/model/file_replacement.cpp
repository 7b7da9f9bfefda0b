#include "model/file_replacement.h"

#include "model/binary_io.h"
#include "model/file_services.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/save_failure.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace model {

namespace fs = std::filesystem;

namespace {

// The first bytes of a journal, and the mark written once every new file is in place.
constexpr char JournalHead[] = "vexil file replacement 1\n";
constexpr char JournalDone[] = "done\n";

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
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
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

// The journal of one replacement: the list of (new file, replaced file, second name of the old
// file), each field ended by a zero byte, after JournalHead.
class Journal {
public:
    bool create(const std::string& folder, const std::vector<FileReplacement>& moves,
                const std::vector<std::string>& backups) {
        path_ = MakeTempFileName(folder, "qvx");
        if (path_.empty()) {
            NoteFileError(errno, folder, true);
            return false;
        }
        lock_.fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (lock_.fd < 0 || ::flock(lock_.fd, LOCK_EX) != 0) return fail();
        std::string text = JournalHead;
        for (std::size_t k = 0; k < moves.size(); ++k)
            for (const std::string* field : {&moves[k].from, &moves[k].to, &backups[k]})
                text += absolutePath(*field) + '\0';
        return append(text) || fail();
    }
    // The commit point: from here on the new files stand, whatever happens.
    void markDone() {
        if (!path_.empty()) (void)append(JournalDone);
    }
    void remove() {
        if (path_.empty()) return;
        std::remove(path_.c_str());
        path_.clear();
    }

private:
    bool append(const std::string& text) {
        const ssize_t n = ::write(lock_.fd, text.data(), text.size());
        if (n != static_cast<ssize_t>(text.size()) || ::fsync(lock_.fd) != 0) {
            NoteFileError(n < 0 ? errno : ENOSPC, path_, false);
            return false;
        }
        return true;
    }
    bool fail() {
        remove();
        return false;
    }
    std::string path_;
    LockedFile lock_;
};

// Copies from into a new file beside to's folder (its own temporary name, held by writer); false
// with the cause noted.
bool copyBeside(const std::string& from, const std::string& to, BinaryWriter& writer) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        NoteFileError(errno, from, false);
        return false;
    }
    if (!writer.open(to)) return false;
    std::vector<char> block(std::size_t{1} << 20);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        writer.write(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return !in.bad() && writer.sync();
}

// Gives the new file the replaced one's owner, group and mode. The owner is set first: a change of
// owner clears the set-id bits that the mode then restores.
void carryOwnerAndMode(const std::string& from, const struct stat& old) {
    if (::chown(from.c_str(), old.st_uid, old.st_gid) != 0)
        (void)::chown(from.c_str(), static_cast<uid_t>(-1), old.st_gid); // a group of this user's
    (void)::chmod(from.c_str(), old.st_mode & 07777);
}

// Puts back what the journal at path lists; true when the journal is finished with.
bool recoverJournal(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t at = sizeof JournalHead - 1;
    for (std::size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(text.substr(at, end - at));
    const bool done = text.compare(at, std::string::npos, JournalDone) == 0;
    std::string restored, kept;
    for (std::size_t k = 0; k + 2 < fields.size(); k += 3) {
        const std::string &from = fields[k], &to = fields[k + 1], &backup = fields[k + 2];
        std::error_code ec;
        if (!done && !backup.empty() && FileExists(backup)) {
            if (fs::equivalent(backup, to, ec) && !ec) {
                fs::remove(backup, ec); // never renamed: the old file is still in place
            } else if (fs::rename(backup, to, ec); ec) {
                // The only copy of the old file: it stays where it is.
                kept += " " + to + " (kept as " + backup + ")";
                continue;
            } else {
                restored += " " + fs::path(to).filename().string();
            }
        } else if (!done && backup.empty() && !FileExists(from) && FileExists(to)) {
            fs::remove(to, ec); // a new file where there was none
            restored += " " + fs::path(to).filename().string();
        } else if (!backup.empty()) {
            fs::remove(backup, ec);
        }
        fs::remove(from, ec);
    }
    if (!kept.empty()) {
        LogMessage(" *** An interrupted save could not be undone; the old files are kept:" + kept + " *** ");
        return false;
    }
    if (!restored.empty())
        LogMessage("An interrupted save was undone: the old files are back in place:" + restored);
    return true;
}

// A temporary file of BinaryWriter ("qvx" and six characters of mkstemp).
bool isWriterTemporary(const std::string& name) {
    return name.size() == 13;
}

// The files of folder whose names a save works under ("qvx….tmp"), journals first: the old files
// they keep share the stem of a set's placeholder, which must not take them along.
std::vector<fs::path> workFiles(const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> journals, others;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("qvx", 0) != 0 || it->path().extension() != ".tmp" || !it->is_regular_file(ec))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string head(sizeof JournalHead - 1, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        (head == JournalHead ? journals : others).push_back(it->path());
    }
    journals.insert(journals.end(), others.begin(), others.end());
    return journals;
}

void recoverFolder(const std::string& folder) {
    std::error_code ec;
    std::uintmax_t leftover = 0;
    for (const fs::path& p : workFiles(folder)) {
        LockedFile file;
        file.fd = ::open(p.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        // A file still locked belongs to a save that is running.
        if (file.fd < 0 || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
        std::string text;
        char block[4096];
        for (ssize_t n; text.size() < (1u << 20) && (n = ::read(file.fd, block, sizeof block)) > 0;)
            text.append(block, static_cast<std::size_t>(n));
        if (text.rfind(JournalHead, 0) == 0) {
            if (recoverJournal(text)) fs::remove(p, ec);
        } else if (text.rfind(TemporarySetMark, 0) == 0) {
            // A set being written when its process ended: its files are incomplete. The old files
            // of a journal not yet finished ("….old") are that journal's.
            const std::string stem = p.stem().string() + ".";
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (name.rfind(stem, 0) != 0 || it->path() == p || it->path().extension() == ".old") continue;
                leftover += it->file_size(ec);
                fs::remove(it->path(), ec);
            }
            fs::remove(p, ec);
        } else if (isWriterTemporary(p.filename().string())) {
            leftover += fs::file_size(p, ec);
            fs::remove(p, ec);
        }
    }
    if (leftover > 0)
        LogMessage("Removed " + std::to_string(leftover) +
                   " bytes of unfinished files that an interrupted save left in " + folder);
}

} // namespace

std::string ReplacedFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : target.string();
}

bool MayReplaceFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true; // nothing there to keep
    const uid_t me = ::geteuid();
    if (me == 0 ? (st.st_mode & 0222) == 0 : ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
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
    if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me &&
        dir.st_uid != me) {
        NoteSaveFailure("The file " + path + " belongs to another user in the shared folder " + folder +
                        ": it cannot be replaced");
        return false;
    }
    return true;
}

bool ReplaceFilesTogether(const std::vector<FileReplacement>& files) {
    // The files really replaced: a link is followed to its file, and a new file is moved into that
    // file's folder first, because a rename does not cross folders of different disks.
    std::vector<FileReplacement> moves(files.size());
    std::vector<std::unique_ptr<BinaryWriter>> copies(files.size());
    std::vector<struct stat> old(files.size());
    std::vector<bool> existed(files.size(), false);
    for (std::size_t k = 0; k < files.size(); ++k) {
        moves[k] = {files[k].from, ReplacedFile(files[k].to)};
        existed[k] = ::stat(moves[k].to.c_str(), &old[k]) == 0;
        if (existed[k] && !MayReplaceFile(moves[k].to)) return false;
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::error_code ec;
        if (fs::equivalent(folderOf(moves[k].from), folderOf(moves[k].to), ec) && !ec) continue;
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
    Journal journal;
    bool ok = true;
    if (files.size() > 1) {
        for (std::size_t k = 0; k < files.size(); ++k)
            if (existed[k]) backups[k] = moves[k].from + ".old";
        ok = journal.create(folderOf(moves[0].to), moves, backups);
        for (std::size_t k = 0; ok && k < files.size(); ++k) {
            if (backups[k].empty()) continue;
            std::error_code ec;
            fs::create_hard_link(moves[k].to, backups[k], ec);
            if (ec) {
                NoteFileError(ec.value(), ec.value() == EPERM ? moves[k].to : folderOf(moves[k].to),
                              ec.value() != EPERM);
                for (std::size_t j = 0; j < k; ++j)
                    if (!backups[j].empty()) fs::remove(backups[j], ec);
                journal.remove();
                return false;
            }
        }
        if (!ok) return false;
    }
    std::size_t replaced = 0;
    for (; ok && replaced < files.size(); ++replaced) {
        std::error_code ec;
        fs::rename(moves[replaced].from, moves[replaced].to, ec);
        if (ec) {
            NoteFileError(ec.value(), moves[replaced].to, false);
            ok = false;
        } else if (AfterFileReplacedHook && files.size() > 1) {
            AfterFileReplacedHook(replaced + 1);
        }
    }
    if (!ok && replaced > 0) replaced -= 1; // the rename that failed replaced nothing
    if (ok) journal.markDone();
    bool restored = true;
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::error_code ec;
        if (!ok && k < replaced) {
            // Put the old file back; a file that replaced none goes again. An old file that cannot
            // be put back keeps its second name: it is the only copy left.
            if (!backups[k].empty()) {
                fs::rename(backups[k], moves[k].to, ec);
                if (ec) {
                    restored = false;
                    LogMessage(" *** " + moves[k].to + " could not be put back; the old file is kept as " +
                               backups[k] + " *** ");
                }
                continue;
            }
            fs::remove(moves[k].to, ec);
        }
        if (!backups[k].empty()) fs::remove(backups[k], ec);
    }
    // A journal whose old files are not all back is left for the next open to finish.
    if (restored) journal.remove();
    if (ok)
        for (std::size_t k = 0; k < files.size(); ++k)
            if (copies[k]) DeleteFileIfExists(files[k].from);
    return ok;
}

void RecoverInterruptedSaves(const std::string& path) {
    std::set<std::string> folders;
    for (const std::string& file :
         {path, findSiblingFile(path, "shp"), findSiblingFile(path, "shx"), findSiblingFile(path, "dbf")}) {
        folders.insert(absolutePath(folderOf(file)));
        if (FileExists(file)) folders.insert(absolutePath(folderOf(ReplacedFile(file))));
    }
    for (const std::string& folder : folders)
        recoverFolder(folder);
}

} // namespace model
