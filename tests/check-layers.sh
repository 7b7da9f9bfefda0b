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
declare -A rank=([platform]=0 [model]=1 [view]=2 [analysis]=3 [editing]=4 [tables]=5 [layerprops]=6
    [coords]=7 [terrain]=7 [exchange]=7 [mainwindow]=8 [app]=9)

qtAllowed() {
    local rel="$1" base="${1##*/}"
    case "$base" in *_qt.h | *_qt.cpp | frm* | Frm*) return 0 ;; esac
    case "$rel" in app/* | mainwindow/* | platform/controls/*) return 0 ;; esac
    return 1
}

qtInclude='^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q|"[^"]*_qt\.h")'
folderInclude='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z0-9_]+)/'
# One grep over the tree: "path:line" for every include.
while IFS= read -r hit; do
    f="${hit%%:*}"
    line="${hit#*:}"
    rel="${f#"$src"/}"
    folder="${rel%%/*}"
    if [[ "$line" =~ $qtInclude ]] && ! qtAllowed "$rel"; then
        echo "Qt include in a Qt-free file: $rel: $line"
        bad=1
    fi
    if [[ "$line" =~ $folderInclude ]]; then
        target="${BASH_REMATCH[1]}"
        own="${rank[$folder]:-}"
        theirs="${rank[$target]:-}"
        [ -n "$own" ] && [ -n "$theirs" ] || continue
        if [ "$theirs" -gt "$own" ] || { [ "$theirs" -eq "$own" ] && [ "$target" != "$folder" ]; }; then
            echo "Include against the folder order: $rel: $line"
            bad=1
        fi
    fi
done < <(grep -rE --include='*.h' --include='*.cpp' '^\s*#\s*include' "$src" || true)

if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layers ok"
