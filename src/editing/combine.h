#pragma once
// Joining parts of polyline and polygon features into one part: two lines that meet end to end
// become one line, two rings that share an edge become one ring. A consumed part is emptied softly
// (point count 0, points kept) and a consumed feature deleted softly (type 0), so part indexes of
// the receiving feature never shift while a feature is being combined.
//
// Polylines are the types 3, 13 and 23, polygons 5, 15 and 25; every other type (deleted features
// included) is left alone.
#include "editing/vertex_holders.h"
#include "model/progress_panel.h"

#include <string>

namespace editing {

// Features changed by CombineFeatureParts since CombineLayerParts last set it to 0.
inline long CombinedFeatureCount = 0;

// Joins part partB of feature B onto part partA of feature A (A receives, B is consumed).
// Polylines: vertexA1 is A's end where B joins (0 or A's last index; at 0 A's part is reversed
// first so B always follows A's last vertex) and vertexB1 is B's touching end (0 or B's last
// index); the touching vertex of B is not copied. A vertexB1 inside B is refused: B would be
// deleted whole with only some of its vertices copied. Polygons: the polygon holding partB (its
// outline with its holes) and the one holding partA become their union, in A's place: the whole
// border they share goes, whichever edge (vertexA1, vertexA2 / vertexB1, vertexB2) was clicked. The
// union is checked before it is stored; polygons whose union is not one polygon, or that cannot be
// stored, are left as they were and the reason comes back. A vertex where the removed border met
// the outline goes only when it lies on the new edge within rounding and no other feature of A's
// layer holds it. B on another record (of the same or another layer) brings its other parts along
// and is deleted; B on the same record loses only the joined polygon. A's layer is marked modified.
// "" when joined (and for lines).
std::string JoinFeatureParts(long layerB, long recordB, long partB, long vertexB1, long vertexB2, long layerA,
                             long recordA, long partA, long vertexA1, long vertexA2);

// Why JoinFeatureParts cannot join these parts as its comment describes them, for the log ("" when it
// can): layer A is no loaded shape layer, a feature is missing or deleted, a part is missing or
// empty, the features are not both lines or both polygons, a part would be joined onto itself, a
// line's vertex is no end of its part, or a ring's two vertices are not the ends of one edge. A line
// that named such parts would join unrelated geometry (a line into a polygon's ring, a run into the
// middle of a line) and report nothing.
std::string JoinFeaturePartsRefusal(long layerB, long recordB, long partB, long vertexB1, long vertexB2,
                                    long layerA, long recordA, long partA, long vertexA1, long vertexA2);

// The undo of a join: record A gets back the feature copy kept with the current undo step (on the
// layer the copy was taken from) and record B of layer is undeleted. Nothing when record A is
// beyond that layer's feature count.
void UncombineFeature(long layer, long recordA, long recordB);

// The first step of undoing a join or a divide: record gets back the feature copy kept with the
// current undo step, on the layer the copy was taken from (layer when the step holds none). Returns
// that layer, or 0 (nothing done) when record is beyond its feature count.
long RestoreUndoCopy(long layer, long record);

// Joins the parts of one feature that meet, until nothing more meets. Vertices meet when they are
// within tolerance (map units) on each axis separately. Lines join end to end; the polygons of a
// polygon feature (outer rings with their holes) that meet become their union, rebuilt as new parts
// (a valid outline even where neighbours share several edges), and stay as they are when none meet. A feature
// that changed loses its undo steps (they would replay onto other geometry) and counts in
// CombinedFeatureCount. Pushes no undo step.
void CombineFeatureParts(long layer, long record, double tolerance);
// The same for a run over many records of the layer: others, made once for the run, places the
// layer's boxes once.
void CombineFeatureParts(long layer, long record, double tolerance, OtherFeaturesVertices& others);

// CombineFeatureParts over the records that criteria takes (1 all, 2 selected, 3 unselected), under
// the busy name "Combine Parts into one Parts", with progress in window, stoppable after each
// record. The map is redrawn at the end unless a stop was asked for.
void CombineLayerParts(long layer, int criteria, model::ProgressPanel* window, double tolerance);

} // namespace editing
