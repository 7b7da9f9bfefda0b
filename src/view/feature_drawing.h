#pragma once
// Turns the features of one layer into pixels on the current drawing target: point boxes,
// polylines, filled polygons, point sets and mask-layout items, each in the style of its value class
// or, when selected, in the layer's selection style; then the feature's label and, when the layer
// shows them, its vertex marks. Also the picture of an image layer stretched to its extent, the
// shortest-path route over a layer and the edit markers of the feature under edit.
//
// Pixel of a map point (x, y): column = (x - Left) / UnitsPerPixel, row = (Top - y) / UnitsPerPixel,
// rounded to the nearest integer (halves to even) where a primitive needs whole pixels.
//
// The drawing pass calls, for every visible loaded layer from the last to the first,
// ResetGrphStyleCache and DrawLayer, then DrawFeatureVertices for the layer of the edit target; image
// layers go first through DrawImageLayer. Nothing here yields to the event loop.
namespace view {

// Features 1..count of the layer, then its route; nothing outside the layer's scale range.
void DrawLayer(long layer);
// Feature r with its label and vertex marks (r = 0: the frame of an image layer).
void DrawFeature(long layer, long r);
// The layer's vertex marks of feature r.
void DrawVertexMarks(long layer, long r);
// The edit markers of feature r in the layer's edit style; the first vertex of each part with pen
// and fill colours exchanged.
void DrawFeatureVertices(long layer, long r);
// The picture of an image layer stretched to the layer extent, then its frame; nothing while the
// 3D view is on.
void DrawImageLayer(long layer);

} // namespace view
