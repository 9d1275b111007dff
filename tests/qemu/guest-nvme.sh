# shellcheck shell=sh
# Runs inside the QEMU guest (busybox sh) for nvme_test.sh, which puts these
# variables in front of this file:
#   SCAN_COUNT SCAN_BLOCK WARNING_MARKER
# Output format as guest-real-stack.sh: "=== nvme COMMAND ===", the output,
# "--- rc=N ---".

: "${SCAN_COUNT:?}" "${SCAN_BLOCK:?}" "${WARNING_MARKER:?}"

run() {
    echo "=== nvme $* ==="
    "$@" 2>&1
    echo "--- rc=$? ---"
}

# kelvora-cli: stdout alone in its section, standard error in "(stderr)".
kv() {
    echo "=== nvme kelvora-cli $* ==="
    timeout 120 kelvora-cli "$@" 2>/tmp/kv.err
    echo "--- rc=$? ---"
    echo "=== nvme kelvora-cli $* (stderr) ==="
    cat /tmp/kv.err
    echo "--- rc=0 ---"
}

# The namespace appears once the controller is up.
tries=40
while [ ! -b /dev/nvme0n1 ] && [ "$tries" -gt 0 ]; do
    sleep 0.5
    tries=$((tries - 1))
done
NS=/dev/nvme0n1
CTRL=/dev/nvme0

# The health log first, before any read changes its counters.
run nvme smart-log "$CTRL" -o json
kv smart "$NS" --json
run nvme id-ctrl "$CTRL" -o json
kv list --json
kv identify "$NS" --json
kv smart "$NS"
kv smart "$NS" --xml /tmp/NVME.xml
run cat /tmp/NVME.xml
kv temp "$NS"

# Device Self-test: as nvme-cli sends it, then as kelvora-cli does.
run nvme device-self-test "$CTRL" -n 0xffffffff -s 1
kv selftest "$NS" --short

kv scan "$NS" --mode read --start 0 --count "$SCAN_COUNT" --block "$SCAN_BLOCK" --report /tmp/scan.xml
run cat /tmp/scan.xml

# The host raises a critical warning through QEMU's monitor once it sees the marker.
echo "$WARNING_MARKER"
tries=60
while [ "$tries" -gt 0 ]; do
    nvme smart-log "$CTRL" | grep -qE '^critical_warning[[:space:]]+:[[:space:]]*0$' || break
    sleep 1
    tries=$((tries - 1))
done
run nvme smart-log "$CTRL" -o json
kv smart "$NS" --json
kv smart "$NS"
