#include "platform/earth/earth_link.h"

namespace platform {

namespace {
DisconnectedEarthLink standIn;
GoogleEarthLink* installed = &standIn;
} // namespace

GoogleEarthLink& GEApp() {
    return *installed;
}

GoogleEarthLink* SetGEApp(GoogleEarthLink* link) {
    GoogleEarthLink* previous = installed;
    installed = link ? link : &standIn;
    return previous == &standIn ? nullptr : previous;
}

void ClearEarthLinkState() {
    GEConnected = false;
    GESynced = false;
    GEViewBounds = {};
    installed = &standIn;
}

} // namespace platform
