/*
 * Holds the slot through which callers reach the current dialogs service, and the fallback that
 * answers without asking. The fallback reports nothing accepted and hands back the caller's
 * initial values, so a caller may use a result's filter, colour or font even after a refusal. It
 * also packs chosen paths into one string.
 */
#include "platform/dialogs.h"

#include "platform/service_slot.h"

namespace platform {

namespace {
ServiceSlot<Dialogs, DismissedDialogs> dialogsSlot;

// The folder part of a path without its last separator ("/" for a file in the root folder).
std::string folderOf(const std::string& path) {
    auto cut = path.find_last_of('/');
    if (cut == std::string::npos) return {};
    // "/data/a.shp" gives "/data"; for "/a.shp" the cut is at 0, and an empty result would look
    // like a path without a folder.
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}
} // namespace

Dialogs& dialogs() {
    return dialogsSlot.get();
}

Dialogs* setDialogs(Dialogs* service) {
    return dialogsSlot.install(service);
}

MessageResult dismissedAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageResult::Ok;
    case MessageButtons::YesNo:
        return MessageResult::No;
    case MessageButtons::YesNoCancel:
        break;
    }
    return MessageResult::Cancel;
}

MessageResult DismissedDialogs::messageBox(const MessageBoxRequest& request) {
    return dismissedAnswer(request.buttons);
}

InputBoxResult DismissedDialogs::inputBox(const InputBoxRequest&) {
    return {};
}

FileDialogResult DismissedDialogs::openFile(const FileDialogRequest& request) {
    return {false, {}, request.filterIndex};
}

FileDialogResult DismissedDialogs::saveFile(const FileDialogRequest& request) {
    return {false, {}, request.filterIndex};
}

ColorDialogResult DismissedDialogs::chooseColor(const ColorDialogRequest& request) {
    return {false, request.color};
}

FontDialogResult DismissedDialogs::chooseFont(const FontChoice& initial, const std::string&) {
    return {false, initial};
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
        // Skips the folder and its separator: with "/d" the name starts at 3, but the root "/" is
        // itself the separator, so there it starts at 1.
        out += folder.empty() ? f : f.substr(folder == "/" ? 1 : folder.size() + 1);
    }
    return out;
}

} // namespace platform
