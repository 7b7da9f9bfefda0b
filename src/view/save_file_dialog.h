#pragma once
// The save dialog that names a new file for a tool window's Browse button or a new layer command.
#include "platform/dialogs.h"

#include <string>

namespace view {

// The dialog for a new shapefile: titled title, "Layer files (*.shp)" first, proposing baseName + n
// + ".shp" that no file in CurrentDir has yet, with the overwrite question.
platform::FileDialogRequest NewShapeFileRequest(const std::string& title, const std::string& baseName);

// Shows the save dialog request with drag-and-drop off. The chosen path with the extension ext, its
// folder made CurrentDir; empty (CurrentDir kept) when the dialog is cancelled or fails.
std::string AskSaveFile(const platform::FileDialogRequest& request, const std::string& ext);

} // namespace view
