#pragma once
// What moves with an edited vertex and where it goes: the move list collected under the pointer
// (Shift: every coinciding vertex of the editable layers), the snap to a vertex or segment of
// another layer (Shift during a drag) and the angle guide that squares the vertex (Alt). Built on
// the hit tests of picking.h; writes MapViewState.MoveList and SnapResult.
#include <cstdint>
#include <functional>
#include <string>

namespace view {

// The scope of the move settings (0 this vertex .. 6 all features of every visible layer); above 2
// whole features move, and a snap then leaves the selected features out while Ctrl is held. Tools
// change it through SetMoveScope, so that an open Move Settings window follows.
inline std::uint8_t MoveScopeSetting = 0;
// True while the Move Settings window is open.
inline bool MoveSettingsOpen = false;
// Called with the new scope by SetMoveScope; the open Move Settings window installs it to show the
// choice, and removes it when it closes.
inline std::function<void(int)> MoveScopeListener;

// Stores scope (0..6) and tells the listener.
void SetMoveScope(int scope);
// The scope for tools that move whole parts at least (dragging, moving by a distance, rotating,
// scaling): This Vertex is turned into This Part first, and the stored setting keeps the change.
int MoveScopeAtLeastPart();

// The notice logged when a Shift collection reaches the move-list limit.
inline const std::string MoveListLimitNotice =
    " *** Only 100 vertexes can be moved by shift Snap, Use 'Move Settings' and Ctrl to move unlimited "
    "number of vertexes *** ";

// Appends to MoveList (entry 0 is the edit target, put there by the caller) the vertices of layer
// under the pointer (Shift), or the edited vertex itself. keySource: 1 the mouse state's keys,
// 2 keyBits, 3 their sum, else none.
void CollectMoveVertices(long layer, long editLayer, long feature, long part, long vertex, int keySource,
                         int keyBits);

// With Alt: SnapResult holds the vertex turned about its predecessor so that the angle there is the
// nearest of 0, +-90 and +-180 degrees (Kind 0 when it is already there).
void SnapVertexAngleGuide(long layer, long feature, long part, long vertex);

// With Shift: SnapResult becomes the first vertex or segment of snapLayer under the pointer that
// is not excluded (mode 12 and 14: the edited vertex; mode 15: the vertices being moved).
void FindSnapTarget(int mode, long snapLayer, long editLayer, long feature, long part, long vertex);

// PickResult names exactly that layer, feature, part and vertex.
bool IsPickAtVertex(long layer, long feature, long part, long vertex);

// PickResult is one of the vertices being moved (or, for whole-feature moves under Ctrl, lies on a
// selected feature). False while MoveList is empty.
bool IsPickInMoveList();

} // namespace view
