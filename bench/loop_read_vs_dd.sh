#!/bin/sh
# A read test on a loop device over a 2 GiB file against dd iflag=direct with
# the same block size on the same device, in the same run. Needs root.
#   bench/loop_read_vs_dd.sh [path/to/kelvora-cli] [block sectors]
set -eu
CLI=${1:-build/cli/kelvora-cli}
BLOCK=${2:-256}
[ "$(id -u)" = 0 ] || { echo "needs root (losetup)"; exit 77; }
DIR=$(mktemp -d)
FILE=$DIR/disk.img
LOOP=
cleanup() {
    [ -n "$LOOP" ] && losetup -d "$LOOP" 2>/dev/null || true
    rm -rf "$DIR"
}
trap cleanup EXIT INT TERM
# Real data, not holes, so that both readers fetch every block from the file.
dd if=/dev/urandom of="$FILE" bs=1M count=2048 status=none
LOOP=$(losetup --find --show --direct-io=on "$FILE" 2>/dev/null || losetup --find --show "$FILE")
BYTES=$((BLOCK * 512))
COUNT=$((2048 * 1024 * 1024 / BYTES))

dd_rate() {  # MB/s of one dd pass
    dd if="$LOOP" of=/dev/null bs=$BYTES count=$COUNT iflag=direct 2>&1 |
        awk '/bytes/ { for (i = 1; i <= NF; i++) if ($i == "s,") print $1 / $(i - 1) / 1e6 }'
}
scan_rate() {  # MB/s of the surface test's block loop
    "$CLI" --loop scan "$LOOP" --mode read --block "$BLOCK" </dev/null 2>&1 | tr '\r' '\n' |
        awk '/^  rate / { print $2 }'
}

# Single passes on a loop device swing with the host's cache; the medians of
# alternating passes are the figure.
PASSES=${PASSES:-5}
ddall= scanall=
pass=1
while [ "$pass" -le "$PASSES" ]; do
    D=$(dd_rate)
    S=$(scan_rate)
    echo "pass $pass: dd $D MB/s, kelvora read $S MB/s"
    ddall="$ddall $D"
    scanall="$scanall $S"
    pass=$((pass + 1))
done
median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
DM=$(median "$ddall")
SM=$(median "$scanall")
echo "median: dd $DM MB/s, kelvora read $SM MB/s, ratio $(echo "$SM $DM" | awk '{ printf "%.3f", $1 / $2 }')"
