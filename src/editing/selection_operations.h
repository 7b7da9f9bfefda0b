#pragma once
// The commands that act on the selected features of layers or on ranges of records: clear and
// invert the selection, delete and undelete, close rings, recompute extents, and remove the deleted
// features from a layer's files for good.
//
// The one-layer workers that take a window run under the layer busy protocol: busy name set,
// progress on the window's panel, a yield after each record and a stop at CheckLayerStop. They do
// not refuse a busy layer and do not clear an old stop request: their callers do both. The
// all-visible-layers forms walk layers 1..LayerCount that are visible and loaded, skip a busy one
// (CheckLayerBusy logs its notice), clear each layer's stop request before its step, and end the
// whole walk after a layer whose stop was requested. Hidden and unloaded layers are never touched.
#include "model/progress_panel.h"

#include <string>

namespace editing {

// ---- Every visible layer ----
// Empties the selection of every visible layer (ProjectModified set).
void ClearSelectionAllLyrs();
// Inverts the selection of every visible layer.
void InvertSelectionActive();
// DeleteSelectedWithProgress on every visible layer.
void DeleteSelectedActive(model::ProgressPanel* window);
// CloseEdgesSelected on every visible layer.
void CloseEdgesSelActive(model::ProgressPanel* window);

// ---- One layer, with progress ----
// Deletes the selected features ("Delete Features in " + name); rebuilds the layer extent when
// anything was deleted.
void DeleteSelectedWithProgress(long layer, model::ProgressPanel* window);
// Closes the parts of the selected features ("Close Edges in " + name); marks the layer modified
// when any part was closed.
void CloseEdgesSelected(long layer, model::ProgressPanel* window);
// Recomputes every feature's extent and then the layer's (progress text "Validate Layer boundaries
// to " + name).
void ValidateLayerBounds(long layer, model::ProgressPanel* window);

// ---- One layer, whole files ----
// Writes the layer's .shp, .shx and .dbf without the deleted features and reloads the layer from
// them: features renumbered, selection bits carried to the new numbers. The three new files are
// written beside the layer's and renamed into place only when all three are complete, so a failure
// leaves the files on disk and the layer in memory as they were (with the cancel line logged).
// Not stoppable, not undoable. Clears EditTarget.
void RemoveDeletedFeatures(long layer);

// ---- Record ranges (downwards when first > last), no progress ----
// Deletes every feature from record first to record last inclusive, whether or not it was deleted
// already, under the busy name "Delete Features". Yields after each record and stops at a stop
// request (CheckLayerStop logs its notice); the layer extent is rebuilt at the end. A layer that is
// not loaded is left alone.
void DeleteFeatureRange(long layer, long first, long last);
// The same for the selected features of the range only.
void DeleteSelectedLyr(long layer, long first, long last);
// Undeletes the deleted features of the range ("UnDelete Features"); a feature without live
// vertices stays deleted. The layer extent is rebuilt at the end.
void UndeleteSelected(long layer, long first, long last);

} // namespace editing
