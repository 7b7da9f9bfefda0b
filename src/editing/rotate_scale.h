#pragma once
// Rotating and scaling features about a pivot: the one shared RotateScaleState (pivot, factors,
// angle), the per-scope procedures for a part, a feature, the selected features and all features
// of a layer, and the two procedures that apply a rotation or scaling by the move-settings scope
// and record the step for undo and redo.
//
// Only X and Y change; M, Z, the parts and the table stay. Image footprints (type 99) never turn.
// Every procedure sets ShapesModified and ExtentPending on the layer and recomputes each changed
// feature's box once; the layer boxes are rebuilt by whoever finishes the command.
//
// Recorded lines (one blank between tokens; the layer named by its quoted path; numbers written so
// that a replay restores the same doubles):
//   Rotate Vertex 'path' record part 0 pivotX pivotY angleRadians keys scope
//   Scale Vertex 'path' record part 0 pivotX pivotY factorX factorY keys scope
// The undo line carries the negated angle, or the reciprocal factors.
#include "editing/move_engine.h"

#include <functional>
#include <string>

namespace editing {

struct RotateScaleStateRecord {
    double PivotX = 0; // map units
    double PivotY = 0;
    double ScaleX = 1; // ratios, 1 = unchanged
    double ScaleY = 1;
    double AngleDegrees = 0; // counter-clockwise positive
    double AngleRadians = 0;
};

// Shared by the canvas's Rotate-Scale command and the Rotate-Scale Feature window; lives until the
// program ends (not saved in the project).
inline RotateScaleStateRecord RotateScaleState;
inline bool RotateFormOpen = false;
// RefRotateAngle of the open Rotate-Scale Feature window (installed by the window while it is open).
inline std::function<void()> RefRotateHook;

// Resets RotateScaleState (map initialisation calls it).
void InitRotateScale();
void SetPivotPoint(double x, double y);
void SetScaleFactors(double sX, double sY);
// Stores the angle in degrees and in radians (degrees * pi / 180).
void SetRotateAngle(double degrees);

// Angles in radians; (baseX, baseY) the pivot. A part index beyond the feature's parts transforms
// nothing but still flags the layer and recomputes the feature box.
void RotatePart(long layer, long record, long part, double baseX, double baseY, double angle);
void ScalePart(long layer, long record, long part, double baseX, double baseY, double sX, double sY);
void RotateFeature(long layer, long record, double baseX, double baseY, double angle);
void ScaleFeature(long layer, long record, double baseX, double baseY, double sX, double sY);
// The selected features of layer and the edited feature (editRecord, when layer is editLayer).
void RotateSelected(long layer, long editLayer, long editRecord, double baseX, double baseY, double angle);
void ScaleSelected(long layer, long editLayer, long editRecord, double baseX, double baseY, double sX,
                   double sY);
void RotateAllFeatures(long layer, double baseX, double baseY, double angle);
void ScaleAllFeatures(long layer, double baseX, double baseY, double sX, double sY);

// By a move-settings scope 1..6 (0 and others: nothing): 1 the part, 2 the feature, 3 the selected
// features of layer, 4 all of layer, 5 the selected features of every visible loaded layer, 6 all
// features of every visible loaded layer.
// With SelectionSource::UndoStep the selected scopes (3, 5) work on the selections kept with the
// current undo step (a replay of a recorded line).
void RotateByScope(int scope, long layer, long record, long part, double px, double py, double angle,
                   SelectionSource selection = SelectionSource::Layer);
void ScaleByScope(int scope, long layer, long record, long part, double px, double py, double sX, double sY,
                  SelectionSource selection = SelectionSource::Layer);

// The two line forms.
std::string RotateLine(long layer, long record, long part, double px, double py, double angle, int keys,
                       int scope);
std::string ScaleLine(long layer, long record, long part, double px, double py, double sX, double sY,
                      int keys, int scope);

// The canvas command: with Ctrl held at the last canvas mouse event the move-settings scope (This
// Vertex taken as This Part), else the feature; records the step (keys: the mouse key state),
// rebuilds the flagged layer boxes, keeps the selections the scope used and redraws. An angle of 0
// does nothing at all.
void RotateBySettings(long layer, long record, long part, double px, double py, double angle);
// The same for scaling; nothing when a factor is 0 or both are 1.
void ScaleBySettings(long layer, long record, long part, double px, double py, double sX, double sY);

// The Rotate-Scale Feature window's buttons on MapViewState.RotateTarget, about the stored pivot;
// applySettings widens the edit to the move-settings scope (keys token 2). Rotate stores the angle
// (degrees) first and does nothing for 0; Scale stores percent / 100 as the factors first and does
// nothing for a 0 or for 100 and 100. True when a step was done.
bool RotateFormRotate(double degrees, bool applySettings);
bool RotateFormScale(double percentX, double percentY, bool applySettings);

// The caption of the Rotate-Scale Feature window: "Rotate-Scale Feature " + the record of
// RotateTarget + " in " + its layer's name.
std::string RotateFormCaption();

// Refreshes the open Rotate-Scale Feature window's caption (after a layer was renamed).
void RefRotateIfOpen();

} // namespace editing
