#pragma once
// The journal of a replacement of several files (file_replacement.h), and what the next open does
// with a journal that a killed process left.
//
// A journal ("qvx….tmp" in the folder of the files it replaces, locked while its save runs) lists,
// per replaced file: the new file, the file it replaces, the second name that keeps the old file
// ("….old"), and what the new file was when the save began (size and modification time). Every name
// is a name in the journal's own folder: a folder moved or copied with its journal takes it along,
// and a journal can name nothing outside its folder. Files in other folders (reached through links)
// get a journal of their own in their folder.
//
// A folder holds what other people put there too: a journal is acted on only when it is this
// program's own for the set being opened (owned by this user, a regular file, every replaced file
// one of the set's files, every other name one of the program's own work names, and those files
// regular files); anything else is left alone and named in the log, but for the user's own journal
// that replaced nothing yet (a save that ended before its first rename, whatever set it wrote): with
// none of the files it names there, any open in its folder removes it. A file is put back
// only while it is still the file the interrupted save left there: a file written since (by another
// save, another program) stays, the old copy is kept beside it and the log names both, once: the
// journal ends there. Only an old file that could not be put back keeps its journal for the next open.
// The empty file that claimed a new file's name until its rename (an empty regular file of this user
// where the journal names a new file) goes with its journal, and counts as no file replaced.
#include <string>
#include <sys/types.h>
#include <tuple>
#include <utility>
#include <vector>

namespace model {

struct FileReplacement;

class SaveJournal {
public:
    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // Writes and locks the journals of moves (from beside to, each in to's folder; backups[k] the
    // second name of to, "" when to does not exist). False with the cause noted when none could be
    // written (nothing is left then).
    bool create(const std::vector<FileReplacement>& moves, const std::vector<std::string>& backups);
    // The commit point: from here on the new files stand, whatever happens.
    void markDone();
    void remove();

private:
    struct Part {
        std::string path;
        int fd = -1;
    };
    bool append(Part& part, const std::string& text);
    std::vector<Part> parts_;
};

// A file of the set being opened, by the identity of its folder and its name there.
struct SetFileKey {
    dev_t device = 0;
    ino_t folder = 0;
    std::string name;
    bool operator<(const SetFileKey& o) const {
        return std::tie(device, folder, name) < std::tie(o.device, o.folder, o.name);
    }
};

// The keys of path's set: path, its .shp, .shx, .dbf, .prj and .cpg and its world file, each as
// named and (where it is a link) as the file the link points to.
std::vector<SetFileKey> SetFileKeys(const std::string& path);

// The names in folder a journal may have ("qvx….tmp"), as full paths.
std::vector<std::string> JournalCandidates(const std::string& folder);

// Acts on the journals among candidates (JournalCandidates of folder) that a killed save of the set
// `set` left (see above); a candidate that is gone afterwards (recovered, or no longer there) leaves
// the list, the others stay for the next set opened in the folder.
void RecoverJournals(const std::string& folder, const std::vector<SetFileKey>& set,
                     std::vector<std::string>& candidates);

// True when name is one of the names the program writes its own work files under: "qvx", one to
// six letters or digits, then an extension, and optionally ".old".
bool IsOwnWorkName(const std::string& name);

} // namespace model
