#!/bin/sh
# Read and verify tests of kelvora-cli on a loop device over memory, against
# dd iflag=direct and badblocks (read-only) with the same block size on the same
# device, in alternating passes of one run. Needs root (losetup).
#
#   bench/loop_read_vs_dd.sh [path/to/kelvora-cli] [block sectors]
#   environment: PASSES (default 5), SIZE_MIB (default 2048), DIR (default /dev/shm)
#
# Every figure of every pass is printed, then the medians and their ratios.
# The peers run at the priority kelvora's worker gives itself while it tests
# (nice -15, real-time I/O class), so that a busy machine favours no one.
# kelvora's start-up (enumeration, the scheduler's turn, the worker's opening
# waits) is taken off two ways: its own block-loop rate, and its wall time less
# the wall time of a one-block scan.
set -eu
CLI=${1:-build/cli/kelvora-cli}
BLOCK=${2:-256}
PASSES=${PASSES:-5}
SIZE_MIB=${SIZE_MIB:-2048}
[ "$(id -u)" = 0 ] || { echo "needs root (losetup)"; exit 77; }
WORK=$(mktemp -d "${DIR:-/dev/shm}/kv-loop-bench.XXXXXX")
LOOP=
cleanup() {
    [ -n "$LOOP" ] && losetup -d "$LOOP" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
# Real data, not holes, so that every reader fetches every block.
dd if=/dev/urandom of="$WORK/disk.img" bs=1M count="$SIZE_MIB" status=none
LOOP=$(losetup --find --show --direct-io=on "$WORK/disk.img" 2>/dev/null || losetup --find --show "$WORK/disk.img")
BYTES=$((BLOCK * 512))
COUNT=$((SIZE_MIB * 1024 * 1024 / BYTES))
MB=$((SIZE_MIB * 1024 * 1024))

now() { date +%s.%N; }
PEER="nice -n -15 ionice -c 1 -n 0"

rate() { echo "$1 $2" | awk '{ printf "%.1f", $1 / $2 / 1e6 }'; }  # bytes seconds -> MB/s

dd_pass() {  # MB/s as dd measures it
    $PEER dd if="$LOOP" of=/dev/null bs=$BYTES count=$COUNT iflag=direct 2>&1 |
        awk '/bytes/ { for (i = 1; i <= NF; i++) if ($i == "s,") printf "%.1f", $1 / $(i - 1) / 1e6 }'
}
badblocks_pass() {  # MB/s over its wall time: read-only test, 4096-byte blocks, 32 at a time (128 KiB)
    t0=$(now)
    $PEER badblocks -b 4096 -c $((BYTES / 4096)) "$LOOP" >/dev/null 2>&1
    t1=$(now)
    rate $MB "$(echo "$t1 $t0" | awk '{ print $1 - $2 }')"
}
# kelvora: prints "loop-MB/s wall-seconds"
kv_pass() {
    t0=$(now)
    out=$("$CLI" --loop scan "$LOOP" --mode "$1" --block "$BLOCK" </dev/null 2>&1 | tr '\r' '\n')
    t1=$(now)
    echo "$out" | awk -v w="$(echo "$t1 $t0" | awk '{ print $1 - $2 }')" '/^  rate / { printf "%s %s", $2, w }'
}
kv_fixed() {  # wall seconds of a one-block scan: the start-up and the end
    t0=$(now)
    "$CLI" --loop scan "$LOOP" --mode read --count "$BLOCK" --block "$BLOCK" </dev/null >/dev/null 2>&1
    t1=$(now)
    echo "$t1 $t0" | awk '{ printf "%.3f", $1 - $2 }'
}

median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { echo "$1 $2" | awk '{ printf "%.3f", $1 / $2 }'; }

echo "peers run as: $PEER"
echo "loop device $LOOP over $WORK/disk.img: $SIZE_MIB MiB, blocks of $BYTES bytes, $PASSES passes"
echo "pass  dd MB/s  badblocks MB/s  read loop MB/s  read net MB/s  verify loop MB/s  verify net MB/s  fixed s"
all_dd= all_bb= all_rl= all_rn= all_vl= all_vn= all_fx=
pass=1
while [ "$pass" -le "$PASSES" ]; do
    D=$(dd_pass)
    B=$(badblocks_pass)
    set -- $(kv_pass read)
    RL=$1 RW=$2
    set -- $(kv_pass verify)
    VL=$1 VW=$2
    F=$(kv_fixed)
    RN=$(rate $MB "$(echo "$RW $F" | awk '{ print $1 - $2 }')")
    VN=$(rate $MB "$(echo "$VW $F" | awk '{ print $1 - $2 }')")
    printf '%4d %8s %15s %15s %14s %17s %16s %8s\n' "$pass" "$D" "$B" "$RL" "$RN" "$VL" "$VN" "$F"
    all_dd="$all_dd $D" all_bb="$all_bb $B" all_rl="$all_rl $RL" all_rn="$all_rn $RN"
    all_vl="$all_vl $VL" all_vn="$all_vn $VN" all_fx="$all_fx $F"
    pass=$((pass + 1))
done
DM=$(median "$all_dd") BM=$(median "$all_bb") RLM=$(median "$all_rl") RNM=$(median "$all_rn")
VLM=$(median "$all_vl") VNM=$(median "$all_vn") FM=$(median "$all_fx")
echo "median: dd $DM, badblocks $BM, read loop $RLM, read net $RNM, verify loop $VLM, verify net $VNM MB/s; fixed $FM s"
echo "ratios to dd:        read loop $(ratio "$RLM" "$DM"), read net $(ratio "$RNM" "$DM"), verify loop $(ratio "$VLM" "$DM"), verify net $(ratio "$VNM" "$DM"), badblocks $(ratio "$BM" "$DM")"
echo "ratios to badblocks: read loop $(ratio "$RLM" "$BM"), read net $(ratio "$RNM" "$BM"), verify loop $(ratio "$VLM" "$BM"), verify net $(ratio "$VNM" "$BM")"
