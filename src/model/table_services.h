#pragma once
// The table services the layer table relies on. The attribute-table module owns them; the layer
// lifecycle only resets the edit history and closes image-layer tables.
namespace model {

// Resets layer i's attribute-edit history: position 0, top 0, no steps.
void InitTableUndo(long i);
// An image layer (working shape type 99) keeps its table file closed between accesses: when its
// table file is open, the file is closed and the file-open flag cleared.
void AutoCloseDbf(long i);

} // namespace model
