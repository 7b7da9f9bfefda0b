#pragma once
// The interpreter of the command language: the one replay engine behind Undo and Redo, command
// files and the program's command line. frmMap::ArgStrExecute calls executeArgList(); everything
// the interpreter needs of the main window it reaches through MapViewState.MainForm.
//
// A command is the words of model::ArgList (model/command_tokeniser.h). Word 0 is the verb and
// word 1 the object word, both compared in upper case; word 2 names the layer by its file path
// (double quotes removed, letter case ignored); numbers are read with "." as the decimal separator
// whatever the locale, and integers are rounded half to even. A command whose last word is "EXIT"
// then saves the layer it named and removes it from the project.
//
// Nothing is redrawn and no table window refreshed here: callers do that. The only log line of
// its own is " *** Error in ArgStrExecute *** ", written when a command fails part-way (and then
// the EXIT tail does not run). Unknown verbs, too few words, an unknown layer path and a feature
// number above the layer's feature count are silent and do nothing.
//
// Qt-free: the interpreter links in the part of the program that runs without a window.
#include <string>

namespace mainwindow {

// Executes the one command held in model::ArgList; rewrites word 2 (and the target of "SAVE LAYER
// ... AS") without double quotes.
void executeArgList();

// The first layer 1..LayerCount whose Path equals path without regard to letter case; -1 when none.
long FindLayerByPath(const std::string& path);

// Runs a command file: each line (ended by CR LF or LF) goes through ParseArgStr and the main
// window's ArgStrExecute, until the end of the file or a line whose last word is "EXIT". Logs the
// start and the end of the run, or a cancel notice when the file cannot be read.
void RunLstFile(const std::string& path);

} // namespace mainwindow
