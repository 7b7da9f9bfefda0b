#!/usr/bin/env bash
# Tests run.sh without building or starting anything: VEXIL_RUN_DRY=1 makes it print the command it
# would start, one word a line. Usage: run_script_test.sh <path of run.sh>
set -uo pipefail
run_sh="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
root="$(dirname "$run_sh")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

# expect <case> <expected output> -- <run.sh path> <arguments...>: run from $tmp/caller with a display.
expect() {
    local name="$1" expected="$2"
    shift 3
    local actual
    actual="$(cd "$tmp/caller" && DISPLAY=:99 VEXIL_RUN_DRY=1 "$@" 2>&1)" || fail "$name: exit status $?"
    if [ "$actual" != "$expected" ]; then
        fail "$name"
        diff <(echo "$expected") <(echo "$actual") | sed 's/^/    /'
    fi
}

mkdir -p "$tmp/caller/some" "$tmp/caller/with blank"
touch "$tmp/caller/some/layer.shp" "$tmp/caller/here.shp" "$tmp/caller/with blank/a b.shp" "$tmp/up.shp"
exe="$root/build-release/vexil"
c="$tmp/caller"

# Relative paths become absolute against the caller's folder, whether or not they exist yet when they
# contain a "/"; a bare word becomes a path only when it names something there. Absolute paths,
# options, the command language's words and numbers pass unchanged.
expect "relative paths" "$exe
$c/some/layer.shp
$c/here.shp
$c/new/out.shp
$c/../up.shp
$c/with blank/a b.shp" -- "$run_sh" some/layer.shp here.shp new/out.shp ../up.shp "with blank/a b.shp"
expect "words that are not paths" "$exe
OPEN
LAYER
/abs/x.shp
-platform
1.5
EXIT
nothere.shp" -- "$run_sh" OPEN LAYER /abs/x.shp -platform 1.5 EXIT nothere.shp

# Without arguments it opens the sample project of its own checkout when there is one.
mkdir -p "$tmp/checkout/examples" "$tmp/bare"
cp "$run_sh" "$tmp/checkout/run.sh"
cp "$run_sh" "$tmp/bare/run.sh"
touch "$tmp/checkout/examples/sample.qvx"
expect "sample project" "$tmp/checkout/build-release/vexil
$tmp/checkout/examples/sample.qvx" -- "$tmp/checkout/run.sh"
expect "no sample project" "$tmp/bare/build-release/vexil" -- "$tmp/bare/run.sh"
expect "sample project not forced on arguments" "$tmp/checkout/build-release/vexil
$c/here.shp" -- "$tmp/checkout/run.sh" here.shp

# No display: it stops at once with the way out, and prints no command (it would build otherwise).
out="$(cd "$c" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VEXIL_RUN_DRY=1 "$run_sh" here.shp 2>"$tmp/err")"
status=$?
[ "$status" -ne 0 ] || fail "no display: exit status 0"
[ -z "$out" ] || fail "no display: printed a command: $out"
grep -q "xvfb-run ./run.sh" "$tmp/err" || fail "no display: the message does not name xvfb-run ./run.sh: $(cat "$tmp/err")"
# Any one of the three is enough to go on.
for display in DISPLAY=:99 WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=offscreen; do
    out="$(cd "$c" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$display" VEXIL_RUN_DRY=1 "$run_sh" 2>&1)" ||
        fail "$display: refused: $out"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "run.sh ok"
