#!/usr/bin/env bash
# Runs the hot paths (first open of a large polygon and polyline layer, save, divide, combine,
# project open) of this checkout and of an earlier commit alternately in one run on this machine, and
# prints each path's median time and the ratio of this checkout's to the earlier one's.
#
#     bench/compare.sh <commit> [rounds]     (rounds: 5 unless given)
#
# The earlier commit is checked out beside (git worktree, under build-compare/) and both are built in
# Release with the same benchmark sources, this checkout's (where they do not compile against the
# earlier code, the earlier commit's own), so the two differ only in the code measured. Run it before
# stopping on any change to a reader, writer, divide or combine, and give the ratios in the note.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 <commit> [rounds]" >&2
    exit 2
fi
base="$(git rev-parse --short "$1")"
rounds="${2:-5}"
work="$root/build-compare"
tree="$work/base-$base"
mkdir -p "$work"

scripts/install-deps.sh --bench
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
programs=(bench_shapefile bench_divide bench_combine bench_project_open)
# The paths measured: program and Google Benchmark filter (each an anchored full name).
paths=(
    "bench_shapefile BM_OpenLargeLayerFirst/0/"
    "bench_shapefile BM_OpenLargeLayerFirst/1/"
    "bench_shapefile BM_SaveLargeLayer/0/"
    "bench_divide BM_DividePolygonsOnLayer/1000/2/"
    "bench_divide BM_DivideLinesOnLayer/1000/50/"
    "bench_combine BM_CombinePolygonParts/250/"
    # 500 entries: a project every build opens whole (builds before 087969b opened no layer past the
    # 509th, so their time for 1,000 entries holds 491 quick failures).
    "bench_project_open BM_OpenProjectOfOneLayerRepeated/500/"
    "bench_project_open BM_OpenProjectOfOneLayerRepeated/1000/"
)

build() { # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DVEXIL_TESTS=OFF \
        -DVEXIL_BENCH=ON >/dev/null
    cmake --build "$2" --target "${programs[@]}"
}

if [ ! -d "$tree" ]; then
    git worktree add --detach "$tree" "$base" >/dev/null
fi
# The same measuring code on both sides where it compiles there.
cp -r "$tree/bench" "$work/base-bench-own"
cp bench/*.cpp bench/*.h bench/*.py "$tree/bench/"
if ! build "$tree" "$tree/build-bench"; then
    echo "this checkout's benchmarks do not compile against $base: its own are used there" >&2
    rm -rf "$tree/bench"
    mv "$work/base-bench-own" "$tree/bench"
    build "$tree" "$tree/build-bench"
fi
rm -rf "$work/base-bench-own"
build "$root" "$work/current"

results="$work/results.tsv"
: >"$results"
for ((round = 1; round <= rounds; round++)); do
    for path in "${paths[@]}"; do
        read -r program filter <<<"$path"
        for side in base current; do
            binary="$tree/build-bench/bench/$program"
            [ "$side" = current ] && binary="$work/current/bench/$program"
            json="$work/run.json"
            "$binary" --benchmark_filter="^${filter%/}(/|\$)" --benchmark_format=json >"$json" 2>/dev/null ||
                true
            python3 - "$json" "$side" "$filter" >>"$results" <<'EOF'
import json, sys
path, side, name = sys.argv[1:4]
try:
    runs = json.load(open(path)).get("benchmarks", [])
except Exception:
    runs = []
for b in runs:
    if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred"):
        print("%s\t%s\t%.6f" % (name.rstrip("/"), side, b["real_time"]))
        break
EOF
        done
    done
    echo "round $round of $rounds done" >&2
done

python3 - "$results" "$base" <<'EOF'
import statistics, sys
rows = [line.split("\t") for line in open(sys.argv[1]).read().splitlines() if line]
names = []
times = {}
for name, side, t in rows:
    if name not in names:
        names.append(name)
    times.setdefault((name, side), []).append(float(t))
print("%-45s %12s %12s %8s" % ("path (median ms of %d)" % max(len(v) for v in times.values()), sys.argv[2], "current",
                                "ratio"))
for name in names:
    old, new = times.get((name, "base"), []), times.get((name, "current"), [])
    if not old or not new:
        print("%-45s %12s %12s %8s" % (name, "-" if not old else "%.2f" % statistics.median(old),
                                        "-" if not new else "%.2f" % statistics.median(new), "-"))
        continue
    a, b = statistics.median(old), statistics.median(new)
    print("%-45s %12.2f %12.2f %8.3f" % (name, a, b, b / a if a else float("nan")))
EOF
