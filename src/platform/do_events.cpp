#include "platform/do_events.h"

#include <utility>

namespace platform {

namespace {
std::function<void()>& hookSlot() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

void DoEvents() {
    auto& hook = hookSlot();
    if (hook) hook();
}

std::function<void()> setDoEventsHook(std::function<void()> hook) {
    return std::exchange(hookSlot(), std::move(hook));
}

} // namespace platform
