#pragma once
// Table services that the layer lifecycle and the table creators rely on: the attribute-edit
// history reset, the closing of image-layer tables between accesses, and the copying of field
// definitions from other layers into a table structure being built (through AddDbfField).
namespace model {

// Resets layer i's attribute-edit history: position 0, top 0, no steps.
void InitTableUndo(long i);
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

} // namespace model
