#pragma once
// The raster quick-reject mask of a Find by Location run: the reference feature B drawn into an
// off-screen bitmap of at most 1000 pixels on its longer side, its outline as a red band that covers
// every point within the tolerance, the interior of its rings filled green (all rings together,
// odd-even, so a hole stays white), everything else white. While it is drawn the point and segment
// tests against B read one pixel per end point: white proves the point lies farther than the band
// from B, green that it lies inside B and away from its outline; red, or a position off the bitmap,
// leaves the answer to the exact geometry. The mask agrees with the exact tests by construction.
//
// The mask belongs to one run: a SpatialMaskRun holds its state and makes it the current one for its
// lifetime (state 1), and puts the previous one back when it ends, releasing whatever it drew. A
// test reads the mask only for the feature it was drawn for, so a nested exact test of other
// features (a script's Intersect during the run) is never answered from it.
#include "platform/gdi/gdi.h"
#include "view/picture.h"

namespace analysis {

// Colours as the platform stores them (red in the low byte).
inline constexpr platform::COLORREF MaskWhite = 0xFFFFFF;
inline constexpr platform::COLORREF MaskRed = 0x0000FF;
inline constexpr platform::COLORREF MaskGreen = 0x00FF00;
// The longer side of the bitmap, and the widest band that is still drawn.
inline constexpr int MaskPixels = 1000;

struct SpatialMaskState {
    int state = 0;         // 0 off, 1 enabled for a run, 2 a reference feature's mask is drawn
    double cellSize = 0;   // map units per pixel
    view::Picture picture; // owns the bitmap
    platform::HDC drawingContext = 0;
    platform::HGDIOBJ previousBitmap = 0;
    platform::BITMAP bitmapInfo; // width and height of the bitmap in pixels
    platform::HPEN pen = 0, previousPen = 0;
    platform::HBRUSH brush = 0, previousBrush = 0;
    // The feature the drawn mask shows, and the top-left corner of its box (map units) from which
    // pixels are counted.
    long layer = 0;
    long feature = 0;
    double left = 0;
    double top = 0;
    // How far from B's outline a white pixel is known to lie at least (map units).
    double whiteDistance = 0;
};

// The mask of the running Find by Location, or nullptr (state 0) outside a run.
inline SpatialMaskState* CurrentSpatialMask = nullptr;

// State 1 for its lifetime: the mask context of one Find by Location run (or its script form).
class SpatialMaskRun {
public:
    SpatialMaskRun();
    ~SpatialMaskRun();
    SpatialMaskRun(const SpatialMaskRun&) = delete;
    SpatialMaskRun& operator=(const SpatialMaskRun&) = delete;
    SpatialMaskState& state() { return mask_; }

private:
    SpatialMaskState mask_;
    SpatialMaskState* previous_ = nullptr;
};

// Outside state 0: draws the mask of the feature for tests within tol (ending a mask still drawn
// first). No mask is drawn (state stays 1) for a feature without a box, a band wider than 1000
// pixels, or a bitmap that cannot be made.
void DrawSpatialMask(long layer, long feature, double tol);
// In state 1 only: a white width x height bitmap in a memory context with the red band pen and the
// green brush selected; state 2. Nothing happens when the bitmap cannot be made.
void BeginSpatialMask(int width, int height, int band);
// In state 2 only: puts back what the context held, releases the context, pen and brush; state 1.
void EndSpatialMask();

// What one pixel of the current mask says about a point for the tests against feature B.
enum class MaskPixel { Exact, White, Green };
MaskPixel ReadSpatialMask(long layer, long feature, double x, double y);

} // namespace analysis
