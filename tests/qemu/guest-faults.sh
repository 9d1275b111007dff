# shellcheck shell=sh
# Runs inside the QEMU guest (busybox sh) for faults_test.sh, which puts these
# variables in front of this file:
#   SLOW_MODEL GONE_PRODUCT PULL_MARKER BAD_WRITE MARKED_SECTOR
# Output, read by the host:
#   RUN LABEL rc=N        exit status of one kelvora-cli run
#   OUT LABEL: TEXT       each line it wrote to standard output
#   ERR LABEL: TEXT       each line it wrote to standard error
#   REPORT LABEL: TEXT    each line of the report file it wrote
#   AT LABEL SECONDS      guest uptime at a moment of a case
#   FACT TEXT             what the system shows between the runs

: "${SLOW_MODEL:?}" "${GONE_PRODUCT:?}" "${PULL_MARKER:?}" "${BAD_WRITE:?}" "${MARKED_SECTOR:?}"

trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'; }
up() { cut -d' ' -f1 /proc/uptime; }
find_disk() {
    for d in /sys/block/sd*; do
        [ -e "$d/device/model" ] || continue
        case $(trim <"$d/device/model") in "$1"*) echo "${d##*/}"; return 0 ;; esac
    done
    return 1
}
SLOW=$(find_disk "$SLOW_MODEL") || SLOW=missing-slow
GONE=$(find_disk "$GONE_PRODUCT") || GONE=missing-gone
echo "FACT disks slow=$SLOW gone=$GONE"

# show LABEL RC: the outputs of a run that wrote /tmp/LABEL.out and .err.
show() {
    echo "RUN $1 rc=$2"
    sed "s/^/OUT $1: /" "/tmp/$1.out"
    sed "s/^/ERR $1: /" "/tmp/$1.err"
}
kv() {
    label=$1
    shift
    timeout 300 kelvora-cli "$@" >"/tmp/$label.out" 2>"/tmp/$label.err"
    show "$label" $?
}
report() { sed "s/^/REPORT $1: /" "$2" 2>/dev/null; }
# The visible text of one sector (the erase markers are UTF-16).
sector_text() { dd if="/dev/$GONE" bs=512 skip="$1" count=1 iflag=direct 2>/dev/null | tr -d '\000' | tr '\n\r\t' '   '; }

kv list-before list

# A disk listed by the system that cannot be reached when it is opened: what a
# disk that vanishes between the listing and its identification leaves.
echo offline >"/sys/block/$SLOW/device/state"
kv vanish-list list
kv vanish-identify identify "/dev/$SLOW"
kv vanish-scan scan "/dev/$SLOW" --mode read --count 256
echo running >"/sys/block/$SLOW/device/state"
kv vanish-back identify "/dev/$SLOW"

# An erase over a sector whose writes fail.
kv erase scan "/dev/$GONE" --mode erase --count 8192 --block 256 --report /tmp/erase.xml \
    --yes-erase-all-data-on "/dev/$GONE"
report erase /tmp/erase.xml
echo "FACT sector $MARKED_SECTOR: $(sector_text "$MARKED_SECTOR")"
echo "FACT sector $BAD_WRITE: [$(sector_text "$BAD_WRITE")]"

# A read test during which the host pulls the disk out (QEMU's device_del),
# once the test has read 2 MiB.
kelvora-cli scan "/dev/$GONE" --mode read --block 256 --report /tmp/gone.xml >/tmp/gone.out 2>/tmp/gone.err &
pid=$!
tries=600
while [ "$(awk '{print $3}' "/sys/block/$GONE/stat")" -lt 4096 ] && kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
done
echo "AT pull $(up)"
echo "$PULL_MARKER"
wait "$pid"
show gone $?
report gone /tmp/gone.xml
kv gone-list list
kv gone-identify identify "/dev/$GONE"

# A drive that stops answering: after its first block every read takes longer
# than the system waits (a 1 s time-out), so each command ends only after the
# kernel's time-outs, resets and retries. The second block is marked bad;
# during the third one the test is stopped with Ctrl+C.
echo 1 >"/sys/block/$SLOW/device/timeout"
kelvora-cli scan "/dev/$SLOW" --mode read --count 36 --block 12 --report /tmp/slow.xml >/tmp/slow.out 2>/tmp/slow.err &
pid=$!
tries=1800
while ! grep -q '^Bad block found' /tmp/slow.out && kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
done
echo "AT first-bad $(up)"
sleep 1
echo "AT interrupt $(up)"
kill -INT "$pid"
tries=1800
while ! grep -q '^Report written' /tmp/slow.out && kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
done
echo "AT answered $(up)"
wait "$pid"
rc=$?
echo "AT ended $(up)"
show slow $rc
report slow /tmp/slow.xml
kv slow-after identify "/dev/$SLOW"
