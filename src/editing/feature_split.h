#pragma once
// Dividing one feature into two records of the same layer: a polyline part at an inner vertex, a
// polygon ring along the chord between two vertices, or a ring along the vertices of a cutting
// feature between two crossings (optionally pulled back from the cut by a buffer); and the divide
// and undivide pair that the command language replays.
//
// The divided record is kept; the second piece goes to newRecord: -1 or a number above the layer's
// feature count appends it (geometry and attribute row), a number within the count copies the piece
// over that record and leaves its attribute row as it is, so that a replayed divide lands on the
// record its first run made. When the divided record is selected, the new record is selected too.
//
// Of a multi-part feature, the divided record keeps the split part and every later part, the new
// record every earlier part and the split part; removed parts are emptied softly. Polygon pieces
// stay open (each closes from its last vertex back to its first). Both pieces get their extents
// recomputed. A guard that fails (layer not loaded, a vertex at a part's end, equal or neighbouring
// ring vertices) leaves the layer unchanged without a message.
#include <string>

namespace editing {

// Splits part `part` at vertex (0 < vertex < last): the divided record keeps vertex..last, the new
// record 0..vertex.
void SplitPolylineAtVertex(long layer, long record, long part, long vertex, long newRecord);

// Splits ring `part` between two vertices that are not neighbours along the ring (last and 0 are
// neighbours): the divided record keeps the ring from vertexA forward to vertexB, the new record
// from vertexB forward to vertexA.
void SplitRingBetweenVertices(long layer, long record, long part, long vertexA, long vertexB, long newRecord);

// As SplitRingBetweenVertices, with vertexA and vertexB the ring's vertices at the first and second
// crossing of the cutting part; both pieces are closed along the cutting vertices between the
// crossings. Nothing when that cut does not divide the ring: it meets the ring between the
// crossings, or runs outside it or along its edges. cutFrom and cutTo are the first vertices of the cutting
// part's segments at the first and the second crossing. With buffer > 0 (map units) each piece is pulled back
// from the cutting feature on its own side.
void SplitPolygonAlongLine(long layer, long record, long part, long vertexA, long vertexB, long newRecord,
                           long cutLayer, long cutRecord, long cutPart, long cutFrom, long cutTo,
                           double buffer);

// Cuts every polygon of the record (an outer ring with its holes) along all parts of the cutting
// feature at once, into the faces the outline and the cutting lines bound inside it
// (analysis::SplitPolygonByLines): a bent or winding line cuts along its own path, a line along an
// edge cuts where it leaves it, and every piece is valid. A sliver face (judged by its own outline,
// the same in every session) stays joined to its neighbour. With buffer > 0 (map units) each piece loses what
// lies within the buffer of the cutting lines; a piece that loses everything is dropped, and a polygon left
// with fewer than two pieces is not cut. Of the pieces of one polygon the one holding its first vertex stays
// in the record, with the polygons after it; the first other piece takes the polygons before it, and each
// further piece gets a record of its own (appended with its attribute row, selected when the record
// is). Rings stay open when the record's were. Nothing changes for a polygon GEOS finds invalid; why,
// goes to invalidReason when given (GEOS's words, "" when every polygon is valid). The number of
// records appended.
long SplitPolygonByFeature(long layer, long record, long cutLayer, long cutRecord, double buffer,
                           std::string* invalidReason = nullptr);

// A polyline at vertex1, or a polygon ring between vertex1 and vertex2, under the busy name "Divide
// Feature". Nothing for a record beyond the feature count or another shape type, nor for a hole
// (DivideFeatureRefusal).
void DivideFeatureAtVertex(long layer, long record, long part, long vertex1, long vertex2, long newRecord);

// The reason, for the log, why a ring split between vertex1 and vertex2 of this part is refused: the
// part is a hole, and a chord between two of its vertices runs through the hole or across the land
// around it (cutting the hole's ring alone would turn part of the hole into land); or the chord does
// not lie inside the polygon (it leaves the outline, crosses it, or runs along it), where the two
// pieces would overlap or one would cross itself. "" when the split may go ahead (and for other shape
// types). vertex1 or vertex2 below 0 asks only about the part.
std::string DivideFeatureRefusal(long layer, long record, long part, long vertex1 = -1, long vertex2 = -1);

// DivideFeatureRefusal, and also the reason for every other divide that DivideFeatureAtVertex would
// leave undone without a word: a feature that is no line or polygon, a part it lacks, a line's vertex
// that is no inner vertex, a ring's pair that is one vertex, neighbours or beyond the ring. "" when the
// divide goes ahead. For a command line, which names its vertices by number.
std::string DivideFeatureAtVertexRefusal(long layer, long record, long part, long vertex1, long vertex2);

// The undo of a divide: recordA gets back the feature copy kept with the current undo step (on the
// layer the copy was taken from) and recordB of layer is deleted softly. Nothing when recordA is
// beyond that layer's feature count.
void UndivideFeature(long layer, long recordA, long recordB);

} // namespace editing
