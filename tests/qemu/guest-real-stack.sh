# shellcheck shell=sh
# Runs inside the QEMU guest (busybox sh) for real_stack_test.sh, which puts
# these variables in front of this file:
#   BAD_EIO BAD_ENODATA GOOD_SECTOR
#
# Output format, read by the host:
#   === ROLE COMMAND... ===     header of one command's output
#   ...output...
#   --- rc=N ---               exit status of that command
# ROLE is sata, scsi, usb or all.

: "${BAD_EIO:?}" "${BAD_ENODATA:?}" "${GOOD_SECTOR:?}"

trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'; }

# Block device name whose sysfs vendor equals $1 and model starts with $2.
find_disk() {
    for d in /sys/block/sd*; do
        [ -e "$d/device/vendor" ] || continue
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
        "rev=[$(trim <"$d/device/rev")] path=$(readlink -f "$d")"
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
echo "=== all roles ==="
echo "sata=$SATA scsi=$SCSI usb=$USB"
echo "--- rc=0 ---"

# kelvora-cli: stdout alone in its section so that the host can parse it.
echo "=== all kelvora-cli list --json ==="
timeout 120 kelvora-cli list --json 2>/tmp/kv-list.err
echo "--- rc=$? ---"
echo "=== all kelvora-cli list --json (stderr) ==="
cat /tmp/kv-list.err
echo "--- rc=0 ---"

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
