#!/usr/bin/env bash
# A command file run by the program itself, without a person: `vexil batch.lst EXIT` on the offscreen
# platform edits copies of the nc layer and a new point layer, saves and removes every layer, and the
# process ends with status 0. ogrinfo and pyshp read the results. A second run leaves a layer with
# unsaved changes: no question is asked, the layer is named on standard error, its files stay as they
# were and the status is 1.
# Usage: batch_run_test.sh <vexil executable> <tests/data folder>
set -uo pipefail
vexil="$(realpath "$1")"
data="$(realpath "$2")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
limit=180 # seconds; the run takes about two under the sanitizers

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

expect() {
    local name="$1" expected="$2" actual="$3"
    if [ "$actual" != "$expected" ]; then
        fail "$name"
        diff <(echo "$expected") <(echo "$actual") | sed 's/^/    /'
    fi
}

export QT_QPA_PLATFORM=offscreen
d="$tmp/run"
mkdir -p "$d"
cp "$data"/shp/nc/nc.* "$d/"

# ---- Every layer saved and removed: the program closes by itself ----
cat >"$d/batch.lst" <<LST
OPEN LAYER '$d/nc.shp'
SET DATA '$d/nc.shp' 3 NAME=Renamed CNTY_ID=4242
MOVELEN VERTEX '$d/nc.shp' 1 0 0 0 0.5 -0.25 0 0
SAVE LAYER '$d/nc.shp'
REMOVE LAYER '$d/nc.shp'
MAKE LAYER '$d/wells'
OPEN LAYER '$d/wells.shp'
ADD FEATURE '$d/wells.shp' 0 -79.5 35.25 ID=11
ADD FEATURE '$d/wells.shp' 0 -78.25 36 ID=12
ADD FEATURE '$d/wells.shp' 0 -80 34.5 ID=13
DELETE FEATURE '$d/wells.shp' 2 EXIT
LST
(cd "$d" && timeout -k 10 "$limit" "$vexil" batch.lst EXIT >"$tmp/out1" 2>&1)
status=$?
[ "$status" -eq 124 ] && fail "the batch did not end within $limit s"
expect "exit status" 0 "$status"
grep -q "answered as cancelled" "$tmp/out1" && fail "the batch asked a question: $(grep cancelled "$tmp/out1")"

expect "ogrinfo: nc record 3" "  CNTY_ID (Real) = 4242.000000000000000
  NAME (String) = Renamed" "$(ogrinfo -q -fid 2 "$d/nc.shp" nc | grep -E '^  (NAME|CNTY_ID) ')"
expect "ogrinfo: nc keeps its 100 features" "  COUNT_* (Integer) = 100" \
    "$(ogrinfo -q -sql 'SELECT COUNT(*) FROM nc' "$d/nc.shp" | grep COUNT)"
expect "ogrinfo: wells" "  ID (String) = 11
  POINT (-79.5 35.25)
  ID (String) = 13
  POINT (-80 34.5)" "$(ogrinfo -q "$d/wells.shp" wells | grep -E '^  (ID|POINT)')"

# pyshp: feature 1 of nc moved by (0.5, -0.25) and no other, record 3 renamed and no other; the
# wells as added, the second one deleted (a null shape whose row carries the deletion flag, so
# readers skip its record).
expect "pyshp" "nc moved: True
nc others: True
nc records: True
wells: [1, 0, 1] [(-79.5, 35.25), (-80.0, 34.5)] ['11', '13']" "$(/usr/bin/python3 - "$data/shp/nc/nc.shp" "$d" <<'PY'
import sys, shapefile
src, out = shapefile.Reader(sys.argv[1]), shapefile.Reader(sys.argv[2] + "/nc.shp")
a, b = src.shapes(), out.shapes()
print("nc moved:", all(abs(q[0] - p[0] - 0.5) < 1e-12 and abs(q[1] - p[1] + 0.25) < 1e-12
                       for p, q in zip(a[0].points, b[0].points)) and len(a[0].points) == len(b[0].points))
print("nc others:", all(s.points == t.points for s, t in zip(a[1:], b[1:])) and len(a) == len(b))
ra, rb = src.records(), out.records()
changed = [i for i, (x, y) in enumerate(zip(ra, rb)) if list(x) != list(y)]
print("nc records:", changed == [2] and rb[2]["NAME"] == "Renamed" and rb[2]["CNTY_ID"] == 4242)
w = shapefile.Reader(sys.argv[2] + "/wells.shp")
print("wells:", [s.shapeType for s in w.shapes()],
      [tuple(s.points[0]) for s in w.shapes() if s.points], [str(r["ID"]).strip() for r in w.records()])
PY
)"

# ---- A layer left with unsaved changes: no question; the layer is named, nothing saved ----
cp "$d/nc.shp" "$tmp/nc_before.shp"
cp "$d/nc.dbf" "$tmp/nc_before.dbf"
printf "OPEN LAYER '%s'\r\nDELETE FEATURE '%s' 5\r\n" "$d/nc.shp" "$d/nc.shp" >"$d/unsaved.lst"
(cd "$d" && timeout -k 10 "$limit" "$vexil" unsaved.lst EXIT >"$tmp/out2" 2>"$tmp/err2")
status=$?
[ "$status" -eq 124 ] && fail "the unsaved batch did not end within $limit s"
expect "exit status with unsaved changes" 1 "$status"
grep -q "answered as cancelled" "$tmp/err2" && fail "the batch asked a question"
grep -qF "Layer $d/nc.shp has unsaved changes" "$tmp/err2" ||
    fail "the unsaved layer is not named on standard error: $(cat "$tmp/err2")"
cmp -s "$d/nc.shp" "$tmp/nc_before.shp" || fail "the unsaved layer's file changed"
cmp -s "$d/nc.dbf" "$tmp/nc_before.dbf" || fail "the unsaved layer's table changed"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "batch run ok"
