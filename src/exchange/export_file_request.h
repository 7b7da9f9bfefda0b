#pragma once
// The save dialog of the export windows' Browse buttons.
#include "platform/dialogs.h"

#include <string>

namespace exchange {

// Titled title with filter, proposing the base name of layer's file (none for layer 0) with the
// extension ext in CurrentDir, with the overwrite question.
platform::FileDialogRequest ExportFileRequest(long layer, const std::string& title, const std::string& ext,
                                              const std::string& filter);

} // namespace exchange
