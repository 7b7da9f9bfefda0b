#pragma once
// Table services that the layer lifecycle, the table creators and the table windows rely on: the
// attribute-edit history (reset and recording; undo and redo are the table windows'), the closing of
// image-layer tables between accesses, the copying of field definitions from other layers into a
// table structure being built (through AddDbfField), and the carrying of values between two layers'
// records by field name.
#include <string>
#include <vector>

namespace model {

class CheckList;
struct FieldCopyCounts;

// Resets layer i's attribute-edit history: position 0, top 0, no steps.
void InitTableUndo(long i);
// Opens a new, empty step at position + 1; the steps above the position (the redo steps) are
// discarded first.
void TableUndoNewStep(long i);
// Appends (record, field, value) to the step at the top (1-based record and field numbers); value is
// the field's stored bytes (GetFieldBytes), which undo puts back as they stand.
void TableUndoAddValue(long i, long record, int field, const std::string& value);
// Records one cell about to change as its own step: its stored bytes before the change.
void TableNoteEdit(long i, long record, int field);
// Takes back the step TableNoteEdit made for a cell whose change could not be stored: only when it
// is the last step (position = top) and holds that one cell. True when a step was taken back.
bool TableWithdrawNotedEdit(long i, long record, int field);
// An image layer (working shape type 99) keeps its table file closed between accesses: when its
// table file is open, the file is closed and the file-open flag cleared.
void AutoCloseDbf(long i);

// Adds the field definitions of layer a's table, in field order, to the structure that layer b is
// building: every field when mode is non-zero (True), only the fields whose name b lacks when mode
// is 0 (False).
void CopyFieldDefsToLayer(long a, long b, int mode);
// When layer a has at least one selected feature, adds to b's structure the fields of a that b
// lacks; else nothing.
void AppendFieldDefsFrom(long a, long b);
// AppendFieldDefsFrom for every visible, loaded layer 1..LayerCount, in layer order.
void AppendSelectionLayerFields(long b);

// ---- Values carried by field name ----------------------------------------------------------------
// The names of the fields to carry, at 1..n in list order; index 0 exists and is empty.
inline std::vector<std::string> DataTransferFields{std::string()};

// DataTransferFields := the texts of the checked items of list, in list order.
void ListCheckedFieldNames(const CheckList& list);
// True when layer b's table has a field of that name (names compared trimmed, letter case ignored).
bool FieldInBoth(long b, const std::string& name);
// Clears list and adds one item per field of a (in field order) that b also has: the field's name.
void FillFieldsInBoth(CheckList& list, long a, long b);
// Copies the DataTransferFields values of record ra (1-based) of layer a into record rb of layer b
// (SetCopiedFieldValue, which counts into counts), and writes record rb even when no byte changed; b
// is marked modified. A name one of the layers lacks carries nothing.
void CopyAttrsByFieldName(long a, long ra, long b, long rb, FieldCopyCounts* counts = nullptr);

} // namespace model
