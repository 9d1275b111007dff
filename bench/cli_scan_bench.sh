#!/bin/sh
# kelvora-cli scan on simulated drives without an image (every command answers
# at once), so that only the program is measured:
#   - command to exit of a one-block scan, RUNS times (default 9), every figure and the median;
#   - a whole-disk verify of a simulated 20 TB drive at the default block size:
#     wall time, blocks per second and the peak resident memory (/usr/bin/time -v).
#
#   bench/cli_scan_bench.sh [path/to/kelvora-cli] [one|whole|both]
set -eu
CLI=${1:-build/cli/kelvora-cli}
WHAT=${2:-both}
RUNS=${RUNS:-9}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if [ "$WHAT" != whole ]; then
    printf '[d]\npath = sim:d\nbus = NVM\nkind = generic\nsectors = 4096\n' >"$WORK/one.ini"
    all=
    run=1
    while [ "$run" -le "$RUNS" ]; do
        t0=$(date +%s.%N)
        "$CLI" --sim "$WORK/one.ini" scan sim:d --mode read --count 256 --block 256 >/dev/null 2>&1
        t1=$(date +%s.%N)
        T=$(echo "$t1 $t0" | awk '{ printf "%.3f", $1 - $2 }')
        all="$all $T"
        run=$((run + 1))
    done
    echo "one-block scan, command to exit (s):$all; median $(median "$all")"
fi

if [ "$WHAT" != one ]; then
    # 20 TB in 512-byte sectors; the default block of 256 sectors: 152,587,891 blocks.
    SECTORS=39062500000
    printf '[big]\npath = sim:big\nbus = NVM\nkind = generic\nsectors = %s\n' "$SECTORS" >"$WORK/big.ini"
    /usr/bin/time -v "$CLI" --sim "$WORK/big.ini" scan sim:big --mode verify >"$WORK/big.out" 2>"$WORK/big.time" || true
    tr '\r' '\n' <"$WORK/big.out" | grep -E "^(Completed|Stopped|Ended)|^  rate" || true
    RSS=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$WORK/big.time")
    WALL=$(awk '/Elapsed \(wall clock\)/ { print $NF }' "$WORK/big.time")
    echo "20 TB whole-disk verify: wall $WALL, peak RSS $RSS KiB = $(echo "$RSS" | awk '{ printf "%.1f", $1 / 1024 }') MiB"
fi
