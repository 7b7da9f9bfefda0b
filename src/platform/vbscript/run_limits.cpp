#include "platform/vbscript/run_limits.h"

#include "platform/vbscript/errors.h"
#include "platform/vbscript/variant.h"

#include <algorithm>
#include <malloc.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define VEXIL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXIL_ASAN 1
#endif
#endif
#ifdef VEXIL_ASAN
// The sanitizer runtime's count of the bytes its allocator holds (its allocator_interface.h, which
// not every compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform::vbscript {

namespace {

// Charges below this are only added up; a value this large also polls the host.
constexpr std::size_t kSmallValue = std::size_t{64} << 10;
constexpr std::size_t kSmallTotal = std::size_t{1} << 20;

thread_local RunLimits* active = nullptr;

struct StackBounds {
    char* low = nullptr;     // the lowest usable address of the thread's stack
    std::size_t reserve = 0; // what the engine leaves for the host below its last step
};

StackBounds threadStack() {
    StackBounds b;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr && size) {
        b.low = static_cast<char*>(addr);
        // A quarter of the stack, at least 256 KiB and at most 2 MiB: enough for a host member,
        // a yield to the event loop or a built-in below the deepest script step, with sanitizer
        // frames.
        b.reserve = std::clamp(size / 4, std::size_t{256} << 10, std::size_t{2} << 20);
    }
    pthread_attr_destroy(&attr);
    return b;
}

} // namespace

std::size_t allocatedBytes() {
#ifdef VEXIL_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

bool nativeStackNearlyFull() {
    thread_local const StackBounds bounds = threadStack();
    if (!bounds.low) return false;
    char* here = static_cast<char*>(__builtin_frame_address(0));
    return here < bounds.low + bounds.reserve;
}

void RunLimits::begin() {
    if (holds_ > 0) return;
    baseKnown_ = false;
    small_ = 0;
    charged_ = 0;
}

void RunLimits::hold() {
    if (holds_++ > 0) return;
    small_ = 0;
    charged_ = 0;
    base_ = allocatedBytes();
    baseKnown_ = true;
}

void RunLimits::release() {
    if (holds_ > 0) --holds_;
}

void RunLimits::charge(std::size_t bytes) {
    if (bytes < kSmallValue) {
        small_ += bytes;
        if (!baseKnown_) charged_ += bytes;
        if (bytes != 0 && small_ < kSmallTotal) return;
    } else if (poll) {
        poll(false);
    }
    small_ = 0;
    const std::size_t now = allocatedBytes();
    if (!baseKnown_) {
        base_ = now > charged_ ? now - charged_ : 0;
        baseKnown_ = true;
    }
    const std::size_t held = now > base_ ? now - base_ : 0;
    if (bytes > memoryLimit || held > memoryLimit - bytes) raise(err::OutOfMemory);
}

RunLimits* activeRunLimits() {
    return active;
}

ActiveRunLimits::ActiveRunLimits(RunLimits& limits) : previous_(active) {
    if (!active) {
        active = &limits;
        limits.begin();
    }
}

ActiveRunLimits::~ActiveRunLimits() {
    active = previous_;
}

void chargeScriptMemory(std::size_t bytes) {
    if (active) active->charge(bytes);
}

void workSlice() {
    if (active && active->poll) active->poll(true);
}

void reserveText(std::size_t bytes) {
    if (bytes > kMaxStringLength) raise(err::OutOfStringSpace);
    chargeScriptMemory(bytes);
}

void reserveArray(std::size_t elements) {
    if (elements > kMaxArrayElements) raise(err::OutOfMemory);
    chargeScriptMemory(elements * sizeof(Variant));
}

} // namespace platform::vbscript
