// Fuzz harness for the VBScript engine (README.md here). Input: a script text. Each input is
// compiled by the script control and, when it compiles, run with a 50 ms deadline in the abort
// check, so that loops end; whatever it does, it ends with a result or a script error.
#include "platform/vbscript/script_control.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace {
platform::vbscript::ScriptControl* control = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    control = new platform::vbscript::ScriptControl();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Clock = std::chrono::steady_clock;
    control->Reset();
    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    control->setAbortCheck([deadline] { return Clock::now() > deadline; });
    const auto script = control->Compile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (script) control->Run(*script);
    return 0;
}
