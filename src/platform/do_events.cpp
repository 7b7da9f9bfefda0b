/*
 * Routes DoEvents() through one replaceable pump slot, and fits plain functions to that slot with
 * a single shared pump whose hook is swapped in place.
 */
#include "platform/do_events.h"

#include "platform/service_slot.h"

#include <utility>

namespace platform {

namespace {

ServiceSlot<EventPump>& pumpSlot() {
    static ServiceSlot<EventPump> slot;
    return slot;
}

// The pump of setDoEventsHook: one function, replaced in place.
class FunctionPump final : public EventPump {
public:
    std::function<void()> hook;
    void doEvents() override {
        if (hook) hook();
    }
};

FunctionPump& functionPump() {
    static FunctionPump pump;
    return pump;
}

} // namespace

EventPump& eventPump() {
    return pumpSlot().get();
}

EventPump* setEventPump(EventPump* pump) {
    return pumpSlot().install(pump);
}

void DoEvents() {
    eventPump().doEvents();
}

std::function<void()> setDoEventsHook(std::function<void()> hook) {
    FunctionPump& mine = functionPump();
    EventPump* previous = setEventPump(nullptr);
    std::function<void()> before;
    // The shared pump is about to be reused, so its function is moved out; a wrapper around the
    // pump would, once passed back in, call itself endlessly.
    if (previous == &mine)
        before = std::exchange(mine.hook, {});
    else if (previous)
        before = [previous] { previous->doEvents(); };
    if (hook) {
        mine.hook = std::move(hook);
        setEventPump(&mine);
    }
    return before;
}

} // namespace platform
