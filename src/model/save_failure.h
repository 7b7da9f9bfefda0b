#pragma once
// Why the last save did not reach its files, in words a user can act on ("The disk holding /data
// is full"). Every writer that fails notes the cause where it meets it (the errno of the system
// call, the file it concerned); the save that reports "canceled" adds the first cause noted on a
// line of its own. Only the first cause is kept: what fails after it is a consequence.
#include <string>

namespace model {

inline std::string SaveFailureReason;

// Forgets the cause of an earlier save (each save starts with it).
void ClearSaveFailure();
// Notes reason unless a cause is noted already.
void NoteSaveFailure(const std::string& reason);
// Notes the cause that the system error `error` met at path (a file, or the folder a file was to be
// made in when isFolder).
void NoteFileError(int error, const std::string& path, bool isFolder);
// The log line that gives the noted cause, or "" when none was noted.
std::string SaveFailureLine();

} // namespace model
