#!/usr/bin/env bash
# Builds vexil (Release) and starts it; arguments are passed on. Without arguments it opens the
# bundled sample project.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXIL_TESTS=OFF >/dev/null
cmake --build build-release --target vexil
if [ $# -eq 0 ] && [ -f examples/sample.qvx ]; then
    exec build-release/vexil "$PWD/examples/sample.qvx"
fi
exec build-release/vexil "$@"
