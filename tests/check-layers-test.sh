#!/usr/bin/env bash
# The layer check on small planted trees: a clean tree passes, and each kind of violation fails.
set -uo pipefail
check="$(dirname "$0")/check-layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# plant <expect: pass|fail> <file> <line>: a clean tree plus one file holding the line.
plant() {
    local expect="$1" file="$2" line="$3" tree="$tmp/case"
    rm -rf "$tree"
    mkdir -p "$tree/platform" "$tree/model" "$tree/view" "$tree/coords" "$tree/mainwindow" "$tree/app"
    printf '#include <string>\n' >"$tree/platform/text.h"
    printf '#include "platform/text.h"\n' >"$tree/model/layer.cpp"
    printf '#include "model/layer.h"\n#include "platform/gdi/gdi_qt.h"\n#include <QImage>\n' \
        >"$tree/view/draw_qt.cpp"
    printf '#include <QDialog>\n#include "view/draw_qt.h"\n' >"$tree/coords/frmCalc.cpp"
    printf '#include <QMenu>\n#include "coords/calc.h"\n' >"$tree/mainwindow/menus.cpp"
    printf '#include <QApplication>\n#include "mainwindow/frmMap.h"\n' >"$tree/app/main.cpp"
    if [ -n "$file" ]; then
        mkdir -p "$(dirname "$tree/$file")"
        printf '%s\n' "$line" >>"$tree/$file"
    fi
    bash "$check" "$tree" >"$tmp/out" 2>&1
    local rc=$?
    if { [ "$expect" = pass ] && [ $rc -ne 0 ]; } || { [ "$expect" = fail ] && [ $rc -eq 0 ]; }; then
        echo "FAILED: expected $expect for $file: $line"
        cat "$tmp/out"
        failed=1
    fi
}

plant pass "" ""
plant fail model/layer.cpp '#include <QString>'
plant fail platform/text.h '#  include <QtCore>'
plant fail view/labels.cpp '#include "platform/text_codec_qt.h"'
plant fail coords/utm_engine.cpp '#include <QPointF>'
plant fail model/layer.cpp '#include "view/map_view_state.h"'
plant fail platform/text.h '#include "model/layer.h"'
plant fail view/labels.cpp '#include "mainwindow/frmMap.h"'
plant fail coords/calc.cpp '#include "terrain/tin.h"'
plant pass coords/calc.cpp '#include "view/labels.h"'
plant pass view/frmLegend.cpp '#include <QWidget>'
plant pass platform/controls/combo.cpp '#include <QComboBox>'

exit $failed
