#pragma once
// What the Move window does, without the window: the target and start values it loads, its caption,
// and the Move command that dispatches to the move engine, records the step for undo and redo,
// rebuilds the layer boxes and redraws. The window (frmMove) only reads and writes its boxes.
//
// The recorded lines (tokens separated by one blank; the layer named by its quoted path, numbers
// written so that a replay restores the same doubles):
//   MoveTo Vertex 'path' record part vertex X Y keys scope [M Z]
//   MoveLen Vertex 'path' record part x1 y1 x2 y2 keys scope
// keys is MoveKeyState (2 with the move settings applied, else 0), scope MoveScopeSetting. M and Z
// follow when the move changed the vertex's M or Z: the replay then sets them too.
#include <array>
#include <string>

namespace editing {

// The boxes of a freshly loaded Move window.
struct MoveFormSetup {
    std::array<std::string, 4> Texts; // X, Y, M, Z
    bool ShowM = false;
    bool ShowZ = false;
};

// Takes the Edit menu's hit as MoveTarget and the map's hover state, reads the start M and Z of a
// vertex target, and gives the texts of the four boxes; MoveOpenValues holds their numbers.
MoveFormSetup LoadMoveForm();
// "Move Distance Feature 3 in roads.shp" (MoveMode 1), "Move to X,Y Feature ..." (2); "" for any
// other mode (the caption stays).
std::string MoveFormCaption();

// The two line forms.
std::string MoveToLine(long layer, long record, long part, long vertex, double x, double y, int keys,
                       int scope);
std::string MoveLenLine(long layer, long record, long part, double x1, double y1, double x2, double y2,
                        int keys, int scope);

// The Move button with the four numbers of the boxes (already rewritten in their general text form):
// dispatches on MoveMode and MoveHoverState, through the move settings when applySettings, records
// the step, rebuilds the flagged layer boxes and redraws. A vertex move that changes M or Z (alone or
// with X and Y) records them in its lines.
void ExecuteMove(double x, double y, double m, double z, bool applySettings);

} // namespace editing
