#pragma once
// A monotonic clock for the "has enough time passed to look at the stop request / the event loop"
// checks of long loops, which run once per item. It ticks only every few milliseconds (the kernel's
// timer tick) but costs a few nanoseconds where steady_clock costs tens: a loop over a million
// records reads it a million times. Intervals measured with it are tens of milliseconds long, far
// above its step.
#include <chrono>
#include <ctime>

namespace platform {

struct CoarseClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CoarseClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};

} // namespace platform
