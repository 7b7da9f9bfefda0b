#pragma once
// The link to the Google Earth desktop application: the operations of its automation objects that
// the program uses (the application, the camera, the view extents and the view-size object). The
// program drives Google Earth through this interface only. Google Earth does not run on this
// platform, so the stand-in installed in the program is never available and every connection fails;
// tests install a simulated viewer.
//
// Every operation answers false when the call fails (the application was closed, or it does not
// answer); the caller then takes its error path. Embedding Google Earth's main window in the map
// picture (SetParent) has no counterpart here: the map takes Google Earth's picture through
// renderView instead.
#include "platform/gdi/gdi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The four bounds of Google Earth's current view as last read, decimal degrees, in this order.
struct GEViewBoundsRecord {
    double East = 0;
    double North = 0;
    double South = 0;
    double West = 0;
};

// Google Earth's camera: the point it looks at (degrees) and its distance from it (metres).
struct GECameraRecord {
    double FocusPointLatitude = 0;
    double FocusPointLongitude = 0;
    double Range = 0;
};

class GoogleEarthLink {
public:
    virtual ~GoogleEarthLink() = default;

    // False when no Google Earth can run on this system at all.
    virtual bool available() const = 0;
    // Creates the application object and the view-size object of the running Google Earth; false
    // when it is not running or does not answer.
    virtual bool connect() = 0;
    // Lets go of the application, view-size and camera objects (nothing when none are held).
    virtual void release() = 0;

    // Streaming progress of the current view, per cent: the view is complete at 100.
    virtual bool streamingProgress(long& percent) = 0;
    // The current camera (read with the terrain flag 0).
    virtual bool currentCamera(GECameraRecord& camera) = 0;
    // Flies to the camera; speed 999.0 is the fastest flight.
    virtual bool setCamera(const GECameraRecord& camera, double speed) = 0;
    // The geographic extents of the current view.
    virtual bool viewExtents(GEViewBoundsRecord& bounds) = 0;
    virtual bool majorVersion(long& version) = 0;
    // The native handle of Google Earth's main window.
    virtual bool mainWindowHandle(std::intptr_t& handle) = 0;
    // Sizes Google Earth's view to width x height pixels (the view-size object).
    virtual bool setRenderSize(long width, long height) = 0;
    // Google Earth saves its current view as an image file (JPEG) of the given quality.
    virtual bool saveScreenshot(const std::string& path, long quality) = 0;
    // The picture of Google Earth's window at its render size as a 24-bit DIB (what a device context
    // of that window would show); false when there is none.
    virtual bool renderView(std::vector<std::uint8_t>& bits, BITMAPINFO& info) = 0;
};

// The stand-in: not available, never connected, every call fails.
class DisconnectedEarthLink final : public GoogleEarthLink {
public:
    bool available() const override { return false; }
    bool connect() override { return false; }
    void release() override {}
    bool streamingProgress(long&) override { return false; }
    bool currentCamera(GECameraRecord&) override { return false; }
    bool setCamera(const GECameraRecord&, double) override { return false; }
    bool viewExtents(GEViewBoundsRecord&) override { return false; }
    bool majorVersion(long&) override { return false; }
    bool mainWindowHandle(std::intptr_t&) override { return false; }
    bool setRenderSize(long, long) override { return false; }
    bool saveScreenshot(const std::string&, long) override { return false; }
    bool renderView(std::vector<std::uint8_t>&, BITMAPINFO&) override { return false; }
};

// The installed link (never null: the disconnected stand-in until one is installed).
GoogleEarthLink& GEApp();
// Installs link (nullptr restores the stand-in); returns the previous one. The link is not owned.
GoogleEarthLink* SetGEApp(GoogleEarthLink* link);

// State of the link: connected, and the map following Google Earth. The map drawing reads both;
// the link clears both when a call fails.
inline bool GEConnected = false;
inline bool GESynced = false;
inline GEViewBoundsRecord GEViewBounds;

// Resets the state above and restores the stand-in.
void ClearEarthLinkState();

} // namespace platform
