#pragma once
// The yield of long operations. Engines call DoEvents() after every record so that the user
// interface stays alive and a stop request can arrive; they still poll their stop word after each
// item. The application binds the hook to the Qt event loop; tests bind a no-op or a stop injector.
#include <functional>

namespace platform {

void DoEvents();

// Replaces the hook; an empty function makes DoEvents() a no-op. Returns the previous hook.
std::function<void()> setDoEventsHook(std::function<void()> hook);

} // namespace platform
