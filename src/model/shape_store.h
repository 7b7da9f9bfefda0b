#pragma once
// The kernel that allocates features and builds them vertex by vertex. Builders call, in this
// order: AllocFeatures or GrowFeatures when the count is known or a batch is coming, then per
// feature AddNewFeature, per part AddPart, per vertex AppendVertex, and at the end
// RecalcLayerExtent once (extents.h). The new feature's index is the new feature count.
//
// The selection bits are always sized together with the feature array. None of these marks the
// layer modified. Indexes that name no layer, feature or part are ignored.
//
// Soft deletion: a deleted feature keeps its geometry and has ShapeType 0; a deleted part keeps
// its Points and has NumPoints 0. The store never drops deleted items itself.
#include "model/shape_types.h"

namespace model {

// True when the feature's ShapeType is 0, and for a feature outside the allocated array.
bool IsFeatureDeleted(long layer, long feature);
// Discards the layer's features and creates empty slots 0..n; the selection bits are made anew
// for n slots, all clear. The feature count is not changed.
void AllocFeatures(long layer, long n);
// Enlarges the feature array by n slots beyond its upper bound, keeping every feature; the
// selection bits follow, keeping their bits. The feature count is not changed.
void GrowFeatures(long layer, long n);
// Appends one empty feature (index count + 1) of the layer's working shape type, reusing an
// allocated slot when there is one, and makes it the last feature.
void AddNewFeature(long layer);
// Appends an empty part to a line, polygon, image or mask feature; for point and multipoint
// features makes part 0 hold all vertices. Nothing for deleted features and MultiPatch.
void AddPart(long layer, long feature);
// Appends one vertex with its M and Z values (ignored where the type has no such array) at the end
// of a part and widens the feature's box and ranges; the label point is left alone. A deleted
// feature is revived with the layer's working shape type. A point that already has its vertex is
// left unchanged.
void AppendVertex(long layer, long feature, long part, double x, double y, double m, double z);

} // namespace model
