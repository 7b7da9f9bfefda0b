#pragma once
// Feature boxes, Z and M ranges and label points, and the layer box (the box of the layer's .shp
// header). Boxes and ranges cover the live vertices only: deleted parts (NumPoints 0) are left out
// and only the first NumPoints vertices of a part count. The layer box is kept rounded to single
// precision, rounded outward (as the header's extent is compared and saved); feature boxes are not
// rounded.
#include "model/shape_types.h"

#include <cmath>
#include <limits>
#include <vector>

namespace model {

// Range helpers on a feature: Init sets both ends, Expand widens with strict comparisons. The
// layer-indexed forms do nothing for a feature that cannot be read.
void InitFeatureBox(ShpFeature& f, double x, double y);
void InitFeatureMRange(ShpFeature& f, double m);
void InitFeatureZRange(ShpFeature& f, double z);
void ExpandFeatureBox(ShpFeature& f, double x, double y);
void ExpandFeatureMRange(ShpFeature& f, double m);
void ExpandFeatureZRange(ShpFeature& f, double z);
void InitFeatureBox(long layer, long feature, double x, double y);
void InitFeatureMRange(long layer, long feature, double m);
void InitFeatureZRange(long layer, long feature, double z);
void ExpandFeatureBox(long layer, long feature, double x, double y);
void ExpandFeatureMRange(long layer, long feature, double m);
void ExpandFeatureZRange(long layer, long feature, double z);

// The label point (and for polylines and mask layouts the label angle) from the current geometry:
// points their vertex, multipoints the middle of the box, polylines the left end of the longest
// segment with its inclination, polygons the area centroid of all parts (holes, stored with the
// opposite orientation, subtract). Sets LabelValid for the codes it handles.
void CalcFeatureCentre(long layer, long feature);
// Recomputes the feature's box and ranges from its live vertices, then (for user layers) its label
// point. Index 0 (an image layer's footprint) is accepted; deleted features are left alone; when
// every part is deleted the old box and label point stay.
void RecalcFeatureExtent(long layer, long feature);
// Widens the layer box by an undeleted feature's box; values written are rounded to single
// precision.
void ExpandLayerBoxByFeature(long layer, long feature);
// Marks the layer modified and rebuilds the layer box from all undeleted features (0, 0, 0, 0 when
// there are none); an image layer's footprint and box are rebuilt by the image module.
void RecalcLayerExtent(long layer);
// The box of RecalcLayerExtent over features[1..count] (the header's other values stay): the box
// does not depend on the order of the features.
void SetBoxOfFeatures(ShpFileHeader& h, const std::vector<ShpFeature>& features, long count);
// RecalcLayerExtent after one feature was added, or only grew, since the layer box was last up to
// date: the box is widened by that feature's box, which gives the same box without visiting every
// feature (so building a layer feature by feature stays linear). The full rebuild runs instead for
// an image layer, a layer with an extent pending, and when no other feature is undeleted (the box
// then starts from this feature alone).
void GrowLayerExtentByFeature(long layer, long feature);

// The nearest single at or below v, and at or above v: the layer box rounds outward so that it
// always holds every vertex (rounded to nearest it can cut into the data).
inline double RoundDownToSingle(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) <= v ? f : std::nextafter(f, -std::numeric_limits<float>::infinity());
}
inline double RoundUpToSingle(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) >= v ? f : std::nextafter(f, std::numeric_limits<float>::infinity());
}

// Keeps the vertex being edited on the map on the same point after vertices were inserted
// (shift +1) or deleted (shift -1) at index in the part being edited. The edit state belongs to
// the map view, which receives this through the model host and applies ApplyEditVertexShift.
void ShiftEditVertexIndex(long layer, long feature, long part, long index, int shift);
// The rule on the first edit-vertex entry: when it is active and names the same layer, feature and
// part, and index <= its vertex index, the vertex index moves by shift.
void ApplyEditVertexShift(bool entryActive, long entryLayer, long entryFeature, long entryPart,
                          long& entryVertex, long layer, long feature, long part, long index, int shift);

} // namespace model
