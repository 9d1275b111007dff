#!/bin/sh
# Cross-builds kelvora-cli (and the tests) for Windows with mingw-w64, then runs
# the Wine smoke: listing the machine's disks (Wine has none, the listing must
# still work), the JSON form, and a simulated set. With --tests it also runs the
# cross-built unit tests under Wine through CTest.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KELVORA_WIN_BUILD:-$ROOT/build-win}
RUN_TESTS=0
[ "${1:-}" = "--tests" ] && RUN_TESTS=1

export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG=-all

# KELVORA_WARNINGS_AS_ERRORS=ON (the test run's) makes a warning fail the build.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DKELVORA_WARNINGS_AS_ERRORS="${KELVORA_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
if [ "$RUN_TESTS" = 1 ]; then
    ninja -C "$BUILD" -j2
else
    ninja -C "$BUILD" -j2 kelvora-cli
fi

CLI="$BUILD/cli/kelvora-cli.exe"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fail=0

# Runs the program under Wine; its output is checked, Wine's own messages are not.
smoke() {
    name=$1
    shift
    if wine "$CLI" "$@" >"$OUT/$name.out" 2>"$OUT/$name.err"; then
        rc=0
    else
        rc=$?
    fi
    printf "== kelvora-cli %s (exit %s)\n" "$*" "$rc"
    cat "$OUT/$name.out"
    if [ "$rc" != 0 ]; then
        echo "FAILED: exit code $rc" >&2
        cat "$OUT/$name.err" >&2
        fail=1
    fi
    # Windows line ends are fine; stray control bytes or NULs are not.
    if LC_ALL=C grep -q "$(printf '[\001-\010\016-\037]')" "$OUT/$name.out" || [ "$(tr -d '\000' <"$OUT/$name.out" | wc -c)" != "$(wc -c <"$OUT/$name.out")" ]; then
        echo "FAILED: control characters in the output" >&2
        fail=1
    fi
}

smoke list list
smoke json list --json
# The JSON must be a document, whatever the disks are.
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$OUT/json.out" || { echo "FAILED: --json is no JSON" >&2; fail=1; }

cp "$ROOT/tests/windows/smoke.sim" "$OUT/smoke.sim"
smoke sim list --sim "$(winepath -w "$OUT/smoke.sim" 2>/dev/null)"
grep -q "Smoke SATA Disk" "$OUT/sim.out" || { echo "FAILED: the simulated disks are not listed" >&2; fail=1; }
smoke simjson list --json --sim "$(winepath -w "$OUT/smoke.sim" 2>/dev/null)"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert len(d)==2, d' "$OUT/simjson.out" || { echo "FAILED: --json of the simulated set" >&2; fail=1; }

if [ "$RUN_TESTS" = 1 ]; then
    # Now and then a test process under Wine ends at once without printing a line
    # (seen on a loaded machine, a different test each time): one more try each.
    bash "$ROOT/scripts/ctest.sh" "$BUILD" --no-tests=error --output-on-failure -j2 --repeat until-pass:2 || fail=1
fi

[ "$fail" = 0 ] && echo "Windows smoke: OK"
exit "$fail"
