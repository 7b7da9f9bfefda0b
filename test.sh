#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer; the benchmarks are
# compiled too, so they cannot rot, but not run) and runs every suite through ctest; exits non-zero on
# any failure. Arguments are passed to ctest (./test.sh -R Dbf).
set -euo pipefail
cd "$(dirname "$0")"
# The test set, and the benchmark library because this build compiles the benchmarks.
scripts/install-deps.sh --test --bench
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXIL_SANITIZE=ON -DVEXIL_TESTS=ON -DVEXIL_BENCH=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
