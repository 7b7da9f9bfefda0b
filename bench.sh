#!/usr/bin/env bash
# Builds the Google Benchmark programs of bench/ (Release) and runs them. With a filter (a Google
# Benchmark regular expression, e.g. ./bench.sh BM_LatLonToUtm) it builds and runs only the programs
# that hold a matching benchmark, and passes the filter on.
#
# The build is build-release/, the one ./run.sh makes: the same Release flags, so the libraries built
# for the program serve the benchmarks too.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"
if [ $# -gt 1 ]; then
    echo "usage: $0 [filter]" >&2
    exit 2
fi
filter="${1:-}"

scripts/install-deps.sh --bench
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXIL_TESTS=OFF -DVEXIL_BENCH=ON >/dev/null

# The programs whose registered benchmark names match the filter. A filter that only full names
# match (with their arguments, BM_X/1000) or a negative one ("-BM_X") selects by name alone only
# after building: then every program is built and asked.
programs=()
for source in bench/bench_*.cpp; do
    name="$(basename "$source" .cpp)"
    if [ -z "$filter" ] || [ "${filter#-}" != "$filter" ] ||
        grep -oE 'BENCHMARK(_[A-Z_]+)?\(\s*[A-Za-z0-9_]+' "$source" | sed -E 's/.*\(\s*//' |
        grep -qE -- "$filter"; then
        programs+=("$name")
    fi
done
if [ ${#programs[@]} -eq 0 ]; then
    for source in bench/bench_*.cpp; do programs+=("$(basename "$source" .cpp)"); done
fi
cmake --build build-release --target "${programs[@]}"

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
ran=0
for name in "${programs[@]}"; do
    program="build-release/bench/$name"
    args=()
    if [ -n "$filter" ]; then
        args=("--benchmark_filter=$filter")
        [ -n "$("$program" --benchmark_list_tests=true "${args[@]}")" ] || continue
    fi
    "$program" "${args[@]}" 2>&1 | tee -a "$log"
    ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
    echo "no benchmark matches \"$filter\"" >&2
    exit 1
fi
if grep -q "Library was built as DEBUG" "$log"; then
    echo
    echo "Note: the \"Library was built as DEBUG\" warning above is about the system's Google Benchmark"
    echo "library (Debian's libbenchmark), not this build: the programs themselves are compiled in"
    echo "Release. It affects only the library's own timing loop, not the code being measured."
fi
