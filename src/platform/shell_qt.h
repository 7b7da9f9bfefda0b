#pragma once
// The Qt implementation of the shell: QDesktopServices::openUrl and QProcess::startDetached.
#include "platform/shell.h"

namespace platform {

// The one Qt shell (installed at start-up).
Shell& qtShell();

// The URL that openDocument hands to the desktop for target: an existing local path (also one
// written with "\" separators) as a file URL, text with a scheme as that URL, anything else as a
// local path. Empty for an empty target.
std::string documentUrl(const std::string& target);

// Starts program detached with argument as its only argument (none when empty), whatever the
// display; error gets the platform's reason when it fails. The Qt shell's startProgram runs this.
bool startDetachedProgram(const std::string& program, const std::string& argument, std::string& error);

} // namespace platform
