#pragma once
// The Qt implementation of the clipboard: the system clipboard's plain text (QClipboard).
#include "platform/clipboard.h"

namespace platform {

// The one Qt clipboard service (installed at start-up; needs the QGuiApplication).
Clipboard& qtClipboard();

} // namespace platform
