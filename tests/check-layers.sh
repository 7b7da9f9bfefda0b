#!/usr/bin/env bash
# Keeps the layers of src/ apart. Fails when
#  - a Qt header (#include <Q...>) or a Qt implementation header (#include "..._qt.h") is included
#    anywhere but in a Qt file: a *_qt.* file, a window file (frm*/Frm*), a folder that holds
#    windows by nature (mainwindow, platform/controls), or app/;
#  - an include points up the folder order platform <- model <- view <- analysis <- editing <-
#    tables <- layerprops <- (coords, terrain, exchange) <- mainwindow <- app, or across between
#    coords, terrain and exchange, which sit side by side and never use one another.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
src="${src%/}"
bad=0

# Rank of a folder in the order; folders of one rank may not include each other.
rank() {
    case "$1" in
        platform) echo 0 ;; model) echo 1 ;; view) echo 2 ;; analysis) echo 3 ;; editing) echo 4 ;;
        tables) echo 5 ;; layerprops) echo 6 ;; coords | terrain | exchange) echo 7 ;;
        mainwindow) echo 8 ;; app) echo 9 ;; *) echo "" ;;
    esac
}

qtAllowed() {
    local rel="$1" base
    base=$(basename "$rel")
    case "$base" in *_qt.h | *_qt.cpp | frm* | Frm*) return 0 ;; esac
    case "$rel" in app/* | mainwindow/* | platform/controls/*) return 0 ;; esac
    return 1
}

while IFS= read -r -d '' f; do
    rel="${f#"$src"/}"
    folder="${rel%%/*}"
    own=$(rank "$folder")
    while IFS= read -r line; do
        if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<Q ]] ||
            [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"[^\"]*_qt\.h\" ]]; then
            if ! qtAllowed "$rel"; then
                echo "Qt include in a Qt-free file: $rel: $line"
                bad=1
            fi
        fi
        if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z0-9_]+)/ ]]; then
            target="${BASH_REMATCH[1]}"
            theirs=$(rank "$target")
            [ -n "$own" ] && [ -n "$theirs" ] || continue
            if [ "$theirs" -gt "$own" ] || { [ "$theirs" -eq "$own" ] && [ "$target" != "$folder" ]; }; then
                echo "Include against the folder order: $rel: $line"
                bad=1
            fi
        fi
    done < <(grep -E '^\s*#\s*include' "$f" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layers ok"
