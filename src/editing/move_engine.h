#pragma once
// ClsMove: moves geometry in place in the shape store. One vertex goes to a point; a part, a
// feature, the selected features or all features of a layer go either by the offset that brings
// one chosen vertex onto a point (the To family) or by a distance (the By family).
//
// Two kinds of feature stay consistent while they move: the rectangles of mask layouts (type 100,
// part 0 of five points) stay axis-parallel when one corner moves, and the control points of image
// layers (type 99: vertex 0 the source, vertex 1 the destination) are written back into the
// layer's table, whose write places the image corners again.
//
// The operations never redraw, log, ask, record undo steps or take the busy mark: their callers
// do. They set ShapesModified and ExtentPending on the layer and leave the layer box to the caller,
// who rebuilds every layer with ExtentPending once the whole command is done.
//
// Indexes: layers as in LayerTable, features 1..FeatureCount, parts and vertices from 0. Axis flags
// (MoveAxisFlags): 1 X, 2 Y, 4 M, 8 Z; which of them a feature honours depends on its own shape type
// (MovableAxes).
#include <array>
#include <functional>

namespace editing {

// The bits of flags that a feature of shape type t can move: X and Y for 1, 3, 5, 8, 99, 100; X, Y,
// M and Z for 11, 13, 15, 18; X, Y and M for 21, 23, 25, 28; nothing for any other code (0 deleted,
// 31 multipatch).
int MovableAxes(long shapeType);

// One vertex to (x, y, m, z); keeps a mask rectangle and stores an image control point.
void MoveVertexTo(long layer, long record, long part, long vertex, double x, double y, int flags, double m,
                  double z);
// The part, by the offset that brings its vertex `vertex` onto the target.
void MovePartTo(long layer, long record, long part, long vertex, double x, double y, int flags, double m,
                double z);
void MovePartBy(long layer, long record, long part, double dx, double dy, int flags, double dm, double dz);
// Every part of the feature, by the offset of the chosen vertex to the target. The feature box and
// ranges move by the offsets instead of being recomputed.
void MoveFeatureTo(long layer, long record, long part, long vertex, double x, double y, int flags, double m,
                   double z);
void MoveFeatureBy(long layer, long record, double dx, double dy, int flags, double dm, double dz);
// The selected features of `layer` (an image layer only when it is the editing layer), by the
// offset of the chosen vertex (record, part, vertex) of editLayer to the target. An unselected
// chosen feature moves only its chosen vertex.
void MoveSelectedTo(long layer, long editLayer, long record, long part, long vertex, double x, double y,
                    int flags, double m, double z);
void MoveAllFeaturesTo(long layer, long editLayer, long record, long part, long vertex, double x, double y,
                       int flags, double m, double z);
// The selected features of `layer` and the edited feature `record` (when layer is editLayer).
void MoveSelectedBy(long layer, long editLayer, long record, double dx, double dy, int flags, double dm,
                    double dz);
void MoveAllFeaturesBy(long layer, long editLayer, double dx, double dy, int flags, double dm, double dz);

// Re-aligns part 0 of a type-100 feature of five points after its vertex `vertex` (0..4) moved: the
// moved corner carries its two neighbours along one axis each; the opposite corner stays.
void KeepLayoutRectangle(long layer, long record, long vertex);
// Writes a moved control-point end of a type-99 feature into row record - 1 of the layer's table
// (vertex 0: fields 2 and 3, vertex 1: fields 4 and 5) and has an open table window rebuilt.
void StoreRectifyPoint(long layer, long record, long vertex, double x, double y);

// ---- Over the move-settings scope ----------------------------------------------------------------
// Where the selected-features operations of a scope take their selection from: the layer's own, or,
// when a recorded step is replayed, the copy kept with the undo step at the current position. That
// copy is swapped in for the one call and swapped back after it, so the layer's own selection is in
// place again afterwards and the step keeps its copy.
enum class SelectionSource { Layer, UndoStep };

// Exchanges layer's selection with the current undo step's copy when source is UndoStep; nothing
// for Layer. Called in pairs around one selected-features call.
void SwapSelectionFor(SelectionSource source, long layer);

// The operation a scope (0..6) chooses, with editLayer the layer being edited: 0 MoveVertexTo,
// 1 MovePartTo, 2 MoveFeatureTo, 3 MoveSelectedTo of editLayer, 4 MoveAllFeaturesTo of editLayer,
// 5 and 6 the same over every visible loaded layer, editLayer last (the offset is measured from the
// chosen vertex as it stands, so it must move after the others).
void MoveToByScope(int scope, long editLayer, long record, long part, long vertex, double x, double y,
                   int flags, double m, double z, SelectionSource selection = SelectionSource::Layer);
// 0 and 1 MovePartBy, 2 MoveFeatureBy, 3 MoveSelectedBy, 4 MoveAllFeaturesBy of editLayer; 5 the
// selected features of every other visible loaded layer, then of editLayer; 6 every visible loaded
// layer in list order.
void MoveByScope(int scope, long editLayer, long record, long part, double dx, double dy, int flags,
                 double dm, double dz, SelectionSource selection = SelectionSource::Layer);

// Ends an editing command: rebuilds the box of every layer whose ExtentPending is set and, when a
// step was recorded with the move settings applied (keys bit 2), keeps with it the selection of the
// layers the scope worked on (scope 3: editLayer; scope 5: every layer), so a replay of the line
// works on the same features.
void FinishEditCommand(bool recorded, long editLayer, int keys, int scope);

// ---- Module state of the Move window -------------------------------------------------------------
// MoveMode: 1 Move Distance, 2 Move to X,Y (set by the menu command that opens the window).
inline int MoveMode = 0;
// The map's edit hover state when the window loaded: 13 inside the feature, 14 on a segment, 15 on
// a vertex.
inline int MoveHoverState = 0;
// M and Z of the target vertex when the window loaded (0 when not read).
inline double MoveStartM = 0;
inline double MoveStartZ = 0;
// The numbers X, Y, M, Z shown in the window's boxes after it loaded.
inline std::array<double, 4> MoveOpenValues{};
// Keys token of the recorded lines: 2 with the move settings applied, else 0.
inline int MoveKeyState = 0;
inline bool MoveFormOpen = false;
// RefMove of the open Move window (installed by the window while it is open).
inline std::function<void()> RefMoveHook;

// Resets the module state and the shared move-settings scope (tests call it in SetUp).
void ClearMoveState();
// Refreshes the open Move window's caption (after a layer was renamed).
void RefMoveIfOpen();

} // namespace editing
