#!/usr/bin/env bash
# Fails when a Qt header is included where Qt must not be: anywhere in src/model, and in the engine
# files of the tool folders. In a tool folder a window file is named after its window (frm*/Frm*);
# any other Qt file there carries the suffix _qt. Everything else is an engine and stays Qt-free.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
bad=0
report() {
    echo "Qt header in a Qt-free file: $1"
    bad=1
}
while IFS= read -r f; do report "$f"; done < <(grep -rlE '^\s*#\s*include\s*<Q' "$src/model" 2>/dev/null || true)
for folder in tables layerprops analysis editing coords terrain exchange; do
    [ -d "$src/$folder" ] || continue
    while IFS= read -r f; do
        base=$(basename "$f")
        case "$base" in
            frm* | Frm* | *_qt.h | *_qt.cpp) ;;
            *) report "$f" ;;
        esac
    done < <(grep -rlE '^\s*#\s*include\s*<Q' "$src/$folder" 2>/dev/null || true)
done
if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layers ok"
