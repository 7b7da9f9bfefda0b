#include "model/save_journal.h"

#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/save_failure.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace model {

namespace fs = std::filesystem;

namespace {

// The first bytes of a journal, and the mark written once every new file is in place. Journals of
// the first form named absolute paths; none of them is acted on.
constexpr char JournalHead[] = "vexil file replacement 2\n";
constexpr char JournalDone[] = "done\n";
constexpr std::size_t FieldsPerEntry = 4;

std::string folderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string nameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

// What a file is: the same size and modification time (to the nanosecond) mean no one wrote it
// since. Not its inode: a folder copied with its times kept (cp -a, tar, rsync -a) carries the
// interrupted save along, and its journal acts on the copy.
std::string identityText(const struct stat& st) {
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + " " +
           std::to_string(st.st_mtim.tv_nsec);
}

std::string identityOfFile(const std::string& path) {
    struct stat st {};
    return StatIn(path, st, false) == 0 ? identityText(st) : std::string();
}

// A plain name in the folder: no separator, not "." or "..".
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A regular file (not a link, a folder or a device), or no file at all. The new and old files of a
// save may belong to another user (a save keeps a file's owner): the journal's owner vouches for
// their names, and a file there of another kind is none of the save's.
enum class Owned { Missing, Yes, No };
Owned ownedFile(const std::string& path) {
    struct stat st {};
    if (StatIn(path, st, false) != 0) return errno == ENOENT ? Owned::Missing : Owned::No;
    return S_ISREG(st.st_mode) ? Owned::Yes : Owned::No;
}

// An empty regular file of this user: what a save leaves under a new file's name until the new
// file is renamed there (file_replacement.h).
bool isEmptyClaim(const std::string& path) {
    struct stat st {};
    return StatIn(path, st, false) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size == 0;
}

// Two names of one file (a hard link and its first name).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return StatIn(a, sa, true) == 0 && StatIn(b, sb, true) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

struct Entry {
    std::string from, to, backup, identity;
};

// The entries of a journal's text, or the reason it is not one this program wrote for the set (for
// any set of the folder when set is null).
std::string parseJournal(const std::string& text, const SetFileKey& folderKey,
                         const std::vector<SetFileKey>* set, std::vector<Entry>& entries, bool& done) {
    if (text.rfind(JournalHead, 0) != 0) return "it is not a journal of this version";
    std::vector<std::string> fields;
    std::size_t at = sizeof JournalHead - 1;
    for (std::size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(text.substr(at, end - at));
    const std::string tail = text.substr(at);
    done = tail == JournalDone;
    if ((!done && !tail.empty()) || fields.size() % FieldsPerEntry != 0 || fields.empty())
        return "its list of files is damaged";
    for (std::size_t k = 0; k < fields.size(); k += FieldsPerEntry) {
        Entry e{fields[k], fields[k + 1], fields[k + 2], fields[k + 3]};
        if (!isPlainName(e.to) || !isPlainName(e.from) || (!e.backup.empty() && !isPlainName(e.backup)))
            return "it names a file outside its folder";
        SetFileKey key = folderKey;
        key.name = e.to;
        if (set && !std::binary_search(set->begin(), set->end(), key))
            return "it replaces " + e.to + ", no file of this layer";
        if (!IsOwnWorkName(e.from) || (!e.backup.empty() && e.backup != e.from + ".old"))
            return "it names files this program does not write";
        entries.push_back(std::move(e));
    }
    return {};
}

// True when text is a journal of this program (for any set of the folder) that replaced nothing yet:
// none of the files it replaces is there (but the empty files that claimed new names, which go now),
// nor any old file it kept.
bool nothingReplaced(const std::string& text, const SetFileKey& folderKey, const std::string& folder) {
    std::vector<Entry> entries;
    bool done = false;
    if (!parseJournal(text, folderKey, nullptr, entries, done).empty()) return false;
    const bool nothing = std::all_of(entries.begin(), entries.end(), [&folder](const Entry& e) {
        const std::string to = joinPath(folder, e.to);
        return (ownedFile(to) == Owned::Missing || (e.backup.empty() && isEmptyClaim(to))) &&
               (e.backup.empty() || ownedFile(joinPath(folder, e.backup)) == Owned::Missing);
    });
    // The journal goes: so do the names it claimed.
    if (nothing)
        for (const Entry& e : entries)
            if (e.backup.empty() && isEmptyClaim(joinPath(folder, e.to)))
                (void)UnlinkIn(joinPath(folder, e.to));
    return nothing;
}

// Puts back what a journal of this program lists; true when the journal is finished with. A file
// written since the interrupted save stays as it is written, and its old file is kept beside it: that
// will not change at a later open, so the journal ends with the note that names both (said once, by
// the run that finds it). An old file that could not be put back keeps the journal for the next open.
bool recoverEntries(const std::string& folder, const std::vector<Entry>& entries, bool done) {
    std::string restored, kept, waiting;
    for (const Entry& e : entries) {
        const std::string from = joinPath(folder, e.from), to = joinPath(folder, e.to);
        const std::string backup = e.backup.empty() ? std::string() : joinPath(folder, e.backup);
        // Still the file the interrupted save put there (or nothing there at all).
        const std::string now = identityOfFile(to);
        const bool ours = now.empty() || now == e.identity;
        if (!done && !backup.empty() && ownedFile(backup) == Owned::Yes) {
            if (sameFile(backup, to)) {
                (void)UnlinkIn(backup); // never renamed: the old file is still in place
            } else if (!ours) {
                kept += " " + platform::visibleText(to) +
                        " (written since the interrupted save; its old file is kept as " +
                        platform::visibleText(backup) + ")";
                continue;
            } else if (RenameIn(backup, to) != 0) {
                // The only copy of the old file: it stays where it is, and the next open tries again.
                waiting +=
                    " " + platform::visibleText(to) + " (kept as " + platform::visibleText(backup) + ")";
                continue;
            } else {
                restored += " " + e.to;
            }
        } else if (!done && backup.empty() && ownedFile(from) == Owned::Missing && !now.empty()) {
            // A new file where there was none; one written since stays.
            if (!ours) {
                kept += " " + platform::visibleText(to) + " (written since the interrupted save)";
                continue;
            }
            (void)UnlinkIn(to);
            restored += " " + e.to;
        } else if (!backup.empty() && ownedFile(backup) == Owned::Yes) {
            (void)UnlinkIn(backup);
        } else if (!done && backup.empty() && ownedFile(from) == Owned::Yes && isEmptyClaim(to)) {
            // The empty file that claimed a new file's name before its rename: nothing of anybody's.
            (void)UnlinkIn(to);
        }
        if (ownedFile(from) == Owned::Yes) (void)UnlinkIn(from);
    }
    if (!kept.empty() || !waiting.empty()) {
        // Said once a run, as a note: the open asked for goes on, nothing is lost (the old files are
        // named where they are kept), and every later open here would otherwise fail its batch for good.
        static std::set<std::string> said;
        if (said.insert(folder + '\0' + kept + waiting).second)
            LogMessage("An interrupted save in " + platform::visibleText(folder) +
                       " could not be undone; the old files are kept:" + kept + waiting);
    }
    if (!restored.empty())
        LogMessage("An interrupted save was undone: the old files are back in place:" + restored);
    return waiting.empty();
}

} // namespace

bool IsOwnWorkName(const std::string& name) {
    std::string n = name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".old") == 0) n.resize(n.size() - 4);
    if (n.rfind("qvx", 0) != 0) return false;
    const std::size_t dot = n.find('.');
    if (dot == std::string::npos || dot < 4 || dot > 9 || dot + 1 >= n.size()) return false;
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    return std::all_of(n.begin() + 3, n.begin() + static_cast<std::ptrdiff_t>(dot), alnum) &&
           std::all_of(n.begin() + static_cast<std::ptrdiff_t>(dot) + 1, n.end(), alnum);
}

SaveJournal::~SaveJournal() {
    for (Part& p : parts_)
        if (p.fd >= 0) ::close(p.fd);
}

bool SaveJournal::create(const std::vector<FileReplacement>& moves, const std::vector<std::string>& backups) {
    std::map<std::string, std::string> texts; // folder, entries
    for (std::size_t k = 0; k < moves.size(); ++k) {
        std::string& text = texts[folderOf(moves[k].to)];
        for (const std::string& field :
             {nameOf(moves[k].from), nameOf(moves[k].to),
              backups[k].empty() ? std::string() : nameOf(backups[k]), identityOfFile(moves[k].from)})
            text += field + '\0';
    }
    for (const auto& [folder, entries] : texts) {
        Part part;
        // Written and locked through the descriptor that made it, never reopened by its name.
        part.path = MakeTempFile(folder, "qvx", "tmp", part.fd);
        if (part.path.empty()) {
            NoteFileError(errno, folder, true);
            remove();
            return false;
        }
        const bool locked = part.fd >= 0 && ::flock(part.fd, LOCK_EX) == 0;
        parts_.push_back(part);
        if (!locked || !append(parts_.back(), JournalHead + entries)) {
            remove();
            return false;
        }
    }
    return true;
}

void SaveJournal::markDone() {
    for (Part& p : parts_)
        (void)append(p, JournalDone);
}

void SaveJournal::remove() {
    for (Part& p : parts_) {
        (void)UnlinkIn(p.path);
        if (p.fd >= 0) ::close(p.fd);
        p.fd = -1;
    }
    parts_.clear();
}

bool SaveJournal::append(Part& part, const std::string& text) {
    const ssize_t n = ::write(part.fd, text.data(), text.size());
    if (n != static_cast<ssize_t>(text.size()) || ::fsync(part.fd) != 0) {
        NoteFileError(n < 0 ? errno : ENOSPC, part.path, false);
        return false;
    }
    return true;
}

std::vector<SetFileKey> SetFileKeys(const std::string& path) {
    std::vector<std::string> files = {path, findWorldFile(path), GetWorldFilePath(path)};
    for (const char* ext : {"shp", "shx", "dbf", "prj", "cpg"})
        files.push_back(findSiblingFile(path, ext));
    std::vector<SetFileKey> keys;
    const auto add = [&](const std::string& file) {
        struct stat st {};
        if (file.empty()) return;
        if (StatFolder(folderOf(file), st) != 0) return;
        keys.push_back({st.st_dev, st.st_ino, nameOf(file)});
    };
    for (const std::string& file : files) {
        add(file);
        if (FileExists(file)) add(ReplacedFile(file));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> JournalCandidates(const std::string& folder) {
    std::vector<std::string> candidates;
    for (const fs::path p : FilesIn(folder)) {
        const std::string name = p.filename().string();
        if (name.rfind("qvx", 0) == 0 && p.extension() == ".tmp") candidates.push_back(p.string());
    }
    return candidates;
}

void RecoverJournals(const std::string& folder, const std::vector<SetFileKey>& set,
                     std::vector<std::string>& candidates) {
    struct stat dir {};
    if (StatFolder(folder, dir) != 0) return;
    const SetFileKey folderKey{dir.st_dev, dir.st_ino, {}};
    // Only the candidates still there stay in the list.
    const auto forget = [&candidates] {
        std::erase_if(candidates, [](const std::string& c) {
            struct stat st {};
            return StatIn(c, st, false) != 0;
        });
    };
    for (const fs::path p : candidates) {
        // Only a regular file is opened at all, and for reading: a device or pipe under such a name
        // is never touched.
        struct stat entry {};
        if (StatIn(p.string(), entry, false) != 0 || !S_ISREG(entry.st_mode)) continue;
        const int fd = OpenIn(p.string(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        std::string text;
        // A file still locked belongs to a save that is running.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            char block[4096];
            for (ssize_t n; text.size() < (1u << 20) && (n = ::read(fd, block, sizeof block)) > 0;)
                text.append(block, static_cast<std::size_t>(n));
        }
        const bool journal = text.rfind("vexil file replacement ", 0) == 0;
        if (!journal) {
            ::close(fd);
            continue;
        }
        std::vector<Entry> entries;
        bool done = false;
        std::string refused = st.st_uid != ::geteuid() ? "it belongs to another user"
                                                       : parseJournal(text, folderKey, &set, entries, done);
        if (!refused.empty() && st.st_uid == ::geteuid() && nothingReplaced(text, folderKey, folder)) {
            // A save ended before its first rename (a Save As to a name no layer has yet, say): the
            // journal of no set has nothing to undo, and would be named at every open for good.
            (void)UnlinkIn(p.string());
            ::close(fd);
            continue;
        }
        if (refused.empty()) {
            for (const Entry& e : entries)
                for (const std::string& name : {e.from, e.backup})
                    if (!name.empty() && ownedFile(joinPath(folder, name)) == Owned::No)
                        refused = "its file " + name + " is no regular file";
        }
        if (!refused.empty()) {
            // Named once a run: somebody else's file is no failure of what the user asked, and a
            // batch does not end in error for it.
            static std::set<std::string> named;
            if (named.insert(p.string() + '\0' + identityText(st)).second)
                LogMessage("The save journal " + platform::visibleText(p.string()) +
                           " was left alone: " + platform::visibleText(refused));
        } else if (recoverEntries(folder, entries, done)) {
            (void)UnlinkIn(p.string());
        }
        ::close(fd);
    }
    forget();
}

} // namespace model
