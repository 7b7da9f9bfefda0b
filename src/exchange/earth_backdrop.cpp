/*
 * Puts Google Earth's picture under the map in three dependent steps: the render size is set to
 * the map's pixel size, settleView moves the view until its bounds stand still, and copyPicture
 * renders it and stretches it onto the drawing picture. The steps meet in platform::GEViewBounds,
 * read through innerBounds. A helper's false means a failed link, which the entry method then
 * drops; a map point that cannot be converted returns true, so the link stays.
 */
#include "exchange/earth_backdrop.h"

#include "exchange/google_earth_link.h"
#include "model/file_services.h"
#include "platform/do_events.h"
#include "platform/earth/earth_link.h"
#include "platform/vb_runtime.h"
#include "view/gdi_wrappers.h"
#include "view/map_view_state.h"
#include "view/picture.h"
#include "view/view3d.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace exchange {

namespace {

using platform::GEApp;

// Reads Google Earth's progress until it reaches the ready mark or the wait's time is up (sleeping
// between reads); false when the progress cannot be read.
bool waitForView(double whole) {
    // Two clocks limit the wait: start belongs to this call, whole was started by settleView and
    // is shared by all its waits. Running out of time still returns true.
    double start = 0;
    model::StartClock(start);
    for (;;) {
        long progress = 0;
        if (!GEApp().streamingProgress(progress)) return false;
        if (progress >= BackdropReadyPercent || !model::IsClockRunning(start, BackdropWaitDays) ||
            !model::IsClockRunning(whole, 2 * BackdropWaitDays))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The inner bounds of the view: what Google Earth's picture shows.
platform::GEViewBoundsRecord innerBounds() {
    const platform::GEViewBoundsRecord& b = platform::GEViewBounds;
    // With West 0 and East 10, ew is 0.455 and the result runs from 0.455 to 9.545. The braces
    // fill the record by position: East, North, South, West.
    const double ew = BackdropInset * (b.East - b.West), ns = BackdropInset * (b.North - b.South);
    return {b.East - ew, b.North - ns, b.South + ns, b.West + ew};
}

std::string comparisonText(double v) {
    return platform::FormatNumberDot(std::abs(v), "0.00000000000000000");
}

// Flies Google Earth along with the map until its view has settled; false when the link failed.
bool settleView(int& passes) {
    const view::MapViewStateRecord& s = view::MapViewState;
    const view::MapWindowExtentRecord& w = s.MapWindowExtent;
    double whole = 0;
    model::StartClock(whole);
    // The first pass is compared with 0, so it normally counts as a change, and a view that never
    // moves takes 16 passes.
    std::string lastWest = comparisonText(0), lastSouth = comparisonText(0);
    int stable = 0, changes = 0;
    passes = 0;
    do {
        const double altitude = s.MapScale / BackdropAltitudeDivisor;
        double lat = 0, lon = 0;
        if (!GEMapPointToLatLon(w.Left + std::abs(w.Right - w.Left) / 2,
                                w.Bottom + std::abs(w.Top - w.Bottom) / 2, lat, lon))
            return true;
        GEGotoLatLon(lat, lon, altitude, true, true);
        // The flag is tested before each wait, so a link lost in the call above is not asked for
        // its progress.
        if (!platform::GEConnected || !waitForView(whole)) return false;
        GERefreshCoords(true);
        if (!platform::GEConnected || !waitForView(whole)) return false;
        const platform::GEViewBoundsRecord in = innerBounds();
        const std::string west = comparisonText(in.West), south = comparisonText(in.South);
        if (west == lastWest && south == lastSouth) {
            ++stable;
        } else {
            // Only stable starts again; changes adds up over the whole run, which ends a view that
            // keeps moving.
            stable = 0;
            ++changes;
        }
        lastWest = west;
        lastSouth = south;
        ++passes;
        platform::DoEvents();
        // Events handled just above may have ended the link.
        if (!platform::GEConnected) return false;
    } while (stable < BackdropStablePasses && changes < BackdropChangingPasses &&
             model::IsClockRunning(whole, 2 * BackdropWaitDays));
    // Reaching the limit of time or changes is no failure: the view is copied as it stands.
    return true;
}

// Google Earth's picture stretched onto the drawing picture over the inner view bounds.
bool copyPicture() {
    const view::MapViewStateRecord& s = view::MapViewState;
    const view::MapWindowExtentRecord& w = s.MapWindowExtent;
    const double upp = s.UnitsPerPixel;
    const platform::GEViewBoundsRecord in = innerBounds();
    double west = 0, north = 0, east = 0, south = 0;
    if (upp <= 0 || !GELatLonToMapPoint(in.North, in.West, west, north) ||
        !GELatLonToMapPoint(in.South, in.East, east, south))
        return true;
    // Map units become pixels from the top left corner: with Left 1000, 2 units per pixel and west
    // 1100, x1 is 50. Y is taken from Top because map Y grows upwards.
    const double x1 = (west - w.Left) / upp, x2 = (east - w.Left) / upp;
    const double y1 = (w.Top - north) / upp, y2 = (w.Top - south) / upp;

    std::vector<std::uint8_t> bits;
    platform::BITMAPINFO info;
    if (!GEApp().renderView(bits, info)) return false;
    // A negative DIB height marks rows stored top down, so the size needs its absolute value.
    const std::int32_t width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
    view::Picture picture;
    view::GdiNewPicture(picture, width, height);
    platform::HDC source = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP bitmap;
    view::GdiSelectIntoMemDC(picture.Handle(), source, previous, bitmap);
    platform::SetDIBitsToDevice(source, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                0, 0, static_cast<unsigned>(height), bits, info, platform::DIB_RGB_COLORS);
    const platform::HDC target = view::mapPictures().DrawPicHdc();
    platform::SetStretchBltMode(target, platform::HALFTONE);
    platform::StretchBlt(target, view::PixelLong(x1), view::PixelLong(y1), view::PixelLong(x2 - x1),
                         view::PixelLong(y2 - y1), source, 0, 0, width, height, platform::SRCCOPY);
    view::GdiReleaseMemDC(source, previous);
    return true;
}

} // namespace

void GoogleEarthBackdrop::DrawGoogleEarthBackdrop() {
    LastPasses = 0;
    if (view::View3DState.View3DOn != 0 || !platform::GEConnected) return;
    // settleView handles events between passes, so input could otherwise reach the window in the
    // middle of a drawing.
    view::MainForm().SetFormEnabled(false);
    bool ok = false;
    try {
        const view::MapPixelSizeRecord& size = view::MapViewState.MapPixelSize;
        ok = GEApp().setRenderSize(size.PixelsWide, size.PixelsHigh) && settleView(LastPasses) &&
             copyPicture();
    } catch (...) {
        ok = false;
    }
    view::MainForm().SetFormEnabled(true);
    if (ok) return;
    // With the flag cleared, later drawings return at the first check.
    platform::GEConnected = false;
    platform::GESynced = false;
    view::MainForm().SetSynchronizeGEMapChecked(false);
    GEApp().release();
}

} // namespace exchange
