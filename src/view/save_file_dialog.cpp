/*
 * Prepares and runs the save dialog; model::CurrentDir links the two steps, as it supplies the
 * proposed folder and takes over the folder of an accepted choice.
 */
#include "view/save_file_dialog.h"

#include "model/current_dir.h"
#include "model/file_services.h"
#include "model/path_services.h"
#include "view/message_log.h"

namespace view {

platform::FileDialogRequest NewShapeFileRequest(const std::string& title, const std::string& baseName) {
    platform::FileDialogRequest request;
    request.title = title;
    request.defaultExt = "shp";
    request.filter = "Layer files (*.shp)|*.shp|All files (*.*)|*.*";
    request.filterIndex = 1;
    request.initialFolder = model::CurrentDir;
    // The name is free only when the request is built; the user may still pick an existing file,
    // which is why overwritePrompt is set.
    request.fileName = model::MakeUniqueFileName(model::CurrentDir, baseName, "shp");
    request.overwritePrompt = true;
    return request;
}

std::string AskSaveFile(const platform::FileDialogRequest& request, const std::string& ext) {
    std::string path;
    LockLayerList();
    // Whatever the dialog throws, drag-and-drop comes back and the caller's box keeps its text.
    try {
        const platform::FileDialogResult chosen = platform::dialogs().saveFile(request);
        if (chosen.accepted && !chosen.fileName().empty()) {
            model::CurrentDir = model::GetFileDir(chosen.fileName());
            path = model::ChangeFileExt(chosen.fileName(), ext);
        }
    } catch (...) {
        // The exception ends here, so a caller sees the same empty path for a failure as for a
        // cancelled dialog.
        path.clear();
    }
    UnlockLayerList();
    return path;
}

} // namespace view
