# shellcheck shell=sh
# Runs inside the QEMU guest (busybox sh) for real_stack_test.sh, which puts
# these variables in front of this file:
#   BAD_EIO BAD_ENODATA GOOD_SECTOR SCAN_COUNT SCAN_BLOCK
#
# Output format, read by the host:
#   === ROLE COMMAND... ===     header of one command's output
#   ...output...
#   --- rc=N ---               exit status of that command
# ROLE is sata, scsi, usb, fourk (SCSI disk with 4 KiB logical blocks), empty
# (removable USB drive without a medium) or all.

: "${BAD_EIO:?}" "${BAD_ENODATA:?}" "${GOOD_SECTOR:?}" "${SCAN_COUNT:?}" "${SCAN_BLOCK:?}"

trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'; }

# Block device name whose sysfs vendor equals $1 and model starts with $2,
# with logical block size $3 (default 512) and removable flag $4 (default 0).
find_disk() {
    for d in /sys/block/sd*; do
        [ -e "$d/device/vendor" ] || continue
        [ "$(cat "$d/queue/logical_block_size")" = "${3:-512}" ] || continue
        [ "$(cat "$d/removable")" = "${4:-0}" ] || continue
        v=$(trim <"$d/device/vendor")
        m=$(trim <"$d/device/model")
        case $m in "$2"*) [ "$v" = "$1" ] && {
            echo "${d##*/}"
            return 0
        } ;;
        esac
    done
    return 1
}

run() {
    role=$1
    shift
    echo "=== $role $* ==="
    "$@" 2>&1
    echo "--- rc=$? ---"
}

echo "=== all disks ==="
for d in /sys/block/sd*; do
    [ -e "$d" ] || continue
    echo "${d##*/} vendor=[$(trim <"$d/device/vendor")] model=[$(trim <"$d/device/model")]" \
        "rev=[$(trim <"$d/device/rev")] removable=$(cat "$d/removable") size=$(cat "$d/size")" \
        "lbs=$(cat "$d/queue/logical_block_size") path=$(readlink -f "$d")"
done
echo "--- rc=0 ---"

echo "=== all pci ==="
for p in /sys/bus/pci/devices/*; do
    drv=
    [ -e "$p/driver" ] && drv=$(basename "$(readlink "$p/driver")")
    echo "${p##*/} class=$(cat "$p/class") id=$(cat "$p/vendor"):$(cat "$p/device") driver=$drv"
done
echo "--- rc=0 ---"

SATA=$(find_disk ATA "KELVORA SATA") || SATA=missing-sata
SCSI=$(find_disk KELVORA "SCSI TEST DISK") || SCSI=missing-scsi
USB=$(find_disk QEMU "QEMU HARDDISK") || USB=missing-usb
FOURK=$(find_disk KELVORA "4K TEST DISK" 4096) || FOURK=missing-fourk
EMPTY=$(find_disk QEMU "QEMU HARDDISK" 512 1) || EMPTY=missing-empty
echo "=== all roles ==="
echo "sata=$SATA scsi=$SCSI usb=$USB"
echo "--- rc=0 ---"
echo "=== all extra-roles ==="
echo "fourk=$FOURK empty=$EMPTY"
echo "--- rc=0 ---"

# kelvora-cli: stdout alone in its section so that the host can parse it,
# standard error in a second section "ROLE COMMAND (stderr)".
kv() {
    role=$1
    shift
    echo "=== $role kelvora-cli $* ==="
    timeout 120 kelvora-cli "$@" 2>/tmp/kv.err
    echo "--- rc=$? ---"
    echo "=== $role kelvora-cli $* (stderr) ==="
    cat /tmp/kv.err
    echo "--- rc=0 ---"
}

# Raw reply of a SCSI command with a data-in phase of $3 bytes (CDB from $4),
# as hexadecimal bytes: "ROLE raw NAME /dev/sdX" holds od's lines.
raw_in() {
    role=$1 name=$2 length=$3 dev=$4
    shift 4
    run "$role" sg_raw -r "$length" -o "/tmp/$name.bin" "$dev" "$@"
    echo "=== $role raw $name $dev ==="
    od -An -tx1 -v "/tmp/$name.bin"
    echo "--- rc=$? ---"
}

kv all list --json

# Identity as kelvora-cli sees it, and the INQUIRY data it was taken from.
kv sata identify "/dev/$SATA"
for pair in "sata $SATA" "scsi $SCSI" "usb $USB"; do
    # shellcheck disable=SC2086  # split "role device"
    set -- $pair
    kv "$1" identify "/dev/$2" --json
    raw_in "$1" inquiry 96 "/dev/$2" 12 00 00 00 60 00
done

# SMART data and thresholds: kelvora-cli's sectors and attribute list next to
# the same sectors read with ATA PASS-THROUGH (12) by sg_raw and smartctl's
# table, before any command that could change them.
kv sata smart "/dev/$SATA" --raw
kv sata smart "/dev/$SATA"
kv scsi smart "/dev/$SCSI"
# The SCSI disk's reports: identity from its mode pages next to sg_modes' view of
# the same pages; its log pages and defect lists, which QEMU's disk does not
# keep, asked by kelvora-cli and by sg_raw.
kv scsi identify "/dev/$SCSI" --xml /tmp/SCSIID.xml
run scsi cat /tmp/SCSIID.xml
for page in 4 3 8 1; do
    run scsi sg_modes -6 -p "$page" -R "/dev/$SCSI"
done
kv scsi defects "/dev/$SCSI" --grown
kv scsi defects "/dev/$SCSI" --primary --physical
run scsi sg_raw -r 4 "/dev/$SCSI" 4d 00 40 00 00 00 00 00 04 00
run scsi sg_raw -r 65535 "/dev/$SCSI" 37 00 08 00 00 00 00 ff ff 00
kv sata smart "/dev/$SATA" --json
kv sata smart "/dev/$SATA" --xml /tmp/SMART.xml
run sata cat /tmp/SMART.xml
kv sata identify "/dev/$SATA" --xml /tmp/IDEID.xml
run sata cat /tmp/IDEID.xml
raw_in sata smart-data 512 "/dev/$SATA" a1 08 0e d0 01 00 4f c2 a0 b0 00 00
raw_in sata smart-thresholds 512 "/dev/$SATA" a1 08 0e d1 01 01 4f c2 a0 b0 00 00
run sata smartctl -A "/dev/$SATA"

# SATA disk on AHCI (libata, SAT translation in the kernel).
run sata smartctl -i -A -H "/dev/$SATA"
run sata smartctl -x "/dev/$SATA"
run sata smartctl -d sat,12 -r ioctl -i "/dev/$SATA"
run sata smartctl -d sat,16 -r ioctl -i "/dev/$SATA"
run sata sg_inq "/dev/$SATA"
run sata sg_inq -p 0x83 "/dev/$SATA"

# Disk on virtio-scsi.
run scsi smartctl -i -A -H "/dev/$SCSI"
run scsi sg_inq "/dev/$SCSI"
run scsi sg_inq -p 0x83 "/dev/$SCSI"
run scsi sg_vpd -p sn "/dev/$SCSI"

# USB mass storage (bulk-only; QEMU's bridge answers no ATA pass-through).
run usb smartctl -d scsi -i -A -H "/dev/$USB"
run usb smartctl -d sat -i "/dev/$USB"
run usb sg_inq "/dev/$USB"
run usb sg_inq -p 0x83 "/dev/$USB"

# Drive commands. QEMU's IDE disk takes the AAM and APM subcommands of SET
# FEATURES, STANDBY and RECALIBRATE without effect, finishes a short or
# extended self-test at once and aborts the other subcommands.
kv sata features "/dev/$SATA" --aam 128 --apm 254
kv sata features "/dev/$SATA" --aam 0 --apm 0
kv sata features "/dev/$SATA" --spindown
kv sata features "/dev/$SATA" --spinup
kv sata selftest "/dev/$SATA" --short
kv sata selftest "/dev/$SATA" --extended
run sata smartctl -l selftest "/dev/$SATA"
kv sata selftest "/dev/$SATA" --conveyance
kv sata selftest "/dev/$SATA" --abort
run sata smartctl -X "/dev/$SATA"
kv sata temp "/dev/$SATA"
kv scsi temp "/dev/$SCSI"
kv scsi features "/dev/$SCSI" --spindown
kv scsi features "/dev/$SCSI" --spinup
kv scsi selftest "/dev/$SCSI" --short
kv usb features "/dev/$USB" --aam 128
kv usb selftest "/dev/$USB" --short

# Surface tests over the bad sectors, 256-sector blocks, with their reports.
scan() {
    role=$1 dev=$2 mode=$3
    kv "$role" scan "$dev" --mode "$mode" --start 0 --count "$SCAN_COUNT" --block "$SCAN_BLOCK" \
        --report "/tmp/scan-$role-$mode.xml"
    echo "=== $role scan-report $mode ==="
    cat "/tmp/scan-$role-$mode.xml"
    echo "--- rc=$? ---"
}
scan sata "/dev/$SATA" read
scan scsi "/dev/$SCSI" read
scan scsi "/dev/$SCSI" verify
scan sata "/dev/$SATA" verify

# A disk with 4 KiB logical blocks: through the SCSI engine (its own 4 KiB
# sectors), and through the generic engine, which counts 512-byte sectors, over
# a range that neither starts nor ends on a logical block.
printf '[fourk]\nDeviceID=/dev/%s\nType=BLK\n' "$FOURK" >/tmp/generic.ini
for mode in verify read butterfly; do
    kv fourk scan "/dev/$FOURK" --mode "$mode" --start 1 --count 64 --block 1
    kv fourk scan "/dev/$FOURK" --mode "$mode" --start 1 --count 64 --block 1 --settings /tmp/generic.ini
done
kv fourk list --json --settings /tmp/generic.ini
run fourk dd if="/dev/$FOURK" of=/dev/null bs=4096 count=16 iflag=direct

# An empty card reader: listed, opened, named "-No media".
kv empty identify "/dev/$EMPTY" --json
run empty dd if="/dev/$EMPTY" of=/dev/null bs=512 count=1 iflag=direct

# Data path: the text the host wrote into the images, then bad sectors.
read_text() { dd if="/dev/$1" bs=512 skip="$2" count=1 iflag=direct 2>/dev/null | tr -d '\000'; }
for pair in "sata $SATA" "scsi $SCSI" "usb $USB"; do
    # shellcheck disable=SC2086  # split "role device"
    set -- $pair
    echo "=== $1 read-text $GOOD_SECTOR /dev/$2 ==="
    read_text "$2" "$GOOD_SECTOR"
    echo
    echo "--- rc=0 ---"
done

echo "kelvora-test: bad sector reads start" >/dev/kmsg
run sata dd if="/dev/$SATA" of=/dev/null bs=512 skip="$BAD_EIO" count=1 iflag=direct
run sata dd if="/dev/$SATA" of=/dev/null bs=512 skip="$GOOD_SECTOR" count=1 iflag=direct
run scsi dd if="/dev/$SCSI" of=/dev/null bs=512 skip="$BAD_EIO" count=1 iflag=direct
run scsi dd if="/dev/$SCSI" of=/dev/null bs=512 skip="$BAD_ENODATA" count=1 iflag=direct
run scsi dd if="/dev/$SCSI" of=/dev/null bs=512 skip="$GOOD_SECTOR" count=1 iflag=direct

# READ(10) of one block through SG_IO, to see the sense data.
read10() {
    lba=$(printf '%08x' "$2")
    run "$1" sg_raw -r 512 -o /dev/null "/dev/$3" 28 00 \
        "$(echo "$lba" | cut -c1-2)" "$(echo "$lba" | cut -c3-4)" \
        "$(echo "$lba" | cut -c5-6)" "$(echo "$lba" | cut -c7-8)" 00 00 01 00
}
read10 sata "$BAD_EIO" "$SATA"
read10 scsi "$BAD_EIO" "$SCSI"
read10 scsi "$BAD_ENODATA" "$SCSI"

echo "=== all dmesg-io-errors ==="
dmesg | sed -n '/kelvora-test: bad sector reads start/,$p' |
    grep -E 'I/O error|medium error|Sense Key|Add\. Sense|failed command|error: \{|NCQ disabled'
echo "--- rc=0 ---"
