#pragma once
// The interpreter of the command language: the one replay engine behind Undo and Redo, command
// files and the program's command line. frmMap::ArgStrExecute calls executeArgList(); everything
// the interpreter needs of the main window it reaches through MapViewState.MainForm.
//
// A command is the words of model::ArgList (model/command_tokeniser.h). Word 0 is the verb and
// word 1 the object word, both compared in upper case; word 2 names the layer by its file path
// (double quotes removed; see FindLayerByPath for letter case); numbers are read with "." as the
// decimal separator whatever the locale (NaN, Infinity and numbers beyond the Double range are
// refused), and integers are rounded half to even. A command whose last word is "EXIT" then saves
// the layer its lookup resolved and removes it from the project; SAVE LAYER, REMOVE LAYER, OPEN
// LAYER and MAKE LAYER resolve none, so their EXIT only ends a command file.
//
// Nothing is redrawn and no table window refreshed here: callers do that. Every line either does
// what it says or is refused before it changes anything, with its reason as one notice (so a batch
// ends with status 1), and its EXIT tail does not run: an unknown verb or object word, too few or
// too many words for the command (a last word EXIT is not counted), a layer path that no layer has
// or that matches two layers only by letter case, a feature, part or vertex the layer does not have,
// a word of SET DATA or ADD FEATURE that is no FIELD=value of a field of the table, a number that is
// not finite, a field dBASE readers refuse or that the table has with another definition, a replay
// verb with no recorded undo step, SAVE PROJECT (the window saves the project). So are MAKE LAYER
// over an existing .shp, .shx or .dbf or of a loaded layer's path, SAVE LAYER ... AS over such files
// of another set, SET DATA of a record the table does not have, and a text value that the code page
// of the layer's table cannot hold (SET DATA and ADD FEATURE store text in that page). SET VERTEX,
// SELECT and ZOOM replay what a window showed; they change nothing and are accepted. A failure that
// is no refusal logs " *** Error in ArgStrExecute *** ".
//
// Qt-free: the interpreter links in the part of the program that runs without a window.
#include <string>

namespace mainwindow {

// Executes the one command held in model::ArgList; rewrites word 2 (and the target of "SAVE LAYER
// ... AS") without double quotes.
void executeArgList();

// The layer 1..LayerCount loaded from path. A layer whose Path is path as written wins. A path that
// names an existing file means that file: -1 when no layer was loaded from it. Only when no file has
// the path, the one layer whose Path equals it without regard to letter case (command files written
// elsewhere name layers in any case); -1 when none, and when two or more differ from path only in case.
long FindLayerByPath(const std::string& path);
// The first layer whose Path is path as written; -1 when none.
long FindLayerByExactPath(const std::string& path);
// True when no layer has path as written, no file has it, and two or more layers have it without
// regard to letter case.
bool LayerPathIsAmbiguous(const std::string& path);
// True when word (any case) is a verb of the command language.
bool IsCommandVerb(const std::string& word);

// Runs a command file: each line (ended by CR LF or LF) goes through ParseArgStr and the main
// window's ArgStrExecute, until the end of the file or a line whose last word is "EXIT". A UTF-8
// byte-order mark before the first line is skipped. Logs the start and the end of the run (a notice
// that it ended with errors when its commands logged any), or a cancel notice when the file cannot
// be read or holds a zero byte (no command file).
void RunLstFile(const std::string& path);

} // namespace mainwindow
