#pragma once
// Operations that change the organisation of geometry without moving any vertex: switching a
// layer between the polyline and the polygon family, moving a part one place in its feature's part
// list, and reversing the vertex order of one part (which flips a polygon ring between outer ring
// and hole). None of them touches boxes, ranges or label points, and none reports a result.
#include "model/shape_types.h"

namespace model {

// Retypes a layer between the polyline family (3, 13, 23) and the polygon family (5, 15, 25), any
// mix of the plain, Z and M forms: the working type becomes toType and every feature of fromType
// gets toType (deleted features stay deleted). No vertex is added or removed and no Z or M array is
// made. Marks the layer modified and has its legend redrawn. Any other pair of codes does nothing.
void ConvertLineToPolygonType(long layer, long fromType, long toType);
// Exchanges a part of a multi-part line or polygon feature with the one before (Up) or after (Down)
// it; the part travels as a whole record. Marks the layer modified when it moved something.
void MovePartUp(long layer, long feature, long part);
void MovePartDown(long layer, long feature, long part);
// Puts the live vertices of a line or polygon part in reverse order, with their M and Z values.
// Marks the layer modified whenever the feature exists, also when there was nothing to reverse.
void ReversePartDirection(long layer, long feature, long part);

} // namespace model
