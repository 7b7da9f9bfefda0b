#pragma once
// Benchmark programs that need a Qt application own it as vexil does: on main's stack, made before
// the first benchmark and destroyed when main returns, before the program's exit handlers run, so no
// Qt object (an input device, a font cache) is torn down after the application is gone. Without a
// display the offscreen platform serves.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

template <class Application> int runQtBenchmarks(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
