#pragma once
// The operations behind the canvas's editing tools: the hover test of the feature under edit, the
// vertices a drag takes along, the snap of a released or placed vertex, the drag steps (vertices to
// the pointer, or the feature by the pointer's travel) drawn on the canvas overlay over the
// unchanged map, the double-click insert, and drawing a new feature vertex by vertex with one
// rubber vertex following the pointer. Positions arrive as canvas pixels already taken back
// through the 3D view.
//
// They read and write MapViewState: PickResult, EditTarget, CreateTarget, SnapResult, MoveList and
// the mouse state; callers read the results there. Nothing is logged, recorded or redrawn here
// beyond the overlay: the canvas handlers do that. Qt-free.
#include <string>

namespace mainwindow {

// Clears PickResult and hit-tests feature of layer at the pixel (a visible layer only; the feature
// only when the layer is loaded and feature is not 0); a hit becomes EditTarget. part is not used.
void HitTestEditFeature(int mode, long layer, long feature, long part, double x, double y);
// The network pick: PickResult cleared and, when layer is visible and loaded, its features tested
// from the last to the first against the pick box of the view record's mouse rectangle for action;
// the first hit stays in PickResult. Nothing is redrawn.
void PickTopInLayer(long layer, int action);
// MoveList = EditTarget alone, then the vertices under the pixel of every visible loaded layer
// (CollectMoveVertices with keySource and keyBits).
void BuildMoveListAtPixel(int mode, long layer, long feature, long part, long vertex, double x, double y,
                          int keySource, int keyBits);
// By the mouse keys: Alt the angle guide of the vertex; Shift the first vertex or segment of the
// visible loaded layers in layer order (on an image layer only its frame, feature 0, counts); else
// nothing. SnapResult holds the snap (Kind 0: none).
void SnapAtPixel(int mode, long layer, long feature, long part, long vertex, double x, double y);

// One step of a vertex drag: every MoveList entry 1.. goes to SnapResult (the pixel's map point when
// nothing snapped), or with Ctrl the move-settings scope applies to the first entry it concerns.
// Drawn on the overlay; final rebuilds the boxes of the layers left pending.
void DragMoveFeature(double x, double y, bool final);
// One step of a part or feature drag by the travel from (x1, y1) to (x2, y2): the feature, or with
// Ctrl the move-settings scope (This Vertex counts as This Part here, and is stored so).
void DragMoveWithSettings(double x1, double y1, double x2, double y2, bool final);
// A part or feature drag moves by the pointer's steps, whose offsets add up with rounding; its
// recorded line moves by the whole travel at once. The drag keeps a copy of the edited feature at
// the press, and the release puts it back and moves it by the whole travel, so the feature ends
// exactly where a replay of the line puts it. Only while nothing but that feature moved: a drag
// under a scope of several features drops the copy.
void KeepFeatureForDrag();
void DropFeatureForDrag();
// Puts the copy back (false when there is none) and forgets it.
bool RestoreFeatureForDrag();
// Inserts a vertex into EditTarget's part at its vertex index: at the snap (Shift, Alt) or where the
// hit test put EditTarget's X, Y on the segment.
void InsertEditVertexAtPixel(double x, double y);

// True while CreateTarget names a live part of a loaded layer: only then may the pointer move or
// add a vertex of the drawing.
bool DrawingTargetLive();
// Drawing a new feature into layer: a new feature with one empty part and a blank table row.
void StartDrawFeature(long layer);
// Forgets a drawing the create tool no longer holds (another tool was chosen while it was open): the
// edits that act on features (Divide, Combine, Undo, Redo, Stop Edit) call it, so that the create
// tool's next click starts a new feature instead of adding to whatever the edits made of the old
// one. A drawing with the create tool still chosen goes on; Continue Drawing extends a feature only
// when the user asks.
void LeaveDrawing();
// Appends a vertex at the pixel's map point to CreateTarget's part; it becomes CreateTarget's vertex.
void AppendDrawVertexAtPixel(double x, double y);
// Fixes CreateTarget's vertex: at the snap when there is one, else CreateTarget's X, Y take the
// pixel's map point (the vertex stays where it was dragged).
void SnapDrawVertexAtPixel(double x, double y);
// The rubber vertex follows the pointer, drawn on the overlay.
void DragDrawVertex(double x, double y);
// Removes the rubber vertex; CreateTarget's vertex is then the last of the feature.
void DeleteDrawVertex();
// Takes the rubber vertex off an open drawing of the create tool (once: the mouse state's
// DrawingFinished is set, so the next pointer move appends a new one). The drawing stays open.
// True when a vertex was taken off.
bool FinishCreateFeature();

// A polygon ring just drawn (or a finished circle) turned to run the way its place in the feature
// asks: counterclockwise as a hole of the ring it lies in, else clockwise, so that the file says
// what the map shows. True when it was turned round (the caller records InvertPartLine as the step
// and its undo where its own steps replay vertex by vertex); other shape types, a ring without
// area and one already right stay as they are.
bool OrientDrawnRing(long layer, long feature, long part);

// ---- Recorded lines of the canvas edits (layer named by its path, numbers in undo form) ----
std::string AddVertexLine(long layer, long feature, long part, double x, double y);
std::string DeleteVertexLine(long layer, long feature, long part, long vertex);
std::string InsertVertexLine(long layer, long feature, long part, long vertex, double x, double y);
// words: "UNDelete Feature" or "Delete Feature".
std::string FeatureLine(const char* words, long layer, long feature);
// "Invert Part": the part's vertex order reversed (the same line undoes it).
std::string InvertPartLine(long layer, long feature, long part);

} // namespace mainwindow
