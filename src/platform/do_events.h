#pragma once
// The yield of long operations. Engines call DoEvents() after every record so that the user
// interface stays alive and a stop request can arrive; they still poll their stop word after each
// item. The pump is an installable service: the application installs the Qt event loop's, tests a
// no-op or a stop injector.
#include <functional>

namespace platform {

class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void doEvents() {}
};

EventPump& eventPump();
// Installs pump (nullptr: the do-nothing one); returns the previous one, or nullptr when the
// do-nothing one was in place. Not owned.
EventPump* setEventPump(EventPump* pump);

void DoEvents();

// Installs a pump that calls hook (an empty function: the do-nothing pump), for tests and stop
// injectors; returns a function that calls the previous pump (empty when there was none), which
// installs it back when passed in turn.
std::function<void()> setDoEventsHook(std::function<void()> hook);

} // namespace platform
