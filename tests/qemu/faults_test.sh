#!/usr/bin/env bash
# Drive faults in the QEMU guest, and what kelvora-cli shows of them:
#   - a disk listed by the system that cannot be opened when it is identified
#     (SCSI device state "offline": what a disk that vanishes between the
#     listing and its identification leaves);
#   - an erase over a sector whose writes fail (QEMU's blkdebug);
#   - a disk pulled out in the middle of a read test (QEMU monitor device_del);
#   - a drive that stops answering (reads throttled below the guest's 1 s
#     command time-out) and Ctrl+C while it holds a command.
#
# Usage: faults_test.sh BUILD_DIR
#   Uses BUILD_DIR/cli/kelvora-cli-static (or $KELVORA_CLI_STATIC); caches the
#   guest in BUILD_DIR/qemu-guest and leaves faults-output.txt there.
# Exit status: 0 pass, 1 fail, 77 skip (no qemu-system-x86_64 or no kernel package).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly HERE
# shellcheck source=guest-runner.sh
source "$HERE/guest-runner.sh"

readonly SLOW_MODEL="KELVORA SLOW"  # sysfs shows 16 characters of an ATA model
readonly GONE_PRODUCT="GONE DISK"
readonly PULL_MARKER="@@KELVORA-PULL-DISK@@"
readonly IMAGE_BYTES=$((64 * 1024 * 1024))
# Sector whose writes fail on the disk that is later pulled out.
readonly BAD_WRITE=2048
# An erased sector, to show the erase wrote its markers.
readonly MARKED_SECTOR=4096
# Reads of the slow disk: bytes per second (its first read passes at once).
readonly SLOW_BPS=2048
# Reads of the disk that is pulled: slow enough that the pull lands mid-test.
readonly GONE_BPS=$((4 * 1024 * 1024))

open_driver qemu-guest "$@"
t0=$(date +%s)
build_guest "$GUEST_DIR" "$CLI"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT
truncate -s "$IMAGE_BYTES" "$work/slow.img" "$work/gone.img"
{
    echo "SLOW_MODEL='$SLOW_MODEL'"
    echo "GONE_PRODUCT='$GONE_PRODUCT'"
    echo "PULL_MARKER='$PULL_MARKER'"
    echo "BAD_WRITE=$BAD_WRITE"
    echo "MARKED_SECTOR=$MARKED_SECTOR"
    cat "$HERE/guest-faults.sh"
} >"$work/test.sh"

OUT=$GUEST_DIR/faults-output.txt
boot_guest "$OUT" --kernel-dir "$GUEST_DIR" --script "$work/test.sh" --timeout 600 \
    --console-log "$GUEST_DIR/faults-console.log" \
    --ahci "$work/slow.img:model=$SLOW_MODEL,serial=KVSLOW0001" \
    --drive-options "ahci=throttling.bps-read=$SLOW_BPS" \
    --scsi "$work/gone.img:vendor=KELVORA,product=$GONE_PRODUCT,serial=KVGONE0001,id=gone" \
    --drive-options "scsi=throttling.bps-read=$GONE_BPS" \
    --blkdebug-writes "scsi=$BAD_WRITE" \
    --qmp-on "$PULL_MARKER={\"execute\": \"device_del\", \"arguments\": {\"id\": \"gone\"}}"

failed=0
check() {
    if [[ $1 == 0 ]]; then
        echo "PASS: $2"
    else
        echo "FAIL: $2"
        failed=$((failed + 1))
    fi
}
# has DESCRIPTION ERE: some line of the guest output matches.
has() { if grep -Eq -- "$2" "$OUT"; then check 0 "$1"; else check 1 "$1"; fi; }
# hasnt DESCRIPTION ERE: no line matches.
hasnt() { if grep -Eq -- "$2" "$OUT"; then check 1 "$1"; else check 0 "$1"; fi; }
exits() { has "$1 exits $2" "^RUN $1 rc=$2\$"; }
# Lines of one kind and label matching ERE.
count() { grep -Ec -- "^$1 $2: $3" "$OUT" || true; }
at() { sed -n "s/^AT $1 //p" "$OUT"; }
readonly DEV='/dev/sd[a-z]+'

# Listed, then out of reach: the list says so, identify and scan refuse with the system's reason.
exits vanish-list 0
has "the unreachable disk is listed as not opened" "^OUT vanish-list: .*\(device not opened\)\$"
has "the list notes the disk it could not open" \
    "^ERR vanish-list: Note: 1 of 2 disks could not be opened \(No such device or address\);"
exits vanish-identify 1
has "identify names the reason" "^ERR vanish-identify: identify: cannot open $DEV: No such device or address\$"
exits vanish-scan 1
has "scan names the reason" "^ERR vanish-scan: scan: cannot open $DEV: No such device or address\$"
exits vanish-back 0
has "back online, the disk identifies again" "^OUT vanish-back: .*$SLOW_MODEL"

# A failing write: that block is bad, the erase goes on to the end, the report lists it.
exits erase 4
has "the erase marks the block with the failing write bad" "^OUT erase: Bad block found, start LBA : $BAD_WRITE\$"
has "the erase goes on to the end" "^OUT erase: Completed: 32 blocks of 256 sectors from LBA 0 "
has "one bad block in the summary" "^OUT erase:   Bads 1\$"
has "the erase report lists the bad block" "^REPORT erase: .*Value=\"Bad block found, start LBA : $BAD_WRITE\""
has "the erase report is whole" "^REPORT erase: </KelvoraReport>"
has "the erase wrote its markers past the failed block" \
    "^FACT sector $MARKED_SECTOR: .*Kelvora +#+$MARKED_SECTOR "
has "the block whose write failed holds nothing written" "^FACT sector $BAD_WRITE: \[ *\]\$"

# Pulled out mid-read: the test ends with a reason, not with the rest of the disk marked bad.
exits gone 1
has "the pull ends the test with a line that says the disk is gone" \
    "^OUT gone: Disk gone at LBA [0-9]+ \([^)]+\): the test ends\$"
has "the test ends with status Error" "^OUT gone: .* Error\$"
has "the summary says how far the test got" "^OUT gone: Stopped at [0-9]+%: [0-9]+ blocks of 256 sectors from LBA 0 "
has "the error reaches standard error" "^ERR gone: scan: Disk gone at LBA [0-9]+ "
bads=$(count OUT gone "Bad block found")
check "$([[ $bads -le 2 ]]; echo $?)" "at most the command cut short by the pull is a bad block ($bads)"
has "the report keeps the test's lines" "^REPORT gone: .*Value=\"Test : RD-Read\""
has "the report keeps the line of the pull" "^REPORT gone: .*Value=\"Disk gone at LBA [0-9]+ "
has "the report keeps how far the test got" "^REPORT gone: .*Value=\"Stopped at [0-9]+%: [0-9]+ of 512 blocks tested\""
has "the report is whole" "^REPORT gone: </KelvoraReport>"
exits gone-list 0
hasnt "a new listing no longer shows the pulled disk" "^OUT gone-list: .*$GONE_PRODUCT"
has "a new listing still shows the other disk" "^OUT gone-list: .*$SLOW_MODEL"
exits gone-identify 1
has "identify of the pulled disk finds none" "^ERR gone-identify: identify: no disk $DEV "

# Stops answering: a timed-out block is bad, and Ctrl+C while a command is held ends the test at once.
has "the timed-out block is marked bad" "^OUT slow: Bad block found, start LBA : 12\$"
has "the stop says the drive holds its command" \
    "^OUT slow: Stopped at [0-9]+%: the drive has not answered its command for [0-9]+ s; the test ends without it\$"
exits slow 6
has "the report keeps the bad block" "^REPORT slow: .*Value=\"Bad block found, start LBA : 12\""
has "the report ends with the stop" "^REPORT slow: .*the test ends without it"
has "the report is whole" "^REPORT slow: </KelvoraReport>"
answered=$(awk -v a="$(at interrupt)" -v b="$(at answered)" 'BEGIN { printf "%.1f", b - a }')
ended=$(awk -v a="$(at interrupt)" -v b="$(at ended)" 'BEGIN { printf "%.1f", b - a }')
echo "slow drive: summary and report $answered s after Ctrl+C; the process ended $ended s after it" \
    "(the kernel holds it until its command is done)"
check "$(awk -v s="$answered" 'BEGIN { print !(s != "" && s < 6) }')" "Ctrl+C ends the test within seconds while the drive holds its command ($answered s)"
exits slow-after 0

echo "faults test: $failed checks failed, $(($(date +%s) - t0)) s (guest output: $OUT)"
if [[ $failed -ne 0 ]]; then
    echo "---- guest output ----"
    cat "$OUT"
    exit 1
fi
