/*
 * Checks that DoEvents() reaches whichever hook or event pump is installed at the moment, and that
 * handing back the value a setter returned reinstates the earlier one.
 */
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

TEST(DoEvents, AnInstalledPumpComesBackAfterAHookIsRemoved) {
    struct CountingPump : platform::EventPump {
        int calls = 0;
        void doEvents() override { ++calls; }
    } pump;
    platform::EventPump* outer = platform::setEventPump(&pump);
    int hooked = 0;
    // The hook takes the pump's place instead of running beside it, so pump.calls stays 0 until
    // the previous hook is back.
    auto previous = platform::setDoEventsHook([&] { ++hooked; });
    platform::DoEvents();
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(pump.calls, 0);
    platform::setDoEventsHook(previous);
    platform::DoEvents();
    EXPECT_EQ(pump.calls, 1) << "the hook given back calls the pump that was installed before";
    platform::setEventPump(outer);
}
