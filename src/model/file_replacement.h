#pragma once
// Putting new files in place of old ones, for every save. A new file is written under a temporary
// name and renamed over the old one, so that no reader ever meets half a file. Beyond that, a
// replaced file keeps what the user gave it: its mode, owner and group; a file reached through
// symbolic links is replaced where the links point (the links stay); and a file that may not be
// written is refused before anything changes, with the reason.
//
// Several files (a layer's .shp, .shx and .dbf, an image and its world file) are replaced all or
// none. A journal beside them (save_journal.h) lists each new file, the file it replaces and a
// second name of the old file (a hard link "….old"); a process killed between two renames leaves
// the journal, and the next open of the set puts the old files back (RecoverInterruptedSaves). The
// files are locked (set_lock.h) while they are replaced and while a recovery runs.
#include <string>
#include <vector>

namespace model {

// The first bytes of the placeholder that reserves the name of a new set (TemporaryFileSet).
inline constexpr char TemporarySetMark[] = "vexil file set\n";

// A new file and the file it is to replace (which may not exist yet).
struct FileReplacement {
    std::string from;
    std::string to;
};

// The file a write of path changes: path itself, or the file its chain of symbolic links ends at.
std::string ReplacedFile(const std::string& path);

// True when a write of path may go where path leads: path is no file yet, a regular file, or a
// symbolic link to a regular file that reads as the kind path's name says (file_kinds.h); false with
// the reason noted. A link to nothing, to a device, a pipe or a file of another kind is not written
// through: a folder from somebody else may hold links anywhere.
bool MayWriteThrough(const std::string& path);

// True when a write of path may go where path leads (MayWriteThrough) and, where path is a link,
// the link is this user's (or lies in a folder no one else may write) and leads to a .prj or .cpg
// that reads as one, or to the very file (device and inode) a loaded layer read as its own. False
// with the reason noted: nothing is written then.
bool WritesThroughLink(const std::string& path);

// True when the existing file path may be replaced by this user; false with the reason noted
// (NoteSaveFailure). Refused, as writing into the file would be: a file without write permission for
// this user, and for the super-user (whom permissions do not stop) a file whose owner left no write
// permission at all (mode 0444); an immutable or append-only file; a file of another user in a
// shared folder with the sticky bit, which could be neither replaced nor its second name removed.
bool MayReplaceFile(const std::string& path);

// Renames every from over its to, all or none: each existing to is first kept under a second name
// (a hard link beside it), each to that does not exist yet is claimed (made empty, exclusively, and
// write-locked: another process's save of a new set under the same name then stops instead of
// mixing the two), and when a rename fails, the files already replaced get their old
// content back and the new ones that replaced nothing are removed. A to that is a symbolic link is
// replaced at the file it points to (from is moved or copied there first); the new file takes the
// old one's mode, owner and group where this user may set them. False with the cause noted when
// the files could not all be replaced: every to is then as it was (the from files not yet moved are
// left to the caller). indexedShp, where given, is a .shp whose spatial indexes describe the records
// being replaced: they are removed once the gate has let the replacement through and the old files
// are kept, right before the first rename (a save killed after its commit leaves none; a refused
// one keeps them).
bool ReplaceFilesTogether(const std::vector<FileReplacement>& files, const std::string& indexedShp = "");

// Finds what an interrupted save left in the folder of path: a journal whose process is gone gets
// its old files put back (each step logged; an old file that cannot be put back keeps its second
// name and the log says where it is), and the temporary files of a write that was killed are
// removed. Files of a save still running in another process are left alone.
void RecoverInterruptedSaves(const std::string& path);

// The work sets this process reserved (TemporaryFileSet) are known by their path without the
// extension: a file of such a set is put in place by its name (PlaceWorkFile), never written
// through whatever someone else made there meanwhile.
void HoldWorkSet(const std::string& stem);
void ReleaseWorkSet(const std::string& stem);
bool IsHeldWorkSetFile(const std::string& path);

// Renames the new file from to the work file to by its name: whatever someone put at that name
// meanwhile (a link, another file) gives way to it and is never written through. False with the
// reason noted.
bool PlaceWorkFile(const std::string& from, const std::string& to);

// Test hook: called after the k-th rename of a ReplaceFilesTogether of several files (k from 1).
// Null in the program.
inline void (*AfterFileReplacedHook)(std::size_t k) = nullptr;
// Test hook: called when a replacement of several files is about to claim the names of its new files.
inline void (*BeforeNewFilesClaimedHook)() = nullptr;

} // namespace model
