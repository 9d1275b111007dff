# shellcheck shell=sh
# Runs inside the QEMU guest (busybox sh) for command_line_test.sh, which puts
# SATA_MODEL in front of this file (sysfs shows only its first 16 characters).
#   RUN LABEL rc=N        exit status of one run of the desktop program
#   SAID LABEL: TEXT      each message it wrote to the terminal
#   BEFORE/AFTER ...      what the identity data shows (smartctl, kelvora-cli)

export QT_QPA_PLATFORM=offscreen HOME=/tmp XDG_RUNTIME_DIR=/tmp/runtime
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
K=/opt/kelvora/kelvora

trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'; }
find_disk() {
    for d in /sys/block/sd*; do
        [ -e "$d/device/model" ] || continue
        case $(trim <"$d/device/model") in "$1"*) echo "/dev/${d##*/}"; return 0 ;; esac
    done
    return 1
}
SATA=$(find_disk "KELVORA SATA") || SATA=/dev/missing-sata
USB=$(find_disk "QEMU HARDDISK") || USB=/dev/missing-usb
echo "disks sata=$SATA usb=$USB"

kv() {
    label=$1
    shift
    "$K" "$@" >/tmp/out 2>/tmp/err
    echo "RUN $label rc=$?"
    sed -n "s/^kelvora: /SAID $label: /p" /tmp/err
    grep -v '^kelvora: ' /tmp/err | sed "s/^/NOTE $label: /"
}

show() {
    echo "$1 identity model=$(smartctl -i "$SATA" | sed -n 's/^Device Model: *//p')"
    smartctl -i -g aam -g apm -g standby "$SATA" | grep -iE '^(AAM|APM|standby|power mode)' | sed "s/^/$1 smartctl: /"
    kelvora-cli identify "$SATA" | grep -E "^  (AAM|APM|power mgmt|standby)" | sed "s/^ */$1 kelvora-cli: /"
}

show BEFORE
kv sata-aam "$SATA" -AAM 128
kv sata-apm "$SATA" -APM 254
kv sata-pm "$SATA" -PM 12
kv sata-z "$SATA" -Z
kv sata-all "$SATA" -aam 200 -apm 1 -pm 253 -z
kv sata-aam-off "$SATA" -AAM 0 -APM 0 -PM 0
kv sata-bad-value "$SATA" -PM 12 -AAM 300
kv no-drive /dev/nosuchdisk -AAM 128
kv usb-pm "$USB" -PM 12
show AFTER
