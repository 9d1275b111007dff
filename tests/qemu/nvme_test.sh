#!/usr/bin/env bash
# NVMe in the QEMU guest: an emulated NVMe controller (QEMU's `nvme` device)
# read by kelvora-cli and by nvme-cli in the same guest; half-way QEMU's
# monitor raises a critical warning (qom-set of smart_critical_warning).
#
# Usage: nvme_test.sh BUILD_DIR
#   Uses BUILD_DIR/cli/kelvora-cli-static (or $KELVORA_CLI_STATIC); caches the
#   guest in BUILD_DIR/qemu-guest and leaves nvme-output.txt there.
# Exit status: 0 pass, 1 fail, 77 skip (no qemu-system-x86_64 or no kernel package).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly HERE
# shellcheck source=guest-runner.sh
source "$HERE/guest-runner.sh"
readonly NVME_SERIAL="KVNVME0001"
readonly IMAGE_BYTES=$((64 * 1024 * 1024))
readonly SCAN_COUNT=8192
readonly SCAN_BLOCK=256
readonly WARNING=0x04  # reliability degraded
readonly MARKER="@@KELVORA-RAISE-WARNING@@"

open_driver qemu-guest "$@"
build_guest "$GUEST_DIR" "$CLI"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-nvme.XXXXXX")
trap 'rm -rf "$work"' EXIT
truncate -s "$IMAGE_BYTES" "$work/nvme.img"
{
    echo "SCAN_COUNT=$SCAN_COUNT"
    echo "SCAN_BLOCK=$SCAN_BLOCK"
    echo "WARNING_MARKER='$MARKER'"
    cat "$HERE/guest-nvme.sh"
} >"$work/test.sh"

OUT=$GUEST_DIR/nvme-output.txt
boot_guest "$OUT" --kernel-dir "$GUEST_DIR" --script "$work/test.sh" --timeout 300 \
    --console-log "$GUEST_DIR/nvme-console.log" \
    --nvme "$work/nvme.img:serial=$NVME_SERIAL" \
    --qmp-on "$MARKER={\"execute\": \"qom-set\", \"arguments\": {\"path\": \"/machine/peripheral/nvme0\", \"property\": \"smart_critical_warning\", \"value\": $((WARNING))}}"
python3 "$HERE/nvme_checks.py" "$OUT" "$NVME_SERIAL" "$WARNING"
