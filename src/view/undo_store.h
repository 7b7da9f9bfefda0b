#pragma once
// The undo store and the zoom history of the map (both in MapViewState).
//
// Every interactive edit is stored as two command-language lines, one that performs the step again
// and one that undoes it; Undo and Redo hand the stored line to the main window's interpreter, so
// an undo is an ordinary command. A step may also keep a copy of one feature and copies of layers'
// selection sets, for edits whose line alone cannot restore the state.
//
// Lines that carry numbers and paths are written with UndoNumberText and UndoQuotedPath, so that
// replaying a line gives back exactly what was there.
#include <string>
#include <vector>

namespace view {

// ---- Writing undo lines ----
// A coordinate (or any Double) for an undo line: 17 significant digits, which read back to the same
// Double, with "." as the decimal separator whatever the locale, as the interpreter reads numbers.
std::string UndoNumberText(double value);
// A layer path in single quotes, a quote inside it doubled (the tokeniser reads a doubled quote as
// one). Lines name their layer this way, and the drop rules below look for it.
std::string UndoQuotedPath(const std::string& path);

// ---- Undo store ----
// Empty store (position and count 1, nothing stored); Undo and Redo disabled.
void InitUndoList();
// Adds a step after the current one (note the order: the redo line first). Undone steps after the
// current one are dropped.
void AddUndoStep(const std::string& redoLine, const std::string& undoLine);
// Adds a pair of lines to the current step instead of a step of their own: the redo line runs
// after the step's lines, the undo line before them. With no current step it adds one.
void ExtendUndoStep(const std::string& redoLine, const std::string& undoLine);
// Keeps a copy of the layer's selection bits with the current step.
void SaveUndoSelection(long layer);
// Exchanges the layer's selection bits with the copy kept with the current step (when there is
// one for this layer); twice restores both.
void SwapUndoSelection(long layer);
// The current step's feature copy: taken from, and given back to, the layer's feature record.
void SaveUndoFeature(long layer, long feature);
// False, with the feature untouched, when the current step holds no copy (a command file or the
// command line has no recorded step) or the layer or feature names nothing.
bool RestoreUndoFeature(long layer, long feature);
// The layer the current step's feature copy was taken from; 0 when it holds none.
long UndoFeatureLayer();
// Sets the Undo and Redo buttons (with their menu items) from the position.
void UpdateUndoButtons();
// Drops every step whose line names the layer, or the layer and feature number.
void DropLayerUndoSteps(long layer);
void DropFeatureUndoSteps(long layer, long feature);
// Drops every step whose lines name the layer and any of the features (one pass over the store).
void DropFeatureUndoSteps(long layer, const std::vector<long>& features);
// Forgets the step done last and any undone steps after it.
void DiscardLastUndoStep();
// The Undo and Redo commands (on the screen only).
void UndoEdit();
void RedoEdit();

// ---- Zoom history ----
void InitZoomHistory();
// Stores the view record after a window change on the screen.
void PushZoomHistory();
// Go back and forward through the stored windows. The stored target extent and units per pixel
// come back; the current picture size and output target stay.
void ZoomPrevious();
void ZoomNext();

} // namespace view
