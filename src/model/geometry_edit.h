#pragma once
// The operations through which editors change geometry in the shape store: soft deletion and
// undeletion of features and parts, deletion and insertion of vertices, with the refresh variants
// that the canvas tools and the command language call. Undo and redo replay edits through the same
// operations, so each leaves the store in a state that its inverse restores.
//
// Most operations take a trailing refresh flag: true brings extents up to date at once, false
// leaves it to the caller, who calls RecalcLayerExtent (extents.h) once after a batch.
//
// Which operations mark the layer modified (ShapesModified):
//   DeleteFeature, DeletePart                        always
//   UndeleteFeature, UndeletePart                    only through their refresh
//   DeleteVertices, InsertVertex                     no (DeleteVertices only when it deletes the feature)
//   DeleteVerticesRefresh, InsertVertexRefresh,
//   AppendVertexRefresh                              always (they end with RecalcLayerExtent)
// Every one of them sets GeometryEdited, which the saves and the close questions read, so a change
// whose mark waits for a refresh is still written.
//
// Nothing is reported. Feature indexes beyond the count are ignored; part indexes, vertex
// positions and counts outside their part are clamped or ignored rather than trusted.
#include "model/shape_types.h"

namespace model {

// Marks the feature deleted (ShapeType 0, geometry kept) and clears its selection bit. Nothing for
// a layer that is not loaded. refresh: layer box.
void DeleteFeature(long layer, long feature, bool refresh);
// Gives a deleted feature that still has live vertices the layer's working shape type again and
// renews its extent. refresh: layer box.
void UndeleteFeature(long layer, long feature, bool refresh);
// Marks a part deleted (NumPoints 0, arrays kept); deletes the feature when that was its last live
// part. refresh: feature extent and layer box.
void DeletePart(long layer, long feature, long part, bool refresh);
// DeletePart for the parts first..last in ascending order.
void DeletePartRange(long layer, long feature, long firstPart, long lastPart, bool refresh);
// Brings a deleted part back with every vertex its array holds; revives a deleted feature. Refused
// for a part that was empty in the file (PartFlag -1) and for a part that is not deleted.
// refresh: feature extent and layer box.
void UndeletePart(long layer, long feature, long part, bool refresh);

// Removes count vertices of a part from start on (multipoints: always part 0), moving the tail down
// with its M and Z values. A part left without vertices keeps its arrays and counts as deleted; a
// feature left without vertices is deleted; a point feature is deleted with its vertex kept.
// Always renews the feature's extent and moves the edited vertex back by one when start is at or
// before it.
void DeleteVertices(long layer, long feature, long part, long start, long count);
// DeleteVertices of one vertex, then the layer box.
void DeleteVerticesRefresh(long layer, long feature, long part, long vertex);
// Deletes the vertices from..to of a part, wrapping past the last vertex when to < from (the tail
// from..last first, then the head 0..to). refresh: feature extent (not the layer box).
void DeleteVertexRangeWrap(long layer, long feature, long part, long from, long to, bool refresh);

// Inserts a vertex at position index of a line, polygon or multipoint part; the vertex there and
// all after it move up one place. A deleted feature is revived; inserting into a deleted part gives
// a part holding just the new vertex. Widens the feature box; label point and ranges are left.
void InsertVertex(long layer, long feature, long part, long index, double x, double y, double m, double z);
// InsertVertex, the edited vertex kept on its point, then the layer box.
void InsertVertexRefresh(long layer, long feature, long part, long index, double x, double y, double m,
                         double z);
// AppendVertex (shape_store.h), then the layer box.
void AppendVertexRefresh(long layer, long feature, long part, double x, double y, double m, double z);

} // namespace model
