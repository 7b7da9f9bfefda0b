#pragma once
// Map text: feature labels from a table field (points under their first vertex, lines along their
// label angle, polygons and point sets centred on their label point), sized with the map scale and
// optionally fitted to the feature; the edge captions of printed and saved maps; the label text and
// the value class of a record for the drawing and the exports.
//
// Every text is drawn with a font made from the one shared LabelFont record, between
// SelectGrphFont and ReleaseGrphFont, so no font stays selected after a label. Sizes are in points;
// a font's height is nearest(-20 * size / TwipsPerPixelY), the character height in pixels.
#include "platform/gdi/gdi.h"

#include <cstdint>
#include <string>

namespace view {

// Largest label size, points; a label is drawn only when its size is above LabelMinDrawnSize.
inline constexpr double LabelSizeCap = 120.0;
inline constexpr double LabelMinDrawnSize = 0.5;

// The shared font record, in LOGFONT form; overwritten by every text operation.
inline platform::LOGFONTA LabelFont{};

// Clears LabelFont and forgets the record read for the feature being drawn.
void ClearLabels();

// Fills LabelFont: face name cut to 31 characters and NUL-terminated, escapement in tenths of a
// degree, height in pixels (negative: character height). A set bold flag gives the platform's bold
// weight (700), 0 otherwise.
void SetLabelFont(int charSet, long escapement, const std::string& faceName, bool bold, bool italic,
                  bool underline, int quality, long height);

// One underlined text with its top-left corner at pixel (x, y), rotated by angle degrees; size in
// points. Not moved by the 3D view (title lines and edge captions).
void DrawRotatedText(long x, long y, const std::string& text, std::uint8_t colour, std::uint8_t size,
                     bool bold, bool italic, const std::string& fontName, double angle);
// The four edge captions ("Lat or Y = ", "Lon or x = " and the window's edges) of the map picture.
void DrawEdgeCoordinates(std::uint8_t colour, std::uint8_t size, bool bold, bool italic,
                         const std::string& fontName);

// One label text in the layer's font and colour, transparent background, at pixel (x, y) moved by
// the 3D view when it is on. Point labels are centred horizontally with their top at y; polygon
// labels are centred on (x, y); line labels start with their top-left corner at (x, y), rotated.
void DrawPointLabelText(long layer, double x, double y, double size, const std::string& text);
void DrawPolygonLabelText(long layer, double x, double y, double size, const std::string& text);
void DrawLineLabelText(long layer, double x, double y, double angle, double size, const std::string& text);

// The label of feature r, when the layer shows labels at this scale and the feature can carry one.
void DrawPointLabels(long layer, long r);
void DrawLineLabels(long layer, long r);
void DrawPolygonLabels(long layer, long r);

// The trimmed text of the label field in record r - 1; "" when there is no label field, the feature
// has no points, the field is beyond the table's fields or the layer is busy.
std::string GetLabelText(long layer, long r);
// The value class of feature r: k when the trimmed class-field text equals the trimmed ClassValue(k)
// exactly (first k of 1..ClassLast), else 0.
long GetUniqueClassIndex(long layer, long r);
// The label size in points at the current map scale (referred to LabelRefScale when the layer
// scales its labels with the map), capped at 120.
double LabelSizeForScale(long layer);

// ---- Used by the feature drawing ----------------------------------------------------------------
// While a feature is drawn, its class and its label take their values from one read of its table
// record: beginFeatureRecord(layer, r) starts a feature, endFeatureRecord() ends it. Outside that
// bracket every lookup reads the record anew.
void beginFeatureRecord(long layer, long r);
void endFeatureRecord();
// Table record r - 1 of feature r in the layer's record buffer (read once per feature while one is
// drawn); false when the table has no such row.
bool readFeatureRecord(long layer, long r);

} // namespace view
