#!/usr/bin/env bash
# Builds the guest for the QEMU real-stack test:
#   OUTDIR/vmlinuz              Debian's kernel, taken from the linux-image .deb
#   OUTDIR/initramfs.cpio.gz    busybox + kernel modules + smartctl/sg3-utils/nvme-cli
#                               + /init, followed by a second cpio holding
#                               /bin/kelvora-cli
#
# Usage: build-initramfs.sh OUTDIR CLI_BINARY
#
# The base archive is cached: it is rebuilt only when the kernel package,
# busybox, the peer tools, /init or this script change. The CLI binary is
# packed again on every call (a small separate cpio, fast).
#
# Environment:
#   KELVORA_KERNEL_DEB   use this linux-image .deb instead of the cached one
#                        (guest-kernel.sh)
#
# Exit status: 0 built, 1 error (also: busybox-static, smartmontools or
# sg3-utils missing), 77 kernel package or kmod's tools missing.
set -euo pipefail
# depmod, modprobe and smartctl live in sbin.
PATH=$PATH:/usr/sbin:/sbin

readonly SKIP=77
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly HERE

die() { echo "build-initramfs: $*" >&2; exit 1; }
skip() { echo "build-initramfs: SKIP: $*" >&2; exit "$SKIP"; }
log() { echo "build-initramfs: $*" >&2; }

[[ $# -eq 2 ]] || die "usage: $0 OUTDIR CLI_BINARY"
OUTDIR=$1
CLI=$2
[[ -f $CLI ]] || die "CLI binary not found: $CLI"
mkdir -p "$OUTDIR"
OUTDIR=$(cd "$OUTDIR" && pwd)

# Kernel modules loaded by /init, in this order (dependencies are added in
# front of each by modprobe --show-depends). Extra insmod parameters follow
# the name after a colon.
readonly MODULES=(
    scsi_mod sd_mod sg
    libata libahci ahci
    virtio virtio_ring virtio_pci virtio_scsi
    usbcore xhci_hcd xhci_pci
    "usb_storage:delay_use=0" uas
    nvme
)

# Dynamically linked peer tools copied into the guest with their libraries.
readonly TOOLS=(
    smartctl
    sg_inq sg_vpd sg_sat_identify sg_readcap sg_raw sg_turs sg_decode_sense sg_modes
    nvme
)

for t in dpkg-deb gzip sha256sum ldd; do
    command -v "$t" >/dev/null 2>&1 || die "host tool '$t' not found"
done
for t in depmod modprobe; do
    command -v "$t" >/dev/null 2>&1 || skip "host tool '$t' not found (apt-get install kmod)"
done

CPIO=()
if command -v cpio >/dev/null 2>&1; then
    CPIO=(cpio --quiet -o -H newc -R 0:0)
fi

# ---------------------------------------------------------------- inputs ----

find_busybox() {
    local b
    for b in /bin/busybox /usr/bin/busybox; do
        if [[ -x $b ]] && ! ldd "$b" >/dev/null 2>&1; then
            echo "$b"
            return 0
        fi
    done
    return 1
}
BUSYBOX=$(find_busybox) || die "static busybox not found (apt-get install busybox-static)"
if [[ ${#CPIO[@]} -eq 0 ]]; then
    CPIO=("$BUSYBOX" cpio -o -H newc -R 0:0)
fi

TOOL_PATHS=()
for t in "${TOOLS[@]}"; do
    p=$(command -v "$t" 2>/dev/null) ||
        die "peer tool '$t' not found (apt-get install smartmontools sg3-utils nvme-cli)"
    TOOL_PATHS+=("$p")
done

# The kernel .deb: the one given, else the one set-up put into the cache.
find_kernel_deb() {
    if [[ -n ${KELVORA_KERNEL_DEB:-} ]]; then
        [[ -f $KELVORA_KERNEL_DEB ]] && echo "$KELVORA_KERNEL_DEB"
        return
    fi
    "$HERE/guest-kernel.sh" path
}
KDEB=$(find_kernel_deb) || skip "guest kernel package not in its cache (bash scripts/deps.sh puts it there)"

# Everything the base archive is made of goes into the cache key.
cache_key() {
    {
        echo "deb $(basename "$KDEB") $(stat -c %s "$KDEB")"
        sha256sum "$BUSYBOX" "${TOOL_PATHS[@]}" "$HERE/guest-init" "${BASH_SOURCE[0]}"
        printf '%s\n' "${MODULES[@]}"
    } | sha256sum | cut -d' ' -f1
}
KEY=$(cache_key)

# ------------------------------------------------------------ base cpio ----

build_base() {
    local work kroot kver stage
    work=$(mktemp -d "$OUTDIR/work.XXXXXX")
    # shellcheck disable=SC2064  # expand now: the path is fixed
    trap "rm -rf '$work'" RETURN

    log "extracting $(basename "$KDEB")"
    kroot=$work/kroot
    mkdir -p "$kroot"
    dpkg-deb --fsys-tarfile "$KDEB" | tar -x -C "$kroot" --wildcards './boot/vmlinuz-*' './lib/modules/*'
    kver=$(ls "$kroot/lib/modules")
    [[ -n $kver && $(wc -w <<<"$kver") -eq 1 ]] || die "cannot tell the kernel version in $KDEB"
    depmod -b "$kroot" "$kver"

    stage=$work/stage
    mkdir -p "$stage"/{bin,sbin,dev,proc,sys,tmp,etc,lib/modules,usr/bin,usr/sbin}
    cp "$BUSYBOX" "$stage/bin/busybox"
    install -m 0755 "$HERE/guest-init" "$stage/init"

    # Modules, each once, in the order modprobe gives.
    local entry name params line ko base
    local -A seen=()
    : >"$stage/etc/modules.list"
    for entry in "${MODULES[@]}"; do
        name=${entry%%:*}
        params=
        [[ $entry == *:* ]] && params=${entry#*:}
        local deps
        deps=$(modprobe -d "$kroot" -S "$kver" --show-depends "$name") ||
            die "modprobe cannot resolve module $name"
        while read -r line; do
            case $line in
            insmod\ *)
                ko=$(awk '{print $2}' <<<"$line")
                base=$(basename "$ko")
                [[ -n ${seen[$base]:-} ]] && continue
                seen[$base]=1
                cp "$ko" "$stage/lib/modules/$base"
                if [[ $(basename "$base" .ko | tr - _) == "$name" ]]; then
                    echo "$base $params" >>"$stage/etc/modules.list"
                else
                    echo "$base" >>"$stage/etc/modules.list"
                fi
                ;;
            builtin\ *) ;;
            *) die "unexpected modprobe output: $line" ;;
            esac
        done <<<"$deps"
    done

    # Peer tools, their libraries and the dynamic loader.
    local t lib
    for t in "${TOOL_PATHS[@]}"; do
        cp -L "$t" "$stage/usr/bin/$(basename "$t")"
        while read -r lib; do
            [[ -z $lib ]] && continue
            mkdir -p "$stage$(dirname "$lib")"
            cp -L "$lib" "$stage$lib"
        done < <(ldd "$t" | grep -o '/[^ ]*' | sort -u)
    done

    cp "$kroot/boot/vmlinuz-$kver" "$OUTDIR/vmlinuz.tmp"
    (cd "$stage" && find . -mindepth 1 | LC_ALL=C sort | "${CPIO[@]}") |
        gzip -6 >"$OUTDIR/base.cpio.gz.tmp"
    mv "$OUTDIR/vmlinuz.tmp" "$OUTDIR/vmlinuz"
    mv "$OUTDIR/base.cpio.gz.tmp" "$OUTDIR/base.cpio.gz"
    echo "$kver" >"$OUTDIR/kernel-version"
    echo "$KEY" >"$OUTDIR/base.key"
    log "base archive built for kernel $kver"
}

if [[ -f $OUTDIR/base.key && -f $OUTDIR/base.cpio.gz && -f $OUTDIR/vmlinuz &&
    $(cat "$OUTDIR/base.key") == "$KEY" ]]; then
    log "base archive up to date"
else
    build_base
fi

# ------------------------------------------------------------- CLI cpio ----

clistage=$(mktemp -d "$OUTDIR/cli.XXXXXX")
trap 'rm -rf "$clistage"' EXIT
mkdir -p "$clistage/bin"
install -m 0755 "$CLI" "$clistage/bin/kelvora-cli"
(cd "$clistage" && find . -mindepth 1 | LC_ALL=C sort | "${CPIO[@]}") |
    gzip -1 >"$OUTDIR/cli.cpio.gz"
# The kernel unpacks concatenated compressed archives one after the other.
cat "$OUTDIR/base.cpio.gz" "$OUTDIR/cli.cpio.gz" >"$OUTDIR/initramfs.cpio.gz.tmp"
mv "$OUTDIR/initramfs.cpio.gz.tmp" "$OUTDIR/initramfs.cpio.gz"
log "wrote $OUTDIR/vmlinuz and $OUTDIR/initramfs.cpio.gz"
