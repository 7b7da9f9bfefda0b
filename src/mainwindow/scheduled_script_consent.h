#pragma once
// The user's consent to scripts that a project file scheduled. A project names its layers by any
// path, so a stranger's project could schedule a script over the user's own layers and have the
// timer run it with no action of the user: before the first scheduled run, the timer asks once for
// the project.
//
// Qt-free: the question goes through the dialogs service.
namespace mainwindow {

// When layers whose schedule came from a project file (LayerRecord::Origin, with a period) still
// await the answer, one question names them all, each with its period, its whole record script
// and its start-script address, as plain text. Yes lets them run on
// their schedule; No turns their schedules off (period 0, logged) until the user sets a period
// again. Either way the layers no longer await an answer. Nothing when none awaits.
void ConfirmProjectSchedules();

} // namespace mainwindow
