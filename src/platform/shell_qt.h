#pragma once
// The Qt implementation of the shell: QDesktopServices::openUrl and QProcess::startDetached; a
// watched request runs the desktop's opener (xdg-open) itself to see it fail.
#include "platform/shell.h"

#include <functional>
#include <string>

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

// Starts program with argument as its only argument and leaves it running, also past this
// program's end (a browser it opened stays open). When it ends within withinMs of its start with a
// failure (an exit code other than 0, or a crash), onEndedAtOnce gets the reason on the main thread.
// False, with the platform's reason in error, when it does not start.
bool startWatchedProgram(const std::string& program, const std::string& argument,
                         std::function<void(const std::string& why)> onEndedAtOnce, std::string& error,
                         int withinMs = 5000);

} // namespace platform
