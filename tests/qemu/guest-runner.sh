# shellcheck shell=bash
# What every QEMU test script does around its guest, sourced by them (needs
# HERE, the folder of these scripts): build the guest, boot it, and turn the
# outcome into the test's exit status (0 pass, 1 fail, 77 skip).

readonly SKIP=77

# open_driver GUEST_SUBDIR ARGS...: what every driver does first. Its one
# argument is the build folder (BUILD_DIR); QEMU must be there (else skip); CLI
# is the static terminal program ctest names; GUEST_DIR, under the build
# folder, is made.
open_driver() {
    local sub=$1
    shift
    [[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
    BUILD_DIR=$(cd "$1" && pwd)
    if ! command -v qemu-system-x86_64 >/dev/null 2>&1; then
        echo "SKIP: qemu-system-x86_64 not installed (apt-get install qemu-system-x86)"
        exit "$SKIP"
    fi
    CLI=${KELVORA_CLI_STATIC:-$BUILD_DIR/cli/kelvora-cli-static}
    [[ -f $CLI ]] || { echo "FAIL: $CLI not found (build the kelvora-cli-static target)" >&2; exit 1; }
    GUEST_DIR=$BUILD_DIR/$sub
    mkdir -p "$GUEST_DIR"
}

# build_guest OUTDIR CLI: the kernel and initramfs with CLI as kelvora-cli.
build_guest() {
    local rc=0
    "$HERE/build-initramfs.sh" "$1" "$2" || rc=$?
    if [[ $rc -eq $SKIP ]]; then
        echo "SKIP: guest kernel or tools unavailable"
        exit "$SKIP"
    elif [[ $rc -ne 0 ]]; then
        echo "FAIL: build-initramfs.sh exited $rc" >&2
        exit 1
    fi
}

# boot_guest OUT RUN-GUEST-OPTIONS...: the guest script's output into OUT; a
# guest that did not run it to its end fails the test (a script that exited
# non-zero still leaves its output to check).
boot_guest() {
    local out=$1 rc=0
    shift
    "$HERE/run-guest.sh" "$@" >"$out" || rc=$?
    if [[ $rc -eq $SKIP ]]; then
        echo "SKIP: qemu-system-x86_64 not usable"
        exit "$SKIP"
    elif [[ $rc -ne 0 && $rc -ne 3 ]]; then
        echo "FAIL: run-guest.sh exited $rc; guest output so far:" >&2
        cat "$out" >&2
        exit 1
    fi
}
