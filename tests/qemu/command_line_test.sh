#!/usr/bin/env bash
# The desktop program's command-line mode on real drives in the QEMU guest:
# "kelvora DEVICE -AAM n -APM n -PM n -Z" through libata's SAT layer on the
# SATA disk, its messages and exit codes, and what the identity data shows
# before and after (smartctl in the guest reads it too).
#
# Usage: command_line_test.sh BUILD_DIR
#   BUILD_DIR/app/kelvora goes into the guest with its shared libraries and
#   Qt's offscreen platform plugin; the guest base comes from build-initramfs.sh.
#   The last run's output: BUILD_DIR/qemu-command-line/last-output.txt.
#
# Exit status: 0 pass, 1 fail, 77 skip (no qemu-system-x86_64 or no kernel package).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly HERE
# shellcheck source=guest-runner.sh
source "$HERE/guest-runner.sh"
readonly SATA_MODEL="KELVORA SATA TEST"
readonly USB_SERIAL="KVUSB00001"

open_driver qemu-command-line "$@"
APP=$BUILD_DIR/app/kelvora
[[ -f $APP ]] || { echo "FAIL: $APP not found" >&2; exit 1; }
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
[[ -n $VERSION ]] || { echo "FAIL: no project version in $BUILD_DIR/CMakeCache.txt" >&2; exit 1; }
build_guest "$GUEST_DIR/base" "$CLI"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The program beside its res folder (settings with this version: no agreement
# to answer), its libraries where the host has them, the offscreen plugin.
stage=$work/stage
mkdir -p "$stage/opt/kelvora/res"
# Without its debugging sections: a smaller archive boots faster.
if command -v strip >/dev/null 2>&1; then
    strip --strip-debug -o "$stage/opt/kelvora/kelvora" "$APP"
    chmod 0755 "$stage/opt/kelvora/kelvora"
else
    install -m 0755 "$APP" "$stage/opt/kelvora/kelvora"
fi
printf '[MAIN]\nVersion=%s\nCheckUpdate=NO\n' "$VERSION" >"$stage/opt/kelvora/res/main.ini"
plugin=$(find /usr/lib -path '*qt6/plugins/platforms/libqoffscreen.so' | head -n 1)
[[ -n $plugin ]] || { echo "FAIL: Qt's offscreen platform plugin not found" >&2; exit 1; }
mkdir -p "$stage$(dirname "$plugin")"
cp -L "$plugin" "$stage$plugin"
while read -r lib; do
    [[ -z $lib ]] && continue
    mkdir -p "$stage$(dirname "$lib")"
    cp -L "$lib" "$stage$lib"
done < <({ ldd "$APP"; ldd "$plugin"; } | grep -o '/[^ ]*' | sort -u)
if command -v cpio >/dev/null 2>&1; then
    (cd "$stage" && find . | cpio --quiet -o -H newc -R 0:0 | gzip -1) >"$work/app.cpio.gz"
else
    (cd "$stage" && find . | busybox cpio -o -H newc -R 0:0 | gzip -1) >"$work/app.cpio.gz"
fi
mkdir -p "$work/kernel"
cp "$GUEST_DIR/base/vmlinuz" "$work/kernel/vmlinuz"
cat "$GUEST_DIR/base/initramfs.cpio.gz" "$work/app.cpio.gz" >"$work/kernel/initramfs.cpio.gz"

truncate -s 64M "$work/sata.img" "$work/usb.img"
cat >"$work/test.sh" <<GUEST
SATA_MODEL="$SATA_MODEL"
$(cat "$HERE/guest-command-line.sh")
GUEST

OUT=$GUEST_DIR/last-output.txt
boot_guest "$OUT" --kernel-dir "$work/kernel" --script "$work/test.sh" --timeout 900 \
    --console-log "$GUEST_DIR/last-console.log" \
    --ahci "$work/sata.img:model=$SATA_MODEL,serial=KVSATA0001" \
    --usb "$work/usb.img:serial=$USB_SERIAL"
cat "$OUT"

failed=0
# expect LABEL RC [MESSAGES]: the run LABEL ended with RC and said exactly MESSAGES ("|"-separated).
expect() {
    local line got said
    line=$(grep -E "^RUN $1 rc=" "$OUT" || true)
    got=${line##*rc=}
    said=$(grep -E "^SAID $1: " "$OUT" | sed "s/^SAID $1: //" | paste -sd'|' || true)
    if [[ $got == "$2" && $said == "${3:-}" ]]; then
        echo "PASS: $1 exit $2${3:+, said '$3'}"
    else
        echo "FAIL: $1: exit '$got' said '$said', expected exit $2 said '${3:-}'"
        failed=$((failed + 1))
    fi
}
expect sata-aam 0
expect sata-apm 0
expect sata-pm 0
expect sata-z 0
expect sata-all 0
expect sata-aam-off 0
expect sata-bad-value 2 "Incorrect command line"
expect no-drive 2 "Cannot find specified drive"
expect usb-pm 1 "Set PM Error"
# The drive still answers its identity after the spin-down, as smartctl reads it.
if grep -q "^AFTER identity model=$SATA_MODEL\$" "$OUT"; then
    echo "PASS: the identity read after the commands names the drive"
else
    echo "FAIL: no identity read after the commands"
    failed=$((failed + 1))
fi
[[ $failed -eq 0 ]]
