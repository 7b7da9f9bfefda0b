#pragma once
// Temporary graphics over the finished map on the canvas EditPic: the rubber-band lines (measuring,
// and the Edit menu's two-pick modes from their first point to the pointer), the rubber-band
// rectangle of the zoom and selection boxes, the GPS position box and the feature being dragged or
// drawn. Each is drawn with the canvas's AutoRedraw off, after a Cls that takes away whatever the
// last overlay drew, so the map underneath is never redrawn for them and the next overlay call
// erases the previous one.
#include <cstdint>
#include <vector>

namespace view {

// One rubber-band line, its ends in map units.
struct RubberLineRecord {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    long ForeColor = 0; // Long colours (red + 256 * green + 65536 * blue)
    long FillColor = 0;
    // The pen the band is drawn with: copy pen, dashed, one pixel, solid fill.
    std::uint8_t DrawMode = 13;
    std::uint8_t DrawStyle = 1;
    std::uint8_t DrawWidth = 1;
    std::uint8_t FillStyle = 0;
    std::int16_t Active = 0; // True while the line is shown
};

// One rubber-band rectangle, its corners in canvas pixels.
struct RubberRectRecord {
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
    std::int32_t X2 = 0;
    std::int32_t Y2 = 0;
    long ForeColor = 0;
    long FillColor = 0;
    std::uint8_t DrawMode = 13;
    std::uint8_t DrawStyle = 1;
    std::uint8_t DrawWidth = 1;
    std::uint8_t FillStyle = 0;
    std::int16_t Active = 0;
};

// Line slot 0 is the measuring line; 1, 2 and 3 belong to the Edit menu's Divide Feature, Combine
// Features and Rotate-Scale. Rectangle slot 0 is the dragged zoom or selection box.
struct RubberStylesRecord {
    std::vector<RubberLineRecord> RubberLines;
    std::vector<RubberRectRecord> RubberRects;
};

inline RubberStylesRecord RubberStyles;

// No slots (start-up state before the map state is set up).
void ClearRubberStyles();

// Grows the slots to 0..i, keeping those there are, and sets slot i's colours and pen.
void InitRubberLine(long i, long foreColor, long fillColor);
void InitRubberRect(long i, long foreColor, long fillColor);

// Shows slot i when it is active; otherwise only erases the overlay. A slot that does not exist
// counts as inactive.
void RubberLine(long i);
void RubberRect(long i);

// The GPS position box, filled with the trace colour, when the position lies in the visible extent;
// otherwise nothing at all (the last box stays until the next overlay or redraw).
void DrawGpsBox();

// A dragged or drawn feature over the map: the overlay is cleared, the feature drawn onto it in its
// own style, then its vertex marks, and the map's drawing picture is the drawing target again.
void BeginCanvasOverlay();
void DrawFeatureOnCanvas(long layer, long feature);
void EndCanvasOverlay(long layer, long feature);

} // namespace view
