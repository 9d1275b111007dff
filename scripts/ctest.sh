#!/usr/bin/env bash
# Runs CTest in a build folder; the arguments after the folder go to CTest.
# With CI=true a test that did not run (skipped or disabled) fails the run:
# on CI every capability a test needs is there, so a skip hides a fault.
set -euo pipefail
dir=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rc=0
(cd "$dir" && ctest "$@") | tee "$log" || rc=$?
if [ "${CI:-}" = true ] && grep -q "^The following tests did not run:" "$log"; then
  echo "CI: the tests above that did not run count as failures." >&2
  rc=1
fi
exit "$rc"
