#pragma once
// Closing the rings of a feature: every live part whose last vertex differs from its first in X or
// Y gets a copy of its first vertex appended. Used by the DXF reader for closed polylines and
// solids, and by the commands that close the edges of selected features.
namespace editing {

// Closes every live part of the feature (parts with no vertices are left alone). The appended
// vertex repeats the first vertex whole, its Z and M included, so a 3D ring ends where it starts.
// changed is set when anything was appended (and left as it was otherwise). Does not yield and does
// not recompute the feature box (AppendVertex widens it).
void CloseFeatureEdges(long layer, long feature, bool& changed);

} // namespace editing
