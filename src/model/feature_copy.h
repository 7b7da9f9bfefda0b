#pragma once
// Copies of whole features, parts and vertex runs between layers, on which the divide, combine, cut,
// copy and paste tools are built. None of them marks the layer modified except through the layer
// refresh of CopyFeatureToLayer. Source indexes that name nothing make the copy do nothing.
//
// Vertex runs are inserted one by one (InsertVertex) at positions after + 1, after + 2, … in the
// order visited, so the target's type decides which of M and Z are stored. A source vertex gives
// (x, y, 0, 0) from a plain line or polygon, (x, y, M, Z) from a Z type, (x, y, M, 0) from an M type;
// other source types contribute nothing.
#include "model/shape_types.h"

namespace model {

// Copies a whole feature into the target layer: over the feature targetIndex when that is 1..count,
// else into a new slot count + 1. The copy takes the target's working shape type and its parts'
// M and Z arrays are fitted to the target's family; box, ranges and label point are copied as they
// are. refresh: the target layer box.
void CopyFeatureToLayer(long sourceLayer, long sourceFeature, long targetLayer, long targetIndex,
                        bool refresh);
// A record that an edit or a replayed line fills again with a live shape is live in its table too:
// its row's deletion byte is written as blank at the next save, whatever the row held (an Undo
// followed by a save may have marked it deleted). CopyFeatureToLayer and the undo store's restore
// both go through it.
void MarkRowRefilled(ShpFeature& f);
// What CopyFeatureToLayer does to the copy: the shape type t, the parts' M and Z arrays fitted to
// t's family.
void FitFeatureToShapeType(ShpFeature& f, long t);

// Visits from1..to1, then from2..to2 (ascending; an empty range is skipped). No extent renewal.
void CopyVertexRunForward(long sourceLayer, long sourceFeature, long sourcePart, long from1, long to1,
                          long from2, long to2, long targetLayer, long targetFeature, long targetPart,
                          long after);
// Visits from1 down to to1, then from2 down to to2; ends by renewing the target feature's extent.
void CopyVertexRunBackward(long sourceLayer, long sourceFeature, long sourcePart, long from1, long to1,
                           long from2, long to2, long targetLayer, long targetFeature, long targetPart,
                           long after);
// Copies the vertices strictly between positions a and b of a source ring, going the way that passes
// the ring's start (vertex 0 and the last vertex); when a or b sits on the start, the direct way.
// A closed ring repeats its first vertex as its last, so a run passing the start copies it twice.
void CopyVertexRun(long sourceLayer, long sourceFeature, long sourcePart, long a, long b, long targetLayer,
                   long targetFeature, long targetPart, long after);
// Copies the run between a and b into an existing line or polygon part of the target feature (after
// limited to the part's last vertex) and, with allParts, appends every other source part. When the
// target part does not exist, every source part is appended instead.
void CopyVertexRunToFeature(long sourceLayer, long sourceFeature, long sourcePart, long a, long b,
                            long targetLayer, long targetFeature, long targetPart, long after, bool allParts);
// Appends a copy of one source part to a line or polygon target feature, or to a new feature when
// targetFeature is beyond the target count; renews the target feature's extent. The part keeps its
// own M and Z arrays.
void CopyPartToFeature(long sourceLayer, long sourceFeature, long sourcePart, long targetLayer,
                       long targetFeature);
// Appends copies of every source part to a line or polygon target feature; when targetFeature is
// beyond the target count, a new feature is made as a complete copy (with its own ShapeType). No
// extent renewal.
void CopyPartsToFeature(long sourceLayer, long sourceFeature, long targetLayer, long targetFeature);

} // namespace model
