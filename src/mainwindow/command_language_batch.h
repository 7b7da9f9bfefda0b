#pragma once
// The log of a batch run: the program's command line (a command file, or commands) executed before
// the window is shown. Nobody sees the window's log then, so while the batch log is on every log
// line also goes to standard error, one line each, and every notice (a line beginning " *** ") is
// counted: the exit status of a run that ends without the window is 0 only when none was logged.
#include <string>

namespace mainwindow {

// From now on every log line is also written to standard error; the notice count starts at 0. The
// view the log had stays attached behind it.
void StartBatchLog();
// The log's own view again; standard error gets nothing more.
void StopBatchLog();
// The notices logged since StartBatchLog.
long BatchNoticeCount();
// 0 when the batch logged no notice, else 1.
int BatchExitStatus();

// While a batch runs nobody can answer a question, on any platform: from StartBatchQuestions to
// StopBatchQuestions every message box, input box and file, colour or font dialog is answered as
// if closed without a choice (Cancel where the box has it, else No, else OK; dialogs cancelled),
// and its title and text are logged as a notice, so that the run ends with status 1.
void StartBatchQuestions();
void StopBatchQuestions();

} // namespace mainwindow
