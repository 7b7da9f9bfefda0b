#pragma once
// The record script runner: a layer's start script (fetched from its address) and its per-record
// script run once for every record of the table. For record r the script sees the current layer
// and record set on the script object, one variable per field holding the field's value, and after
// the scripts every variable whose value changed (in type or value) is stored into its field and the
// record is written; a field the script left alone, or assigned its own value, keeps its bytes.
// Nothing a run changes is recorded for undo. A record that cannot be stored ends the run as failed.
// Text values are decoded from and stored in the table's code page; a character the page cannot
// hold ends the run.
//
// The text a record runs is RecordScriptText: "SetLayerNo n", "SetRecNo r", a "Dim" line and an
// assignment line per field, the start script, the per-record script. The scripts are the same for
// every record, so they are compiled once per run and the field values are handed to the engine
// directly; errors name the line of that text all the same.
//
// Value forms: a numeric field arrives as its number (0 when its text is no number), a date field
// as its day number (0 when blank), any other field as its text without trailing blanks. Read
// back, changed numbers and texts are stored as the script left them; a date field takes a day number
// above 0 (nothing for 0 or below), and anything that is no number ends the run ("Type mismatch").
//
// A start script runs only after the user confirmed it: the first time a given address delivers a
// given text since the project was opened the runner asks; a scheduled run never asks and fails
// instead.
#include "platform/vbscript/script_control.h"
#include "platform/vbscript/script_ui.h"

#include <memory>
#include <string>

namespace model {
class ProgressPanel;
}

namespace tables {

class clsVBS;

// The busy function name of a run.
inline constexpr const char* RunScriptFunction = "Run VB Script";

// How a run treats a downloaded start script that the user has not confirmed yet.
enum class StartScriptConsent {
    Ask,    // ask through the dialogs service (a run the user started)
    Refuse, // a scheduled run: never ask, never run it
};

// The text that record r (1-based) of layer runs, from the record buffer as it stands (the caller
// reads the record first), with the layer's downloaded start script and per-record script; lines
// end in CR LF. Numbers are written with "." whatever the locale; a CR or LF inside a text value
// is written as vbCr or vbLf.
std::string RecordScriptText(long layer, long r);

// Reset, language "VBScript", UI allowed (through the dialogs service), the object added as
// "QVXVBS" with its members global, and an abort check that yields to the event loop and stops the
// script when the layer's stop is requested.
void ScriptHostSettings(platform::vbscript::ScriptControl& control, const std::shared_ptr<clsVBS>& object,
                        long layer);

// Fills the layer's downloaded start script (emptied first). False with error set when the
// address cannot be fetched or the text was not confirmed.
bool FetchLayerScriptUrl(long layer, StartScriptConsent consent, std::string& error);

// Runs the layer's scripts over records from..to (1-based; out-of-range ends are clamped, 0 and 0
// run the whole table, a reversed range is turned round). Progress goes to panel unless quiet.
// False when a run-time error ended the run (after its report in the message log). The records of
// one run share the control's memory budget: what the script keeps from record to record adds up
// ("Out of memory" once it passes the budget).
bool RunLayerScript(long layer, platform::vbscript::ScriptControl& control, clsVBS& object,
                    model::ProgressPanel* panel, bool quiet, long from, long to, StartScriptConsent consent);

// Forgets which start scripts the user confirmed: a Yes holds for one project (the main window calls
// it when a project is closed or another one opened; tests call it in SetUp).
void ClearStartScriptConfirmations();

// MsgBox and InputBox of scripts, shown through the dialogs service.
platform::vbscript::ScriptUi& scriptDialogsUi();

} // namespace tables
