#!/usr/bin/env bash
# Lays out every C++ source as .clang-format says.
#   format.sh          rewrite the files in place
#   format.sh --check  change nothing; fail and name the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" != --check ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) && exit 0
echo "not laid out as .clang-format says (scripts/format.sh lays them out):" >&2
sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error.*/  \1/p' <<<"$report" | sort -u >&2
exit 1
