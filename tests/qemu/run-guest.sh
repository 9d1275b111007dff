#!/usr/bin/env bash
# Boots the test guest under QEMU (TCG), runs a shell script in it and prints
# the script's output on stdout.
#
# Usage: run-guest.sh --kernel-dir DIR --script FILE [drives] [options]
#   --help                 this text
#   --kernel-dir DIR       holds vmlinuz and initramfs.cpio.gz (build-initramfs.sh)
#   --script FILE          shell script run in the guest as /test.sh (busybox sh)
#   --ahci IMG[:model=M,serial=S]
#                          SATA disk on an ICH9 AHCI controller (ide-hd)
#   --scsi IMG[:vendor=V,product=P,serial=S,ver=R]
#                          disk on a virtio-scsi controller (scsi-hd)
#   --usb IMG[:serial=S]   USB mass storage disk on an xHCI controller
#   --scsi-4k IMG          disk with 4096-byte logical and physical blocks
#                          (vendor KELVORA, product 4K TEST DISK) on the
#                          virtio-scsi controller
#   --usb-empty            removable USB mass storage drive with no medium
#                          (a card reader without a card)
#   --nvme IMG[:serial=S]  NVMe controller (nvme) with the image as its namespace
#   --qmp-on MARKER=JSON   when the guest's output shows a line MARKER, send
#                          the QMP command JSON to QEMU (e.g. a qom-set that
#                          changes a device at run time, a device_del that
#                          pulls a disk out); may be given several times
#   --blkdebug-sectors TARGET=LIST
#                          failing reads on the ahci or scsi disk; LIST is
#                          SECTOR[:ERRNO][,SECTOR[:ERRNO]...] in 512-byte
#                          sectors, ERRNO 5 (EIO, default) or 61 (ENODATA).
#                          May be given once per target.
#   --blkdebug-writes TARGET=LIST
#                          failing writes, as --blkdebug-sectors
#   --drive-options TARGET=OPTS
#                          more -drive options for the ahci, scsi or usb disk
#                          (e.g. throttling.bps-read=N); once per target
#   --timeout SECONDS      default 300
#   --console-log FILE     keep the kernel console log here
#   --smp N / --mem MIB    default 2 / 1024
#   --keep-dir DIR         keep the serial logs and initrd in DIR
#
# Exit status: 0 success; 2 usage error; 3 the guest script exited non-zero
# (its output is still printed); 4 the output markers are missing;
# 124 timeout; 77 qemu-system-x86_64 not installed.
set -euo pipefail

die() { echo "run-guest: $*" >&2; exit 2; }

kernel_dir=
script=
ahci=
scsi=
usb=
scsi4k=
nvme=
qmp_markers=()
qmp_commands=()
usb_empty=0
timeout_s=300
console_log=
smp=2
mem=1024
keep_dir=
declare -A bad=()
declare -A badw=()
declare -A drive_opts=()

usage() { sed -n '2,/^set -euo pipefail/{/^set /d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"; }

while [[ $# -gt 0 ]]; do
    opt=$1
    if [[ $opt == -h || $opt == --help ]]; then
        usage
        exit 0
    fi
    if [[ $opt == --usb-empty ]]; then
        usb_empty=1
        shift
        continue
    fi
    [[ $# -ge 2 ]] || die "option $opt needs a value"
    case $opt in
    --kernel-dir) kernel_dir=$2 ;;
    --script) script=$2 ;;
    --ahci) ahci=$2 ;;
    --scsi) scsi=$2 ;;
    --usb) usb=$2 ;;
    --scsi-4k) scsi4k=$2 ;;
    --nvme) nvme=$2 ;;
    --qmp-on)
        [[ $2 == *=* ]] || die "--qmp-on: expected MARKER=JSON"
        qmp_markers+=("${2%%=*}")
        qmp_commands+=("${2#*=}")
        ;;
    --blkdebug-sectors | --blkdebug-writes)
        tgt=${2%%=*}
        [[ $tgt == ahci || $tgt == scsi ]] || die "$opt: target must be ahci or scsi"
        [[ $2 == *=* ]] || die "$opt: expected TARGET=LIST"
        [[ ${2#*=} =~ ^[0-9]+(:[0-9]+)?(,[0-9]+(:[0-9]+)?)*$ ]] ||
            die "$opt: LIST must be SECTOR[:ERRNO][,...]"
        if [[ $opt == --blkdebug-writes ]]; then badw[$tgt]=${2#*=}; else bad[$tgt]=${2#*=}; fi
        ;;
    --drive-options)
        tgt=${2%%=*}
        [[ $tgt == ahci || $tgt == scsi || $tgt == usb ]] || die "--drive-options: target must be ahci, scsi or usb"
        [[ $2 == *=?* ]] || die "--drive-options: expected TARGET=OPTS"
        drive_opts[$tgt]=,${2#*=}
        ;;
    --timeout) timeout_s=$2 ;;
    --console-log) console_log=$2 ;;
    --smp) smp=$2 ;;
    --mem) mem=$2 ;;
    --keep-dir) keep_dir=$2 ;;
    *) die "unknown option $opt" ;;
    esac
    shift 2
done

[[ -n $kernel_dir && -n $script ]] || die "--kernel-dir and --script are required"
[[ -f $kernel_dir/vmlinuz && -f $kernel_dir/initramfs.cpio.gz ]] ||
    die "no vmlinuz/initramfs.cpio.gz in $kernel_dir"
[[ -f $script ]] || die "script not found: $script"
[[ $timeout_s =~ ^[0-9]+$ ]] || die "--timeout needs a number of seconds"
command -v qemu-system-x86_64 >/dev/null 2>&1 || {
    echo "run-guest: qemu-system-x86_64 not installed" >&2
    exit 77
}

if [[ -n $keep_dir ]]; then
    mkdir -p "$keep_dir"
    tmp=$(cd "$keep_dir" && pwd)
else
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-guest.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
fi

# Extra archive with the test script, appended to the initramfs.
mkdir -p "$tmp/scriptroot"
install -m 0755 "$script" "$tmp/scriptroot/test.sh"
if command -v cpio >/dev/null 2>&1; then
    (cd "$tmp/scriptroot" && echo test.sh | cpio --quiet -o -H newc -R 0:0) | gzip -1 >"$tmp/script.cpio.gz"
else
    (cd "$tmp/scriptroot" && echo test.sh | busybox cpio -o -H newc -R 0:0) | gzip -1 >"$tmp/script.cpio.gz"
fi
cat "$kernel_dir/initramfs.cpio.gz" "$tmp/script.cpio.gz" >"$tmp/initrd.cpio.gz"

# QEMU option values: a comma inside a value is written twice.
qesc() { printf '%s' "${1//,/,,}"; }

# IMG[:k=v,k=v] -> image path in $img, properties in $props ("k=v,..." escaped)
split_drive() {
    local spec=$1 kv k v
    img=${spec%%:*}
    props=
    [[ -f $img ]] || die "image not found: $img"
    [[ $spec == *:* ]] || return 0
    local IFS=,
    for kv in ${spec#*:}; do
        [[ $kv == *=* ]] || die "bad drive property '$kv' in $spec"
        k=${kv%%=*}
        v=${kv#*=}
        props+=",$k=$(qesc "$v")"
    done
}

# file= value of a drive, through blkdebug when bad sectors are asked for,
# followed by the target's further -drive options.
drive_file() {
    local target=$1 image=$2
    if [[ -z ${bad[$target]:-}${badw[$target]:-} ]]; then
        printf 'file=%s%s' "$(qesc "$image")" "${drive_opts[$target]:-}"
        return 0
    fi
    local conf=$tmp/blkdebug-$target.conf item sector errno event list
    : >"$conf"
    local IFS=,
    for event in read_aio write_aio; do
        list=${bad[$target]:-}
        [[ $event == write_aio ]] && list=${badw[$target]:-}
        for item in $list; do
            sector=${item%%:*}
            errno=5
            [[ $item == *:* ]] && errno=${item#*:}
            printf '[inject-error]\nevent = "%s"\niotype = "%s"\nsector = "%s"\nerrno = "%s"\nonce = "off"\n\n' \
                "$event" "${event%_aio}" "$sector" "$errno" >>"$conf"
        done
    done
    printf 'file=blkdebug:%s:%s%s' "$(qesc "$conf")" "$(qesc "$image")" "${drive_opts[$target]:-}"
}

args=(
    -accel tcg -machine pc -cpu max -smp "$smp" -m "$mem"
    -nodefaults -no-user-config -display none -vga none -no-reboot
    -kernel "$kernel_dir/vmlinuz" -initrd "$tmp/initrd.cpio.gz"
    -serial "file:$tmp/console.log" -serial "file:$tmp/output.log"
)
ndisks=0
img=
props=
if [[ -n $ahci ]]; then
    split_drive "$ahci"
    args+=(-device "ich9-ahci,id=ahci"
        -drive "if=none,id=dahci,format=raw,$(drive_file ahci "$img")"
        -device "ide-hd,bus=ahci.0,drive=dahci$props")
    ndisks=$((ndisks + 1))
fi
if [[ -n $scsi ]]; then
    split_drive "$scsi"
    args+=(-device "virtio-scsi-pci,id=vs"
        -drive "if=none,id=dscsi,format=raw,$(drive_file scsi "$img")"
        -device "scsi-hd,bus=vs.0,drive=dscsi$props")
    ndisks=$((ndisks + 1))
fi
if [[ -n $scsi4k ]]; then
    [[ -n $scsi ]] || args+=(-device "virtio-scsi-pci,id=vs")
    split_drive "$scsi4k"
    args+=(-drive "if=none,id=dscsi4k,format=raw,file=$(qesc "$img")"
        -device "scsi-hd,bus=vs.0,drive=dscsi4k,vendor=KELVORA,product=4K TEST DISK,logical_block_size=4096,physical_block_size=4096$props")
    ndisks=$((ndisks + 1))
fi
if [[ -n $usb || $usb_empty -eq 1 ]]; then
    args+=(-device "qemu-xhci,id=xhci")
fi
if [[ -n $usb ]]; then
    split_drive "$usb"
    args+=(-drive "if=none,id=dusb,format=raw,$(drive_file usb "$img")"
        -device "usb-storage,bus=xhci.0,drive=dusb$props")
    ndisks=$((ndisks + 1))
fi
if [[ $usb_empty -eq 1 ]]; then
    # A drive without a file is a drive without a medium; only a removable one may be empty.
    args+=(-drive "if=none,id=dempty" -device "usb-storage,bus=xhci.0,drive=dempty,removable=on")
    ndisks=$((ndisks + 1))
fi
if [[ -n $nvme ]]; then
    split_drive "$nvme"
    # Not counted: the guest's init waits for SCSI-layer disks only; the script waits for the namespace.
    args+=(-drive "if=none,id=dnvme,format=raw,file=$(qesc "$img")"
        -device "nvme,id=nvme0,drive=dnvme$props")
fi
if [[ ${#qmp_markers[@]} -gt 0 ]]; then
    args+=(-qmp "unix:$tmp/qmp.sock,server=on,wait=off")
fi
# no_timer_check: on a loaded host the emulated timer can look dead to the
# kernel's boot-time check, which then panics.
args+=(-append "console=ttyS0 panic=-1 loglevel=6 no_timer_check kelvora.disks=$ndisks kelvora.out=ttyS1")

start=$(date +%s.%N)
rc=0
# Sends each QMP command once the guest's output shows its marker line.
qmp_when_marked() {
    local qemu_pid=$1 k=0
    while [[ $k -lt ${#qmp_markers[@]} ]] && kill -0 "$qemu_pid" 2>/dev/null; do
        if ! grep -qx -- "${qmp_markers[$k]}" "$tmp/output.log" 2>/dev/null; then
            sleep 0.2
            continue
        fi
        python3 - "$tmp/qmp.sock" "${qmp_commands[$k]}" <<'PY' >&2 || echo "run-guest: QMP command failed" >&2
import json, socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
f = s.makefile("rw")
json.loads(f.readline())  # greeting
for cmd in ({"execute": "qmp_capabilities"}, json.loads(sys.argv[2])):
    f.write(json.dumps(cmd) + "\n")
    f.flush()
    while True:
        reply = json.loads(f.readline())
        if "event" not in reply:
            break
    if "error" in reply:
        sys.exit("run-guest: QMP: " + json.dumps(reply["error"]))
print("run-guest: QMP done: " + sys.argv[2])
PY
        k=$((k + 1))
    done
}

if [[ ${#qmp_markers[@]} -gt 0 ]]; then
    timeout --kill-after=10 "$timeout_s" qemu-system-x86_64 "${args[@]}" </dev/null &
    qemu_pid=$!
    qmp_when_marked "$qemu_pid" &
    watcher=$!
    wait "$qemu_pid" || rc=$?
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
else
    timeout --kill-after=10 "$timeout_s" qemu-system-x86_64 "${args[@]}" </dev/null || rc=$?
fi
end=$(date +%s.%N)
elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
echo "run-guest: qemu ran ${elapsed}s (exit $rc)" >&2

if [[ -n $console_log ]]; then
    cp "$tmp/console.log" "$console_log"
fi

show_console_tail() {
    echo "run-guest: last console lines:" >&2
    tail -n 40 "$tmp/console.log" >&2 || true
}

if [[ $rc -eq 124 || $rc -eq 137 ]]; then
    echo "run-guest: timeout after ${timeout_s}s" >&2
    show_console_tail
    exit 124
fi

out=$tmp/output.log
if ! grep -q '^@@KELVORA-OUTPUT-BEGIN@@' "$out" || ! grep -q '^@@KELVORA-OUTPUT-END rc=[0-9]*@@' "$out"; then
    echo "run-guest: output markers missing (qemu exit $rc)" >&2
    show_console_tail
    exit 4
fi
sed -n '/^@@KELVORA-OUTPUT-BEGIN@@/,/^@@KELVORA-OUTPUT-END rc=[0-9]*@@/{/^@@KELVORA-OUTPUT-/d;p}' "$out"
guest_rc=$(sed -n 's/^@@KELVORA-OUTPUT-END rc=\([0-9]*\)@@.*/\1/p' "$out" | head -n1)
if [[ $guest_rc != 0 ]]; then
    echo "run-guest: guest script exited $guest_rc" >&2
    exit 3
fi
exit 0
