/*
 * Resets the shared GPS globals to the values they start with.
 */
#include "view/gps_state.h"

namespace view {

void ClearGpsState() {
    GPSTraceOn = 0;
    GpsLinkState = 0;
    GPSPosition = {};
    GPSTraceStyle = {};
}

} // namespace view
