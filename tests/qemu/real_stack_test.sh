#!/usr/bin/env bash
# Real-stack test: boots a QEMU guest (TCG) with three emulated drives and
# checks what the Linux storage stack, the peer tools and kelvora-cli see.
#
# Usage: real_stack_test.sh BUILD_DIR
#   Uses BUILD_DIR/cli/kelvora-cli-static (or $KELVORA_CLI_STATIC) as the guest's
#   kelvora-cli. Caches the guest kernel and initramfs in BUILD_DIR/qemu-guest
#   and leaves the last run's logs there (last-output.txt, last-console.log).
#
# Exit status: 0 pass, 1 fail, 77 skip (no qemu-system-x86_64 or no kernel
# package).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly HERE
# shellcheck source=guest-runner.sh
source "$HERE/guest-runner.sh"

# Drives attached to the guest.
readonly SATA_MODEL="KELVORA SATA TEST"
readonly SATA_SERIAL="KVSATA0001"
readonly SCSI_VENDOR="KELVORA"
readonly SCSI_PRODUCT="SCSI TEST DISK"
readonly SCSI_SERIAL="KVSCSI0001"
readonly SCSI_VER="1.23"
readonly USB_SERIAL="KVUSB00001"
# QEMU's usb-storage answers INQUIRY with these.
readonly USB_VENDOR="QEMU"
readonly USB_PRODUCT="QEMU HARDDISK"
# Size of each disk image.
readonly IMAGE_BYTES=$((64 * 1024 * 1024))
# Sectors (512 bytes): reads fail with EIO / ENODATA in QEMU's blkdebug layer.
readonly BAD_EIO=2048
readonly BAD_ENODATA=4096
# A readable sector in another 4 KiB page, holding a text per image.
readonly GOOD_SECTOR=2047
# Surface tests: sectors 0 .. SCAN_COUNT-1 in blocks of SCAN_BLOCK sectors.
readonly SCAN_COUNT=8192
readonly SCAN_BLOCK=256

open_driver qemu-guest "$@"
command -v python3 >/dev/null 2>&1 || { echo "FAIL: python3 is needed on the host" >&2; exit 1; }
t0=$(date +%s)

build_guest "$GUEST_DIR" "$CLI"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-real-stack.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Sparse 64 MiB images, each with its own text in GOOD_SECTOR.
make_image() {
    truncate -s "$IMAGE_BYTES" "$1"
    printf '%s' "$2" | dd of="$1" bs=512 seek="$GOOD_SECTOR" conv=notrunc status=none
}
make_image "$work/sata.img" "KVTEXT-SATA-$GOOD_SECTOR"
make_image "$work/scsi.img" "KVTEXT-SCSI-$GOOD_SECTOR"
make_image "$work/usb.img" "KVTEXT-USB-$GOOD_SECTOR"
make_image "$work/fourk.img" "KVTEXT-FOURK-$GOOD_SECTOR"

{
    echo "BAD_EIO=$BAD_EIO"
    echo "BAD_ENODATA=$BAD_ENODATA"
    echo "GOOD_SECTOR=$GOOD_SECTOR"
    echo "SCAN_COUNT=$SCAN_COUNT"
    echo "SCAN_BLOCK=$SCAN_BLOCK"
    cat "$HERE/guest-real-stack.sh"
} >"$work/test.sh"

OUT=$GUEST_DIR/last-output.txt
boot_guest "$OUT" --kernel-dir "$GUEST_DIR" --script "$work/test.sh" --timeout 240 \
    --console-log "$GUEST_DIR/last-console.log" \
    --ahci "$work/sata.img:model=$SATA_MODEL,serial=$SATA_SERIAL" \
    --scsi "$work/scsi.img:vendor=$SCSI_VENDOR,product=$SCSI_PRODUCT,serial=$SCSI_SERIAL,ver=$SCSI_VER" \
    --usb "$work/usb.img:serial=$USB_SERIAL" \
    --scsi-4k "$work/fourk.img" --usb-empty \
    --blkdebug-sectors "ahci=$BAD_EIO:5" \
    --blkdebug-sectors "scsi=$BAD_EIO:5,$BAD_ENODATA:61"

# ------------------------------------------------------------- helpers ----

passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# Sections are found by their header "=== ROLE COMMAND ===", compared exactly
# once every /dev/sdX name in it is written as /dev/sdX (names change
# between boots). Lines such as smartctl's "=== START OF ... ===" are not
# headers: a header names a role.
# shellcheck disable=SC2016  # awk program, not shell
AWK_SECTIONS='
    function header(line) {
        gsub(/\/dev\/sd[a-z]+/, "/dev/sdX", line)
        return line
    }
    /^=== (all|sata|scsi|usb|fourk|empty) / { insec = (header($0) == h); next }
    /^--- rc=[0-9]+ ---$/ {
        if (insec) { rc = $0; gsub(/[^0-9]/, "", rc); found = 1 }
        insec = 0
        next
    }
    insec && !want_rc { print }
    END { if (want_rc) print (found ? rc : "none") }
'

# Body of section ROLE COMMAND (without its "--- rc=N ---" line).
section() {
    awk -v h="=== $1 $2 ===" -v want_rc=0 "$AWK_SECTIONS" "$OUT"
}

# Exit status recorded for section ROLE COMMAND, or "none".
section_rc() {
    awk -v h="=== $1 $2 ===" -v want_rc=1 "$AWK_SECTIONS" "$OUT"
}

# The guest's sg_raw READ(10) command line for one block at LBA $1.
read10_cmd() {
    local lba
    lba=$(printf '%08x' "$1")
    echo "sg_raw -r 512 -o /dev/null /dev/sdX 28 00 ${lba:0:2} ${lba:2:2} ${lba:4:2} ${lba:6:2} 00 00 01 00"
}

# expect_line ROLE CMD ERE DESCRIPTION: some line of the section matches ERE.
expect_line() {
    if section "$1" "$2" | grep -Eq -- "$3"; then
        pass "$4"
    else
        fail "$4 (no line matching '$3' under '$1 $2')"
    fi
}

expect_rc() {
    local got
    got=$(section_rc "$1" "$2")
    if [[ $got == "$3" ]]; then
        pass "$4"
    else
        fail "$4 (exit status $got, expected $3)"
    fi
}

expect_rc_nonzero() {
    local got
    got=$(section_rc "$1" "$2")
    if [[ $got =~ ^[0-9]+$ && $got -ne 0 ]]; then
        pass "$3"
    else
        fail "$3 (exit status $got, expected non-zero)"
    fi
}

# ------------------------------------------------- stack / peer checks ----

check_guest_stack() {
    # One disk per role was found by sysfs vendor/model.
    expect_line all "roles" '^sata=sd[a-z]+ scsi=sd[a-z]+ usb=sd[a-z]+$' \
        "guest found the SATA, SCSI and USB disks by sysfs vendor/model"
    expect_line all "extra-roles" '^fourk=sd[a-z]+ empty=sd[a-z]+$' \
        "guest found the 4 KiB disk and the empty removable drive"
    expect_line all "disks" 'model=\[QEMU HARDDISK\] rev=\[[^]]*\] removable=1 size=0 lbs=512 ' \
        "the empty removable drive has size 0 in sysfs"
    expect_rc_nonzero empty "dd if=/dev/sdX of=/dev/null bs=512 count=1 iflag=direct" \
        "the empty removable drive cannot be read"
    expect_rc fourk "dd if=/dev/sdX of=/dev/null bs=4096 count=16 iflag=direct" 0 \
        "the 4 KiB disk reads whole logical blocks"
    expect_line all "disks" '/ata[0-9]+/host[0-9]+/.*/block/sd[a-z]+$' \
        "SATA disk sits under an ata port in sysfs"
    expect_line all "disks" '/virtio[0-9]+/host[0-9]+/.*/block/sd[a-z]+$' \
        "SCSI disk sits under a virtio device in sysfs"
    expect_line all "disks" '/usb[0-9]+/.*/host[0-9]+/.*/block/sd[a-z]+$' \
        "USB disk sits under a USB bus in sysfs"
    expect_line all "pci" 'class=0x010601 .*driver=ahci$' "AHCI controller (class 010601) bound to ahci"
    expect_line all "pci" 'class=0x010000 id=0x1af4:.*driver=virtio-pci$' \
        "virtio-scsi controller (class 010000) bound to virtio-pci"
    expect_line all "pci" 'class=0x0c0330 .*driver=xhci_hcd$' "xHCI controller (class 0c0330) bound to xhci_hcd"

    # smartctl on the SATA disk (SAT through SG_IO).
    expect_line sata "smartctl -i -A -H /dev/sdX" "^Device Model: +$SATA_MODEL\$" "smartctl sees the SATA model"
    expect_line sata "smartctl -i -A -H /dev/sdX" "^Serial Number: +$SATA_SERIAL\$" "smartctl sees the SATA serial"
    expect_line sata "smartctl -i -A -H /dev/sdX" '^SMART overall-health self-assessment test result: PASSED' \
        "smartctl reads the SATA SMART health status"
    expect_line sata "smartctl -i -A -H /dev/sdX" '^ +9 Power_On_Hours ' "smartctl reads SATA SMART attributes"
    expect_rc sata "smartctl -i -A -H /dev/sdX" 0 "smartctl -i -A -H on the SATA disk exits 0"
    expect_line sata "smartctl -d sat,12 -r ioctl -i /dev/sdX" '\[ata pass-through\(12\): a1 ' "smartctl sends ATA PASS-THROUGH(12)"
    expect_line sata "smartctl -d sat,12 -r ioctl -i /dev/sdX" "^Device Model: +$SATA_MODEL\$" "IDENTIFY through ATA PASS-THROUGH(12) works"
    expect_line sata "smartctl -d sat,16 -r ioctl -i /dev/sdX" '\[ata pass-through\(16\): 85 ' "smartctl sends ATA PASS-THROUGH(16)"
    expect_line sata "smartctl -d sat,16 -r ioctl -i /dev/sdX" "^Device Model: +$SATA_MODEL\$" "IDENTIFY through ATA PASS-THROUGH(16) works"
    expect_line sata "sg_inq /dev/sdX" '^ Vendor identification: ATA *$' "libata answers INQUIRY with vendor ATA"
    expect_line sata "sg_inq /dev/sdX" "^ Unit serial number: $SATA_SERIAL *\$" "libata reports the SATA serial in VPD 0x80"
    expect_line sata "sg_inq -p 0x83 /dev/sdX" "vendor specific: $SATA_MODEL +$SATA_SERIAL" \
        "libata's T10 vendor designator holds model and serial"

    # sg_inq / smartctl on the virtio-scsi disk.
    expect_line scsi "sg_inq /dev/sdX" "^ Vendor identification: $SCSI_VENDOR *\$" "sg_inq sees the SCSI vendor"
    expect_line scsi "sg_inq /dev/sdX" "^ Product identification: $SCSI_PRODUCT *\$" "sg_inq sees the SCSI product"
    expect_line scsi "sg_inq /dev/sdX" "^ Product revision level: $SCSI_VER\$" "sg_inq sees the SCSI revision"
    expect_line scsi "sg_inq -p 0x83 /dev/sdX" "vendor specific: $SCSI_SERIAL\$" "SCSI device identification page holds the serial"
    expect_line scsi "sg_vpd -p sn /dev/sdX" "Unit serial number: $SCSI_SERIAL\$" "SCSI unit serial number page"
    expect_line scsi "smartctl -i -A -H /dev/sdX" "^Vendor: +$SCSI_VENDOR\$" "smartctl sees the SCSI vendor"
    expect_line scsi "smartctl -i -A -H /dev/sdX" "^Serial number: +$SCSI_SERIAL\$" "smartctl sees the SCSI serial"

    # USB mass storage.
    expect_line usb "sg_inq /dev/sdX" "^ Vendor identification: $USB_VENDOR *\$" "sg_inq sees the USB disk's vendor"
    expect_line usb "sg_inq /dev/sdX" "^ Product identification: $USB_PRODUCT *\$" "sg_inq sees the USB disk's product"
    expect_line usb "sg_inq /dev/sdX" "^ Unit serial number: $USB_SERIAL\$" "USB disk reports its serial"
    expect_line usb "smartctl -d scsi -i -A -H /dev/sdX" "^Serial number: +$USB_SERIAL\$" "smartctl -d scsi reads the USB disk"
    expect_rc_nonzero usb "smartctl -d sat -i /dev/sdX" "QEMU's USB disk rejects ATA pass-through"

    # Data path and bad sectors.
    expect_line sata "read-text $GOOD_SECTOR /dev/sdX" "^KVTEXT-SATA-$GOOD_SECTOR\$" "SATA disk returns the image's data"
    expect_line scsi "read-text $GOOD_SECTOR /dev/sdX" "^KVTEXT-SCSI-$GOOD_SECTOR\$" "SCSI disk returns the image's data"
    expect_line usb "read-text $GOOD_SECTOR /dev/sdX" "^KVTEXT-USB-$GOOD_SECTOR\$" "USB disk returns the image's data"
    expect_rc_nonzero sata "dd if=/dev/sdX of=/dev/null bs=512 skip=$BAD_EIO count=1 iflag=direct" "SATA bad sector read fails"
    expect_rc sata "dd if=/dev/sdX of=/dev/null bs=512 skip=$GOOD_SECTOR count=1 iflag=direct" 0 "SATA good sector reads"
    expect_rc_nonzero scsi "dd if=/dev/sdX of=/dev/null bs=512 skip=$BAD_EIO count=1 iflag=direct" "SCSI EIO sector read fails"
    expect_line scsi "dd if=/dev/sdX of=/dev/null bs=512 skip=$BAD_ENODATA count=1 iflag=direct" 'No data available' \
        "SCSI ENODATA sector read fails with ENODATA (medium error)"
    expect_rc scsi "dd if=/dev/sdX of=/dev/null bs=512 skip=$GOOD_SECTOR count=1 iflag=direct" 0 "SCSI good sector reads"
    expect_line sata "$(read10_cmd "$BAD_EIO")" 'Sense key: Aborted Command' \
        "SATA bad sector: READ(10) through SG_IO ends in ABORTED COMMAND"
    expect_line scsi "$(read10_cmd "$BAD_EIO")" 'Sense key: Aborted Command' \
        "SCSI EIO sector: ABORTED COMMAND"
    expect_line scsi "$(read10_cmd "$BAD_ENODATA")" 'Sense key: Medium Error' \
        "SCSI ENODATA sector: MEDIUM ERROR"
    expect_line scsi "$(read10_cmd "$BAD_ENODATA")" 'Unrecovered read error' \
        "SCSI ENODATA sector: UNRECOVERED READ ERROR"
    expect_line all "dmesg-io-errors" "critical medium error, dev sd[a-z]+, sector $BAD_ENODATA " \
        "kernel logs the medium error"
}

# ------------------------------------------------ kelvora-cli checks ----
# kelvora_checks.py compares kelvora-cli's output with the attached drives and
# the peer tools; it prints PASS:/FAIL: lines (a failure with expected and
# actual values), counted here.

kelvora_checks() {
    local line rc=0 counted=0 log=$work/checks-$1.txt
    env SATA_MODEL="$SATA_MODEL" SATA_SERIAL="$SATA_SERIAL" SCSI_VENDOR="$SCSI_VENDOR" \
        SCSI_PRODUCT="$SCSI_PRODUCT" SCSI_VER="$SCSI_VER" IMAGE_BYTES="$IMAGE_BYTES" BAD_EIO="$BAD_EIO" \
        BAD_ENODATA="$BAD_ENODATA" SCAN_COUNT="$SCAN_COUNT" SCAN_BLOCK="$SCAN_BLOCK" \
        python3 "$HERE/kelvora_checks.py" "$OUT" "$1" >"$log" 2>&1 || rc=$?
    while IFS= read -r line; do
        case $line in
        "PASS: "*) pass "${line#PASS: }"; counted=$((counted + 1)) ;;
        "FAIL: "*) fail "${line#FAIL: }"; counted=$((counted + 1)) ;;
        *) echo "$line" ;;
        esac
    done <"$log"
    # A checker that stopped early or checked nothing is a failure of its own.
    if [[ $rc -ne 0 && $rc -ne 1 ]] || [[ $counted -eq 0 ]]; then
        fail "kelvora_checks.py $1 exited $rc after $counted checks"
    fi
}

# Engine, controller, DiskType, identity and size of each disk in `list --json`.
check_kelvora_list() { kelvora_checks list; }
# `identify` agrees with list; the SATA identity equals smartctl -i.
check_kelvora_identify() { kelvora_checks identify; }
# `smart --raw` sectors equal sg_raw's SMART READ DATA/THRESHOLDS; rows equal smartctl -A.
check_kelvora_smart() { kelvora_checks smart; }
# `features` succeeds on the SATA and SCSI disks and is refused on the USB disk.
check_kelvora_features() { kelvora_checks features; }
# `selftest` runs on the SATA disk to "Finished" (smartctl sees it logged); conveyance
# is refused by the drive; no self-test elsewhere.
check_kelvora_selftest() { kelvora_checks selftest; }
# `temp` shows the SATA disk's airflow temperature as smartctl does.
check_kelvora_temp() { kelvora_checks temp; }
# `scan` finds exactly the blocks holding the blkdebug bad sectors.
check_kelvora_scan() { kelvora_checks scan; }
# Verify, read and butterfly on the 4 KiB disk over an unaligned range find no bad block.
check_kelvora_fourk() { kelvora_checks fourk; }
# The empty removable drive is listed, opened and named "-No media".
check_kelvora_nomedium() { kelvora_checks nomedium; }
# The SCSI identity report equals sg_inq and sg_modes; log pages and defect lists are refused.
check_kelvora_scsi() { kelvora_checks scsi; }

# ----------------------------------------------------------------- run ----

check_guest_stack
check_kelvora_list
check_kelvora_identify
check_kelvora_smart
check_kelvora_features
check_kelvora_selftest
check_kelvora_temp
check_kelvora_scan
check_kelvora_fourk
check_kelvora_nomedium
check_kelvora_scsi

t1=$(date +%s)
echo "real-stack test: $passed checks passed, $failed checks failed, $((t1 - t0)) s" \
    "(guest output: $OUT)"
if [[ $failed -ne 0 ]]; then
    echo "---- guest output ----"
    cat "$OUT"
    exit 1
fi
exit 0
