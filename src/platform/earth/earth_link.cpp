#include "platform/earth/earth_link.h"

#include "platform/service_slot.h"

namespace platform {

namespace {
ServiceSlot<GoogleEarthLink, DisconnectedEarthLink> linkSlot;
} // namespace

GoogleEarthLink& GEApp() {
    return linkSlot.get();
}

GoogleEarthLink* SetGEApp(GoogleEarthLink* link) {
    return linkSlot.install(link);
}

void ClearEarthLinkState() {
    GEConnected = false;
    GESynced = false;
    GEViewBounds = {};
    linkSlot.install(nullptr);
}

} // namespace platform
