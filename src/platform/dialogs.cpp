#include "platform/dialogs.h"

#include "platform/dialogs_qt.h"

namespace platform {

namespace {
Dialogs* installed = nullptr;

// The folder part of a path without its last separator ("/" for a file in the root folder).
std::string folderOf(const std::string& path) {
    auto cut = path.find_last_of('/');
    if (cut == std::string::npos) return {};
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}
} // namespace

Dialogs& dialogs() {
    return installed ? *installed : qtDialogs();
}

Dialogs* setDialogs(Dialogs* service) {
    Dialogs* previous = installed;
    installed = service;
    return previous;
}

std::string commonDialogFileName(const std::vector<std::string>& fileNames) {
    if (fileNames.empty()) return {};
    if (fileNames.size() == 1) return fileNames.front();
    std::string folder = folderOf(fileNames.front());
    for (const auto& f : fileNames)
        if (folderOf(f) != folder) folder.clear(); // no common folder: each entry stays a full path
    std::string out = folder;
    for (const auto& f : fileNames) {
        out += '\0';
        out += folder.empty() ? f : f.substr(folder == "/" ? 1 : folder.size() + 1);
    }
    return out;
}

} // namespace platform
