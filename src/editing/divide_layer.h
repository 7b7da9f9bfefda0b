#pragma once
// Dividing the features of one layer where they meet the selected features of another layer (or of
// the same layer): polylines are cut at their crossings with, or their vertices near, the other
// features; polygons are cut along the lines or polygon outlines that cross them, optionally pulled
// back from the cut by a buffer on each side.
//
// A polyline is cut where the cutting feature meets it, all of one pair at once: its crossings,
// touches and the ends of the stretches it shares with the cutting feature, found by noding the two
// in GEOS (analysis::LineCutPlaces), never at a piece's end nor inside a stretch it shares with the
// cutting feature, so that a line divided again (in the same run, a later one or another session)
// finds nothing new; the
// "Vertexes" relation walks the snap records (SnapSource: the divided feature's part and vertex;
// SnapTarget: the cutting feature's) and resumes after each hit. A polygon is cut along the whole
// cutting feature at its first hit. The runs end by asking the user to divide again until a run
// divides nothing.
//
// Both runs hold the two layers busy, yield once per source feature, report into the window's
// progress panel and push no undo step (the windows tell the user to reload the layer instead).
#include "model/progress_panel.h"

namespace editing {

// How a polylines run finds its cuts (the "Relation" choice of the divide-polylines window).
constexpr int RelationVertexesOrLines = 1; // every crossing or touch (FeatureIntersects)
constexpr int RelationVertexes = 2;        // a vertex within tolerance of a vertex (FindVertexNearVertex)
constexpr int RelationLines = 3;           // crossings inside the cutting feature's segments only

// Splits made by the current (or last) polylines run and polygons run; each run starts it at 0.
inline long DividedLineCount = 0;
inline long DividedPolygonCount = 0;
// 0 no crossing held, 1 a first crossing of a polygon ring is held in MapViewState.DivideHits
// ([0] the copy of SnapSource, [1] of SnapTarget). A polygons run starts it at 0 and each pair used
// sets it back; it is carried across source and target features within a run.
inline long DivideCrossState = 0;

// Cuts the polylines of layer (types 3, 13, 23) that criteria takes (1 all, 2 selected, 3
// unselected) where the selected features of toLayer meet them, by relation (above) within tolerance
// (map units): a stretch that comes within the tolerance without meeting is cut once, where it comes
// closest. Busy name "Divide Lines on" on both layers; the map is redrawn at the end unless a stop
// was asked for on layer.
void DivideLinesOnLayer(long layer, long toLayer, int criteria, int relation, model::ProgressPanel* window,
                        double tolerance);

// Cuts the polygons of layer (types 5, 15, 25) that criteria takes along the selected lines and
// polygon outlines of toLayer that cross one ring twice; buffer (map units, 0 for none) pulls both
// pieces back from the cut. The crossing search uses tolerance 0. With one layer in both roles a
// polygon never divides itself. Busy name "Divide Polygons on"; redrawn as above.
void DividePolygonsOnLayer(long layer, long toLayer, int criteria, model::ProgressPanel* window,
                           double buffer);

// One hit of the "Vertexes" polylines run, read from the snap records: a crossing inside a segment of
// the divided feature becomes a vertex there first (SnapSource's vertex then names it); the feature
// is split at that vertex. A split that appends a record counts in DividedLineCount.
void DividePolylineAtCrossing(model::ProgressPanel* window);

// One hit of the polygons run: the polygon feature it names is cut along the whole cutting feature
// it met (SplitPolygonByFeature), so the run goes on with the next source. Each record appended
// counts in DividedPolygonCount. When nothing was cut the crossing is held (DivideCrossState 1); a
// polygon left whole because GEOS finds it invalid is named in the log with the reason, once a run.
void DividePolygonAtCrossing(double buffer, model::ProgressPanel* window);

} // namespace editing
