#!/usr/bin/env bash
# Builds the test configuration and runs every suite through ctest; exits non-zero on any failure.
# The program's code is compiled with AddressSanitizer and UndefinedBehaviorSanitizer (but its
# dynamic-type and per-pointer checks: CMakeLists.txt says why), the tests' and benchmarks' own code with AddressSanitizer; the benchmarks are
# compiled too, so they cannot rot, but not run. Arguments are passed to ctest (./test.sh -R Dbf).
set -euo pipefail
cd "$(dirname "$0")"
# The test set, and the benchmark library because this build compiles the benchmarks.
scripts/install-deps.sh --test --bench
# Line tables only (-g1), compressed (-gz): the sanitizers' reports still name file and line, and
# the build stays a few gigabytes instead of thirteen (full debug information in some sixty
# sanitized programs filled a CI machine's disk). The program's code is optimised with -Og, which
# compiles in three fifths of -O1's time under the sanitizers and runs the suites as fast; the tests'
# own code compiles unoptimised (CMakeLists.txt).
df -h . | tail -n 1 | awk '{print "free disk before the build: " $4}'
# The compiler cache: a second build of the same sources in another clone (CI after a local run, a
# fresh worktree) reuses the objects instead of compiling some eight hundred sanitized files again.
# Paths are taken relative to the checkout so that clones in other folders share the entries.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The test programs compile with a precompiled header (CMake's -include of it): ccache caches those
# files only when told that the header's macros and time stamps may be taken as they stand.
export CCACHE_SLOPPINESS=pch_defines,time_macros
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-test -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DVEXIL_SANITIZE=ON -DVEXIL_TESTS=ON -DVEXIL_BENCH=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -gz -Og" -DCMAKE_EXE_LINKER_FLAGS="-gz" >/dev/null
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
