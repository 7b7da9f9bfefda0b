#pragma once
// The link to the Google Earth desktop application. The program drives it through this interface
// only; the stand-in installed until a real link exists is never connected, so every caller takes
// its "not connected" path. Tests install a fake of their own.
#include <cstdint>

namespace platform {

// The four bounds of Google Earth's current view as last read, decimal degrees, in this order.
struct GEViewBoundsRecord {
    double East = 0;
    double North = 0;
    double South = 0;
    double West = 0;
};

class GoogleEarthLink {
public:
    virtual ~GoogleEarthLink() = default;

    // True while the application is running and answers.
    virtual bool isConnected() const = 0;
    // Streaming progress of the current view, per cent; 100 when the view is complete.
    virtual long streamingPercentage() const = 0;
    // The native handle of Google Earth's main window (0 when there is none).
    virtual std::intptr_t mainWindowHandle() const = 0;
    // Sizes Google Earth's view to width x height pixels; false when the link failed.
    virtual bool setRenderSize(long width, long height) = 0;
    // Points the camera at lat, lon (degrees) from range metres and flies there; false on failure.
    virtual bool flyTo(double lat, double lon, double range) = 0;
    // The camera's current range in metres.
    virtual double cameraRange() const = 0;
    // The bounds of the current view; false when they cannot be read.
    virtual bool viewBounds(GEViewBoundsRecord& bounds) const = 0;
};

// The stand-in: not connected, no window, every request fails.
class DisconnectedEarthLink final : public GoogleEarthLink {
public:
    bool isConnected() const override { return false; }
    long streamingPercentage() const override { return 0; }
    std::intptr_t mainWindowHandle() const override { return 0; }
    bool setRenderSize(long, long) override { return false; }
    bool flyTo(double, double, double) override { return false; }
    double cameraRange() const override { return 0; }
    bool viewBounds(GEViewBoundsRecord&) const override { return false; }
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
