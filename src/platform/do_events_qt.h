#pragma once

namespace platform {

// Binds DoEvents() to the Qt event loop, throttled to one processEvents about every 10 ms so that
// a loop over a million records does not spend its time in the event dispatcher.
void bindDoEventsToQtEventLoop();

} // namespace platform
