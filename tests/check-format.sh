#!/usr/bin/env bash
# Fails when a C++ source or header under src/, tests/ or bench/ differs from what clang-format makes
# of it with the repository's .clang-format, and names each such file. Fix with:
#     clang-format -i <file>
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
if ! command -v clang-format >/dev/null; then
    echo "clang-format is missing (scripts/install-deps.sh --test installs it)"
    exit 1
fi
mapfile -d '' files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
# One run over all files; each difference is reported as "<file>:<line>:<column>: error: ...".
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
    echo "format ok (${#files[@]} files)"
    exit 0
fi
echo "differs from .clang-format:"
grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/    /'
grep -qE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" || echo "$report"
exit 1
