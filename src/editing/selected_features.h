#pragma once
// Cut, copy, combine and separate of the selected features: moving or copying them into another
// layer (their shape type converted by ConvertFeature), merging them into one new multi-part
// feature, splitting them into one new feature per part, and joining the parts of each one.
//
// The one-layer workers follow the progress walk of selection_walks.h on the source layer; the
// "…ToLayer" and "…Active" forms the every-visible-layer walk. A destination keeps a busy mark that
// another function set on it: the worker's own mark is put on for the run and the old one restored.
// Combine and separate act only between layers of one shape-type family (the working types equal
// or differing by 10 or 20; 99 and 100 match only themselves) and do nothing otherwise.
#include "model/progress_panel.h"

namespace editing {

// True when the two layers' working types are of one family as above.
bool SameShapeFamily(long layerA, long layerB);

// ---- Into a destination layer ----
// Moves the selected features of every other visible layer into dst (converted, attributes by
// field name; the originals deleted); the changed layers' extents are rebuilt.
void CutSelectedToLayer(long dst, model::ProgressPanel* window);
// Copies the selected features of every visible layer, dst included, into dst. dst's own copies
// are appended after the features it had when its turn began and are not copied again.
void CopySelectedToLayer(long dst, model::ProgressPanel* window);
// One source layer: "Cut Selected Features" on src and "Past Features" on dst; every selected
// feature of src becomes a new feature (or, into a point layer, one per vertex) of dst.
void CutSelectedFeatures(long src, long dst, model::ProgressPanel* window);
void CopySelectedFeatures(long src, long dst, model::ProgressPanel* window);

// ---- Combine and separate ----
// CombineSelectedIntoParts(i, i), SeparateSelectedParts(i, i) and CombinePartsOfSelected(i) on
// every visible layer.
void CombineSelIntoPartsActive(model::ProgressPanel* window);
void SeparatePartsActive(model::ProgressPanel* window);
void CombinePartsActive(model::ProgressPanel* window);
// Appends to dst one feature holding copies of all parts of src's selected features in record
// order, with the attributes of the first one (in a point or multipoint layer: a copy of the first).
void CombineSelectedIntoParts(long src, long dst, model::ProgressPanel* window);
// Adds the parts of feature r of src to feature t of dst; a t past dst's features makes a copy of
// the feature, with its row copied by field name.
void CombineFeatureInto(long src, long r, long dst, long t);
// Appends to dst, for every part of each selected feature of src, a new feature holding that part
// with the feature's attributes.
void SeparateSelectedParts(long src, long dst, model::ProgressPanel* window);
void SeparateFeatureParts(long src, long r, long dst);
// Joins the parts of each selected feature that meet exactly (CombineFeatureParts, tolerance 0).
void CombinePartsOfSelected(long layer, model::ProgressPanel* window);

} // namespace editing
