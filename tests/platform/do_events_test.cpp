#include "platform/do_events.h"

#include <gtest/gtest.h>

TEST(DoEvents, CallsTheBoundHookAndRestoresThePrevious) {
    int calls = 0;
    auto previous = platform::setDoEventsHook([&] { ++calls; });
    platform::DoEvents();
    platform::DoEvents();
    EXPECT_EQ(calls, 2);
    platform::setDoEventsHook(previous);
    platform::DoEvents();
    EXPECT_EQ(calls, 2);
}
