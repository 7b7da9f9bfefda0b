#pragma once
// The Qt implementation of the dialogs service: QMessageBox, QInputDialog, QFileDialog, QColorDialog
// and QFontDialog, each shown modal over the active window.
#include "platform/dialogs.h"

namespace platform {

// The one Qt dialogs service (the default of dialogs()).
Dialogs& qtDialogs();

} // namespace platform
