#include "model/save_failure.h"

#include "platform/visible_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace model {

void ClearSaveFailure() {
    SaveFailureReason.clear();
}

void NoteSaveFailure(const std::string& reason) {
    if (SaveFailureReason.empty()) SaveFailureReason = reason;
}

void NoteFileError(int error, const std::string& named, bool isFolder) {
    namespace fs = std::filesystem;
    // A name from a folder may hold line breaks, escapes or direction overrides: the reason shows
    // them, on its one line, instead of letting them forge or reorder a line of the log.
    const std::string path = platform::visibleText(named);
    std::string folder = isFolder ? path : platform::visibleText(fs::path(named).parent_path().string());
    if (folder.empty()) folder = ".";
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        NoteSaveFailure("The disk holding " + folder + " is full");
        break;
    case EFBIG:
        NoteSaveFailure("The new file is larger than the disk holding " + folder + " allows");
        break;
    case EROFS:
        NoteSaveFailure("The disk holding " + folder + " is read-only");
        break;
    case EACCES:
    case EPERM:
        NoteSaveFailure(isFolder ? "The folder " + folder + " is read-only: no file can be made in it"
                                 : "The file " + path + " cannot be replaced: it is read-only or locked");
        break;
    default:
        NoteSaveFailure((isFolder ? "The folder " + folder : "The file " + path) + ": " +
                        std::strerror(error));
        break;
    }
}

std::string SaveFailureLine() {
    return SaveFailureReason.empty() ? std::string() : " *** " + SaveFailureReason + " *** ";
}

} // namespace model
