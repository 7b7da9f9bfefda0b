#pragma once
// "Snap Vertexes to": vertices of one layer (the snapped layer) move onto the vertices or segments
// of the selected features of a target layer (possibly the same layer) wherever they lie within a
// tolerance, so that lines meet exactly. Runs under the busy mark of both layers, reports into the
// calling window's progress panel and pushes no undo step (the window tells the user to reload).
//
// Across two layers at most one vertex of each snapped feature moves in one run (the mark bits of
// the snapped layer remember who moved); on one layer every accepted vertex may move, but never onto
// its own feature. A vertex moves only when its snap point lies within the tolerance on each axis
// separately and within the tolerance of where the vertex stood when the run began (a vertex may be
// snapped again onto a later target, never farther away); a vertex already exactly on its snap point
// is not counted. Nor does a vertex move onto the position its part holds next to it (a segment of
// no length; a part snapped so vertex by vertex would collapse). SnappedVertexCount counts the
// vertices that stand away from where they began the run, each once however often it moved.
#include "model/progress_panel.h"

namespace editing {

// Distinct vertices moved in the current (or last) run and not back where they began.
inline long SnappedVertexCount = 0;

// vertexChoice: 1 only each part's first and last vertex, 2 every vertex. relation
// (VertexLineRelation): 1 target vertices or segments, 2 target vertices only, 3 the inside of
// target segments only. criteria: which features of the snapped layer take part (1 all, 2 selected,
// 3 unselected). tolerance in map units. The caller has refused busy layers and cleared both stop
// requests.
void SnapLayerVertexes(long layer, long toLayer, int criteria, int vertexChoice, int relation,
                       model::ProgressPanel* window, double tolerance);

// Moves the vertex SnapSource names onto the SnapTarget point when the tolerance box and the mark
// rule allow it; counts and captions the move.
void SnapVertexToTarget(double tolerance, model::ProgressPanel* window);

} // namespace editing
