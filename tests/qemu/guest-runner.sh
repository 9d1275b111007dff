# shellcheck shell=bash
# What every QEMU test script does around its guest, sourced by them (needs
# HERE, the folder of these scripts): build the guest, boot it, and turn the
# outcome into the test's exit status (0 pass, 1 fail, 77 skip).

readonly SKIP=77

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
