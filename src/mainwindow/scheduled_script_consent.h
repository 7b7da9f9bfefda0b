#pragma once
// The user's consent to scripts that a project file scheduled. A project names its layers by any
// path, so a stranger's project could schedule a script over the user's own layers and have the
// timer run it with no action of the user: before the first scheduled run, the timer asks once for
// the project.
//
// Qt-free: the question goes through the dialogs service.
namespace mainwindow {

// When layers whose schedule came from a project file (LayerRecord::Origin, with a period) still
// await the answer, one question names them all: first the facts, one line a layer (its file, its
// period, the number of lines of its record script and its start-script address), then the
// question, then every layer's whole record script; texts of the project are shown with nothing
// hidden (platform::visibleText). Yes lets them run on their schedule; No turns their schedules off
// (period 0, logged) until the user sets a period again. Either way the layers no longer await an
// answer. Nothing when none awaits.
void ConfirmProjectSchedules();

} // namespace mainwindow
