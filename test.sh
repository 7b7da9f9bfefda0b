#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer; the benchmarks are
# compiled too, so they cannot rot, but not run) and runs every
# suite through ctest; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXIL_SANITIZE=ON -DVEXIL_TESTS=ON -DVEXIL_BENCH=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
