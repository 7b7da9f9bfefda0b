#pragma once
// The Qt implementation of the URL fetch: Qt Network for http and https (redirects only to an
// address at least as safe), the local file system for file addresses. A fetch blocks the caller
// in a local event loop until the body is complete, the time limit has passed or the body grew
// past the cap, whichever comes first.
#include "platform/url_fetch.h"

namespace platform {

// The one Qt fetch service (installed at start-up).
UrlFetch& qtUrlFetch();

} // namespace platform
