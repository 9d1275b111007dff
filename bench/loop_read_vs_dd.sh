#!/bin/sh
# Read and verify tests of kelvora-cli on a loop device over memory, against
# dd iflag=direct and badblocks (read-only) with the same block size on the same
# device, in alternating passes of one run. Needs root (losetup).
#
#   bench/loop_read_vs_dd.sh [path/to/kelvora-cli] [block sectors]
#   environment: PASSES (default 9), SIZE_MIB (default 2048), DIR (default /dev/shm),
#                CPUS (for example 0,1: every reader and the kernel's unbound
#                work queues, the loop device's among them, on those processors
#                only, as on a machine with that many; restored at the end)
#
# Every figure of every pass is printed, with kelvora's ratios to the two peers
# of the same pass; then the medians of the figures and of the ratios, and the
# range of the ratios. The ratios of one pass compare runs a few seconds apart,
# so they hold where the machine's speed drifts between passes.
# The peers run at the priority kelvora's worker gives itself while it tests
# (nice -15, real-time I/O class), so that a busy machine favours no one.
# kelvora's start-up (enumeration, the scheduler's turn, the worker's opening
# waits) is taken off two ways: its own block-loop rate ("loop"), and its wall
# time less the wall time of a one-block scan ("net").
set -eu
CLI=${1:-build/cli/kelvora-cli}
BLOCK=${2:-256}
PASSES=${PASSES:-9}
SIZE_MIB=${SIZE_MIB:-2048}
CPUS=${CPUS:-}
[ "$(id -u)" = 0 ] || { echo "needs root (losetup)"; exit 77; }
WORK=$(mktemp -d "${DIR:-/dev/shm}/kv-loop-bench.XXXXXX")
LOOP=
WQ_MASK=/sys/devices/virtual/workqueue/cpumask
SAVED_MASK=
cleanup() {
    [ -n "$LOOP" ] && losetup -d "$LOOP" 2>/dev/null || true
    [ -n "$SAVED_MASK" ] && echo "$SAVED_MASK" >"$WQ_MASK" || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

PIN=
if [ -n "$CPUS" ]; then
    PIN="taskset -c $CPUS"
    if [ -w "$WQ_MASK" ]; then
        SAVED_MASK=$(cat "$WQ_MASK")
        # The hexadecimal mask of the listed processors.
        echo "$CPUS" | tr ',' '\n' | awk '{ m += 2 ^ $1 } END { printf "%x\n", m }' >"$WQ_MASK"
    fi
fi

# Real data, not holes, so that every reader fetches every block.
dd if=/dev/urandom of="$WORK/disk.img" bs=1M count="$SIZE_MIB" status=none
LOOP=$(losetup --find --show --direct-io=on "$WORK/disk.img" 2>/dev/null || losetup --find --show "$WORK/disk.img")
BYTES=$((BLOCK * 512))
COUNT=$((SIZE_MIB * 1024 * 1024 / BYTES))
MB=$((SIZE_MIB * 1024 * 1024))

now() { date +%s.%N; }
PEER="$PIN nice -n -15 ionice -c 1 -n 0"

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
# kelvora: prints "loop-MB/s wall-seconds own-percent", the last being the
# share of the block loop spent outside the drive's commands (the worker's own work)
kv_pass() {
    t0=$(now)
    out=$($PIN "$CLI" --loop scan "$LOOP" --mode "$1" --block "$BLOCK" </dev/null 2>&1 | tr '\r' '\n')
    t1=$(now)
    echo "$out" | awk -v w="$(echo "$t1 $t0" | awk '{ print $1 - $2 }')" \
        '/^  rate / { sub(/^\(/, "", $9); printf "%s %s %.2f", $2, w, 100 * ($5 - $9) / $5 }'
}
kv_fixed() {  # wall seconds of a one-block scan: the start-up and the end
    t0=$(now)
    $PIN "$CLI" --loop scan "$LOOP" --mode read --count "$BLOCK" --block "$BLOCK" </dev/null >/dev/null 2>&1
    t1=$(now)
    echo "$t1 $t0" | awk '{ printf "%.3f", $1 - $2 }'
}

median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { printf '%s\n' $1 | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
ratio() { echo "$1 $2" | awk '{ printf "%.3f", $1 / $2 }'; }

echo "peers run as: $PEER"
echo "processors: ${CPUS:-all $(nproc)}$([ -n "$SAVED_MASK" ] && echo ", unbound work queues too")"
echo "loop device $LOOP over $WORK/disk.img: $SIZE_MIB MiB, blocks of $BYTES bytes, $PASSES passes"
echo "MB/s per pass; read and verify ratios (of the loop rate) to dd and to badblocks of the same pass"
echo "pass       dd  badblocks  read loop  read net  verify loop  verify net  fixed s   read/dd  read/bb  verify/dd  verify/bb  own % r/v"
all_dd= all_bb= all_rl= all_rn= all_vl= all_vn= all_fx= all_ro= all_vo=
r_rd= r_rb= r_vd= r_vb= r_rnd= r_vnd=
pass=1
while [ "$pass" -le "$PASSES" ]; do
    D=$(dd_pass)
    B=$(badblocks_pass)
    set -- $(kv_pass read)
    RL=$1 RW=$2 RO=$3
    set -- $(kv_pass verify)
    VL=$1 VW=$2 VO=$3
    F=$(kv_fixed)
    RN=$(rate $MB "$(echo "$RW $F" | awk '{ print $1 - $2 }')")
    VN=$(rate $MB "$(echo "$VW $F" | awk '{ print $1 - $2 }')")
    RD=$(ratio "$RL" "$D") RB=$(ratio "$RL" "$B") VD=$(ratio "$VL" "$D") VB=$(ratio "$VL" "$B")
    printf '%4d %8s %10s %10s %9s %12s %11s %8s %9s %8s %10s %10s %6s/%s\n' \
        "$pass" "$D" "$B" "$RL" "$RN" "$VL" "$VN" "$F" "$RD" "$RB" "$VD" "$VB" "$RO" "$VO"
    all_dd="$all_dd $D" all_bb="$all_bb $B" all_rl="$all_rl $RL" all_rn="$all_rn $RN"
    all_vl="$all_vl $VL" all_vn="$all_vn $VN" all_fx="$all_fx $F" all_ro="$all_ro $RO" all_vo="$all_vo $VO"
    r_rd="$r_rd $RD" r_rb="$r_rb $RB" r_vd="$r_vd $VD" r_vb="$r_vb $VB"
    r_rnd="$r_rnd $(ratio "$RN" "$D")" r_vnd="$r_vnd $(ratio "$VN" "$D")"
    pass=$((pass + 1))
done
echo "median MB/s: dd $(median "$all_dd"), badblocks $(median "$all_bb"), read loop $(median "$all_rl")," \
    "read net $(median "$all_rn"), verify loop $(median "$all_vl"), verify net $(median "$all_vn"); fixed $(median "$all_fx") s"
echo "kelvora's own share of its block loop (outside the commands), median: read $(median "$all_ro") %, verify $(median "$all_vo") %"
echo "ratios of the same pass, median (range):"
echo "  read   loop to dd $(median "$r_rd") ($(range "$r_rd")), net to dd $(median "$r_rnd") ($(range "$r_rnd")), loop to badblocks $(median "$r_rb") ($(range "$r_rb"))"
echo "  verify loop to dd $(median "$r_vd") ($(range "$r_vd")), net to dd $(median "$r_vnd") ($(range "$r_vnd")), loop to badblocks $(median "$r_vb") ($(range "$r_vb"))"
