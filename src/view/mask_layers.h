#pragma once
// Mask layout layers (shape type 100): map furniture drawn on top of the data. Each feature is one
// item whose kind, visibility, pen, fill and font come from its own table record (record r - 1 of
// feature r): "OUTLINE" a frame, "POLYLINE" a free line, "POLYGON" a filled rectangle, "LABEL" a text
// along the line between its corners, "PICTURE" an image file stretched into the rectangle,
// "LEGEND" nothing.
//
// Geometry of an item: part 0 holds either the two corners A and B, or the closed rectangle of five
// points A, (B.X, A.Y), B, (A.X, B.Y), A. Drawing converts an item in place to the form its kind
// needs (two points for lines and labels, five for the rectangles).
#include <string>

namespace view {

// The current item's two corners in picture pixels (unrounded).
struct MaskFrameRecord {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
inline MaskFrameRecord MaskFrame;

// Forgets MaskFrame.
void ClearMaskLayers();

// "Y" into field "Visible" and "POLYLINE" into field "Shape" of the layer's record buffer: a new item
// is a visible free line.
void InitMaskRecord(long layer);
// Draws one item (nothing while the layer is busy or the item is hidden).
void DrawMaskFeature(long layer, long feature);
// Copies the style of the current record into the layer's class-0 symbology and label settings, and
// makes the next style selection build its pen and brush anew.
void LoadMaskRecordStyle(long layer);
// The two-point form (a five-point ring gives its points 0 and 2); MaskFrame = points 0 and 1.
void CollapseMaskRectangle(long layer, long feature);
// The five-point form; MaskFrame = points 0 and 2.
void ExpandMaskRectangle(long layer, long feature);
// Paints an image file stretched into the pixel rectangle; only for a regular file and a rectangle
// above 1 and below 200000 pixels each way.
void DrawMaskPicture(long x1, long y1, long x2, long y2, const std::string& path);

} // namespace view
