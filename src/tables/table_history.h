#pragma once
// Undo and redo of a layer's attribute edits (the history kept in LayerRecord::EditHistory, recorded
// through TableUndoNewStep, TableUndoAddValue and TableNoteEdit of model/table_services.h). Both
// exchange each entry's stored text with the text the table holds now, in recorded order, so the
// entry afterwards holds what reverses the change again. The attribute-table window and the Edit
// Feature window share a layer's history.
namespace model {
class ProgressPanel;
}

namespace tables {

// Both refuse with the busy notice while a command is busy on the layer.
// Undoes the step at the position and lowers the position; nothing when the position is 0. A step
// without entries only lowers the position. The calling window's panel counts the entries unless
// quiet; afterwards the Identify window, the Edit Feature window and the layer's table window follow.
void TableUndo(long layer, model::ProgressPanel* panel, bool quiet);
// Raises the position and redoes the step there; nothing when the position is the top. A step
// without entries is passed over (the position stays raised).
void TableRedo(long layer, model::ProgressPanel* panel, bool quiet);

} // namespace tables
