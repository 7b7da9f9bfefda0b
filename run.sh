#!/usr/bin/env bash
# Builds vexil (Release, in build-release/) and starts it; arguments are passed on. Without arguments
# it opens the bundled sample project once there is one.
#
# vexil starts in the caller's folder, and an argument that names a path relative to it (one that
# exists there, or one that contains a "/") is handed over as an absolute path; other words (the
# command language's verbs, numbers, EXIT, options that start with "-") pass unchanged.
#
# VEXIL_RUN_DRY=1 prints the command that would start vexil, one word a line, instead of installing,
# building and starting anything (the script's own test uses it).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

args=()
for a in "$@"; do
    if [ -n "$a" ] && [ "${a#[/-]}" = "$a" ] && { [ -e "$a" ] || [ "${a#*/}" != "$a" ]; }; then
        a="$PWD/$a"
    fi
    args+=("$a")
done
if [ $# -eq 0 ] && [ -f "$root/examples/sample.qvx" ]; then
    args=("$root/examples/sample.qvx")
fi

# Qt aborts at start-up when it finds no display; say so now rather than after a long first build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'EOF'
vexil needs a display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty).
On a machine without one, run it under a virtual display (Debian package xvfb):
    xvfb-run ./run.sh [arguments]
EOF
    exit 1
fi

exe="$root/build-release/vexil"
if [ "${VEXIL_RUN_DRY:-}" = 1 ]; then
    printf '%s\n' "$exe" "${args[@]}"
    exit 0
fi

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXIL_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target vexil
exec "$exe" "${args[@]}"
